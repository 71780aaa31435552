#include "app/views/operation_registry.h"

#include <map>

namespace {

std::map<int, FrameOperation>& Registry() {
  static std::map<int, FrameOperation> operations;
  return operations;
}

}  // namespace

void RegisterOperation(int command, FrameOperation operation) {
  Registry()[command] = std::move(operation);
}

void UnregisterOperation(int command) { Registry().erase(command); }

bool RunRegisteredOperation(int command, CMainFrame& frame) {
  auto found = Registry().find(command);
  if (found == Registry().end()) return false;
  // A copy, so an operation may change the registry while it runs.
  FrameOperation operation = found->second;
  operation(frame);
  return true;
}
