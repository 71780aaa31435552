// The class property fillers: each turns the class-specific members of one GroupWise message
// into properties of the item. The message comes in a holder without a reference of its own;
// a filler never releases it. A filler fails only without a message or a property set; a
// member that cannot be read costs only its own step.
#pragma once

#include <cstdint>

#include "platform/com/dispatch_driver.h"

class CQvGWItem;
class CQvGWPropertySet;

namespace reader {

class CQvGWSession;

// Mail and every class no other filler claims: "IPM.Note".
bool FillMailProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set);
// Notes: "IPM.Note" with a start date.
bool FillNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set);
// Discussion notes: "IPM.Post.NGW.DISCUSS".
bool FillDiscussionNoteProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set);
// Appointments: "IPM.Appointment".
bool FillAppointmentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set);
// Tasks: "IPM.Task". boxType stands in when the task's own box type cannot be read.
bool FillTaskProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWPropertySet* set, int32_t boxType);
// Document references: "IPM.Document" with the referenced document's file as its attachment.
bool FillDocumentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item);

}  // namespace reader
