// An item of every class built from its record by Mailwright loaded by file name, copied into
// a folder of a PST that this process opens through its own Outlook object model (as Tidemark
// places items), then read back by our PST reader and by readpst and pffexport.
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

#include "builder/tests/fixture_records.h"
#include "builder/tests/loaded_mailwright.h"
#include "builder/tests/output_files.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "formats/rtf/compressed_rtf.h"
#include "platform/com/dispatch_driver.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"

namespace {

namespace fs = std::filesystem;
namespace id = mapi::id;
namespace member = outlook::member;
using com::CallKind;
using com::DispatchDriver;
using com::Variant;
using fixture::Shape;

// Invokes a method by member ID and returns whatever Variant comes back.
Variant Call(DispatchDriver& object, com::DispId member, std::vector<Variant> args = {}) {
  return object.InvokeHelper(member, CallKind::Method, com::VarType::Variant, args);
}
// A property get by member ID, returning the Variant as it is.
Variant Get(DispatchDriver& object, com::DispId member) {
  return object.InvokeHelper(member, CallKind::PropertyGet, com::VarType::Variant);
}

using output_files::AllText;
using output_files::RunQuietly;
using output_files::Slurp;

// Utf8 feeds substring searches in tool output; U16 matches the strings the PST reader returns.
std::string Utf8(const QString& text) { return text.toStdString(); }
std::u16string U16(const QString& text) { return text.toStdU16String(); }

// Copies the bytes so they can be compared with PropValue::Binary values.
mapi::Bytes BytesOf(const QByteArray& bytes) { return mapi::Bytes(bytes.begin(), bytes.end()); }

// The moment items store for a date the reader gave in local time.
int64_t StoredFiletime(double oleDate) {
  // OLE day 0 is 1899-12-30 at midnight and the fraction is the time of day. 1.5 becomes
  // 1899-12-31 12:00; UTC is used so the fields come out unshifted.
  const QDateTime wallClock = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(qRound64(oleDate * 86400000.0));
  // The same fields are read again as local time, so the instant is that wall clock in this
  // machine's zone.
  const QDateTime local(wallClock.date(), wallClock.time(), Qt::LocalTime);
  // Assumes the conversion succeeds; an empty optional would be dereferenced here.
  return *mapi::UnixSecondsToFiletime(local.toSecsSinceEpoch());
}

// The first attachment whose long filename equals name, or nullptr; a duplicate name returns the
// first.
const mapi::Attachment* AttachmentNamed(const mapi::Message& message, const std::u16string& name) {
  for (const auto& attachment : message.attachments)
    if (attachment.props.GetString(id::kAttachLongFilename) == name) return &attachment;
  return nullptr;
}

// Names come in attachment order, so comparing the whole vector checks the order as well.
std::vector<std::u16string> AttachmentNames(const mapi::Message& message) {
  std::vector<std::u16string> names;
  for (const auto& attachment : message.attachments) names.push_back(attachment.props.GetString(id::kAttachLongFilename));
  return names;
}

// SetUp builds one item per fixture shape through the loaded library and copies each into a
// "Built" folder of a second PST opened by this process. Both tests then read only that target
// file.
class BuiltItems : public LoadedMailwright {
 protected:
  void SetUp() override {
    LoadedMailwright::SetUp();
    // Stops when the base setup already failed fatally, since the exports below would not be
    // usable.
    if (HasFatalFailure()) return;
    // The library's scratch session has to be open before CreateMailInPST can build anything.
    ASSERT_TRUE(Export<bool(QString)>("OpenPSTSession")(dir_.filePath(QStringLiteral("GroupWise.Pst"))));
    // Record fixtures write their value files under records_, so the directory must exist.
    ASSERT_TRUE(records_.isValid() && QDir().mkpath(records_.path()));

    // Registration happens before CreateDispatch so the object can be created.
    outlook::Register();
    DispatchDriver target;
    ASSERT_TRUE(target.CreateDispatch(QString::fromUtf8(outlook::kProgId)));
    // The target store is opened at targetPath_ under the display name "Target".
    DispatchDriver store(Call(target, member::session::kLogonPstStore, {Variant::BStr(QString::fromStdString(targetPath_)), Variant::I4(2),
                                                   Variant::BStr(QStringLiteral("Target")), Variant::BStr({}), Variant::I4(0)})
                             .ToDispatch());
    // Root folder, then its folder collection, then a new "Built" folder of class IPF.Note; items
    // of every class are copied into this one folder.
    DispatchDriver root(Get(store, member::store::kIpmRootFolder).ToDispatch());
    DispatchDriver folders(Get(root, member::folder::kFolders).ToDispatch());
    DispatchDriver folder(Call(folders, member::folders::kAdd, {Variant::BStr(QStringLiteral("Built")), Variant::BStr(QStringLiteral("IPF.Note"))})
                              .ToDispatch());

    // The arguments are the item to fill, the record and the document flag.
    auto create = Export<bool(DispatchDriver&, CQvGWItem*, bool)>("CreateMailInPST");
    for (const Shape shape : fixture::kAllShapes) {
      const fixture::ShapeFacts facts = fixture::FactsOf(shape);
      SCOPED_TRACE(facts.name);
      const std::unique_ptr<CQvGWItem> record = fixture::MakeRecord(shape, records_.path());
      DispatchDriver item;
      ASSERT_TRUE(create(item, record.get(), facts.document));
      // The library's last-error text must read "Success" after every build, not just report true.
      EXPECT_EQ(LastError(), QStringLiteral("Success"));
      ASSERT_FALSE(item.IsEmpty());
      // Copies into the target folder; the built item stays in the scratch PST.
      Call(item, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
      // Each item is released through the library's own export before the next shape is built.
      Export<void(DispatchDriver&)>("ReleaseRedemptionPointer")(item);
    }
    // Logging off ends the target session before any test reads the file.
    Call(target, member::session::kLogoff);
  }

  void TearDown() override {
    // The library session is closed only if the library was loaded.
    if (handle_) Export<void()>("CloseGWSession")();
    LoadedMailwright::TearDown();
  }

  // The built items by subject (a contact by its display name).
  std::map<std::u16string, mapi::Message> ReadBack() { return output_files::ItemsByTitle(targetPath_, u"Built"); }

  QTemporaryDir dir_;
  QTemporaryDir records_;
  // Members are initialized in declaration order, so dir_ already exists when this initializer
  // calls its filePath.
  std::string targetPath_ = dir_.filePath(QStringLiteral("target.pst")).toStdString();
};

TEST_F(BuiltItems, OurReaderFindsEveryClassWithItsContent) {
  // The checker is found through TIDEMARK_BIN_DIR, and an exit code of 0 means the file passed its
  // --check.
  const std::string inspect = (fs::path(qEnvironmentVariable("TIDEMARK_BIN_DIR").toStdString()) / "pstinspect").string();
  EXPECT_EQ(RunQuietly("'" + inspect + "' '" + targetPath_ + "' --check"), 0) << "the file's structures are consistent";
  const auto items = ReadBack();
  // Exactly one item per shape means no two shapes share a title in the map.
  ASSERT_EQ(items.size(), std::size(fixture::kAllShapes));
  // Throws instead of asserting because it returns a reference; an uncaught exception still fails
  // the test.
  auto item = [&](Shape shape) -> const mapi::Message& {
    const auto found = items.find(U16(fixture::FactsOf(shape).subject));
    if (found == items.end()) throw std::runtime_error("missing: " + std::string(fixture::FactsOf(shape).name));
    return found->second;
  };

  // Both times must equal the submit date as stored from local time.
  const int64_t submitted = StoredFiletime(fixture::kSubmitDate);
  for (const Shape shape : fixture::kAllShapes) {
    const fixture::ShapeFacts facts = fixture::FactsOf(shape);
    SCOPED_TRACE(facts.name);
    const mapi::Message& message = item(shape);
    EXPECT_EQ(message.props.GetString(id::kMessageClass), U16(facts.messageClass));
    // The contact is the only shape exempt from the time checks.
    if (shape == Shape::ContactWithPhoto) continue;
    // Whichever of delivery and submission the record had, the item has both, alike.
    const mapi::PropValue* delivery = message.props.Get(id::kMessageDeliveryTime);
    const mapi::PropValue* submit = message.props.Get(id::kClientSubmitTime);
    ASSERT_NE(delivery, nullptr);
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(*delivery, mapi::PropValue::SysTime(submitted));
    EXPECT_EQ(*submit, *delivery);
  }

  // Categories are read from the Keywords name in the public-strings set and compared as a whole
  // multi-valued list.
  const mapi::PropName keywords{mapi::guids::kPsPublicStrings, std::u16string(u"Keywords")};
  const std::pair<Shape, std::vector<std::u16string>> categories[] = {
      {Shape::Mail, {u"Finance", u"Urgent"}},
      {Shape::MailWithMimeFile, {u"Board", u"Minutes"}},
      {Shape::Appointment, {u"Planning"}},
      {Shape::DiscussionNote, {u"Lunch"}}};
  for (const auto& [shape, expected] : categories) {
    SCOPED_TRACE(fixture::FactsOf(shape).name);
    const mapi::PropValue* value = item(shape).props.Get(keywords);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, mapi::PropValue::MultiUnicode(expected));
  }

