// Files we write, read by readpst (pst-utils), pffexport (pff-tools) and pst-extractor (npm):
// every item they export, with subjects, bodies, recipients, attachment bytes and named
// properties.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/testing/python_script.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/tests/reader_runs.h"
#include "formats/pst/messaging/tests/sample_messages.h"
#include "formats/pst/testing/temp_dir.h"

namespace pst::messaging {
namespace {

namespace fs = std::filesystem;

// Copies each byte into a char, so a byte buffer can be compared directly with the string Slurp
// returns.
std::string AsText(const mapi::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Compares file contents without printing them.
void ExpectFileHolds(const fs::path& path, const mapi::Bytes& expected) {
  const std::string actual = Slurp(path);
  // The comparison goes through EXPECT_TRUE on == rather than EXPECT_EQ so gtest prints only the
  // path and both sizes on a mismatch, not the bytes.
  EXPECT_TRUE(actual == AsText(expected)) << path << ": " << actual.size() << " bytes, expected " << expected.size();
}

// Returns the first directory entry whose name ends with suffix; directory_iterator order is
// unspecified, so with several matches any one of them may come back.
fs::path FileEndingWith(const fs::path& folder, const std::string& suffix) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The size check comes first because name.size() - suffix.size() is unsigned and would wrap
    // for a name shorter than the suffix.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return entry.path();
    }
  }
  // With no match the caller still gets a path to check, one named by the bare suffix.
  return folder / suffix;
}

class IndependentReadersTest : public ::testing::TestWithParam<ndb::FileFormat> {
 protected:
  // Every test reads this store: the samples go into Inbox in order, then one item into the
  // subfolder Archive, and a single commit writes them all. The pffexport test relies on that
  // order, expecting samples_[3] under Contact00004 and samples_[6] under Document00007.
  void SetUp() override {
    auto store = Store::Create(path_, GetParam(), u"Mail");
    const ndb::Nid inbox = store->CreateFolder(store->IpmSubtree(), u"Inbox", u"IPF.Note");
    for (const auto& m : samples_) store->AddMessage(inbox, m);
    const ndb::Nid archive = store->CreateFolder(inbox, u"Archive", u"IPF.Note");
    store->AddMessage(archive, MakeItem(u"IPM.Note", u"Archived mail"));
    store->Commit();
  }
  testing::TempDir dir_;
  std::string path_ = dir_.File("readers.pst");
  // Kept as written so the tests can compare exported attachment bytes with the bytes the store
  // was given.
  std::vector<mapi::Message> samples_ = SampleMessages();
};

// Dereferences without a check, so the attachment must hold binary data under kAttachDataBin.
const mapi::Bytes& DataOf(const mapi::Attachment& a) { return *a.props.Get(mapi::id::kAttachDataBin)->As<mapi::Bytes>(); }

