// The About box: product name, version, legal notice and where to read more.
#pragma once

#include <QDialog>

class CDlgAbout : public QDialog {
  Q_OBJECT
 public:
  // homePage: the address the web-site link opens.
  CDlgAbout(const QString& title, const QString& homePage, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
