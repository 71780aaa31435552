// A message as an RFC 5322 file: the message's own MIME copy when the store has one, else
// composed from its fields, bodies and attachments.
#pragma once

#include <QByteArray>
#include <QString>

#include "formats/mime/eml_file.h"
#include "platform/groupwise/store/post_office.h"

namespace groupwise {

// Attachments may embed one message many times over, each copy embedding others in turn, so the
// nesting depth alone does not bound the work: one rendering reads at most this many parts
// (messages and files; recipients are none) and bytes of content.
struct RenderLimits {
  int64_t parts = mime::kMaxMimePartsInAll;  // what our own import reads back
  int64_t bytes = store::kMaxContentBytes;
};

// Raises a dispatch exception with code E_OUTOFMEMORY and a text naming the message when the
// message is beyond the limits, or its MIME form (its own copy, or the form written) is beyond the
// bounds our own import reads (mime::MimeBounds), measured on the same bytes.
QByteArray RenderMime(store::PostOffice& office, const store::MessageRecord& message, const RenderLimits& limits = {});
// The same written straight to the file at path (created or replaced, a link not followed; removed
// again when the form written is beyond the bounds); also raises, naming the path, when the file
// cannot be written.
void SaveMimeFile(store::PostOffice& office, const store::MessageRecord& message, const QString& path,
                  const RenderLimits& limits = {});

}  // namespace groupwise
