// The About box: product name, version, legal notice and where to read more or write to.
#pragma once

#include <QDialog>

class QLabel;

class CDlgAbout : public QDialog {
  Q_OBJECT
 public:
  // homePage: the address the web-site link opens.
  CDlgAbout(const QString& title, const QString& homePage, QWidget* parent = nullptr);

  // The heights of the two rules: one between the notice and the links, one between the links
  // and the OK button.
  QList<int> RuleHeights() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* notice_ = nullptr;
  QLabel* firstLink_ = nullptr;
  QLabel* lastLink_ = nullptr;
  QWidget* okButton_ = nullptr;
};
