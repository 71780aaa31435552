/*
 * Reads the message with ReadEml and keeps only what a preview shows: the HTML body when there is
 * one, else the plain text, and each attachment that has both a content ID and binary data.
 */
#include "formats/mime/mht_preview.h"

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"

namespace mime {

PreviewContent ReadPreview(const uint8_t* data, size_t size) {
  namespace id = mapi::id;
  mapi::Message message = ReadEml(data, size);
  PreviewContent preview;
  const mapi::PropValue* html = message.props.Get(id::kHtml);
  const mapi::Bytes* htmlBytes = html ? html->As<mapi::Bytes>() : nullptr;
  // HTML held as any type other than bytes falls through to the plain body.
  if (htmlBytes) {
    // The reader stores HTML as UTF-8.
    preview.isHtml = true;
    preview.body.assign(htmlBytes->begin(), htmlBytes->end());
  } else {
    preview.body = mapi::Utf16ToUtf8(message.props.GetString(id::kBody));
  }
  for (const auto& attachment : message.attachments) {
    std::u16string contentId = attachment.props.GetString(id::kAttachContentId);
    const mapi::PropValue* bytes = attachment.props.Get(id::kAttachDataBin);
    if (contentId.empty() || !bytes || !bytes->As<mapi::Bytes>()) continue;
    // emplace keeps the first part for a content ID, so a later attachment with the same ID is
    // dropped.
    preview.partsByContentId.emplace(
        mapi::Utf16ToUtf8(contentId),
        InlinePart{mapi::Utf16ToUtf8(attachment.props.GetString(id::kAttachMimeTag)), *bytes->As<mapi::Bytes>()});
  }
  return preview;
}

}  // namespace mime
