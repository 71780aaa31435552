// Column widths of the report grids. The designs give them in pixels, chosen for the 8-point
// system font of the platform they were drawn on; this platform's font is usually larger, so a
// width taken as it is cuts the header and the cells. Every grid that takes its widths from the
// designs sets them through here.
#pragma once

#include <QList>
#include <QStringList>

class QFontMetricsF;
class QString;

class QTreeView;
class QTreeWidgetItem;

namespace ui {

// The average width of a letter in the font the design widths were chosen for: the horizontal
// dialog base unit of the 8-point system font.
constexpr double kDesignAverageCharWidth = 6.0;

// The average width of a letter in the font: the mean of the 52 letters, as the dialog base unit
// is measured.
double AverageCharWidth(const QFontMetricsF& metrics);

// The design width scaled by the font's average letter width relative to the design font's.
int ScaledColumnWidth(const QFontMetricsF& metrics, int designWidth);

// Sets the grid's columns, in order, from their design widths: scaled by the grid's font and never
// narrower than the header needs for its text. A column without header text (an image column)
// keeps its pixels, since its image does not grow with the font; width 0 (a hidden column) is
// passed on as it is.
void SetDesignColumnWidths(QTreeView& grid, const QList<int>& designWidths);

// Makes the grid at least as wide as its columns and a vertical scroll bar, now and whenever a
// column widens later, so that its window widens to show every column rather than scroll them;
// a window on screen grows only as far as the screen has room, and stays on it. The columns keep
// the widths they are given (the last one no longer stretches). For grids whose window may grow.
void KeepColumnsInView(QTreeView& grid);

// Widens the column, if need be, to the widest of the texts as its cells show them.
void FitColumnToTexts(QTreeView& grid, int column, const QStringList& texts);

// For a grid whose window keeps its width whatever the texts: the columns named share the width
// that the others leave, which keep theirs; a text wider than its cell is cut in its middle with
// an ellipsis (ShowWholeCellText puts it whole in the cell's tooltip). The grid is never narrower
// than every column at its present width, so that the last one is always in view.
void ShareWidthAmong(QTreeView& grid, const QList<int>& sharingColumns);

// Puts the text in the row's cell whole: a column the user sizes widens to it (never narrows), and
// the cell's tooltip holds it for when the column is narrowed again, the grid scrolls it out of
// view or the column's width is fixed or shared (ShareWidthAmong).
void ShowWholeCellText(QTreeWidgetItem& row, int column, const QString& text);

}  // namespace ui
