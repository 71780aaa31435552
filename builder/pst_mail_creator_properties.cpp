/*
 * Copies a record's MAPI properties onto an item or an attachment through its dispatch interface.
 * ApplyItemProperties runs in a fixed order: the plain list, then the named list (each entry
 * resolved to a tag by the item's named-property call), then the task days, then the mirrored
 * submit and delivery times, and the subject last. Every value goes through SetItemProperty, which
 * picks a variant by property type and writes it through the item's Property member; HTML and RTF
 * bodies are first tried through their own body members. Attachments take the narrower
 * SetAttachmentProperty path. Each property is written in its own Guarded call.
 */
#include <QtGlobal>

#include "builder/mailwright_guard.h"
#include "builder/property_value_files.h"
#include "builder/pst_mail_creator.h"
#include "builder/task_day_fields.h"
#include "formats/mapi/prop_ids.h"
#include "model/item/ole_date.h"
#include "platform/members/outlook.h"

using com::DispatchDriver;
using com::DispatchException;
using com::OleException;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;

namespace id = mapi::id;
using mapi::PropType;
using outlook::PropertyTag;

// SetItemProperty compares binary tags against these two to decide whether a body member should
// receive the text first.
constexpr int32_t kTagHtmlBody = PropertyTag(id::kHtml, PropType::Binary);
constexpr int32_t kTagRtfBody = PropertyTag(id::kRtfCompressed, PropType::Binary);
// A binary property that is never copied from the plain list.
constexpr int32_t kTagUncopiedBinary = PropertyTag(0x3FD4, PropType::Binary);

// Tags the store computes itself; writing them would fail or mislead.
bool IsRefusedTag(int32_t tag) {
  // A tag matches only with the Int32 type, so the same ids carrying any other type are not
  // refused here.
  return tag == PropertyTag(id::kMessageSize, PropType::Int32) || tag == PropertyTag(id::kFlagStatus, PropType::Int32) ||
         tag == PropertyTag(id::kFollowupIcon, PropType::Int32);
}

// Six fixed ids are always skipped, and so is every id from kFirstNamedPropertyId upward; named
// values reach the item only through the named list.
bool IsSkippedPlainId(int32_t id) {
  switch (id) {
    case 0x000E: case 0x0011: case 0x0013: case 0x0FFA: case 0x0FFB: case 0x65E0:
      return true;
    default:
      return id >= kFirstNamedPropertyId;
  }
}

// The id is cut to 16 bits before it is combined with the type, so an id of 0x1000E is tagged as
// 0x000E.
int32_t MakeTag(int32_t propertyId, int32_t type) {
  return PropertyTag(static_cast<uint16_t>(propertyId), static_cast<PropType>(type));
}


// False when the OLE date cannot be turned into a date-time or lands in 1900 or earlier; OLE date
// 0 is 30 December 1899, so a converter that returns 0 is rejected.
bool ConvertsAfter1900(double date) {
  const auto calendar = OleDateToDateTime(date);
  return calendar && calendar->date().year() > 1900;
}

// A property put on the item's Property member, with the tag and the value as its two arguments;
// nothing is returned.
void WriteField(DispatchDriver& target, int32_t tag, const Variant& value) {
  target.InvokeHelper(member::item::kProperty, com::CallKind::PropertyPut, VarType::Empty, {Variant::I4(tag), value});
}

// Linear search that matches the raw id against record->tag, whatever the type, and returns the
// first hit; the caller must have checked that plainList is not null.
const CQvGWPropertyData* FirstPlain(const CQvGWPropertySet& set, int32_t id) {
  for (const auto& record : *set.plainList)
    if (record->tag == id) return record.get();
  return nullptr;
}

}  // namespace

// Appends to list without clearing it and returns how many pieces were added. Only the whole text
// is trimmed, not the pieces: "  a<<TAG_SEP>><<TAG_SEP>>b " yields "a" and "b" (2), while "a
// <<TAG_SEP>> b" yields "a " and " b".
int CPstMailCreator::SplitTaggedValues(QString text, QStringList& list) {
  static const QString kSeparator = QStringLiteral("<<TAG_SEP>>");
  text = text.trimmed();
  if (text.isEmpty()) return 0;
  int appended = 0;
  // Every non-empty piece is one value; empty pieces come only from stray separators.
  for (const QString& piece : text.split(kSeparator)) {
    if (piece.isEmpty()) continue;
    list.append(piece);
    ++appended;
  }
  return appended;
}

