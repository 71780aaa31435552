// Mailwright loaded by file name and its exports resolved by name, as Tidemark does it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "builder/tests/loaded_mailwright.h"
#include "formats/mime/eml_file.h"
#include "model/item/item.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/exceptions.h"
#include "platform/com/table_recordset.h"

namespace {

// A recordset that counts its closes and answers them with the status or exception it is given.
class CountingRecordset : public com::TableRecordset {
 public:
  // The status and the raise flag are set per instance, so one loop can cover a good close, a
  // failing close and a throwing close.
  explicit CountingRecordset(int32_t status, bool raises = false) : status_(status), raises_(raises) {}
  int32_t Close() override {
    // The count goes up before the throw, so a close that raises still counts as the one call it
    // was.
    ++closes;
    if (raises_) throw com::DispatchException(QStringLiteral("the connection is gone"));
    return status_;
  }
  // Public so the test can read it after the library has let go of the recordset.
  int closes = 0;

 private:
  int32_t status_;
  bool raises_;
};

class Library : public LoadedMailwright {
 protected:
  // Tidemark reads MIME files itself, so the MIME library the builder uses is loaded in the
  // host before the builder and stays after it is unloaded; this host does the same.
  static void SetUpTestSuite() {
    // Runs once for the whole suite, before any test's SetUp loads the library, so the MIME
    // reading code is already in the process when the library arrives and after it leaves.
    static const char kMessage[] = "Subject: host\r\n\r\nbody\r\n";
    // Subtracting one from sizeof drops the array's terminating null, so only the message bytes
    // are read.
    mime::ReadEml(reinterpret_cast<const uint8_t*>(kMessage), sizeof kMessage - 1);
  }
};

TEST_F(Library, EveryExportFailsWithItsOwnTextAndSuccessIsReportedOnlyAfterASuccess) {
  // Before any export has failed, the last error already reads "Success".
  EXPECT_EQ(LastError(), QStringLiteral("Success"));

  auto open = Export<bool(QString)>("OpenPSTSession");
  EXPECT_FALSE(open(QString()));
  const QString emptyPathText = LastError();
  EXPECT_NE(emptyPathText, QStringLiteral("Success"));
  // Reading the error resets it, so a second read gives "Success" and each text belongs only to
  // the failure just before it.
  EXPECT_EQ(LastError(), QStringLiteral("Success"));

  com::DispatchDriver folder;
  // No session is open yet, so asking for the default folder fails.
  EXPECT_FALSE(Export<bool(com::DispatchDriver&)>("GetPSTDefultFolder")(folder));
  EXPECT_NE(LastError(), QStringLiteral("Success"));

  QTemporaryDir dir;
  com::DispatchDriver noItem;
  EXPECT_FALSE(Export<bool(com::DispatchDriver&, QString)>("SaveRDOMailInMHTFormate")(noItem, dir.filePath("a.mht")));
  EXPECT_NE(LastError(), QStringLiteral("Success"));

  // Releasing an empty driver is no error: the driver stays empty and the status stays "Success".
  Export<void(com::DispatchDriver&)>("ReleaseRedemptionPointer")(noItem);
  EXPECT_TRUE(noItem.IsEmpty());
  EXPECT_EQ(LastError(), QStringLiteral("Success"));

  // Closing with no session open, and closing twice, must both return normally.
  auto close = Export<void()>("CloseGWSession");
  close();
  close();
}

TEST_F(Library, OpensItsScratchPstAndHandsOutItsInbox) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("GroupWise.Pst"));
  // Opening creates the file at the given path; if it fails, the library's own error text is
  // printed.
  ASSERT_TRUE(Export<bool(QString)>("OpenPSTSession")(path)) << LastError().toStdString();
  EXPECT_EQ(LastError(), QStringLiteral("Success"));
  EXPECT_TRUE(QFile::exists(path));

  com::DispatchDriver folder;
  EXPECT_TRUE(Export<bool(com::DispatchDriver&)>("GetPSTDefultFolder")(folder));
  EXPECT_FALSE(folder.IsEmpty());
  Export<void(com::DispatchDriver&)>("ReleaseRedemptionPointer")(folder);

  auto create = Export<bool(com::DispatchDriver&, CQvGWItem*, bool)>("CreateMailInPST");
  com::DispatchDriver item;
  // A null record fails and sets an error; a record given through ResetContent and one property
  // succeeds.
  EXPECT_FALSE(create(item, nullptr, false));
  EXPECT_NE(LastError(), QStringLiteral("Success"));
  CQvGWItem record;
  record.ResetContent();
  record.propertySet->AddProperty(0x0037, mapi::PropType::Unicode, QStringLiteral("Preview me"), {});
  EXPECT_TRUE(create(item, &record, false));
  EXPECT_EQ(LastError(), QStringLiteral("Success"));
  EXPECT_FALSE(item.IsEmpty());

  // The preview's MIME file and its copy under the asked name hold the same text.
  const QString preview = dir.filePath(QStringLiteral("preview.mht"));
  // The save writes the path with ".eml" added and a copy under the exact path; both files are
  // then read and compared.
  EXPECT_TRUE(Export<bool(com::DispatchDriver&, QString)>("SaveRDOMailInMHTFormate")(item, preview));
  EXPECT_EQ(LastError(), QStringLiteral("Success"));
  QFile saved(preview + QStringLiteral(".eml"));
  QFile copy(preview);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
  const QByteArray text = saved.readAll();
  EXPECT_TRUE(text.contains("Subject: Preview me"));
  EXPECT_EQ(copy.readAll(), text);
  Export<void(com::DispatchDriver&)>("ReleaseRedemptionPointer")(item);
  // The item is released and the session closed before the temporary directory is removed.
  Export<void()>("CloseGWSession")();
}

TEST_F(Library, ReleaseRecordsetPointerClosesThenLetsGoWhateverTheCloseGives) {
  auto release = Export<void(com::Recordset15Ptr&)>("ReleaseRecordsetPointer");
  com::Recordset15Ptr none;
  // A null pointer is accepted: nothing is closed and no error is set.
  release(none);
  EXPECT_EQ(LastError(), QStringLiteral("Success"));

  // Three recordsets, one answering kOk, one kFail and one that throws; each must be closed
  // exactly once and dropped.
  for (const auto& recordset : {std::make_shared<CountingRecordset>(com::status::kOk),
                                std::make_shared<CountingRecordset>(com::status::kFail),
                                std::make_shared<CountingRecordset>(com::status::kOk, true)}) {
    com::Recordset15Ptr held = recordset;
    release(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(recordset->closes, 1);
    // A use count of 1 means only the loop's own pointer is left: held was reset and the library
    // kept no copy.
    EXPECT_EQ(recordset.use_count(), 1) << "the library kept a reference";
    // Neither a failing status nor an exception from the close reaches the last error.
    EXPECT_EQ(LastError(), QStringLiteral("Success"));
  }
}
}  // namespace
