// Errors of the messaging layer: a store, folder or message that is missing or damaged, or a
// request the store cannot satisfy.
#pragma once

#include <stdexcept>

namespace pst::messaging {

class MessagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pst::messaging
