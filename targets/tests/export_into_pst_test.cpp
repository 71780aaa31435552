// Items the builder makes from item records, placed into folder chains of a new Unicode file, a
// new ANSI file, a file Outlook wrote and a file protected by a password that the user types; read
// back by our reader and by readpst and pffexport.
#include <QFile>

#include "builder/pst_mail_creator.h"
#include "targets/outlook_target_placement.h"
#include "targets/pst_target_session.h"
#include "targets/tests/mail_record.h"
#include "targets/tests/target_test_support.h"

namespace targets::testing {
namespace {

// Serial date in days, so a fraction is a fraction of a day: the appointment's End, at kSent +
// 0.25, falls six hours after its Start.
constexpr double kSent = 46000.5;  // 2025-12-09 12:00
const fs::path kOutlookFile = fs::path(TIDEMARK_FIXTURES) / "outlook-written-enron.pst";

// Yields the file's bytes, or an empty string when it cannot be opened, so an unreadable file adds
// nothing to the text searched.
std::string Slurp(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Every file an exporter wrote, one after another.
std::string AllText(const fs::path& root) {
  std::string out;
  // The order follows the directory iterator, which is unspecified; callers only search the joined
  // text with find, so the order does not matter.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) out += Slurp(entry.path());
  }
  return out;
}

// One parameter of the suite: outlookWritten starts from a copy of the fixture, and unicode is
// passed to the session's Open.
struct Target {
  const char* name;
  bool outlookWritten;
  bool unicode;
  // An existing file of ours protected by this password, which the user types when asked.
  const char16_t* password = nullptr;
};
// Lets GoogleTest print the target's name in failure messages.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class ExportIntoPstTest : public TargetTest, public ::testing::WithParamInterface<Target> {
 protected:
  // Builds on MailRecord; only an IPM.Appointment record also gets Start and End dates from the
  // appointment property set.
  std::unique_ptr<CQvGWItem> Record(const QString& subject, const QString& messageClass) {
    auto record = MailRecord(subject, messageClass, kSent);
    // What every extracted mail carries besides: its submit time and its categories.
    record->propertySet->AddDateProperty(0x0039, QStringLiteral("Submit Time"), 0, {}, {}, kSent);
    record->propertySet->AddProperty(0xEEEE, mapi::PropType::MultiString8, QStringLiteral("Blue"), QStringLiteral("Categories"), 0,
                                     QStringLiteral("{00020329-0000-0000-C000-000000000046}"), QStringLiteral("Keywords"));
    if (messageClass == u"IPM.Appointment") {
      const QString appointmentSet = QStringLiteral("{00062002-0000-0000-C000-000000000046}");
      record->propertySet->AddDateProperty(0x820D, QStringLiteral("Start"), 0x820D, appointmentSet, {}, kSent);
      record->propertySet->AddDateProperty(0x820E, QStringLiteral("End"), 0x820E, appointmentSet, {}, kSent + 0.25);
    }
    return record;
  }
};

TEST_P(ExportIntoPstTest, BuiltItemsLandInTheirFolderChains) {
  const Target& target = GetParam();
  const std::string path = dir_.File("export.pst");
  // With no password the empty string is still passed to DescribeFile and Store::Open below.
  const std::u16string password = target.password ? target.password : u"";
  QStringList before;
  if (target.outlookWritten) {
    // Works on a copy so the fixture is never written; the permissions call gives the owner write
    // access to the copy whatever mode it came with.
    fs::copy_file(kOutlookFile, path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // Snapshot of the fixture's contents, checked line by line against the result so that no old
    // item or folder goes missing.
    before = DescribeFile(path);
  }
  if (target.password) {
    // The protected store exists before the session opens it, and the queued answer is what the
    // session's password prompt receives.
    pst::messaging::Store::Create(path, pst::ndb::FileFormat::Unicode, u"Locked", password)->Commit();
    dialogs_.AnswerPassword(QString::fromStdU16String(password));
  }

  CPstMailCreator creator;
  creator.SetPstPath(File("GroupWise.Pst"));
  CPstTargetSession session;
  QString error;
  ASSERT_TRUE(session.Open(QString::fromStdString(path), QStringLiteral("Ann's Mailbox"), error, 0, target.unicode,
                           QString(), QString()))
      << error.toStdString();
  // A chain of just the store's name places items straight in the top folder, listed as "/:" in
  // the expected lines.
  const QString storeName = session.DisplayName();

  struct Folder {
    QStringList levels;
    QStringList classes;
    const char* messageClass;
    const char* subject;
  };
  // Classes name one level each: "Ann" gets IPF.Note from IPM.Note, and "Calendar" gets
  // IPF.Appointment from IPM.Appointment.
  const Folder folders[] = {
      {{"Ann", "Inbox"}, {"IPM.Note", "IPM.Note"}, "IPM.Note", "Quarterly figures"},
      {{"Ann", "Calendar"}, {"IPM.Note", "IPM.Appointment"}, "IPM.Appointment", "Board meeting"},
      {{storeName}, {}, "IPM.Note", "Straight into the top"},
  };
  for (const Folder& folder : folders) {
    ASSERT_TRUE(session.CreateFolderPath(Chain(folder.levels), Chain(folder.classes), error));
    // Two numbered copies per folder, so the second placement must land beside the first.
    for (int copy = 1; copy <= 2; ++copy) {
      const auto record = Record(QStringLiteral("%1 %2").arg(QString::fromUtf8(folder.subject)).arg(copy),
                                 QString::fromUtf8(folder.messageClass));
      com::DispatchDriver item;
      ASSERT_TRUE(creator.CreateMail(item, record.get(), error, false)) << error.toStdString();
      ASSERT_TRUE(PlaceItemInFolder(error, item, session.FolderWriter())) << error.toStdString();
    }
  }
  // Both sessions are closed before the file is read back, so everything written is in the file.
  session.Close();
  creator.CloseSession();

  EXPECT_EQ(dialogs_.passwordRequests().size(), target.password ? 1 : 0);
  const QStringList after = DescribeFile(path, password);
  // After each old line is removed once, only the new ones remain; "Ann [IPF.Note]" appears once
  // although two chains start there, because the second chain reuses the folder.
  QStringList added = after;
  for (const QString& line : before) {
    EXPECT_TRUE(added.removeOne(line)) << "lost: " << line.toStdString();
  }
  EXPECT_EQ(added, (QStringList{"/: Straight into the top 1", "/: Straight into the top 2", "Ann [IPF.Note]",
                                "Ann/Inbox [IPF.Note]", "Ann/Inbox: Quarterly figures 1", "Ann/Inbox: Quarterly figures 2",
                                "Ann/Calendar [IPF.Appointment]", "Ann/Calendar: Board meeting 1",
                                "Ann/Calendar: Board meeting 2"}));
  auto store = pst::messaging::Store::Open(path, false, password);
  // Only NewAnsi stays ANSI; an existing file, the Outlook one or the protected one made Unicode
  // above, keeps its format even when target.unicode is false.
  const bool unicode = target.unicode || target.outlookWritten || target.password;
  EXPECT_EQ(store->format(), unicode ? pst::ndb::FileFormat::Unicode : pst::ndb::FileFormat::Ansi);

  // Independent readers open the file and find the mail. readpst takes seconds over the 13 MiB
  // Outlook wrote, so that file is left to pffexport.
  ASSERT_EQ(RunQuietly("pffexport -q -t '" + (dir_.path() / "pff").string() + "' '" + path + "'"), 0);
  // pffexport wrote its files below the "-t" target name with ".export" appended.
  const std::string pffText = AllText(dir_.path() / "pff.export");
  std::string readpstText;
  if (!target.outlookWritten) {
    const fs::path readpstOut = dir_.path() / "readpst";
    fs::create_directories(readpstOut);
    // One job: readpst's parallel jobs can lose an item's file when each item gets its own (-S).
    ASSERT_EQ(RunQuietly("readpst -j 0 -S -D -b -o '" + readpstOut.string() + "' '" + path + "'"), 0);
    readpstText = AllText(readpstOut);
  }
  // readpst writes mail headers, so its text is searched for the "Subject: " line.
  for (const char* subject : {"Quarterly figures 2", "Straight into the top 1"}) {
    EXPECT_NE(pffText.find(subject), std::string::npos) << "pffexport: " << subject;
    if (!target.outlookWritten) {
      EXPECT_NE(readpstText.find(std::string("Subject: ") + subject), std::string::npos) << "readpst: " << subject;
    }
  }
  EXPECT_NE(pffText.find("Board meeting 1"), std::string::npos);
  if (target.outlookWritten) {
    // A subject already in the fixture, showing that its old items survive the export.
    EXPECT_NE(pffText.find("New OBA's"), std::string::npos) << "an old item";
  }
}

// Each instance is named after its target, as PrintTo does for messages.
INSTANTIATE_TEST_SUITE_P(Targets, ExportIntoPstTest,
                         ::testing::Values(Target{"NewUnicode", false, true}, Target{"NewAnsi", false, false},
                                           Target{"OutlookWritten", true, true},
                                           Target{"ProtectedByAPassword", false, false, u"s3cret"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace targets::testing
