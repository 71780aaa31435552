// Steps that several class fillers share: the step lines of the log, the subject, the dates,
// the sender and the priority, most of them as entries of a filler table.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "formats/mapi/prop_type.h"
#include "platform/com/dispatch_driver.h"
#include "reader/extract/filler_table.h"

class CQvGWPropertySet;

namespace reader {

class CQvGWSession;

// Outlook's appointment, task and common named-property sets.
inline constexpr char16_t kAppointmentSet[] = u"{00062002-0000-0000-C000-000000000046}";
inline constexpr char16_t kTaskSet[] = u"{00062003-0000-0000-C000-000000000046}";
inline constexpr char16_t kCommonSet[] = u"{00062008-0000-0000-C000-000000000046}";

// startLine + "-" + number.
void WriteStepLine(CQvGWSession& session, const QString& startLine, int number);

// Reads the subject object, writes step line objectLine, and, when an object came back, reads
// its text and writes objectLine + 1. The text when that second step ran (empty when it failed).
std::optional<QString> ReadSubjectSteps(CQvGWSession& session, com::DispatchDriver& message, const QString& startLine,
                                        int objectLine);

// One guarded step: a date member stored as it reads. A set GUID makes it a named property whose
// LID is the ID.
void StoreDateStep(com::DispatchDriver& message, com::DispId member, CQvGWPropertySet* set, uint16_t id,
                   const QString& displayName, const QString& guidText = {});

// The steps as table entries.
// The message class, stored before anything is read.
FillerAction MessageClassStep(QString messageClass);
// ReadSubjectSteps, and the subject stored with the type when it is not empty.
FillerAction SubjectStep(int objectLine, mapi::PropType type);
FillerAction DateStep(com::DispId member, uint16_t id, QString displayName, QString guidText = {});
// One guarded step each: the sender object handed to the sender filler (also when the member
// gave no object), and the priority handed to the priority filler.
FillerAction SenderStep();
FillerAction PriorityStep();
// One guarded step: the categories object at member handed to the categories filler, also when
// the member gave no object.
FillerAction CategoriesStep(com::DispId member);
// One guarded step: the sender's display text as "From" when it is not empty.
FillerAction FromStep();

}  // namespace reader
