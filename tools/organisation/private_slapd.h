// A private slapd serving one built organisation on the ldapi:// socket inside its folder, never
// the system's own service. As a child process (tests, benchmarks): it dies with the thread that
// started it, and its PID is recorded so that the next start ends one a crashed owner left
// behind. Detached (the organisation tool's start and stop): it runs on after the tool ends and
// is found again through its PID file.
#pragma once

#include <QString>
#include <sys/types.h>

namespace organisation {

class PrivateSlapd {
 public:
  // Starts slapd for the organisation built in the folder and waits until it answers.
  // Throws std::runtime_error with slapd's own words when it does not come up.
  explicit PrivateSlapd(const QString& organisationFolder);
  ~PrivateSlapd();
  PrivateSlapd(const PrivateSlapd&) = delete;
  PrivateSlapd& operator=(const PrivateSlapd&) = delete;

  pid_t pid() const { return pid_; }
  void Stop();

 private:
  QString folder_;
  QString record_;
  pid_t pid_ = -1;
};

// The organisation tool's start and stop: slapd detaches and writes its PID file.
void StartDetachedSlapd(const QString& organisationFolder);
// False when none was running.
bool StopDetachedSlapd(const QString& organisationFolder);

}  // namespace organisation
