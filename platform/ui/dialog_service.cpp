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

void WipeSecret(QString& secret) {
  if (secret.isDetached()) secret.fill(QChar(0));
  secret.clear();
}

void WipeSecret(std::u16string& secret) {
  // Through a volatile pointer, so that the writes to memory about to be freed are not dropped.
  volatile char16_t* unit = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) unit[i] = 0;
  secret.clear();
}

}  // namespace ui
