// Runs a test's scope in another local time zone and gives the process its own zone back after,
// so that tests after it see the zone they were started in.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace common::testing {

class ScopedTimeZone {
 public:
  // A zone name of the system's database ("Europe/Berlin") or a POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3").
  explicit ScopedTimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) previous_ = previous;
    Use(zone);
  }
  ~ScopedTimeZone() { Use(previous_ ? previous_->c_str() : nullptr); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void Use(const char* zone) {
    if (zone)
      setenv("TZ", zone, 1);
    else
      unsetenv("TZ");
    tzset();
  }

  std::optional<std::string> previous_;
};

}  // namespace common::testing
