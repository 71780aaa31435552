// Items placed into a live mailbox's Inbox by the routes the folder writer takes (a copy into
// the folder, a copy onto a new post, a message file opened and copied), read back from the
// mailbox's store file by our reader, readpst and pffexport.
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "platform/exchange/mailbox_database.h"
#include "platform/outlook/tests/live_test_support.h"
#include "tools/organisation/testing/reader_output.h"

namespace outlook::testing {
namespace {

using organisation::testing::Everything;
using organisation::testing::RunReader;

TEST_F(LiveTest, ItemsPlacedInAMailboxAreReadBackByEveryReader) {
  DispatchDriver scratch = NewSession();
  DispatchDriver scratchStore = Logon(scratch, dir_.File("scratch.pst"), 2);
  DispatchDriver scratchInbox = Inbox(scratchStore);
  DispatchDriver live = NewSession();
  LogonMailbox(live, "starling", "EXCH02");
  DispatchDriver mailbox = DefaultStore(live);
  DispatchDriver inbox = Inbox(mailbox);

  const QStringList subjects = {"Placed by copy", "Placed onto a post", "Placed through a message file"};
  for (const QString& subject : subjects) {
    DispatchDriver item = NewItem(scratchInbox, "IPM.Note");
    Put(item, member::item::kSubject, {S(subject)});
    Put(item, member::item::kBody, {S("Body of " + subject)});
    // Received mail carries its delivery time; readpst takes an item without any as no mail.
    Put(item, member::item::kProperty,
        {I(PropertyTag(mapi::id::kMessageDeliveryTime, mapi::PropType::SysTime)), Variant::Date(45000.5)});
    if (subject == subjects[0]) {
      Call(item, member::item::kCopyTo, {Variant::Dispatch(inbox.object())});
    } else if (subject == subjects[1]) {
      DispatchDriver post = NewItem(inbox, "IPM.Post");
      Call(item, member::item::kCopyTo, {Variant::Dispatch(post.object())});
      Call(post, member::item::kSave);
    } else {
      const QString path = File("placed.msg");
      Call(item, member::item::kSaveAs, {S(path), I(9)});
      DispatchDriver opened = Obj(Call(live, member::session::kOpenMessageFile, {S(path), Variant::Bool(false)}));
      Call(opened, member::item::kCopyTo, {Variant::Dispatch(inbox.object())});
    }
  }
  Call(live, member::session::kLogoff);

  directory::MailUser starling;
  starling.accountName = QStringLiteral("starling");
  const QString storePath =
      exchange::MailboxDatabase(FixtureOrganisation::Shared().File().storeFolder).PathOf(exchange::StoreKind::Mailbox, starling);
  {
    auto store = pst::messaging::Store::Open(storePath.toStdString(), false);
    QStringList read;
    for (const auto nid : store->Messages(*store->FindSubFolder(store->IpmSubtree(), u"Inbox")))
      read.append(QString::fromStdU16String(store->ReadMessage(nid).props.GetString(mapi::id::kSubject)));
    read.sort();
    QStringList expected = subjects;
    expected.sort();
    EXPECT_EQ(read, expected);
  }
  const QString readpst = File("readpst");
  QDir().mkpath(readpst);
  ASSERT_TRUE(RunReader("readpst", {"-j", "0", "-S", "-D", "-b", "-o", readpst, storePath}));
  const QString readpstText = Everything(readpst);
  const QString pff = File("pff");
  ASSERT_TRUE(RunReader("pffexport", {"-q", "-t", pff, storePath}));
  const QString pffText = Everything(pff + ".export/Top of Information Store/Inbox");
  // Neither exports posts; our reader read the post above.
  for (const QString& subject : {subjects[0], subjects[2]}) {
    EXPECT_TRUE(pffText.contains("Body of " + subject)) << subject.toStdString();
    EXPECT_TRUE(readpstText.contains("Subject: " + subject)) << subject.toStdString();
  }
}

}  // namespace
}  // namespace outlook::testing
