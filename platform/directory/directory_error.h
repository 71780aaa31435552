// Failures of directory access, typed by what the user can do about them, each with a text that
// says so. Texts never hold a password.
#pragma once

#include <QString>
#include <stdexcept>

namespace directory {

enum class DirectoryFailure {
  BadAddress,       // the directory's URI is not one we can use
  Unreachable,      // nothing answers at the address
  UntrustedCertificate,  // the directory's certificate is not one this computer trusts
  TimedOut,         // the directory did not answer in time
  WrongPassword,    // the directory refused the name and password
  PasswordMissing,  // a user bind without a password (which LDAP would take as anonymous)
  UnknownUser,      // no mail user matches the typed name
  AmbiguousUser,    // more than one mail user matches the typed name
  Refused,          // any other refusal by the directory
};

class DirectoryError : public std::runtime_error {
 public:
  DirectoryError(DirectoryFailure failure, const QString& text);
  DirectoryFailure failure() const { return failure_; }
  QString text() const { return QString::fromUtf8(what()); }

 private:
  DirectoryFailure failure_;
};

}  // namespace directory
