// The properties of an item or of an attachment: plain properties, one record per property
// ID (a later value replaces the earlier), and named properties, appended in order.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/mapi/prop_type.h"
#include "model/item/named_property_data.h"
#include "model/item/property_data.h"

using CQvGWPropertyList = std::vector<std::unique_ptr<CQvGWPropertyData>>;
using CQvGWNamedPropertyList = std::vector<std::unique_ptr<CQvGWNamedPropertyData>>;

class CQvGWPropertySet {
 public:
  CQvGWPropertySet() = default;
  ~CQvGWPropertySet() { RemoveAll(); }
  CQvGWPropertySet(const CQvGWPropertySet&) = delete;
  CQvGWPropertySet& operator=(const CQvGWPropertySet&) = delete;

  // IDs from 0x8000 on store a named property (nothing at all when guidText is empty); other
  // IDs reuse the plain record of that ID, keeping its other members, or append a new one.
  void AddProperty(uint16_t id, mapi::PropType type, const QString& text, const QString& displayName,
                   int32_t lid = 0, const QString& guidText = {}, const QString& stringName = {});
  void AddLongProperty(uint16_t id, int32_t value, const QString& displayName, int32_t lid = 0,
                       const QString& guidText = {}, const QString& stringName = {});
  void AddDateProperty(uint16_t id, const QString& displayName, int32_t lid, const QString& guidText,
                       const QString& stringName, double date);
  void AddBoolProperty(uint16_t id, bool value, const QString& displayName, int32_t lid = 0,
                       const QString& guidText = {}, const QString& stringName = {});
  // A task's completion: a named double under ID 0x8102.
  void AddPercentProperty(const QString& displayName, int32_t lid, const QString& guidText,
                          const QString& stringName, double value);
  // Appends a prepared record to the plain list without looking for its ID.
  void AppendProperty(std::unique_ptr<CQvGWPropertyData> record);
  void EnsurePropertyList();

  // From 0x8000 on: the value of the first named entry whose LID is id (string-named entries
  // have LID 0 and are never found); otherwise the first plain record with that tag.
  CQvGWPropertyData* FindProperty(int32_t id) const;

  void RemoveAll();
  void RemoveAllProperties();
  void RemoveAllNamedProperties();

  // The text value found for id; empty when there is none.
  QString GetStringProperty(int32_t id) const;
  // An attachment's file name from its properties (display name, long file name or file name,
  // completed by the attach extension, or ".msg" for an embedded message).
  QString GetAttachmentFileName() const;

  std::optional<CQvGWPropertyList> plainList;
  std::optional<CQvGWNamedPropertyList> namedList;
  std::unique_ptr<CQvGWPropertyData> extraRecord;  // carried by the transfer file, never used
  uint8_t setFlag = 0;

 private:
  // Stores a value through assign, which fills the value member of the adder.
  template <typename Assign>
  void Store(uint16_t id, mapi::PropType type, const QString& displayName, int32_t lid, const QString& guidText,
             const QString& stringName, Assign assign);
};
