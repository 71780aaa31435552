// Tooltips of report grids that wrap: a plain tooltip shows each line of its text on one line, and
// a long line (a failed item's subject and reason, a deep path) runs past the screen's edge.
#pragma once

#include <QString>

class QAbstractItemView;

namespace ui {

// The plain text as a tooltip text that wraps at a readable width, at word boundaries where it can
// and anywhere in a long word; its own line breaks stay.
QString WrappingToolTip(const QString& text);

// The view shows its cells' tooltips (their tooltip role) wrapping.
void WrapCellToolTips(QAbstractItemView& view);

}  // namespace ui
