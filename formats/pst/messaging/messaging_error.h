// Errors of the messaging layer: a store, folder or message that is missing or damaged, or a
// request the store cannot satisfy.
#pragma once

#include <stdexcept>

namespace pst::messaging {

class MessagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store is protected by a password, and the one given is not it (an empty one included).
class WrongPasswordError : public MessagingError {
 public:
  using MessagingError::MessagingError;
};

}  // namespace pst::messaging
