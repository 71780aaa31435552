// Failures of the Exchange organisation stand-in, typed by cause, each with a text the user can
// act on.
#pragma once

#include <QString>
#include <stdexcept>

namespace exchange {

enum class ExchangeFailure {
  BadOrganisationFile,  // missing, unreadable or incomplete organisation file
  UnknownServer,        // no Exchange server of that name
  UnknownMailbox,       // no mail user of that name, address or legacy DN
  NotOnServer,          // the mailbox lives on another server
  NoArchive,            // the user has no archive mailbox
  StoreInUse,           // another session has the store file open
  StoreDamaged,         // the store file is not a valid PST file
  StoreUnwritable,      // the store file could not be created or written
  BadEntryId,           // not a store entry ID we made
  BadProfilesFile,      // the profiles file cannot be read as profiles
  ProfilesUnwritable,   // the profiles file could not be written
  ProfileExists,        // a profile of that name exists already
  UnknownProfile,       // no profile of that name or at that position
};

class ExchangeError : public std::runtime_error {
 public:
  ExchangeError(ExchangeFailure failure, const QString& text)
      : std::runtime_error(text.toStdString()), failure_(failure) {}
  ExchangeFailure failure() const { return failure_; }
  QString text() const { return QString::fromUtf8(what()); }

 private:
  ExchangeFailure failure_;
};

}  // namespace exchange
