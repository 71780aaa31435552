/*
 * Removes the owned value file on destruction and checks date values.
 */
#include "model/item/property_data.h"

#include "model/item/ole_date.h"
#include "model/item/owned_file.h"

CQvGWPropertyData::~CQvGWPropertyData() {
  if (!keepFile) RemoveOwnedFile(valueFilePath);
}

bool CQvGWPropertyData::GetPropertyDate(double& date) const {
  date = dateValue;
  std::optional<QDateTime> calendar = OleDateToDateTime(dateValue);
  // 0.0 is 1899-12-30 and 1.0 is 1899-12-31, so both return FALSE.
  return calendar && calendar->date().year() > 1900;
}