TEST_P(IndependentReadersTest, ReadpstExportsMailAppointmentsAndContacts) {
  const fs::path out = dir_.path() / "readpst";
  ASSERT_EQ(RunReadpst(out, path_), 0);
  const fs::path inbox = out / "Mail" / "Inbox";
  ASSERT_TRUE(fs::exists(inbox)) << Listing(out);
  const std::string text = FolderText(inbox);
  // Each string must appear somewhere in the Inbox text, covering mail subjects, nested items,
  // HTML and plain bodies, recipients, and appointment and contact fields.
  for (const char* expected : {"Subject: Quarterly figures", "Subject: Forwarded", "Subject: Deep inside", "deep.bin",
                               "long body", "<p>Hi</p>", "To: Bob; Carol",
                               "SUMMARY:Planning meeting", "LOCATION:Room 4", "EMAIL:erin@example.com"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  // The exported file name ends in -report.pdf after a prefix, so it is found by that ending.
  ExpectFileHolds(FileEndingWith(inbox, "-report.pdf"), DataOf(samples_[0].attachments[0]));
  EXPECT_NE(FolderText(inbox / "Archive").find("Subject: Archived mail"), std::string::npos);
}
TEST_P(IndependentReadersTest, PffexportExportsEveryItemWithItsParts) {
  const fs::path out = dir_.path() / "pff";
  ASSERT_EQ(RunQuietly("pffexport -f all -m all -t '" + out.string() + "' '" + path_ + "'"), 0);
  // Output lands at the target path with .export added, and the IPM subtree sits under Top of
  // Personal Folders.
  const fs::path inbox = fs::path(out.string() + ".export") / "Top of Personal Folders" / "Inbox";
  ASSERT_TRUE(fs::exists(inbox)) << Listing(out.string() + ".export");
  const fs::path mail = inbox / "Message00001";
  EXPECT_NE(Slurp(mail / "Message.html").find("<p>Hi</p>"), std::string::npos);
  EXPECT_NE(Slurp(mail / "Message.rtf").find("Quarterly figures"), std::string::npos);
  const std::string recipients = Slurp(mail / "Recipients.txt");
  EXPECT_NE(recipients.find("bob@example.com"), std::string::npos);
  EXPECT_NE(recipients.find("carol@example.com"), std::string::npos);
  ExpectFileHolds(mail / "Attachments" / "1_report.pdf", DataOf(samples_[0].attachments[0]));
  ExpectFileHolds(mail / "Attachments" / "2_empty.txt", {});
  // The first sample's third attachment is an embedded message, exported as Attachment00003
  // holding Message00001; that message embeds one more, whose deep.bin is checked against the
  // matching attachment two levels down in samples_[0].
  const fs::path forwarded = mail / "Attachments" / "Attachment00003" / "Message00001";
  EXPECT_NE(Slurp(forwarded / "OutlookHeaders.txt").find("Forwarded"), std::string::npos);
  EXPECT_NE(Slurp(forwarded / "Recipients.txt").find("dave@example.com"), std::string::npos);
  const fs::path deep = forwarded / "Attachments" / "Attachment00001" / "Message00001";
  ExpectFileHolds(deep / "Attachments" / "1_deep.bin",
                  DataOf(samples_[0].attachments[2].embedded->attachments[0].embedded->attachments[0]));

  EXPECT_NE(Slurp(inbox / "Appointment00002" / "Appointment.txt").find("Planning meeting"), std::string::npos);
  const std::string task = Slurp(inbox / "Task00003" / "Task.txt");
  // The expected value is 0.5 printed in exponent form.
  EXPECT_NE(task.find("5.000000e-01"), std::string::npos) << task;  // percent complete, a named property
  ExpectFileHolds(inbox / "Contact00004" / "Attachments" / "1_ContactPicture.jpg", DataOf(samples_[3].attachments[0]));
  EXPECT_NE(Slurp(inbox / "Note00005" / "Message.txt").find("Body of Remember the milk"), std::string::npos);
  // pffexport skips IPM.Post items by design; our own reader covers them.
  ExpectFileHolds(inbox / "Document00007" / "Attachments" / "1_plan.docx", DataOf(samples_[6].attachments[0]));
  // Archive was created inside Inbox, so its export sits inside the Inbox folder.
  EXPECT_TRUE(fs::exists(inbox / "Archive" / "Message00001"));
}

// readpst writes a message's transport headers out with its body, which it takes to be in the
// charset those headers name; Python's e-mail parser reads its file back.
TEST_P(IndependentReadersTest, ReadpstDecodesBodiesInTheCharsetTheirHeadersName) {
  // The umlaut, sharp s and euro sign each take more than one byte in UTF-8, so a body decoded in
  // any other charset would not match.
  const std::u16string body = u"Gr\u00FC\u00DFe, 5 \u20AC";
  // One case gives the charset as a quoted value; the other folds Content-Type onto a tab-indented
  // line and writes the parameter name in upper case.
  struct Case {
    const char* name;
    std::u16string headers;
  } cases[] = {
      {"quoted", u"Subject: Charset\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"},
      {"folded", u"Subject: Charset\r\nContent-Type: text/plain;\r\n\tformat=flowed; CHARSET=UTF-8\r\nX-Mailer: x\r\n"},
  };
  const fs::path pst = dir_.path() / "charset.pst";
  {
    auto store = Store::Create(pst.string(), GetParam(), u"Mail");
    const ndb::Nid inbox = store->CreateFolder(store->IpmSubtree(), u"Inbox", u"IPF.Note");
    for (const Case& c : cases) {
      mapi::Message m = MakeItem(u"IPM.Note", u"Charset " + std::u16string(c.name, c.name + std::strlen(c.name)));
      m.props.Set(mapi::id::kBody, mapi::PropValue::Unicode(body));
      m.props.Set(mapi::id::kTransportMessageHeaders, mapi::PropValue::Unicode(c.headers));
      store->AddMessage(inbox, m);
    }
    store->Commit();
  }
  const fs::path out = dir_.path() / "readpst-charset";
  ASSERT_EQ(RunReadpst(out, pst.string()), 0);
  // For each file readpst wrote in Inbox, taken in sorted name order, the script prints the
  // plain-text body with surrounding whitespace stripped.
  const std::string script =
      "import email, email.policy, pathlib, sys\n"
      "for f in sorted(pathlib.Path(sys.argv[1]).iterdir()):\n"
      "    m = email.message_from_bytes(f.read_bytes(), policy=email.policy.default)\n"
      "    print(m.get_body(('plain',)).get_content().strip())\n";
  int status = -1;
  const std::string read = common::testing::RunPythonScript(script, (out / "Mail" / "Inbox").string(), status);
  EXPECT_EQ(status, 0);
  // One line per case, both of them the body; a wrong charset on either would change its line.
  EXPECT_EQ(read, "Gr\u00FC\u00DFe, 5 \u20AC\nGr\u00FC\u00DFe, 5 \u20AC\n");
}

// Stores without named properties of their own: a new one, and one holding only plain mail.
struct PlainStoreCase {
  const char* name;
  ndb::FileFormat format;
  // With zero, no Inbox is made and nothing is committed, so the readers see the file exactly as
  // Create left it.
  int mails;
};

class PlainStoreReadersTest : public ::testing::TestWithParam<PlainStoreCase> {
 protected:
  testing::TempDir dir_;
  std::string path_ = dir_.File("plain.pst");
};

TEST_P(PlainStoreReadersTest, EveryReaderOpensTheStore) {
  {
    auto store = Store::Create(path_, GetParam().format, u"Mail");
    if (GetParam().mails > 0) {
      const ndb::Nid inbox = store->CreateFolder(store->IpmSubtree(), u"Inbox", u"IPF.Note");
      for (int i = 1; i <= GetParam().mails; ++i) {
        // Subjects run Plain 1, Plain 2 and so on; building the digit from u'0' + i holds only up
        // to nine mails.
        store->AddMessage(inbox, MakeItem(u"IPM.Note", u"Plain " + std::u16string(1, static_cast<char16_t>(u'0' + i))));
      }
      store->Commit();
    }
  }
  auto store = Store::Open(path_, false);
  EXPECT_EQ(store->Check(), std::vector<std::string>{});
  store.reset();

  EXPECT_EQ(RunQuietly("pffinfo '" + path_ + "'"), 0);
  const fs::path pff = dir_.path() / "pff";
  ASSERT_EQ(RunQuietly("pffexport -f all -m all -t '" + pff.string() + "' '" + path_ + "'"), 0);
  const fs::path top = fs::path(pff.string() + ".export") / "Top of Personal Folders";
  // Deleted Items is looked for because a new store already has it, which shows pffexport walked
  // the folder tree even with no mail.
  ASSERT_TRUE(fs::exists(top / "Deleted Items")) << Listing(pff.string() + ".export");

  const fs::path readpst = dir_.path() / "readpst";
  ASSERT_EQ(RunReadpst(readpst, path_), 0);

  for (int i = 1; i <= GetParam().mails; ++i) {
    const std::string subject = "Plain " + std::to_string(i);
    char message[32];
    // Formats the folder names pffexport gives, for example 1 becomes Message00001.
    std::snprintf(message, sizeof message, "Message%05d", i);
    EXPECT_NE(Slurp(top / "Inbox" / message / "OutlookHeaders.txt").find(subject), std::string::npos) << message;
    EXPECT_NE(FolderText(readpst / "Mail" / "Inbox").find("Subject: " + subject), std::string::npos) << subject;
  }

  // Walking down an ANSI file's node B-tree, pst-extractor compares node IDs as decimal text (a
  // fault of its own) and misses nodes, so it reads the Unicode stores only.
  if (GetParam().format == ndb::FileFormat::Unicode) {
    const std::string listed = ListWithPstExtractor(path_);
    // The listing must begin with the store's display name, Mail, as given to Create.
    EXPECT_EQ(listed.rfind("Mail\n", 0), 0u) << listed;
    EXPECT_NE(listed.find("\nTop of Personal Folders/Deleted Items\n"), std::string::npos) << listed;
    for (int i = 1; i <= GetParam().mails; ++i) {
      // Each mail must appear on a line of its own as folder path, a colon, then subject.
      const std::string line = "\nTop of Personal Folders/Inbox: Plain " + std::to_string(i) + "\n";
      EXPECT_NE(listed.find(line), std::string::npos) << listed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, PlainStoreReadersTest,
                         ::testing::Values(PlainStoreCase{"NewUnicode", ndb::FileFormat::Unicode, 0},
                                           PlainStoreCase{"NewAnsi", ndb::FileFormat::Ansi, 0},
                                           PlainStoreCase{"PlainMailUnicode", ndb::FileFormat::Unicode, 2},
                                           PlainStoreCase{"PlainMailAnsi", ndb::FileFormat::Ansi, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both formats run the full set of reader checks against the same samples.
INSTANTIATE_TEST_SUITE_P(Formats, IndependentReadersTest,
                         ::testing::Values(ndb::FileFormat::Unicode, ndb::FileFormat::Ansi),
                         [](const auto& info) { return info.param == ndb::FileFormat::Unicode ? "Unicode" : "Ansi"; });

}  // namespace
}  // namespace pst::messaging
