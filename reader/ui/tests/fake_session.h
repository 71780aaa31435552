// A GroupWise session whose routines play a small mailbox, for the request server's tests: one
// account with an Inbox, a folder of three messages announced one by one, and items that carry
// their id as the sender's name.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

#include "reader/session/gw_session.h"

namespace reader::testing {

constexpr int kFolderItems = 3;

class FakeSession : public CQvGWSession {
 public:
  explicit FakeSession(const QString& logFolder = ProgramFolder()) : CQvGWSession(logFolder) {}

  // Sends the account root and its Inbox.
  bool DefaultLogin(QString& errorText, int sendTree) override;
  // Records the port number it was given, then logs in as the default login does.
  bool MainLogin(const QString& userId, const QString& address, int port, const QString& password,
                 QString& errorText, int sendTree) override;
  // Lists until the run is stopped (or a while has passed), pinging on every step; with a folder
  // failure set, ends at once with it.
  bool FillAllItems(const QString& folderPath, QString& errorText) override;
  // Announces the folder's items, each made current first, until the run is stopped; then fails
  // with the folder failure, when one is set.
  bool GetAllItemFromFolder(const QString& folderPath, QString& errorText) override;
  // Item "missing" fails with a text, item "silent" without one; any other id is filled.
  bool FillMessageProperty2(const QString& itemId, CQvGWItem* item, QString& errorText) override;
  bool FillPreviewMessageProperty(const QString& itemId, CQvGWItem* item, QString& errorText) override;
  // The current item, once.
  bool FillMessageProperty3(CQvGWItem* item, QString& errorText) override;
  QString SaveSelectedAttachment(const QString& name, int position, const QString& folder,
                                 QString& errorText) override;

  QStringList calls;
  QString loginError;  // set: the login fails with it
  QString folderFailure;  // set: listings and transfers read their folders in part
  // Set: the login's account, whose post office damage notes the login takes as a walk does.
  com::DispatchPtr damagedAccount;
  int currentItem = 0;  // 0: none
};

}  // namespace reader::testing
