// A password on its way to a bind: held only in a buffer of its own that is wiped when the
// password is dropped, so it does not linger in freed memory. Move-only.
#pragma once

#include <QByteArray>
#include <QString>

namespace directory {

class Password {
 public:
  Password() = default;
  // Takes the text and wipes the caller's copy.
  static Password Take(QString& text);
  static Password FromUtf8(QByteArray& bytes);
  ~Password();
  Password(Password&& other) noexcept;
  Password& operator=(Password&& other) noexcept;
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;

  bool isEmpty() const { return utf8_.isEmpty(); }
  const QByteArray& utf8() const { return utf8_; }
  void Wipe();

 private:
  QByteArray utf8_;
};

// Overwrites the characters of a text in place, then empties it.
void WipeText(QString& text);
void WipeBytes(QByteArray& bytes);

}  // namespace directory