  // The bodies arrive whole: line ends and non-ASCII text as the files hold them.
  const mapi::Message& mail = item(Shape::Mail);
  const mapi::PropValue* html = mail.props.Get(id::kHtml);
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(*html, mapi::PropValue::Binary(BytesOf(QByteArray(fixture::kMailHtmlBody))));
  const mapi::PropValue* rtf = mail.props.Get(id::kRtfCompressed);
  ASSERT_NE(rtf, nullptr);
  // The stored body is compressed RTF, so it is decompressed before it is compared with the
  // fixture text.
  const rtf::DecompressResult decompressed = rtf::DecompressRtf(*rtf->As<mapi::Bytes>());
  ASSERT_TRUE(decompressed.ok());
  EXPECT_EQ(std::string(decompressed.rtf.begin(), decompressed.rtf.end()), fixture::kMailRtfBody);

  // Recipients without duplicates; the sender from the record's texts.
  std::vector<std::pair<std::u16string, int32_t>> recipients;
  // Pairs of address and type are compared in order; ann appears twice with two different types.
  for (const auto& recipient : mail.recipients)
    recipients.emplace_back(recipient.props.GetString(id::kEmailAddress), recipient.props.GetInt32(id::kRecipientType));
  EXPECT_EQ(recipients, (std::vector<std::pair<std::u16string, int32_t>>{
                            {u"ann@example.com", 1}, {u"ann@example.com", 2}, {u"dan@example.com", 3}}));
  EXPECT_EQ(mail.props.GetString(id::kSenderName), u"Bob Stone");
  EXPECT_EQ(mail.props.GetString(id::kSenderEmailAddress), u"bob@example.com");
  EXPECT_EQ(mail.props.GetString(id::kSentRepresentingEmailAddress), u"bob@example.com");
  EXPECT_NE(mail.props.Get(id::kSenderEntryId), nullptr);
  EXPECT_NE(mail.props.Get(id::kSentRepresentingEntryId), nullptr);

