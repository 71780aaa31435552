/*
 * Tests the main dialog's handling of copy-data requests inside one process: the fixture passes
 * payloads straight to OnCopyData and reads back the item files that the dialog writes. The dialog
 * owns the fake session, and the fixture keeps a raw pointer to it to set results and inspect
 * calls. Cases cover item and current-item requests, short payloads and unknown codes, the title
 * handover of a login without caption, attachment saves, refusals while a worker holds the lock,
 * and how a folder read only in part hands its failure to the next current-item request.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <future>
#include <thread>

#include "model/item/item.h"
#include "model/transfer/item_file_reader.h"
#include "reader/ui/tests/fake_session.h"
#include "reader/ui/wellhead_app.h"
#include "reader/ui/wellhead_dlg.h"

namespace reader {
namespace {

class RequestServerTest : public ::testing::Test {
 protected:
  RequestServerTest() {
    auto fake = std::make_unique<testing::FakeSession>(dir_.path());
    // The raw pointer is taken before ownership moves into the dialog, and it stays valid while
    // `dialog_` lives.
    session_ = fake.get();
    dialog_ = std::make_unique<CWellheadDlg>(std::move(fake));
  }

  qintptr Send(int code, const QByteArray& payload) {
    // Builds the same copy-data record that a real send would carry, with a null pointer for a
    // null payload.
    return dialog_->OnCopyData({static_cast<quint64>(code), static_cast<quint32>(payload.size()),
                                payload.isNull() ? nullptr : payload.constData()});
  }
  QByteArray ItemRequest(const QString& key, const QString& path) {
    ST_GW_ITEM_REQUEST_MSG request;
    WriteSlot(request.key, key);
    WriteSlot(request.path, path);
    return PayloadBytes(request);
  }
  QByteArray PathRequest(const QString& path) {
    ST_GW_PATH_MSG request;
    WriteSlot(request.path, path);
    return PayloadBytes(request);
  }
  // Each call numbers a new file, so no case reads another case's output.
  QString NewPath() { return dir_.filePath(QStringLiteral("item%1.dat").arg(++files_)); }

  // The sender's name of the item the file carries, or "error: " and the error form's text.
  QString ReadBack(const QString& path) {
    if (!QFile::exists(path)) return "no file";
    CQvGWItem item;
    QString errorText;
    // ReadItemFile either fills the item or gives the error form's text, which is returned behind
    // "error: ".
    bool read = ReadItemFile(&item, path, errorText);
    return read ? item.senderName : "error: " + errorText;
  }

  QTemporaryDir dir_;
  testing::FakeSession* session_;
  std::unique_ptr<CWellheadDlg> dialog_;
  int files_ = 0;
};

TEST_F(RequestServerTest, ItemRequestsWriteTheItemOrTheErrorForm) {
  const QString notRead = "error: The GroupWise item could not be read.";
  struct Case {
    int code;
    QString key;
    QString expected;
  } cases[] = {
      {RDM_GETITEM, "abc", "abc"},  // a success drops the texts of failed reads on the way
      {RDM_GETITEM, "missing", "error: Item not found"},
      {RDM_GETITEM, "silent", notRead},
      {RDM_PREVIEWITEM, "xyz", "xyz"},
      {RDM_PREVIEWCONTACT, "1", notRead},  // no routine for it yet
      {RDM_GETCONTACT, "2", notRead},
  };
  for (const Case& c : cases) {
    QString path = NewPath();
    EXPECT_EQ(Send(c.code, ItemRequest(c.key, path)), 0);
    EXPECT_EQ(ReadBack(path), c.expected) << c.code << " " << c.key.toStdString();
  }
  // Serving item requests turns on saving all attachments in the session.
  EXPECT_TRUE(session_->saveAllAttachments);
}

TEST_F(RequestServerTest, TheCurrentItemIsServedOnceThenTheErrorForm) {
  session_->currentItem = 2;
  QString first = NewPath(), second = NewPath(), contact = NewPath();
  Send(RDM_GETCURRENTITEM, PathRequest(first));
  Send(RDM_GETCURRENTITEM, PathRequest(second));
  Send(RDM_GETCURRENTCONTACT, PathRequest(contact));
  EXPECT_EQ(ReadBack(first), "item2");
  // The current item is served only once; the second request gets the error form, and so does the
  // contact request after it.
  EXPECT_EQ(ReadBack(second), "error: The GroupWise item could not be read.");
  EXPECT_EQ(ReadBack(contact), "error: The GroupWise item could not be read.");
}

TEST_F(RequestServerTest, ShortOrMissingPayloadsAndUnknownCodesAreIgnored) {
  QString path = NewPath();
  QByteArray request = ItemRequest("abc", path);
  // Each of these payloads is too short or empty, so nothing is written and no routine is called.
  Send(RDM_GETITEM, request.left(4095));
  Send(RDM_GETCURRENTITEM, PathRequest(path).left(2047));
  Send(RDM_SENDFOLDER, QByteArray());
  Send(RDM_LISTFOLDER, QByteArray(2051, '\0'));
  Send(RDM_SAVEATTACHMENT, QByteArray(6147, '\0'));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(session_->calls.isEmpty());

  struct Case {
    QByteArray payload;
    int flag;
  } runStates[] = {{QByteArray("\2\0\0\0", 4), 2}, {QByteArray("\1\0\0", 3), 2}, {QByteArray(), 2},
                   {QByteArray("\1\0\0\0\0", 5), 1}, {QByteArray("\0\0\0\0", 4), 0}};
  for (const Case& c : runStates) {
    EXPECT_EQ(Send(RDM_SETRUNSTATE, c.payload), 0);
    EXPECT_EQ(session_->stopFlag(), c.flag) << c.payload.size();
  }
  // Unknown codes are answered with 0 and leave the flag at 0.
  EXPECT_EQ(Send(0x602, QByteArray(64, '\1')), 0);
  EXPECT_EQ(Send(0x705 + 0x100, QByteArray("\1\0\0\0", 4)), 0);
  EXPECT_EQ(session_->stopFlag(), 0);
}

TEST_F(RequestServerTest, ALoginWithoutCaptionOnlyHandsOverTheTitles) {
  ST_GW_LOGIN_MSG login{};
  WriteSlot(login.readerTitle, "{reader}");
  WriteSlot(login.bridgeTitle, "{bridge}");
  // The cut-short login message is ignored, so the window title stays empty.
  Send(RDM_LOGIN, PayloadBytes(login).left(6147));
  EXPECT_EQ(dialog_->windowTitleText(), "");

  Send(RDM_LOGIN, PayloadBytes(login));
  EXPECT_EQ(dialog_->windowTitleText(), "{reader}");
  EXPECT_EQ(dialog_->bridgeTitle(), "{bridge}");
  // With no caption, no login routine runs and no dialog becomes current.
  EXPECT_TRUE(dialog_->guiCaption().isEmpty());
  EXPECT_TRUE(session_->calls.isEmpty());
  EXPECT_EQ(theApp.currentDialog(), nullptr);
  // The bridge becomes the session's only with a confirmed login.
  EXPECT_TRUE(session_->guiWindowTitle().isEmpty());
}

TEST_F(RequestServerTest, AttachmentSaveAnswersWithTheSavedPathOrTheError) {
  struct Case {
    int position;
    QByteArray expected;  // flag, three zero bytes, then the text's length and UTF-16 units
  } cases[] = {{2, QByteArray("\0\0\0\0", 4)}, {0, QByteArray("\1\0\0\0", 4)}};
  for (const Case& c : cases) {
    ST_GW_ATTACHMENT_REQUEST_MSG request;
    request.position = c.position;
    WriteSlot(request.folder, "/out");
    WriteSlot(request.fileName, "a.txt");
    QString response = NewPath();
    WriteSlot(request.responsePath, response);
    Send(RDM_SAVEATTACHMENT, PayloadBytes(request));
    QFile file(response);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.position;
    EXPECT_EQ(file.read(4), c.expected);
  }
  // Both saves reach the session in order, with file name, position and folder.
  EXPECT_EQ(session_->calls, QStringList({"SaveSelectedAttachment a.txt 2 /out", "SaveSelectedAttachment a.txt 0 /out"}));
}

TEST_F(RequestServerTest, RequestsWaitForNoWorkerAndNeverRunBesideOne) {
  // A worker holds the GroupWise objects: requests from Tidemark must not use them meanwhile.
  std::promise<void> held, done;
  // The worker takes the lock and holds it until `done` is set; waiting on `held` makes sure the
  // requests arrive while it is held.
  std::thread worker([&] {
    auto lock = session_->TryLockGroupWise();
    held.set_value();
    done.get_future().wait();
  });
  held.get_future().wait();
  session_->currentItem = 1;
  QString path = NewPath();
  // Even while busy, the current-item request still writes the error form.
  Send(RDM_GETCURRENTITEM, PathRequest(path));
  // Requests that leave no file say that they were not served, so Tidemark does not take them
  // for an empty folder or listing.
  ST_GW_LOGIN_MSG login{};
  WriteSlot(login.guiCaption, "Kelvara Tidemark");
  struct Busy {
    int code;
    QByteArray payload;
  } busy[] = {{RDM_SENDFOLDER, PathRequest("Mailbox<<GWTAG>>Inbox")},
              {RDM_LISTFOLDER, PayloadBytes(ST_GW_LISTFOLDER_MSG{})},
              {RDM_LOGIN, PayloadBytes(login)}};
  // Folder transfer, listing and a login with caption are each refused with the busy answer.
  for (const Busy& b : busy) EXPECT_EQ(Send(b.code, b.payload), kAnswerBusy) << b.code;
  done.set_value();
  worker.join();
  EXPECT_EQ(ReadBack(path), "error: The GroupWise item could not be read.");
  EXPECT_TRUE(session_->calls.isEmpty());
  // `currentItem` is unchanged, so the refused request did not use it up.
  EXPECT_EQ(session_->currentItem, 1);
  EXPECT_EQ(theApp.currentDialog(), nullptr);

  // Once the worker lets go of the lock, the same transfer is served and answers 0.
  EXPECT_EQ(Send(RDM_SENDFOLDER, PathRequest("Mailbox<<GWTAG>>Inbox")), 0);
  EXPECT_EQ(session_->calls, QStringList({"GetAllItemFromFolder Mailbox<<GWTAG>>Inbox"}));
}

// A transfer or listing that could not read every item of its folder answers so, and the request
// for the current item that follows gets why, once; the next transfer starts afresh.
TEST_F(RequestServerTest, AFolderReadInPartAnswersFailedAndHandsOnWhyOnce) {
  const QString failure = "2 of the 3 items of this folder cannot be read. The disk failed.";
  ST_GW_LISTFOLDER_MSG listing{};
  WriteSlot(listing.folderPath, "Mailbox<<GWTAG>>Inbox");
  const struct {
    int code;
    QByteArray payload;
  } requests[] = {{RDM_SENDFOLDER, PathRequest("Mailbox<<GWTAG>>Inbox")}, {RDM_LISTFOLDER, PayloadBytes(listing)}};
  for (const auto& request : requests) {
    SCOPED_TRACE(request.code);
    session_->folderFailure = failure;
    // A set folder failure makes both the transfer and the listing answer failed.
    EXPECT_EQ(Send(request.code, request.payload), kAnswerFailed);
    const QString why = NewPath();
    Send(RDM_GETCURRENTITEM, PathRequest(why));
    // The failure text reaches the next current-item request once; the request after it serves the
    // item normally.
    EXPECT_EQ(ReadBack(why), "error: " + failure);
    session_->currentItem = 2;
    const QString next = NewPath();
    Send(RDM_GETCURRENTITEM, PathRequest(next));
    EXPECT_EQ(ReadBack(next), "item2");
  }
  // The failure stays until it is cleared, so this transfer fails again; once it is cleared the
  // transfer is served and no failure text is left for the contact request.
  EXPECT_EQ(Send(RDM_SENDFOLDER, PathRequest("Mailbox<<GWTAG>>Inbox")), kAnswerFailed);
  session_->folderFailure.clear();
  EXPECT_EQ(Send(RDM_SENDFOLDER, PathRequest("Mailbox<<GWTAG>>Inbox")), kAnswerServed);
  const QString current = NewPath();
  Send(RDM_GETCURRENTCONTACT, PathRequest(current));
  EXPECT_EQ(ReadBack(current), "error: The GroupWise item could not be read.");
}

}  // namespace
}  // namespace reader
