// Ownership of GMime and GLib objects: each holder drops its reference when it goes.
#pragma once

#include <gmime/gmime.h>

#include <memory>
#include <string>

namespace mime {

struct GObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};

template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// GMime keeps process-wide tables that must be set up once before any other call.
void EnsureGMimeReady();

// A C string GMime handed out, or "" for none.
inline std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace mime