  // Placeholders go; the user's files stay with their bytes, MIME tags and content IDs.
  EXPECT_EQ(AttachmentNames(mail), (std::vector<std::u16string>{u"report.pdf", u"Attendance.xlsx", u"logo.png"}));
  for (const char* name : {"report.pdf", "Attendance.xlsx", "logo.png"}) {
    const mapi::Attachment* attachment = AttachmentNamed(mail, U16(QString::fromUtf8(name)));
    ASSERT_NE(attachment, nullptr) << name;
    // Every user file must match its fixture bytes exactly.
    EXPECT_EQ(*attachment->props.Get(id::kAttachDataBin),
              mapi::PropValue::Binary(BytesOf(fixture::FileContent(QString::fromUtf8(name)))))
        << name;
  }
  EXPECT_EQ(AttachmentNamed(mail, u"report.pdf")->props.GetString(id::kAttachMimeTag), u"application/pdf");
  EXPECT_EQ(AttachmentNamed(mail, u"logo.png")->props.GetString(id::kAttachMimeTag), u"image/png");
  EXPECT_EQ(AttachmentNamed(mail, u"logo.png")->props.GetString(id::kAttachContentId), u"logo@quarterly");

  // The MIME file gives the content; the record's recipients are not added to it.
  const mapi::Message& mimeMail = item(Shape::MailWithMimeFile);
  // The MIME mail keeps only the one recipient its file names.
  ASSERT_EQ(mimeMail.recipients.size(), 1u);
  EXPECT_EQ(mimeMail.recipients[0].props.GetString(id::kEmailAddress), u"gil@example.com");
  const mapi::PropValue* mimeHtml = mimeMail.props.Get(id::kHtml);
  ASSERT_NE(mimeHtml, nullptr);
  const mapi::Bytes& mimeHtmlBytes = *mimeHtml->As<mapi::Bytes>();
  // Only requires the fixture HTML to appear somewhere inside the stored HTML.
  EXPECT_NE(std::string(mimeHtmlBytes.begin(), mimeHtmlBytes.end()).find(fixture::kMimeFileHtml), std::string::npos);
  const mapi::Attachment* chart = AttachmentNamed(mimeMail, u"chart.png");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->props.GetString(id::kAttachMimeTag), u"image/png");
  EXPECT_EQ(chart->props.GetString(id::kAttachContentId), u"chart@minutes");

