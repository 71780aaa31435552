/*
 * Moves a password into a QByteArray that belongs to one Password and overwrites the bytes with
 * explicit_bzero wherever they are dropped: when the caller's copy is taken, on destruction, and
 * before a move assignment replaces them.
 */
#include "platform/directory/password.h"

#include <string.h>

namespace directory {

// A shared buffer belongs to other holders as well: only a buffer of our own is overwritten.
void WipeText(QString& text) {
  if (!text.isEmpty() && text.isDetached()) explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
  text.clear();
}

void WipeBytes(QByteArray& bytes) {
  if (!bytes.isEmpty() && bytes.isDetached()) explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

Password Password::Take(QString& text) {
  Password password;
  password.utf8_ = text.toUtf8();
  WipeText(text);
  return password;
}

Password Password::FromUtf8(QByteArray& bytes) {
  Password password;
  // A deep copy, made before the source is wiped, so the password never shares the caller's
  // buffer.
  password.utf8_ = QByteArray(bytes.constData(), bytes.size());
  WipeBytes(bytes);
  return password;
}

Password::~Password() { Wipe(); }

// The moved-from object is reset so its destructor has nothing left to wipe.
Password::Password(Password&& other) noexcept : utf8_(std::move(other.utf8_)) { other.utf8_ = QByteArray(); }

Password& Password::operator=(Password&& other) noexcept {
  if (this != &other) {
    Wipe();
    utf8_ = std::move(other.utf8_);
    other.utf8_ = QByteArray();
  }
  return *this;
}

void Password::Wipe() { WipeBytes(utf8_); }

}  // namespace directory
