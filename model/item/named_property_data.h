// A named property: the property-set GUID as registry text with braces, and either a numeric
// ID (LID) or a string name. Its value record always exists.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "model/item/property_data.h"

class CQvGWNamedPropertyData {
 public:
  CQvGWNamedPropertyData() : value(std::make_unique<CQvGWPropertyData>()) {}

  int32_t lid = 0;  // 0 for a property named by a string
  QString guidText;
  QString stringName;
  std::unique_ptr<CQvGWPropertyData> value;
};
