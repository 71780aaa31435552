// A task's start and due dates as Outlook keeps them (formats/mapi/task_day.h): each as its local
// day in the task set, with the moment that day's midnight falls on in the common set. The record
// holds them as the local dates GroupWise gives.
#pragma once

#include "model/item/property_set.h"
#include "platform/com/dispatch_driver.h"

// The task set's start or due date, which WriteTaskDays writes instead of the date as it reads.
bool IsTaskDay(const CQvGWNamedPropertyData& entry);

// Writes the record's task start and due dates with their moments onto the item. A start without
// a due date is due that same day, as Outlook makes it: a task with a start must have both.
void WriteTaskDays(const CQvGWPropertySet& set, com::DispatchDriver& item);
