// What the preview decides about an item before it shows it.
#pragma once

class CQvGWItem;

// TRUE when the builder library should render the item: it has no attachments, or at least
// one attachment carries a MIME type or a content ID.
bool CanPreviewAsMht(const CQvGWItem* item);
