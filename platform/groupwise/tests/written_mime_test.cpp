// A message's MIME form is measured as written, by the same count our own import takes of it: a
// form the import would refuse is refused here with why, and leaves no file; any other is read
// back whole by the import.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "formats/mapi/prop_ids.h"
#include "formats/mime/eml_file.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/tests/stored_message.h"
#include "tools/postoffice/testing/large_messages.h"

namespace groupwise {
namespace {

using fixture::StoredMessage;
using postoffice::MessageSpec;
using postoffice::testing::Addressed;
using postoffice::testing::AttachedHtmlMessages;

// Texts as long as the store reads, of characters that are encoded in the header.
MessageSpec LongestTexts() {
  const QString text(static_cast<qsizetype>(store::kMaxTextBytes / 2), QChar(u'\u00e9'));
  MessageSpec message;
  message.subject = text;
  message.recipients.push_back({text, QStringLiteral("a@example.org")});
  message.attachments.push_back({text, "file", QStringLiteral("application/octet-stream"), {}, nullptr});
  return message;
}

MessageSpec Files(int count) {
  MessageSpec message;
  message.subject = QStringLiteral("Files");
  for (int i = 0; i < count; ++i)
    message.attachments.push_back({QStringLiteral("f%1.txt").arg(i), "x", QStringLiteral("text/plain"), {}, nullptr});
  return message;
}

TEST(WrittenMime, IsReadByTheImportOrRefusedWithWhyAndNoFile) {
  const struct {
    const char* label;
    MessageSpec message;
    const char* refusal;  // the end of the text raised; empty: written and read back
    std::function<void(const mapi::Message&)> check;
  } cases[] = {
      // Each attached message holds its own parts.
      {"2,500 attached HTML messages, 10,002 parts written", AttachedHtmlMessages(2500), "",
       [](const mapi::Message& read) {
         ASSERT_EQ(read.attachments.size(), 2500u);
         ASSERT_TRUE(read.attachments.back().embedded);
         EXPECT_EQ(read.attachments.back().embedded->props.GetString(mapi::id::kSubject), u"Inner");
       }},
      {"10,001 files", Files(10001),
       "cannot be written as a MIME file: written as MIME it holds more than 10000 MIME parts.", {}},
      // More than the parts a message may have.
      {"10,001 recipients", Addressed(10001, [](int i) { return QStringLiteral("Baker, Ann %1").arg(i); }), "",
       [](const mapi::Message& read) {
         ASSERT_EQ(read.recipients.size(), 10001u);
         EXPECT_EQ(read.recipients.front().props.GetString(mapi::id::kDisplayName), u"Baker, Ann 0");
       }},
      {"texts as long as the store reads", LongestTexts(), "",
       [](const mapi::Message& read) {
         const std::u16string text(static_cast<size_t>(store::kMaxTextBytes / 2), u'\u00e9');
         EXPECT_EQ(read.props.GetString(mapi::id::kSubject), text);
         ASSERT_EQ(read.recipients.size(), 1u);
         EXPECT_EQ(read.recipients[0].props.GetString(mapi::id::kDisplayName), text);
         ASSERT_EQ(read.attachments.size(), 1u);
         EXPECT_EQ(read.attachments[0].props.GetString(mapi::id::kAttachLongFilename), text);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    StoredMessage stored(c.message);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("m.eml"));
    QString refusal;
    try {
      stored.Save(path);
    } catch (const com::DispatchException& e) {
      EXPECT_EQ(e.code(), com::status::kOutOfMemory);
      refusal = e.ErrorMessage();
    }
    if (*c.refusal != '\0') {
      EXPECT_TRUE(refusal.endsWith(QLatin1String(c.refusal))) << refusal.toStdString();
      EXPECT_FALSE(QFile::exists(path));
      continue;
    }
    ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    c.check(mime::ReadEmlFile(path.toStdString()));
  }
}

}  // namespace
}  // namespace groupwise
