// An item's recipients, in the order the reader found them.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// MAPI recipient types.
inline constexpr int32_t kRecipientTo = 1;
inline constexpr int32_t kRecipientCc = 2;
inline constexpr int32_t kRecipientBcc = 3;

// One recipient, written only through Set and read through the getters.
class CQvGWRecipient {
 public:
  void Set(const QString& name, const QString& addressType, const QString& emailAddress, int32_t recipientType);
  QString GetName() const { return name_; }
  QString GetAddressType() const { return addressType_; }
  QString GetEmailAddress() const { return emailAddress_; }
  int32_t GetRecipientType() const { return recipientType_; }

 private:
  QString name_;
  QString addressType_;
  QString emailAddress_;
  // 0 until Set is called, matching none of the recipient type constants above.
  int32_t recipientType_ = 0;
};

// Owns its recipients in list order; RemoveAll destroys every one of them.
class CQvGWRecipients {
 public:
  void Add(std::unique_ptr<CQvGWRecipient> recipient) { list.push_back(std::move(recipient)); }
  void RemoveAll() { list.clear(); }

  // Public so that readers can walk the recipients directly in the order they were added.
  std::vector<std::unique_ptr<CQvGWRecipient>> list;
};