  // A MIME body attachment becomes the body and goes; an empty one and the user's
  // "Attorney.pdf" stay.
  const mapi::Message& forwarded = item(Shape::MailWithMimeBodyAttachment);
  // The order matters: MIME.822 comes before Attorney.pdf.
  EXPECT_EQ(AttachmentNames(forwarded), (std::vector<std::u16string>{u"MIME.822", u"Attorney.pdf"}));
  const mapi::PropValue* forwardedHtml = forwarded.props.Get(id::kHtml);
  ASSERT_NE(forwardedHtml, nullptr);
  const mapi::Bytes& forwardedBytes = *forwardedHtml->As<mapi::Bytes>();
  EXPECT_NE(std::string(forwardedBytes.begin(), forwardedBytes.end()).find(fixture::kMimeBodyAttachmentHtml),
            std::string::npos);

  const mapi::Message& appointment = item(Shape::Appointment);
  const mapi::PropValue* location =
      appointment.props.Get(mapi::PropName{mapi::guids::kPsetidAppointment, uint32_t{0x8208}});
  ASSERT_NE(location, nullptr);
  EXPECT_EQ(*location, mapi::PropValue::Unicode(u"Room 4"));
  const mapi::PropValue* start = appointment.props.Get(mapi::PropName{mapi::guids::kPsetidAppointment, uint32_t{0x820D}});
  ASSERT_NE(start, nullptr);
  // Adding 1 to an OLE date adds one day, so the start is expected 24 hours after the submit date.
  EXPECT_EQ(*start, mapi::PropValue::SysTime(StoredFiletime(fixture::kSubmitDate + 1)));

  const mapi::PropValue* percent = item(Shape::Task).props.Get(mapi::PropName{mapi::guids::kPsetidTask, uint32_t{0x8102}});
  ASSERT_NE(percent, nullptr);
  // The task's percent complete is stored as a Double of 0.5.
  EXPECT_EQ(*percent, mapi::PropValue::Double(0.5));

  EXPECT_EQ(item(Shape::Note).props.GetString(id::kBody), u"Body of the note");
  EXPECT_EQ(item(Shape::Note).props.GetString(id::kSentRepresentingName), u"Carol Dunn");
  EXPECT_EQ(item(Shape::DiscussionNote).props.GetString(id::kBody), u"Body of the discussion");

  const mapi::Message& document = item(Shape::Document);
  // A document item carries its file as its one attachment.
  ASSERT_EQ(document.attachments.size(), 1u);
  EXPECT_EQ(*document.attachments[0].props.Get(id::kAttachDataBin),
            mapi::PropValue::Binary(BytesOf(fixture::FileContent(QStringLiteral("plan.docx")))));

  // The photo is the contact's picture, not an attachment of its own besides.
  const mapi::Message& contact = item(Shape::ContactWithPhoto);
  // The single attachment has to carry the contact-photo flag.
  ASSERT_EQ(contact.attachments.size(), 1u);
  EXPECT_TRUE(contact.attachments[0].props.GetBool(id::kAttachmentContactPhoto));
  EXPECT_EQ(*contact.attachments[0].props.Get(id::kAttachDataBin),
            mapi::PropValue::Binary(BytesOf(fixture::FileContent(QStringLiteral("ContactImage.jpg")))));
  const mapi::PropValue* email = contact.props.Get(mapi::PropName{mapi::guids::kPsetidAddress, uint32_t{0x8083}});
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(*email, mapi::PropValue::Unicode(u"erin@example.com"));
}

