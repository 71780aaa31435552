// What a call threw, for tests that expect a typed failure or none: the failure kind of an error
// of type E (none when the call returned) and its text.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace organisation::testing {

template <class E>
struct Thrown {
  std::optional<decltype(std::declval<const E&>().failure())> failure;
  std::string text;
};

template <class E, class Call>
Thrown<E> ThrownBy(Call&& call) {
  try {
    call();
    return {};
  } catch (const E& e) {
    return {e.failure(), e.what()};
  }
}

}  // namespace organisation::testing
