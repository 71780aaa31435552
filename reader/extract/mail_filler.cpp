/*
 * Fills the property set of a mail message from a static table of filler steps that RunFillerTable
 * runs in order for the given message and set. Most steps are shared ones from the filler steps;
 * the three local ones read the box type, the delivery date and the categories themselves. Each
 * local step does its GroupWise reads inside Guarded, so a failing read leaves that property
 * unstored or at its default rather than ending the fill.
 */
#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "platform/members/groupwise_values.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/extract/sender_priority_categories.h"

namespace reader {

using mapi::PropType;

namespace {

constexpr int32_t kDraftFlags = 0x2B;  // read, unmodified, unsent, from me
constexpr int32_t kSentFlags = 3;      // read, unmodified

void StoreMessageFlags(FillerContext& c) {
  // A failed read leaves boxType at 0; only a value equal to the draft box type gets the draft
  // flags, and every other value, 0 included, gets the sent flags.
  int32_t boxType = 0;
  Guarded([&] { boxType = gw::GetLong(c.message, member::message::kBoxType); });
  if (boxType == groupwise::box_type::kDraft)
    c.set->AddLongProperty(mapi::id::kMessageFlags, kDraftFlags, QStringLiteral("Draft Message"));
  else
    c.set->AddLongProperty(mapi::id::kMessageFlags, kSentFlags, QStringLiteral("Sent/Recived Message"));
}

void StoreDeliveryTimes(FillerContext& c) {
  // One Guarded block covers the read and both stores, so a failing read stores neither time; when
  // it succeeds, the delivery date is used for both the delivery time and the submit time.
  Guarded([&] {
    double delivered = gw::GetDate(c.message, member::mail::kDelivered);
    c.set->AddDateProperty(mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date"), 0, {}, {}, delivered);
    c.set->AddDateProperty(mapi::id::kClientSubmitTime, QStringLiteral("Submit Time"), 0, {}, {}, delivered);
  });
}

// Unlike the other classes, mail hands only categories that came back to the categories filler.
void StoreCategories(FillerContext& c) {
  com::DispatchDriver categories;
  // A failed read leaves categories empty, and nothing reaches the categories filler.
  Guarded([&] { categories = gw::GetObject(c.message, member::mail::kCategories); });
  if (!categories.IsEmpty()) FillCategories(c.session, categories, c.set);
  // Released on every path, including the empty case.
  com::SafeReleaseDispatch(categories);
}

// Built once, on the first call, as a function-local static; the steps run in the order listed,
// and the numbers beside them skip 3.
const FillerTable& MailTable() {
  static const FillerTable table{
      QStringLiteral("Start Fill Mail Property"),
      {},
      {
          {MessageClassStep(QStringLiteral("IPM.Note"))},
          {StoreMessageFlags, 1},
          {SubjectStep(2, PropType::Unicode)},
          {DateStep(member::message::kCreated, mapi::id::kCreationTime, QStringLiteral("Creation Date")), 4},
          {StoreDeliveryTimes, 5},
          {DateStep(member::mail::kDeferredDelivery, mapi::id::kDeferredDeliveryTime, QStringLiteral("Delay Delivery Date")), 6},
          {SenderStep(), 7},
          {PriorityStep(), 8},
          {FromStep(), 9},
          {StoreCategories, 10},
          {DateStep(member::mail::kModified, mapi::id::kLastModificationTime, QStringLiteral("Last Modification Date")), 11},
      }};
  return table;
}

}  // namespace

// Returns whatever RunFillerTable returns for the mail table.
bool FillMailProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  return RunFillerTable(MailTable(), session, message, set);
}

}  // namespace reader
