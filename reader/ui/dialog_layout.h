// Places controls by dialog units, the measure the dialog templates use: a quarter of the
// font's base width across, an eighth of its height down. Each control is named
// by its control ID ("ctl1065"), so tests and tools find it.
#pragma once

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <type_traits>

namespace reader {

class DialogLayout {
 public:
  explicit DialogLayout(QWidget* dialog) : dialog_(dialog), metrics_(dialog->font()) {
    // The dialog templates' base unit: the mean width of the Latin letters, halved and rounded
    // as the templates' own platform does.
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseWidth_ = std::max(1, (metrics_.horizontalAdvance(kLetters) / 26 + 1) / 2);
  }

  template <typename Control>
  Control* Place(Control* control, int id, int x, int y, int width, int height) const {
    control->setParent(dialog_);
    if (id != 0) control->setObjectName(QStringLiteral("ctl%1").arg(id));
    // The templates were measured for a narrower font than ours: a caption never gets less
    // room than it needs.
    int pixelWidth = X(width);
    if constexpr (std::is_base_of_v<QLabel, Control> || std::is_base_of_v<QRadioButton, Control> ||
                  std::is_base_of_v<QCheckBox, Control>)
      pixelWidth = std::max(pixelWidth, control->sizeHint().width());
    control->setGeometry(X(x), Y(y), pixelWidth, Y(height));
    return control;
  }

  void SizeDialog(int width, int height) const { dialog_->setFixedSize(X(width), Y(height)); }

 private:
  int X(int units) const { return units * baseWidth_ / 4; }
  int Y(int units) const { return units * metrics_.height() / 8; }

  QWidget* dialog_;
  QFontMetrics metrics_;
  int baseWidth_ = 1;
};

}  // namespace reader
