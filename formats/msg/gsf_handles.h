// Ownership of libgsf objects: each holder drops its reference when it goes.
#pragma once

#include <gsf/gsf.h>

#include <memory>

namespace msg {

struct GObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};

template <typename T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// libgsf needs its types registered once per process.
void EnsureGsfReady();

}  // namespace msg
