// Messages of the shapes .msg files must carry, shared by the .msg tests.
#pragma once

#include <string>
#include <vector>

#include "formats/mapi/message.h"

namespace msg::testing {

struct SampleMessage {
  std::string name;
  mapi::Message message;
};

std::vector<SampleMessage> SampleMessages();

// The named properties the samples use.
mapi::PropName CommonLid(uint32_t lid);
mapi::PropName KeywordsName();

}  // namespace msg::testing
