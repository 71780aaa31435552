/*
 * Decides whether another Tidemark already holds the single-instance guard's name and, if so,
 * tells the user on the standard error and in an OK message box captioned with the title.
 */
#include "app/application/another_instance.h"

#include <cstdio>

#include "app/application/tidemark_app.h"
#include "model/helpers/single_instance_guard.h"
#include "platform/ui/dialog_service.h"

namespace {

const QString kAlreadyRunningText = QStringLiteral(
    "Kelvara Tidemark is already running: switch to its window, or close it before you start Tidemark again.");

}  // namespace

bool TellWhenAnotherTidemarkRuns(const CSingleInstanceGuard& guard) {
  // Any other creation result, success or a different error, counts as no other instance.
  if (guard.GetCreationError() != win::kErrorAlreadyExists) return false;
  std::fprintf(stderr, "Tidemark: %s\n", kAlreadyRunningText.toLocal8Bit().constData());
  std::fflush(stderr);
  ui::Dialogs().MessageBox({nullptr, kAlreadyRunningText, QString::fromUtf16(kTidemarkTitle), ui::MessageButtons::Ok});
  return true;
}
