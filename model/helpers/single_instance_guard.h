// Telling whether another instance of a program runs: a named lock held for the life of the
// process and released however the process ends.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/win/named_mutex.h"

inline constexpr char16_t kTidemarkInstanceName[] = u"TIDEMARK-82C1-4f80-97C5-006FF4A4E302";
inline constexpr char16_t kWellheadInstanceName[] = u"WELLHEAD-82C1-4f80-97C5-006FF4A4E302";

class CSingleInstanceGuard {
 public:
  explicit CSingleInstanceGuard(const QString& name);
  CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
  CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

  // 0 when this process holds the name; win::kErrorAlreadyExists (183) when another running
  // process does; another system code when the lock could not be made at all.
  uint32_t GetCreationError() const { return creationError_; }

 private:
  win::NamedMutex mutex_;
  uint32_t creationError_;
};
