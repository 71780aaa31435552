/*
 * Saves a built item through its SaveAs member and words the failure reasons of item file saves.
 */
#include "operations/save/item_save_as.h"

#include "common/shown_value.h"
#include "operations/run/item_failure_reason.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/error_text.h"
#include "platform/members/outlook.h"

bool SaveItemAsFile(com::DispatchDriver& item, const QString& path, int32_t saveType, QString& errorText) {
  if (item.IsEmpty()) {
    errorText = QStringLiteral("No item was built.");
    return false;
  }
  try {
    // SaveAs gets the path and the format as arguments; any exception it raises becomes errorText
    // instead of escaping.
    item.Method(outlook::member::item::kSaveAs, com::VarType::Empty, {com::Variant::BStr(path), com::Variant::I4(saveType)});
    return true;
  } catch (const com::DispatchException& e) {
    errorText = com::GetDispatchExceptionText(&e);
  } catch (const com::Exception& e) {
    errorText = com::GetExceptionMessage(&e);
  } catch (const std::exception& e) {
    errorText = QString::fromLocal8Bit(e.what());
  }
  // An exception that carries no text still yields a reason naming the path.
  if (errorText.isEmpty()) errorText = QStringLiteral("The item could not be saved as \"%1\".").arg(ShownValue(path));
  return false;
}

QString ItemFileFailure(const char* whatFailed, bool eml, const QString& detail) {
  // For example, "saved as" with eml true reads "The item could not be saved as an .eml file",
  // followed by the detail.
  return ItemFailureReason(QStringLiteral("The item could not be %1 %2")
                               .arg(QLatin1String(whatFailed), eml ? QLatin1String("an .eml file") : QLatin1String("a .msg file")),
                           detail);
}
