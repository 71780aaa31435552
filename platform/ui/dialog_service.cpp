#include "platform/ui/dialog_service.h"

#include <atomic>

#include "platform/ui/qt_dialog_service.h"

namespace ui {
namespace {

std::atomic<DialogService*> installed{nullptr};

}  // namespace

DialogService& Dialogs() {
  if (DialogService* service = installed.load()) return *service;
  static QtDialogService onScreen;
  return onScreen;
}

ScopedDialogService::ScopedDialogService(DialogService& service)
    : previous_(installed.exchange(&service)) {}

ScopedDialogService::~ScopedDialogService() { installed.store(previous_); }

}  // namespace ui
