// Places controls by dialog units, the measure the dialog templates use: a quarter of the
// font's average character width across, an eighth of its height down. Each control is named
// by its control ID ("ctl1065"), so tests and tools find it.
#pragma once

#include <QFontMetrics>
#include <QWidget>

namespace reader {

class DialogLayout {
 public:
  explicit DialogLayout(QWidget* dialog) : dialog_(dialog), metrics_(dialog->font()) {}

  template <typename Control>
  Control* Place(Control* control, int id, int x, int y, int width, int height) const {
    control->setParent(dialog_);
    if (id != 0) control->setObjectName(QStringLiteral("ctl%1").arg(id));
    control->setGeometry(X(x), Y(y), X(width), Y(height));
    return control;
  }

  void SizeDialog(int width, int height) const { dialog_->setFixedSize(X(width), Y(height)); }

 private:
  int X(int units) const { return units * metrics_.averageCharWidth() / 4; }
  int Y(int units) const { return units * metrics_.height() / 8; }

  QWidget* dialog_;
  QFontMetrics metrics_;
};

}  // namespace reader
