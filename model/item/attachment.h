// An item's attachments. Each attachment owns its saved file until its keep-file flag is set,
// and always comes with a property set of its own (MIME tag, content ID).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/item/property_set.h"

// GroupWise attachment types.
inline constexpr int32_t kAttachmentFile = 1;
inline constexpr int32_t kAttachmentEmbeddedMessage = 2;

class CQvGWAttachment {
 public:
  CQvGWAttachment() : propertySet(std::make_unique<CQvGWPropertySet>()) {}
  ~CQvGWAttachment() { DeleteFiles(); }
  CQvGWAttachment(const CQvGWAttachment&) = delete;
  CQvGWAttachment& operator=(const CQvGWAttachment&) = delete;

  // Removes the saved file unless it is kept, then drops the property set with its own files.
  void DeleteFiles();

  // The stored name, or when that is empty the name the property set gives.
  QString GetFileName() const;

  int64_t size = 0;
  uint8_t keepFile = 0;
  QString savedFilePath;
  QString name;
  QString thirdText;   // carried by the transfer file, never used
  QString fourthText;  // likewise
  int32_t attachmentType = kAttachmentFile;
  uint8_t contactPhoto = 0;
  std::unique_ptr<CQvGWPropertySet> propertySet;
};

class CQvGWAttachments {
 public:
  void Add(std::unique_ptr<CQvGWAttachment> attachment) { list.push_back(std::move(attachment)); }
  void RemoveAll() { list.clear(); }

  int32_t holderFlag = 0;  // carried by the transfer file, never used
  std::vector<std::unique_ptr<CQvGWAttachment>> list;
};
