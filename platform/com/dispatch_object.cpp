/*
 * Counts live automation objects with an atomic that every constructor raises and every destructor
 * lowers, for leak checks.
 */
#include "platform/com/dispatch_object.h"

namespace com {

std::atomic<long> DispatchObject::live_{0};

DispatchObject::DispatchObject() { ++live_; }
DispatchObject::~DispatchObject() { --live_; }
long DispatchObject::LiveCount() { return live_.load(); }

}  // namespace com