// Returns false only for a null record or a date that cannot be read. Otherwise it returns true,
// and date holds the raw value unless the session's converter gives a result later than 1900.
bool CPstMailCreator::ConvertDateValue(const CQvGWPropertyData* record, double& date) {
  if (!record) return false;
  if (!record->GetPropertyDate(date)) return false;
  Guarded([&] {
    DispatchDriver converter(
        m_session.GetProperty(member::session::kDateConverter, VarType::Dispatch).ToDispatch());
    // When the session has no converter, the raw date stands.
    if (converter.IsEmpty()) return;
    const double converted =
        converter.Method(member::date_converter::kConvert, VarType::Date, {Variant::Date(date)}).ToDate();
    if (ConvertsAfter1900(converted)) date = converted;
  });
  return true;
}

void CPstMailCreator::SetItemProperty(int32_t tag, mapi::PropType type, const CQvGWPropertyData* record,
                                      DispatchDriver& item) {
  // A null record, an empty item, a zero tag, an unspecified type or a refused tag writes nothing.
  if (!record || item.IsEmpty() || tag == 0 || type == PropType::Unspecified || IsRefusedTag(tag)) return;
  switch (type) {
    // A zero Int16 is not written; an Int32 just below is written even when it is zero.
    case PropType::Int16:
      if (record->shortValue != 0) WriteField(item, tag, Variant::I2(record->shortValue));
      return;
    case PropType::Int32:
      WriteField(item, tag, Variant::I4(record->longValue));
      return;
    case PropType::Float:
      if (record->longValue != 0) WriteField(item, tag, Variant::I4(record->longValue));
      return;
    case PropType::Double:
      if (record->doubleValue != 0.0) WriteField(item, tag, Variant::R8(record->doubleValue));
      return;
    case PropType::Currency:
    // Dates are written only after ConvertDateValue succeeds, so an unreadable date leaves the
    // property unset.
    case PropType::SysTime: {
      double date = 0;
      if (ConvertDateValue(record, date)) WriteField(item, tag, Variant::Date(date));
      return;
    }
    // Booleans are always written, as an I4 of 0 or 1.
    case PropType::Boolean:
      WriteField(item, tag, Variant::I4(record->boolValue ? 1 : 0));
      return;
    // A zero Int64 is skipped, and so is an empty string below.
    case PropType::Int64:
      if (record->int64Value != 0) WriteField(item, tag, Variant::I8(record->int64Value));
      return;
    case PropType::String8:
    case PropType::Unicode:
      if (!record->textValue.isEmpty()) WriteField(item, tag, Variant::BStr(record->textValue));
      return;
    case PropType::Binary: {
      // Binary values live in a file named by the record; a record with no path writes nothing.
      if (record->valueFilePath.isEmpty()) return;
      const QString text = ReadTextFile(*record);
      // Only the HTML and RTF body tags get a body member; 0 means the bytes go straight to the
      // property.
      const com::DispId bodyMember = tag == kTagHtmlBody  ? member::item::kHtmlBody
                                     : tag == kTagRtfBody ? member::item::kRtfBody
                                                          : 0;
      // The body member is tried first; only when that set does not complete do the raw file bytes
      // get written to the tag.
      if (bodyMember != 0 && !text.isEmpty()) {
        bool bodySet = false;
        Guarded([&] {
          item.SetProperty(bodyMember, Variant::BStr(text));
          bodySet = true;
        });
        if (bodySet) return;
      }
      const auto bytes = ReadBinaryFile(*record);
      // Nothing is written when the file cannot be read or holds no bytes.
      if (bytes && !bytes->isEmpty()) WriteField(item, tag, Variant::Bytes(*bytes));
      return;
    }
    case PropType::MultiString8:
    case PropType::MultiUnicode: {
      if (record->textValue.isEmpty()) return;
      QStringList values;
      // Values are split on the separator; text with no non-empty piece writes nothing.
      // "Finance<<TAG_SEP>>Urgent" becomes a two-element BSTR array.
      if (SplitTaggedValues(record->textValue, values) == 0) return;
      std::vector<Variant> elements;
      elements.reserve(values.size());
      for (const QString& value : values) elements.push_back(Variant::BStr(value));
      WriteField(item, tag, Variant::Array(std::move(elements)));
      return;
    }
    default:
      return;
  }
}

