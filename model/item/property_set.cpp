/*
 * Stores properties in two lists that are created on demand: plain records keyed by tag, and named
 * records appended with their GUID, LID and string name. Each typed adder passes Store a lambda
 * that writes one value member. Store then sets the tag, type and display name and decides which
 * list the record goes into. FindProperty searches the list the ID selects, and the
 * attachment-name logic reads several plain properties through it.
 */
#include "model/item/property_set.h"

#include "formats/mapi/prop_ids.h"

namespace {

using mapi::PropType;

constexpr uint16_t kPercentCompleteId = mapi::lid::kPercentComplete;

}  // namespace

template <typename Assign>
void CQvGWPropertySet::Store(uint16_t id, mapi::PropType type, const QString& displayName, int32_t lid,
                             const QString& guidText, const QString& stringName, Assign assign) {
  // assign runs first, then tag, type and display name are overwritten. Reusing a plain record
  // therefore replaces these but leaves its other value members, such as an earlier longValue or a
  // value file path, untouched.
  auto fill = [&](CQvGWPropertyData& record) {
    assign(record);
    record.tag = id;
    record.SetPropType(type);
    record.displayName = displayName;
  };
  // Named records are never reused: each call appends, so storing one LID twice keeps both
  // entries, and FindProperty returns the earlier one.
  if (id >= kFirstNamedPropertyId) {
    // Without a GUID the property is dropped and the caller gets no sign of it.
    if (guidText.isEmpty()) return;
    auto entry = std::make_unique<CQvGWNamedPropertyData>();
    fill(*entry->value);
    entry->guidText = guidText;
    entry->stringName = stringName;
    entry->lid = lid;
    if (!namedList) namedList.emplace();
    namedList->push_back(std::move(entry));
    return;
  }
  // Only the first record with this tag is updated; records added through AppendProperty may carry
  // the same tag.
  if (CQvGWPropertyData* existing = FindProperty(id)) {
    fill(*existing);
    return;
  }
  auto record = std::make_unique<CQvGWPropertyData>();
  fill(*record);
  EnsurePropertyList();
  plainList->push_back(std::move(record));
}

void CQvGWPropertySet::AddProperty(uint16_t id, mapi::PropType type, const QString& text, const QString& displayName,
                                   int32_t lid, const QString& guidText, const QString& stringName) {
  Store(id, type, displayName, lid, guidText, stringName, [&](CQvGWPropertyData& r) { r.textValue = text; });
}

void CQvGWPropertySet::AddLongProperty(uint16_t id, int32_t value, const QString& displayName, int32_t lid,
                                       const QString& guidText, const QString& stringName) {
  Store(id, PropType::Int32, displayName, lid, guidText, stringName, [&](CQvGWPropertyData& r) { r.longValue = value; });
}

void CQvGWPropertySet::AddDateProperty(uint16_t id, const QString& displayName, int32_t lid, const QString& guidText,
                                       const QString& stringName, double date) {
  Store(id, PropType::SysTime, displayName, lid, guidText, stringName, [&](CQvGWPropertyData& r) { r.dateValue = date; });
}

void CQvGWPropertySet::AddBoolProperty(uint16_t id, bool value, const QString& displayName, int32_t lid,
                                       const QString& guidText, const QString& stringName) {
  Store(id, PropType::Boolean, displayName, lid, guidText, stringName, [&](CQvGWPropertyData& r) { r.boolValue = value ? 1 : 0; });
}

void CQvGWPropertySet::AddPercentProperty(const QString& displayName, int32_t lid, const QString& guidText,
                                          const QString& stringName, double value) {
  Store(kPercentCompleteId, PropType::Double, displayName, lid, guidText, stringName,
        [&](CQvGWPropertyData& r) { r.doubleValue = value; });
}

// Nothing checks for a duplicate, so a tag appended a second time is never reached by
// FindProperty.
void CQvGWPropertySet::AppendProperty(std::unique_ptr<CQvGWPropertyData> record) {
  EnsurePropertyList();
  plainList->push_back(std::move(record));
}

void CQvGWPropertySet::EnsurePropertyList() {
  if (!plainList) plainList.emplace();
}

CQvGWPropertyData* CQvGWPropertySet::FindProperty(int32_t id) const {
  // Named entries are matched on lid, not on the ID they were stored under: FindProperty(0x8102)
  // finds an entry whose LID is 0x8102, whatever ID it was added with.
  if (id >= kFirstNamedPropertyId) {
    if (!namedList) return nullptr;
    for (const auto& entry : *namedList)
      if (entry->value && entry->lid == id) return entry->value.get();
    return nullptr;
  }
  if (!plainList) return nullptr;
  for (const auto& record : *plainList)
    if (record->tag == id) return record.get();
  return nullptr;
}

void CQvGWPropertySet::RemoveAll() {
  RemoveAllProperties();
  RemoveAllNamedProperties();
  extraRecord.reset();
}

void CQvGWPropertySet::RemoveAllProperties() {
  if (plainList) plainList->clear();
  // Afterwards plainList is absent, and the next adder creates it again through
  // EnsurePropertyList.
  plainList.reset();
}

void CQvGWPropertySet::RemoveAllNamedProperties() {
  if (namedList) namedList->clear();
  namedList.reset();
}

QString CQvGWPropertySet::GetStringProperty(int32_t id) const {
  const CQvGWPropertyData* record = FindProperty(id);
  return record ? record->GetText() : QString();
}

// Takes the first non-empty of display name, long file name and file name, then reconciles it with
// the attach extension. The extension is added with no dot of its own, so "report" with ".pdf"
// gives "report.pdf".
QString CQvGWPropertySet::GetAttachmentFileName() const {
  QString extension = GetStringProperty(mapi::id::kAttachExtension);
  QString name = GetStringProperty(mapi::id::kDisplayName);
  if (name.isEmpty()) name = GetStringProperty(mapi::id::kAttachLongFilename);
  if (name.isEmpty()) name = GetStringProperty(mapi::id::kAttachFilename);
  name = name.trimmed();

  // dot > 0 makes a leading dot, as in ".profile", count as no extension.
  qsizetype dot = name.lastIndexOf(u'.');
  bool hasExtension = dot > 0;
  if (!hasExtension) {
    if (!extension.isEmpty()) return name + extension;
    const CQvGWPropertyData* method = FindProperty(mapi::id::kAttachMethod);
    // With neither a dot nor an attach extension, only an embedded message gets ".msg"; any other
    // name stays bare.
    if (method && method->longValue == mapi::id::kAttachEmbeddedMsg) name += QStringLiteral(".msg");
    return name;
  }
  if (extension.isEmpty()) return name;
  // ownExtension includes the dot and is compared without case: "a.PDF" with ".pdf" stays "a.PDF",
  // while "a.txt" with ".PDF" becomes "a.txt.pdf".
  QString ownExtension = name.mid(dot).toLower();
  if (ownExtension != extension.toLower()) name += extension.toLower();
  return name;
}
