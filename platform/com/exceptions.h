// Failures of late-bound calls, as the class library reports them.
#pragma once

#include <QString>
#include <cstdint>
#include <exception>

namespace com {

// Status codes used by the stand-ins.
namespace status {
constexpr int32_t kOk = 0;
constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFF);
constexpr int32_t kNotImplemented = static_cast<int32_t>(0x80004001);
constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002);
constexpr int32_t kPointer = static_cast<int32_t>(0x80004003);
constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057);
constexpr int32_t kAccessDenied = static_cast<int32_t>(0x80070005);
constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154);
constexpr int32_t kInvalidClassString = static_cast<int32_t>(0x800401F3);
constexpr int32_t kUnknownName = static_cast<int32_t>(0x80020006);
constexpr int32_t kMemberNotFound = static_cast<int32_t>(0x80020003);
constexpr int32_t kTypeMismatch = static_cast<int32_t>(0x80020005);
constexpr int32_t kOverflow = static_cast<int32_t>(0x8002000A);
constexpr int32_t kBadParamCount = static_cast<int32_t>(0x8002000E);
constexpr int32_t kParamNotOptional = static_cast<int32_t>(0x8002000F);
constexpr int32_t kBadIndex = static_cast<int32_t>(0x8002000B);
constexpr int32_t kException = static_cast<int32_t>(0x80020009);
}  // namespace status

// The system's message text for a status code, as the platform words it (ending in ".\r\n"
// like the platform's own texts); empty for codes we have no text for.
QString StatusMessage(int32_t statusCode);

// Base of the class library's exceptions. Any other exception a call raises carries no text.
class Exception : public std::exception {
 public:
  virtual QString ErrorMessage() const { return {}; }
  const char* what() const noexcept override { return "automation exception"; }

  // The error-text helpers consume the exception they are given: a handler must not use it
  // after that. We keep the mark so tests and debug checks can see it.
  void MarkConsumed() const { consumed_ = true; }
  bool consumed() const { return consumed_; }

 private:
  mutable bool consumed_ = false;
};

// Raised by a server's member: carries the server's description (may be empty).
class DispatchException : public Exception {
 public:
  explicit DispatchException(QString description, int32_t code = status::kException)
      : description_(std::move(description)), code_(code) {}
  QString ErrorMessage() const override { return description_; }
  int32_t code() const { return code_; }

 private:
  QString description_;
  int32_t code_;
};

// Raised by the automation layer itself: carries a status code.
class OleException : public Exception {
 public:
  explicit OleException(int32_t statusCode = status::kFail) : status_(statusCode) {}
  // A message of its own in place of the system's text for the code.
  OleException(int32_t statusCode, QString message)
      : status_(statusCode), message_(std::move(message)), hasMessage_(true) {}
  QString ErrorMessage() const override { return hasMessage_ ? message_ : StatusMessage(status_); }
  int32_t status() const { return status_; }

 private:
  int32_t status_;
  QString message_;
  bool hasMessage_ = false;
};

}  // namespace com
