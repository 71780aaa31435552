// What an organisation holds, in a few lines: its domain and name, servers, users (with their
// home server, password and whether they have an archive), Outlook profiles, and how the
// directory serves it. Read from JSON by the tool, or made in code by tests and benchmarks.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace organisation {

struct UserDescription {
  QString account;      // the account name (uid); also names the mailbox store
  QString displayName;
  QString mail;         // account@domain when empty
  QString server;       // home server; the first server when empty
  QString password;     // none: the user cannot log on to the directory
  bool archive = false;
  // False: shown in the list of all users only, not in the global address list.
  bool inGlobalList = true;
};

struct ProfileDescription {
  QString name;
  QString account;          // the mailbox of its Exchange service
  int providerState = 4;    // 4 online, 4100 cached, anything else offline
};

struct OrganisationDescription {
  QString domain;        // e.g. demo.kelvara.test: the base DN is its dc= parts
  QString organisation;  // the "o=" of legacy DNs
  QStringList servers;
  std::vector<UserDescription> users;
  std::vector<ProfileDescription> profiles;  // the first is the default profile
  bool readAccount = true;  // a directory account with a generated password for reading
  int sizeLimit = 1000;     // entries the directory returns to a search that does not page

  // Throws std::invalid_argument naming what is wrong.
  static OrganisationDescription FromJson(const QByteArray& json);
  // The demo post office's users (alice, bob, carol) on two servers, alice with an archive.
  static OrganisationDescription Demo();
  // `users` users spread over two servers, for benchmarks.
  static OrganisationDescription Generated(int users);

  QString BaseDn() const;
  QString LegacyDn(const QString& account) const;
  QString ServerLegacyDn(const QString& server) const;
  // Fills in what may be left out and checks the rest; throws std::invalid_argument.
  void Complete();
};

}  // namespace organisation
