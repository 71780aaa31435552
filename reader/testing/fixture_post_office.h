// What a test needs to run the real Wellhead on a post office of its own: the program that logs
// in by itself, and the demo post office in a temporary folder with the client configuration
// pointing at it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace reader::testing {

// Wellhead as Tidemark starts it (no arguments), but its login dialog is confirmed as it opens,
// with the default login (the default mailbox of KELVARA_GW_CONFIG's client configuration), and
// its message boxes are answered by a script (the refusing answer) and noted in the file that
// WELLHEAD_AUTOLOGIN_MESSAGES names, when set.
QString AutoLoginWellheadProgram();

// The demo post office (users alice, bob and carol, default mailbox alice's) written into a
// temporary folder. For as long as it lives, KELVARA_GW_CONFIG names its client configuration,
// and WELLHEAD_AUTOLOGIN_MESSAGES and WELLHEAD_AUTOLOGIN_PROCESSES files in its folder, in this
// process and in every program it starts; the variables get their earlier values back at the
// end, and every auto-login Wellhead started meanwhile that still runs is ended.
class FixturePostOffice {
 public:
  FixturePostOffice();
  ~FixturePostOffice();
  FixturePostOffice(const FixturePostOffice&) = delete;
  FixturePostOffice& operator=(const FixturePostOffice&) = delete;

  // False when the folder or the post office could not be written.
  bool isValid() const { return valid_; }
  QString folder() const { return dir_.path(); }
  QString configPath() const;

  // The auto-login Wellhead started from now on logs in online as this user of the post office,
  // with the mailboxes the user may open as a proxy, instead of with the default login.
  void SetProxyLogin(const QString& userId);

  // The texts of the message boxes Wellhead showed so far, oldest first.
  QStringList WellheadMessages() const;
  // The auto-login Wellheads started meanwhile that still run.
  QList<qint64> WellheadsRunning() const;
  // Ends (kills) every auto-login Wellhead started meanwhile that still runs.
  void EndWellheadsLeftRunning() const;

 private:
  struct SavedVariable {
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  static SavedVariable Replace(const char* name, const QString& value);
  static void Restore(const SavedVariable& saved);

  QTemporaryDir dir_;
  bool valid_ = false;

  SavedVariable config_;
  SavedVariable messages_;
  SavedVariable processes_;
  SavedVariable proxyUser_;
};

}  // namespace reader::testing
