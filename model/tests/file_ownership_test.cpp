/*
 * Checks which object deletes which temporary files. An item, its property records and its
 * attachments remove the value, saved and MIME files they own when destroyed, while keepFile and
 * ownsMimeFile mark files that have been handed on. WriteItemFile in normal form hands the files
 * to whoever reads the transfer file, so they outlive the writing item and go with the reading
 * item, even when the transfer file is damaged. In error form, or when the write fails, the
 * writing item keeps them. FilledItem sets up the five files that each test counts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>

#include "model/item/item.h"
#include "model/transfer/item_file_reader.h"
#include "model/transfer/item_file_writer.h"
#include "model/tests/temp_folder.h"

namespace {

// An item as the reader fills it: a value file, a saved attachment with a value file of its
// own property set, and a MIME copy.
struct FilledItem {
  // One path for each file the item will own. Each file is created on disk by temp.File, since the
  // tests later count them as existing.
  QString valueFile, namedValueFile, attachmentFile, attachmentValueFile, mimeFile;

  explicit FilledItem(const TempFolder& temp, CQvGWItem& item) {
    valueFile = temp.File(u"body.rtf"_qs);
    namedValueFile = temp.File(u"named.bin"_qs);
    attachmentFile = temp.File(u"report.pdf"_qs);
    attachmentValueFile = temp.File(u"attachment.bin"_qs);
    mimeFile = temp.File(u"message.eml"_qs);
    // ResetContent must come first: it provides the property set and attachment holders that the
    // lines below reach into.
    item.ResetContent();
    item.mimeFilePath = mimeFile;
    // A plain binary record whose value lives in valueFile.
    auto record = std::make_unique<CQvGWPropertyData>();
    record->tag = 0x1009;
    record->SetPropType(mapi::PropType::Binary);
    record->valueFilePath = valueFile;
    item.propertySet->AppendProperty(std::move(record));
    item.propertySet->AddProperty(0x8001, mapi::PropType::Binary, QString(), QString(), 0x8001,
                                  u"{00020329-0000-0000-C000-000000000046}"_qs, QString());
    (*item.propertySet->namedList)[0]->value->valueFilePath = namedValueFile;
    // An attachment owning both its saved file and the value file of a record in its own property
    // set.
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->savedFilePath = attachmentFile;
    attachment->name = u"report.pdf"_qs;
    auto attachmentRecord = std::make_unique<CQvGWPropertyData>();
    attachmentRecord->valueFilePath = attachmentValueFile;
    attachment->propertySet->AppendProperty(std::move(attachmentRecord));
    item.attachments->Add(std::move(attachment));
  }

  QStringList Files() const { return {valueFile, namedValueFile, attachmentFile, attachmentValueFile, mimeFile}; }
  // Counts the five files still on disk. The tests compare the count with 5 when ownership was
  // handed on and 0 when the files were removed.
  int CountExisting() const {
    int count = 0;
    for (const QString& file : Files()) count += Exists(file);
    return count;
  }
};

TEST(FileOwnership, ItemRemovesWhatItOwnsAndNeverAFolder) {
  TempFolder temp;
  QString mime = temp.File(u"kept.eml"_qs);
  QString folder = temp.path() + u"/folder"_qs;
  QDir().mkdir(folder);
  {
    CQvGWItem withoutHolders;  // no ResetContent: only the MIME file is touched
    withoutHolders.mimeFilePath = mime;
    withoutHolders.ownsMimeFile = 2;  // only exactly 1 means owned
  }
  // ownsMimeFile of 2 does not count as ownership, so the MIME file survives.
  EXPECT_TRUE(Exists(mime));
  {
    // A new item owns its MIME file by default, so destroying this one deletes the file.
    CQvGWItem withoutHolders;
    withoutHolders.mimeFilePath = mime;
  }
  EXPECT_FALSE(Exists(mime));
  {
    // A record whose value path is a folder and an attachment whose saved file is missing.
    // Destroying them must leave the folder in place.
    CQvGWPropertyData record;
    record.valueFilePath = folder;
    CQvGWAttachment attachment;
    attachment.savedFilePath = temp.path() + u"/missing"_qs;
  }
  EXPECT_TRUE(Exists(folder));
}

TEST(FileOwnership, ResetContentRemovesOldRecordFilesButNotTheMimeFile) {
  TempFolder temp;
  CQvGWItem item;
  FilledItem files(temp, item);
  QString keptFile = temp.File(u"kept.bin"_qs);
  item.propertySet->AddProperty(0x1000, mapi::PropType::Binary, QString(), QString());
  item.propertySet->FindProperty(0x1000)->valueFilePath = keptFile;
  item.propertySet->FindProperty(0x1000)->keepFile = 1;
  item.senderName = u"Sender"_qs;
  // keptFile has keepFile 1, so ResetContent leaves it. The four other record and attachment files
  // go, the MIME file stays, and senderName is not cleared.
  item.ResetContent();
  EXPECT_EQ(files.CountExisting(), 1);
  EXPECT_TRUE(Exists(files.mimeFile));
  EXPECT_TRUE(Exists(keptFile));
  EXPECT_EQ(item.senderName, u"Sender"_qs);
}

TEST(FileOwnership, NormalFormHandsTheFilesToTheReadingItem) {
  TempFolder temp;
  QString transfer = temp.path() + u"/item.dat"_qs;
  auto wellheadItem = std::make_unique<CQvGWItem>();
  FilledItem files(temp, *wellheadItem);
  // In normal form a successful write returns the path and marks every file as handed on:
  // ownsMimeFile 0 and keepFile 1.
  ASSERT_EQ(WriteItemFile(wellheadItem.get(), transfer, QString()), transfer);
  EXPECT_EQ(wellheadItem->ownsMimeFile, 0);
  EXPECT_EQ(wellheadItem->attachments->list[0]->keepFile, 1);
  EXPECT_EQ((*wellheadItem->propertySet->plainList)[0]->keepFile, 1);
  wellheadItem.reset();
  // All five files outlive the writing item, because it gave them up.
  EXPECT_EQ(files.CountExisting(), 5);

  auto tidemarkItem = std::make_unique<CQvGWItem>();
  // ResetContent first, so the reading item has holders to fill.
  tidemarkItem->ResetContent();
  QString error;
  ASSERT_TRUE(ReadItemFile(tidemarkItem.get(), transfer, error)) << error.toStdString();
  tidemarkItem.reset();
  // The reading item took the files over from the transfer file, and removes them when it is
  // destroyed.
  EXPECT_EQ(files.CountExisting(), 0);
}

TEST(FileOwnership, DamagedFileStillGivesTheFilesItNamedToTheReadingItem) {
  TempFolder temp;
  QString transfer = temp.path() + u"/item.dat"_qs;
  auto wellheadItem = std::make_unique<CQvGWItem>();
  FilledItem files(temp, *wellheadItem);
  ASSERT_EQ(WriteItemFile(wellheadItem.get(), transfer, QString()), transfer);
  wellheadItem.reset();
  QByteArray bytes = ReadBytes(transfer);
  QFile::resize(transfer, bytes.size() - 1);  // the recipient count cut short

  auto tidemarkItem = std::make_unique<CQvGWItem>();
  tidemarkItem->ResetContent();
  QString error;
  EXPECT_FALSE(ReadItemFile(tidemarkItem.get(), transfer, error));
  EXPECT_FALSE(error.isEmpty());
  tidemarkItem.reset();
  // The read fails, yet the files named before the cut were already handed to the reading item, so
  // they go with it.
  EXPECT_EQ(files.CountExisting(), 0);
}

TEST(FileOwnership, ErrorFormLeavesTheFilesWithTheWritingItem) {
  TempFolder temp;
  QString transfer = temp.path() + u"/item.dat"_qs;
  auto wellheadItem = std::make_unique<CQvGWItem>();
  FilledItem files(temp, *wellheadItem);
  // Error form keeps ownership with the writer (ownsMimeFile 1), so the files are removed with it.
  ASSERT_EQ(WriteItemFile(wellheadItem.get(), transfer, u"Item not found"_qs), transfer);
  EXPECT_EQ(wellheadItem->ownsMimeFile, 1);
  wellheadItem.reset();
  EXPECT_EQ(files.CountExisting(), 0);

  CQvGWItem tidemarkItem;
  tidemarkItem.ResetContent();
  QString error;
  EXPECT_FALSE(ReadItemFile(&tidemarkItem, transfer, error));
  // The reader returns false and hands back the stored message as its error.
  EXPECT_EQ(error, u"Item not found"_qs);
}

TEST(FileOwnership, FailedWriteLeavesNoFileAndTheItemOwningItsFiles) {
  TempFolder temp;
  QString transfer = temp.path() + u"/item.dat"_qs;
  auto wellheadItem = std::make_unique<CQvGWItem>();
  FilledItem files(temp, *wellheadItem);

  // A file size limit makes the write fail part-way, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ would otherwise end the process when the limit is passed. Ignoring it makes the write
  // fail with an error instead.
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Even an empty item takes 74 bytes, so a 50-byte limit cuts any write short.
  small.rlim_cur = 50;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QString result = WriteItemFile(wellheadItem.get(), transfer, QString());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  // A failed write removes its partial file, leaves every keepFile at 0 and ownsMimeFile at 1, so
  // the writing item still deletes all five files.
  EXPECT_TRUE(result.isEmpty());
  EXPECT_FALSE(Exists(transfer));
  EXPECT_EQ(wellheadItem->ownsMimeFile, 1);
  EXPECT_EQ(wellheadItem->attachments->list[0]->keepFile, 0);
  EXPECT_EQ((*wellheadItem->propertySet->plainList)[0]->keepFile, 0);
  EXPECT_EQ((*wellheadItem->propertySet->namedList)[0]->value->keepFile, 0);
  wellheadItem.reset();
  EXPECT_EQ(files.CountExisting(), 0);
}

TEST(FileOwnership, NothingIsWrittenWithoutItemPathOrWritableFolder) {
  TempFolder temp;
  CQvGWItem item;
  item.ResetContent();
  // No item, no path, or a missing parent folder: each call returns an empty path and hands
  // nothing on.
  EXPECT_TRUE(WriteItemFile(nullptr, temp.path() + u"/a.dat"_qs, QString()).isEmpty());
  EXPECT_TRUE(WriteItemFile(&item, QString(), QString()).isEmpty());
  EXPECT_TRUE(WriteItemFile(&item, temp.path() + u"/missing/a.dat"_qs, QString()).isEmpty());
  EXPECT_EQ(item.ownsMimeFile, 1);
  EXPECT_FALSE(Exists(temp.path() + u"/a.dat"_qs));

  // Never through a link.
  QString target = temp.File(u"target"_qs, "precious");
  QString link = temp.path() + u"/link.dat"_qs;
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_TRUE(WriteItemFile(&item, link, QString()).isEmpty());
  // The target keeps its content, so nothing was written through the link.
  EXPECT_EQ(ReadBytes(target), "precious");

  // Nor into a pipe, which would stall the writer and is not the writer's to remove.
  QString pipe = temp.path() + u"/pipe.dat"_qs;
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  EXPECT_TRUE(WriteItemFile(&item, pipe, QString()).isEmpty());
  // The pipe is left in place, and reading from it fails as well.
  EXPECT_TRUE(Exists(pipe));
  QString error;
  EXPECT_FALSE(ReadItemFile(&item, pipe, error));
}

}  // namespace
