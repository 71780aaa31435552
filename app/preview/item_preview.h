// What the preview decides about an item before it shows it.
#pragma once

#include <QString>

class CQvGWItem;

// The folder of the preview's files: the body file shown and what the builder library wrote
// beside it. Empty when there is no temporary folder.
QString PreviewFolder();
// Removes the preview's files, when the next preview replaces them and when the window goes:
// a preview is for the screen only, and nothing of a mail it showed stays on disk after it.
void RemovePreviewFiles();

// TRUE when the builder library should render the item: it has no attachments, or at least
// one attachment carries a MIME type or a content ID.
bool CanPreviewAsMht(const CQvGWItem* item);
