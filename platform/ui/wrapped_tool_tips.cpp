#include "platform/ui/wrapped_tool_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace ui {
namespace {

class CellToolTipWrapper : public QObject {
 public:
  explicit CellToolTipWrapper(QAbstractItemView& view) : QObject(&view), view_(view) {
    view.viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_.indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), WrappingToolTip(text), view_.viewport(), view_.visualRect(index));
    }
    return true;
  }

 private:
  QAbstractItemView& view_;
};

}  // namespace

QString WrappingToolTip(const QString& text) {
  // Rich text wraps only between words: a long word gets a zero-width space, where a line may
  // break, after every so many characters (never inside a character of two UTF-16 units).
  constexpr int kLongestUnbroken = 32;
  QString breakable;
  breakable.reserve(text.size() + text.size() / kLongestUnbroken);
  int unbroken = 0;
  for (const QChar c : text) {
    unbroken = c.isSpace() ? 0 : unbroken + 1;
    if (unbroken > kLongestUnbroken && !c.isLowSurrogate()) {
      breakable += QChar(0x200B);
      unbroken = 1;
    }
    breakable += c;
  }
  // Rich text is what a tooltip wraps; pre-wrap keeps the text's own spaces and line breaks.
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + breakable.toHtmlEscaped() + QStringLiteral("</p>");
}

void WrapCellToolTips(QAbstractItemView& view) { new CellToolTipWrapper(view); }

}  // namespace ui
