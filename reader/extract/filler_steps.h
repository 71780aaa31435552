// Steps that several class fillers share: the step lines of the log, the subject, the dates,
// the sender and the priority.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/com/dispatch_driver.h"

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

// One guarded step each: the sender object handed to the sender filler (also when the member
// gave no object), and the priority handed to the priority filler.
void SenderStep(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set);
void PriorityStep(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set);

// One guarded step: the categories object at member handed to the categories filler, also when
// the member gave no object.
void CategoriesStep(CQvGWSession& session, com::DispatchDriver& message, com::DispId member, CQvGWPropertySet* set);

// One guarded step: the sender's display text as "From" when it is not empty.
void FromStep(com::DispatchDriver& message, CQvGWPropertySet* set);

}  // namespace reader
