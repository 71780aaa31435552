// A post office of one user for one test, logged into through the GroupWise API as Wellhead
// does, and a session whose extraction files land in a private folder of the test.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "model/item/item.h"
#include "platform/groupwise/testing.h"
#include "reader/session/gw_session.h"
#include "tools/postoffice/post_office_builder.h"

namespace reader::testing {

// Once per program: the private runtime folder lives in a folder of the test's own, and the
// API is registered.
void PrepareProcess();

class Mailbox {
 public:
  Mailbox();
  ~Mailbox();

  // A message in the user's mailbox folder; its item ID.
  QString Add(const postoffice::MessageSpec& message);
  // An entry in the user's contacts folder; its 1-based index there.
  int AddEntry(const postoffice::EntrySpec& entry);
  // Commits the post office and logs the session in online, with the contacts folder as the
  // current folder and the root folder loaded.
  void Open(CQvGWSession& session);

  postoffice::PostOfficeBuilder& builder() { return *builder_; }
  postoffice::Id user() const { return user_; }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<postoffice::PostOfficeBuilder> builder_;
  postoffice::Id user_ = 0;
  postoffice::Id mailbox_ = 0;
  postoffice::Id contacts_ = 0;
  int entries_ = 0;
};

// The demo post office written into folder, the client configuration pointed at it, and the
// session logged in online as its default user with the root folder loaded.
void OpenDemo(CQvGWSession& session, const QString& folder);

// A fresh item record, as the request handler makes one.
std::unique_ptr<CQvGWItem> NewItem();

// The attachment folder the extraction writes to in this test program.
QString AttachmentFolder();

// Plain and named properties of a record by ID (LID for named ones).
const CQvGWPropertyData* Property(const CQvGWItem& item, int32_t id);
QString Text(const CQvGWItem& item, int32_t id);

// A fault on one member of one message (by item ID) or of every object of a kind.
void Inject(groupwise::ObjectKind kind, com::DispId member, groupwise::testing::FaultType type,
            const QString& identity = {});

}  // namespace reader::testing
