// Filling the preview's property, recipient and attachment grids from an item record.
#pragma once

#include <QString>

class CQvGWItem;
class CQvGWPropertyData;
class QTreeWidget;

// "%a %m/%d/%Y %I:%M %p" of an OLE date; empty when it has no calendar form.
QString FormatItemDate(double oleDate);

// Each empties its grid first; no item leaves it empty.
void FillProperties(QTreeWidget& grid, const CQvGWItem* item);
void FillRecipients(QTreeWidget& grid, const CQvGWItem* item);
void FillAttachments(QTreeWidget& grid, const CQvGWItem* item);