TEST_F(BuiltItems, IndependentReadersOpenTheFileWithItsContentIntact) {
  const fs::path base = dir_.path().toStdString();
  const fs::path readpstOut = base / "readpst";
  fs::create_directories(readpstOut);
  // One job: readpst's parallel jobs can lose an item's file when each item gets its own (-S).
  ASSERT_EQ(RunQuietly("readpst -j 0 -S -D -b -o '" + readpstOut.string() + "' '" + targetPath_ + "'"), 0);
  // All of readpst's output is joined into one text, and every check below is a substring search.
  const std::string readpst = AllText(readpstOut);
  for (const std::string& expected :
       {std::string("From: \"Bob Stone\" <bob@example.com>"), std::string(fixture::kMailHtmlBody),
        std::string("Subject: Minutes of the board"), std::string("HTML minutes"), std::string("report.pdf"),
        std::string("Attendance.xlsx"), std::string("SUMMARY:Planning meeting"), std::string("LOCATION:Room 4"),
        std::string("Subject: Remember the milk"), std::string("EMAIL:erin@example.com")}) {
    EXPECT_NE(readpst.find(expected), std::string::npos) << "readpst: " << expected;
  }
  // Neither string may appear anywhere in readpst's output.
  EXPECT_EQ(readpst.find("ATT00001.htm"), std::string::npos);
  EXPECT_EQ(readpst.find("ivy@example.com"), std::string::npos);

  ASSERT_EQ(RunQuietly("pffexport -f all -m all -t '" + (base / "pff").string() + "' '" + targetPath_ + "'"), 0);
  // pffexport writes under the target name plus ".export"; the built items sit in "Top of Personal
  // Folders/Built".
  const fs::path built = base / "pff.export" / "Top of Personal Folders" / "Built";
  ASSERT_TRUE(fs::exists(built));
  const std::string pff = AllText(built);
  for (const Shape shape : fixture::kAllShapes) {
    const fixture::ShapeFacts facts = fixture::FactsOf(shape);
    if (shape == Shape::DiscussionNote) continue;  // pffexport leaves posts out by design
    EXPECT_NE(pff.find(Utf8(facts.subject)), std::string::npos) << "pffexport: " << facts.name;
  }
  // "5.000000e-01" is 0.5 as pffexport prints it in exponent form.
  for (const std::string& expected :
       {std::string(fixture::kMailRtfBody), std::string(fixture::kMailHtmlBody), std::string("Recipient type:\t\tBCC"),
        std::string("Sender email address:\t\t\tbob@example.com"), std::string("5.000000e-01"),
        std::string(fixture::kMimeBodyAttachmentHtml)}) {
    EXPECT_NE(pff.find(expected), std::string::npos) << "pffexport: " << expected;
  }
  // Attachments and the contact picture come out byte for byte.
  std::map<std::string, std::string> files;
  // Only files directly under a folder named "Attachments" are kept, keyed by file name; a later
  // file with the same name replaces an earlier one.
  for (const auto& entry : fs::recursive_directory_iterator(built))
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "Attachments")
      files[entry.path().filename().string()] = Slurp(entry.path());
  for (const char* name : {"report.pdf", "logo.png", "chart.png", "plan.docx", "ContactPicture.jpg", "Attorney.pdf"}) {
    // The exported picture is named ContactPicture.jpg but holds the bytes of the ContactImage.jpg
    // fixture.
    const QByteArray expected =
        fixture::FileContent(QString::fromUtf8(name) == "ContactPicture.jpg" ? QStringLiteral("ContactImage.jpg")
                                                                              : QString::fromUtf8(name));
    bool found = false;
    for (const auto& [file, content] : files)
      found = found || (file.ends_with(std::string("_") + name) && content == expected.toStdString());
    EXPECT_TRUE(found) << "pffexport attachment " << name;
  }
}

}  // namespace
