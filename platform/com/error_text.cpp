/*
 * Reads an exception's message as fixed-buffer text and marks it consumed. SafeReleaseDispatch
 * releases a holder, consuming and dropping any raise, and always leaves the holder empty.
 */
#include "platform/com/error_text.h"

namespace com {
namespace {

constexpr qsizetype kMessageBufferUnits = 500;

QString ConsumeMessage(const Exception* exception) {
  if (!exception) return {};
  QString text = exception->ErrorMessage();
  qsizetype nul = text.indexOf(QChar(u'\0'));
  if (nul >= 0) text.truncate(nul);
  // Cut to 499 units, leaving the 500-unit buffer room for its terminator; a 600-unit message
  // keeps its first 499.
  if (text.size() > kMessageBufferUnits - 1) text.truncate(kMessageBufferUnits - 1);
  exception->MarkConsumed();
  return text;
}

}  // namespace

QString GetDispatchExceptionText(const DispatchException* exception) { return ConsumeMessage(exception); }

QString GetExceptionMessage(const Exception* exception) { return ConsumeMessage(exception); }

void SafeReleaseDispatch(DispatchDriver& holder) {
  if (holder.IsEmpty()) return;
  try {
    holder.ReleaseDispatch();
  } catch (const DispatchException& e) {
    GetDispatchExceptionText(&e);
  } catch (const OleException& e) {
    GetExceptionMessage(&e);
  } catch (...) {
  }
  // Drops whatever pointer remains, so the holder ends empty even after a raise.
  holder.DetachDispatch();
}

}  // namespace com