// The order matters: the subject set at the end overrides any subject written from the lists, and
// the time mirroring reads the plain list only after it has been applied.
void CPstMailCreator::ApplyItemProperties(const CQvGWPropertySet* set, DispatchDriver& item) {
  if (!set || item.IsEmpty()) return;
  if (set->plainList) {
    for (const auto& record : *set->plainList) {
      const int32_t tag = MakeTag(record->tag, record->type);
      // The tag is built from record->type, but the branch below is chosen from GetPropType().
      if (IsSkippedPlainId(record->tag) || IsRefusedTag(tag) || tag == kTagUncopiedBinary) continue;
      Guarded([&] { SetItemProperty(tag, record->GetPropType(), record.get(), item); });
    }
  }
  if (set->namedList) {
    for (const auto& entry : *set->namedList) {
      // Entries without set text cannot be resolved, and task days are left to WriteTaskDays.
      if (entry->guidText.isEmpty() || IsTaskDay(*entry)) continue;
      Guarded([&] {
        // A named property is looked up by its string name when it has one, otherwise by its
        // numeric lid.
        const Variant name = entry->stringName.isEmpty() ? Variant::I4(entry->lid) : Variant::BStr(entry->stringName);
        const int32_t propertyTag =
            item.Method(member::item::kNamedPropertyTag, VarType::I4, {Variant::BStr(entry->guidText), name}).ToI4();
        // The low 16 bits of the record's type are ORed onto the resolved tag: 0x80010000 with
        // type 0x001F gives 0x8001001F.
        const int32_t tag = static_cast<int32_t>(static_cast<uint32_t>(propertyTag) |
                                                 (static_cast<uint32_t>(entry->value->type) & 0xFFFF));
        if (tag != 0) SetItemProperty(tag, entry->value->GetPropType(), entry->value.get(), item);
      });
    }
    // Runs only when a named list exists; it looks up the start and due dates itself.
    WriteTaskDays(*set, item);
  }
  if (set->plainList) {
    const CQvGWPropertyData* submit = FirstPlain(*set, id::kClientSubmitTime);
    const CQvGWPropertyData* delivery = FirstPlain(*set, id::kMessageDeliveryTime);
    // When the record holds just one of submit and delivery time, that value is also written under
    // the missing one, with the record's own type. When both or neither are present, nothing is
    // added.
    if (submit && !delivery)
      Guarded([&] { SetItemProperty(MakeTag(id::kMessageDeliveryTime, submit->type), submit->GetPropType(), submit, item); });
    if (delivery && !submit)
      Guarded([&] { SetItemProperty(MakeTag(id::kClientSubmitTime, delivery->type), delivery->GetPropType(), delivery, item); });
  }
  const QString subject = GetSubject(*set);
  // An empty subject leaves whatever the lists wrote.
  if (!subject.isEmpty()) Guarded([&] { item.SetProperty(member::item::kSubject, Variant::BStr(subject)); });
}

void CPstMailCreator::SetAttachmentProperty(int32_t tag, mapi::PropType type, const CQvGWPropertyData* record,
                                            DispatchDriver& attachment) {
  // Unlike the item path, this has no refused-tag check and handles only dates, booleans, strings
  // and binary; every other type is dropped.
  if (!record || attachment.IsEmpty() || tag == 0) return;
  switch (type) {
    case PropType::Currency:
    case PropType::SysTime: {
      double date = 0;
      if (ConvertDateValue(record, date)) WriteField(attachment, tag, Variant::Date(date));
      return;
    }
    case PropType::Boolean:
      WriteField(attachment, tag, Variant::I4(record->boolValue ? 1 : 0));
      return;
    case PropType::String8:
    case PropType::Unicode:
      if (!record->textValue.isEmpty()) WriteField(attachment, tag, Variant::BStr(record->textValue));
      return;
    case PropType::Binary: {
      // The bytes are written whenever the file could be read, even when it is empty; there is no
      // body routing.
      const auto bytes = ReadBinaryFile(*record);
      if (bytes) WriteField(attachment, tag, Variant::Bytes(*bytes));
      return;
    }
    default:
      return;
  }
}

// Only the attachment's plain list is applied, each record with its own Guarded call and no skip
// list; named properties are not copied.
void CPstMailCreator::ApplyAttachmentProperties(DispatchDriver& attachment, const CQvGWAttachment* record) {
  if (!record || attachment.IsEmpty() || !record->propertySet || !record->propertySet->plainList) return;
  for (const auto& property : *record->propertySet->plainList) {
    Guarded([&] {
      SetAttachmentProperty(MakeTag(property->tag, property->type), property->GetPropType(), property.get(), attachment);
    });
  }
}
