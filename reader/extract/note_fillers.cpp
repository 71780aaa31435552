// The note and the discussion note: the same members, stored in slightly different places.
#include "formats/mapi/prop_ids.h"
#include "model/item/property_set.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"

namespace reader {

using mapi::PropType;

namespace {

// A note keeps its "From" even when the display text is empty.
void StoreFrom(FillerContext& c) {
  // The read and the store share one Guarded block, so a failing read stores nothing, while an
  // empty text is still stored.
  Guarded([&] {
    c.set->AddProperty(mapi::id::kSentRepresentingName, PropType::String8,
                       gw::GetText(c.message, member::message::kSenderDisplayText), QStringLiteral("From"));
  });
}

// The note stores its start date as an appointment-set named property and its "From" through
// StoreFrom. Its step numbers skip 2.
const FillerTable& NoteTable() {
  static const FillerTable table{
      QStringLiteral("Start Fill Note Property"),
      QStringLiteral("End Fill Note Property"),
      {
          {MessageClassStep(QStringLiteral("IPM.Note"))},
          {SubjectStep(1, PropType::Unicode)},
          {DateStep(member::note::kStart, mapi::lid::kAppointmentStartWhole, QStringLiteral("StartDate"),
                    QString::fromUtf16(kAppointmentSet)), 3},
          {DateStep(member::message::kCreated, mapi::id::kCreationTime, QStringLiteral("Creation Date")), 4},
          {DateStep(member::note::kDelivered, mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date")), 5},
          {DateStep(member::note::kModified, mapi::id::kLastModificationTime, QStringLiteral("Message last Modification")), 6},
          {SenderStep(), 7},
          {PriorityStep(), 8},
          {StoreFrom, 9},
          {CategoriesStep(member::note::kCategories), 10},
      }};
  return table;
}

// The discussion note differs from the note: its start date goes under kStartDate without a
// property set, its dates come in another order, and "From" comes from the shared FromStep.
const FillerTable& DiscussionNoteTable() {
  static const FillerTable table{
      QStringLiteral("Start Fill Discus Note Property"),
      QStringLiteral("End Fill Discus Note Property"),
      {
          {MessageClassStep(QStringLiteral("IPM.Post.NGW.DISCUSS"))},
          {SubjectStep(1, PropType::Unicode)},
          {DateStep(member::message::kCreated, mapi::id::kCreationTime, QStringLiteral("Creation Date")), 3},
          {DateStep(member::note::kDelivered, mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date")), 4},
          {DateStep(member::note::kModified, mapi::id::kLastModificationTime, QStringLiteral("Message last Modification")), 5},
          {DateStep(member::note::kStart, mapi::id::kStartDate, QStringLiteral("StartDate")), 6},
          {SenderStep(), 7},
          {PriorityStep(), 8},
          {FromStep(), 9},
          {CategoriesStep(member::note::kCategories), 10},
      }};
  return table;
}

}  // namespace

bool FillNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  // Both tables are built once, on first use; the result is RunFillerTable's.
  return RunFillerTable(NoteTable(), session, message, set);
}

bool FillDiscussionNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set) {
  // Same as FillNoteProperty, with the discussion note's table.
  return RunFillerTable(DiscussionNoteTable(), session, message, set);
}

}  // namespace reader
