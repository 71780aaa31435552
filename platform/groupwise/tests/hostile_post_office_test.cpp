// Post offices made to cost a reader unbounded work: each is refused, or its message fails, with a
// text that says why, while the same kind of content within the bounds is read as before.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "common/shown_value.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/login.h"
#include "platform/groupwise/mime_renderer.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/groupwise/store/database.h"
#include "platform/groupwise/store/folder_placement.h"
#include "platform/members/groupwise.h"
#include "tools/postoffice/post_office_builder.h"
#include "tools/postoffice/testing/large_messages.h"
#include "tools/postoffice/testing/store_damage.h"

namespace groupwise {
namespace {

using postoffice::Id;
using postoffice::MessageSpec;
using postoffice::PostOfficeBuilder;
using postoffice::testing::Addressed;

// Numbered(7) is "R7"; Addressed uses it to name recipients by their index.
QString Numbered(int i) { return QStringLiteral("R%1").arg(i); }

// The one password every user is created with, and the one OpenMailbox is given; the hash cases
// replace the stored hash so that this password must be checked against it.
constexpr const char* kPassword = "p";

// Adds a chain in which each folder sits inside the last. With levelsBelowRoot 3 the chain is
// root/L1/L2/L3, four levels counting the root, which is why 10000 is labelled "10,001 levels
// deep".
void NestFolders(PostOfficeBuilder& builder, Id root, int levelsBelowRoot) {
  Id parent = root;
  for (int level = 1; level <= levelsBelowRoot; ++level)
    parent = builder.AddFolder(parent, QStringLiteral("L%1").arg(level), 6);
}

// With parts 2 the copy is its header, two "--b" text parts of one line each, and the closing
// "--b--"; the subject is set both on the spec and in the raw header.
MessageSpec RawMultipart(int parts) {
  MessageSpec message;
  message.subject = QStringLiteral("Many parts");
  message.rawMime = "Subject: Many parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
  for (int i = 0; i < parts; ++i) message.rawMime += "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n";
  message.rawMime += "--b--\r\n";
  return message;
}

// A message kept in its own MIME form: the header and body given.
MessageSpec Raw(const QString& subject, const QByteArray& header, const QByteArray& body = "body\r\n") {
  MessageSpec message;
  message.subject = subject;
  // The given header must end each of its lines with CRLF; the bare CRLF added after it is the
  // blank line that ends the header.
  message.rawMime = "Subject: " + subject.toUtf8() + "\r\nMIME-Version: 1.0\r\n" + header + "\r\n" + body;
  return message;
}

// Multiparts nested levels deep under one boundary around lines that delimit none of them.
MessageSpec NestedAround(int levels, int dashLines) {
  // The outer header declares one multipart, and levels−1 inner parts each open another with the
  // same boundary, so levels 1000 gives 1000 multiparts. The final text part is followed by
  // dashLines "--x" lines and no closing boundary.
  return Raw(QStringLiteral("Deep"),
             "Content-Type: multipart/mixed; boundary=b\r\n",
             QByteArray("--b\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n").repeated(levels - 1) +
                 "--b\r\nContent-Type: text/plain\r\n\r\n" + QByteArray("--x\r\n").repeated(dashLines));
}

MessageSpec WithSubject(qsizetype length) {
  MessageSpec message;
  // All ASCII, so the length in characters equals the length in UTF-8 bytes: 65536 sits at the
  // bound named in the expected text, and 20000000 lies past it.
  message.subject = QString(length, u'S');
  return message;
}

// The user's mailbox store in a caching mailbox folder, filled by the case.
struct HostileCase {
  const char* label;
  // May be left empty, in which case the store holds only the user and its root folder; the loop
  // checks it before calling.
  std::function<void(PostOfficeBuilder&, Id root)> fill;
  const char* passwordHash;  // stored in place of the user's own when set
  // Must not be null, since the loop reads its first character; an empty string means the case
  // must succeed.
  const char* refusal;       // part of the text raised; empty: the mailbox opens and its messages save
};

// The text raised when the mailbox is opened and each message of its root folder saved, else empty.
QString OpenAndSave(const QString& folder, const QString& out) {
  // Only DispatchException is caught, so any other exception fails the test. Every message is
  // saved to the same path, each save replacing the file of the one before.
  try {
    Mailbox mailbox = OpenMailbox(QStringLiteral("u"), QStringLiteral("/pc-\"%1\"").arg(folder), QLatin1String(kPassword));
    const store::FolderRecord root = *mailbox.office->RootFolder(mailbox.user.id);
    // Only messages directly in the root folder are saved; every fill that adds messages puts them
    // there.
    for (store::RowId id : mailbox.office->FolderMessages(root).ids)
      SaveMimeFile(*mailbox.office, mailbox.office->Message(id), out);
  } catch (const com::DispatchException& e) {
    return e.ErrorMessage();
  }
  return {};
}

// Each case gets a fresh store in its own temporary directory, so no case sees another's data.
TEST(HostilePostOffice, EndsWithATextInsteadOfWorkWithoutBound) {
  // Over-bound inputs are paired with in-bound ones, such as 200,000 parts against 100, or a
  // 20,000,000-character subject against 65,536, so a refusal is told apart from a reader that
  // fails on all content of that kind.
  const HostileCase cases[] = {
      {"bcrypt of cost 31", {}, "$2b$31$O4NUBXwUaYwNlsX.JKcoD.2fUvmhL2UEB6p5KTK.zNGxxVVbmGR.6", "cannot be checked"},
      {"SHA-512 of 999,999,999 rounds", {}, "$6$rounds=999999999$abcdefgh$JDp3E5X2.SHM1z/43TYABRZGdDh6EQgZ",
       "cannot be checked"},
      {"SHA-512 rounds past any number", {}, "$6$rounds=99999999999999999999999$abcdefgh$JDp3E5X2", "cannot be checked"},
      {"yescrypt of 2 GiB", {}, "$y$jFT$TsOD8nvhBjeGo4RpnXpbP0$x", "cannot be checked"},
      {"hash of an unknown kind", {}, "$sha1$4000000000$X8GbFz2Fv4LyRAmXHG5N$x", "cannot be checked"},
      {"SHA-512 of 1,000 rounds", {}, "$6$rounds=1000$abcdefgh$JDp3E5X2.SHM1z/43TYABRZGdDh6EQgZHB1NFcK84hAL8TApuQN0NFxKAGKO2fSIUfAtq/iEoskWfuRCjnPeu1", ""},
      {"bcrypt of cost 5", {}, "$2b$05$O4NUBXwUaYwNlsX.JKcoD.2fUvmhL2UEB6p5KTK.zNGxxVVbmGR.6", ""},
      // Only the folder past the bound is left out; the mailbox opens.
      {"folders 10,001 levels deep", [](PostOfficeBuilder& b, Id root) { NestFolders(b, root, 10000); }, nullptr, ""},
      {"folders 10,000 levels deep", [](PostOfficeBuilder& b, Id root) { NestFolders(b, root, 9999); }, nullptr, ""},
      {"raw MIME of 200,000 parts", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, RawMultipart(200000)); },
       nullptr, "The message \"Many parts\" cannot be written as a MIME file"},
      {"raw MIME of 100 parts", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, RawMultipart(100)); }, nullptr, ""},
      {"100,001 recipients", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, Addressed(100001, Numbered)); }, nullptr,
       "The message \"Many recipients\" cannot be written as a MIME file: written as MIME it has address fields that "
       "name more than 100000 addresses."},
      {"raw MIME of 3,000,000 header fields",
       [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, Raw(QStringLiteral("Fields"), QByteArray("X-A: b\r\n").repeated(3000000))); },
       nullptr, "The message \"Fields\" cannot be written as a MIME file: its own MIME copy holds more than 100000 header fields."},
      {"raw MIME of one field of 200,000 addresses",
       [](PostOfficeBuilder& b, Id root) {
         // 200,000 repeats of one address plus a final one make 200,001 addresses in a single To
         // field, past the 100,000 bound in the expected text.
         b.AddMessage(root, Raw(QStringLiteral("Addresses"), "To: " + QByteArray("a@x.org, ").repeated(200000) + "b@x.org\r\n"));
       },
       nullptr,
       "The message \"Addresses\" cannot be written as a MIME file: its own MIME copy has address fields that name "
       "more than 100000 addresses."},
      {"raw MIME nested 1,000 deep around 2,000,000 lines",
       [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, NestedAround(1000, 2000000)); }, nullptr,
       "The message \"Deep\" cannot be written as a MIME file: its own MIME copy nests its multiparts 1000 levels deep"},
      {"raw MIME nested 1,000 deep around 10 lines",
       [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, NestedAround(1000, 10)); }, nullptr, ""},
      {"a subject of 20,000,000 characters", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, WithSubject(20000000)); },
       nullptr, "cannot be read: its subject is 20000000 bytes long, more than the 65536 that can be read."},
      {"a subject of 65,536 characters", [](PostOfficeBuilder& b, Id root) { b.AddMessage(root, WithSubject(65536)); },
       nullptr, ""},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString store = PostOfficeBuilder::MailboxStorePath(dir.path());
    {
      PostOfficeBuilder builder(store, QStringLiteral("HOSTILE"));
      const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
      if (c.fill) c.fill(builder, builder.RootFolder(user));
      builder.Commit();
    }
    if (c.passwordHash)
      postoffice::testing::EditStore(
          store, QStringLiteral("UPDATE users SET password_hash = '%1'").arg(QLatin1String(c.passwordHash)));
    const QString out = dir.filePath(QStringLiteral("message.eml"));
    const QString text = OpenAndSave(dir.path(), out);
    // A case whose refusal is empty must open the mailbox and save every message without raising.
    if (*c.refusal == '\0') {
      EXPECT_TRUE(text.isEmpty()) << text.toStdString();
      continue;
    }
    EXPECT_TRUE(text.contains(QLatin1String(c.refusal))) << text.toStdString();
    // If opening fails, nothing is saved at all; if a message is refused, the check shows no part
    // of it reached the file.
    EXPECT_FALSE(QFile::exists(out)) << "nothing is written for a message refused";
  }
}

// Folders deeper than the bound are left out of the tree with what hangs below them, each named
// with why in its mailbox's notes; every folder above the bound stays, in every mailbox.
TEST(HostilePostOffice, FoldersPastTheDepthBoundAreLeftOutByNameAndTheRestStays) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  Id u = 0, v = 0, uRoot = 0, l1 = 0, l2 = 0, v1 = 0, v2 = 0;
  {
    PostOfficeBuilder builder(path, QStringLiteral("DEEP"));
    u = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
    v = builder.AddUser({QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("v@x"), QLatin1String(kPassword)});
    uRoot = builder.RootFolder(u);
    l1 = builder.AddFolder(uRoot, QStringLiteral("L1"), 6);
    l2 = builder.AddFolder(l1, QStringLiteral("L2"), 6);
    // Three more folders, again named L1 to L3, hang below L3; being below an excluded folder,
    // they must not appear in the notes, since only the topmost excluded folder is named.
    NestFolders(builder, builder.AddFolder(l2, QStringLiteral("L3"), 6), 3);
    builder.AddFolder(l2, QStringLiteral("Side"), 6);
    v1 = builder.AddFolder(builder.RootFolder(v), QStringLiteral("V1"), 6);
    v2 = builder.AddFolder(v1, QStringLiteral("V2"), 6);
    builder.AddFolder(v2, QStringLiteral("V3"), 6);
    builder.Commit();
  }
  store::Database db(path, store::Database::Mode::ReadOnly);
  // Depth counts the root as level 1, so with bound 3, root/L1/L2 stay, while L3 and Side (level
  // 4) are left out; in the second mailbox, V3 is left out the same way.
  const store::FolderPlacement placement(db, 3);
  EXPECT_EQ(placement.SubFolders(uRoot), std::vector<store::RowId>{l1});
  EXPECT_EQ(placement.SubFolders(l1), std::vector<store::RowId>{l2});
  EXPECT_TRUE(placement.SubFolders(l2).empty());
  EXPECT_EQ(placement.SubFolders(v1), std::vector<store::RowId>{v2});
  EXPECT_TRUE(placement.SubFolders(v2).empty());
  const auto note = [](const char* name) {
    return QStringLiteral("The folder \"%1\" nests more than 3 levels deep; it is left out with the folders below it.")
        .arg(QLatin1String(name));
  };
  // Notes are kept per user and list only L3 and Side, in that order, not the folders below L3.
  EXPECT_EQ(placement.Notes(u), (QStringList{note("L3"), note("Side")}));
  EXPECT_EQ(placement.Notes(v), QStringList{note("V3")});
}

// A message with one text field beyond what the store reads is found by its item ID and named by
// its subject (as far as it can be read), but every other member raises, naming the field and its
// length, so no part of it passes for the whole; a folder's name that long is read as its start.
TEST(HostilePostOffice, ATextTooLongToReadLeavesTheMessageNothingButItsItemId) {
  // kMaxTextBytes + 1 ASCII characters are kMaxTextBytes + 1 bytes; the expected text puts that at
  // 65537, one over the 65536 that can be read.
  const QString tooLong(store::kMaxTextBytes + 1, u'T');
  // SQLite counts the characters of a text only up to a NUL character.
  const QString behindNul = QChar(u'\0') + QString(store::kMaxTextBytes, u'T');
  const struct {
    const char* field;
    std::function<void(MessageSpec&)> set;
  } cases[] = {
      {"subject", [&](MessageSpec& m) { m.subject = tooLong; }},
      {"sender name", [&](MessageSpec& m) { m.senderName = behindNul; }},
      {"place", [&](MessageSpec& m) { m.place = tooLong; }},
      {"recipient address", [&](MessageSpec& m) { m.recipients.push_back({QStringLiteral("R"), tooLong}); }},
      {"attachment name", [&](MessageSpec& m) { m.attachments.push_back({tooLong, "x", {}, {}, nullptr}); }},
      {"category", [&](MessageSpec& m) { m.categories << behindNul; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("po.db"));
    QString itemId;
    Id folder = 0;
    {
      PostOfficeBuilder builder(path, QStringLiteral("LONG"));
      const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
      MessageSpec message;
      message.subject = QStringLiteral("Long");
      c.set(message);
      itemId = builder.AddMessage(builder.RootFolder(user), message);
      // The folder name is twice the bound; unlike message fields, it is not refused but
      // shortened, as checked at the end of the loop.
      folder = builder.AddFolder(builder.RootFolder(user), QString(store::kMaxTextBytes * 2, u'F'), 0);
      builder.Commit();
    }
    auto office = store::PostOffice::Open(path);
    // The message object is made directly from the store, with no login, and is found by the
    // user's ID and its item ID.
    com::DispatchDriver message(MakeMessage(office, *office->FindMessage(office->FindUser(QStringLiteral("u"))->id, itemId)));
    EXPECT_EQ(message.GetProperty(member::message::kItemId, com::VarType::BStr).ToString(), itemId);
    // The subject object still answers: with the cut value when the subject is the oversized
    // field, else with the readable subject "Long".
    com::DispatchDriver subject(message.GetProperty(member::message::kSubject, com::VarType::Dispatch).ToDispatch());
    EXPECT_EQ(subject.GetProperty(member::subject::kText, com::VarType::BStr).ToString(),
              QLatin1String(c.field) == QLatin1String("subject") ? ShownValue(tooLong) : QStringLiteral("Long"));
    for (const com::DispId id : {member::message::kClassName, member::message::kRecipients, member::message::kBody}) {
      try {
        message.GetProperty(id);
        // ADD_FAILURE records the failure and goes on to the next member instead of stopping the
        // case.
        ADD_FAILURE() << "member " << id << " answered";
      } catch (const com::DispatchException& e) {
        EXPECT_EQ(e.code(), com::status::kOutOfMemory);
        EXPECT_TRUE(e.ErrorMessage().contains(QStringLiteral("cannot be read: its %1").arg(QLatin1String(c.field))) &&
                    e.ErrorMessage().contains(QStringLiteral(" is 65537 bytes long")))
            << e.ErrorMessage().toStdString();
        // The text must stay under two shown-value lengths, which a full 65537-byte value in the
        // message would exceed.
        EXPECT_LT(e.ErrorMessage().size(), 2 * kShownValueLength) << "the value is shown cut";
      }
    }
    // All 'F' characters are one byte each, so the name read back is exactly its first
    // kMaxTextBytes characters.
    EXPECT_EQ(office->Folder(folder)->name, QString(store::kMaxTextBytes, u'F'));
  }
}

// An address-book entry with one text field beyond what the store reads answers nothing: every
// member raises, naming the entry, the field and its length, and the book still counts it.
TEST(HostilePostOffice, ATextTooLongToReadLeavesTheEntryNothing) {
  const QString tooLong(store::kMaxTextBytes + 1, u'T');
  // SQLite counts the characters of a text only up to a NUL character.
  const QString behindNul = QChar(u'\0') + QString(store::kMaxTextBytes, u'T');
  const QString shownTooLong = ShownValue(tooLong);
  const struct {
    const char* label;
    std::function<void(postoffice::EntrySpec&)> set;
    // For the two cases whose value starts with NUL, the expected start ends at the opening quote
    // before the value.
    QString start;  // of the text raised, which ends with the length and the bound
  } cases[] = {
      {"display text", [&](postoffice::EntrySpec& e) { e.displayText = tooLong; },
       "The address-book entry \"" + shownTooLong + "\" cannot be read: its display text is"},
      {"name", [&](postoffice::EntrySpec& e) { e.name = behindNul; },
       "The address-book entry \"Long\" cannot be read: its name \""},
      {"field value",
       [&](postoffice::EntrySpec& e) { e.fields.push_back({QStringLiteral("Hobbies"), tooLong}); },
       "The address-book entry \"Long\" cannot be read: its field value \"" + shownTooLong + "\" is"},
      {"field name", [&](postoffice::EntrySpec& e) { e.fields.push_back({behindNul, QStringLiteral("v")}); },
       "The address-book entry \"Long\" cannot be read: its field name \""},
      {"category", [&](postoffice::EntrySpec& e) { e.categories << tooLong; },
       "The address-book entry \"Long\" cannot be read: its category \"" + shownTooLong + "\" is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("po.db"));
    Id book = 0;
    {
      PostOfficeBuilder builder(path, QStringLiteral("LONG"));
      const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
      book = builder.FolderAddressBook(builder.AddFolder(builder.RootFolder(user), QStringLiteral("Contacts"), 14));
      // The base entry has display text and name "Long", one Name field, no categories and photo
      // bytes. Each case then replaces one text or appends one field, and the entry is named in
      // the error by its display text.
      postoffice::EntrySpec entry{QStringLiteral("Long"), QStringLiteral("Long"),
                                  {{QStringLiteral("Name"), QStringLiteral("Long")}}, {}, QByteArrayLiteral("jpeg")};
      c.set(entry);
      builder.AddEntry(book, entry);
      // A second, ordinary entry, checked at the end to show that one unreadable entry spoils
      // neither the count nor its neighbour.
      builder.AddEntry(book, {QStringLiteral("Next"), {}, {}, {}, {}});
      builder.Commit();
    }
    auto office = store::PostOffice::Open(path);
    com::DispatchDriver addressBook(MakeAddressBook(office, book, office->FindUser(QStringLiteral("u"))->id, QStringLiteral("Contacts")));
    com::DispatchDriver entries(addressBook.GetProperty(member::address_book::kEntries, com::VarType::Dispatch).ToDispatch());
    // ASSERT stops the case if the count is wrong, since the item lookups below depend on two
    // entries.
    ASSERT_EQ(entries.GetProperty(member::entries::kCount, com::VarType::I4).ToI4(), 2);
    auto item = [&](int index) {
      return com::DispatchDriver(
          entries.Method(member::entries::kItem, com::VarType::Dispatch, {com::Variant::I4(index)}).ToDispatch());
    };
    com::DispatchDriver entry = item(1);
    for (const com::DispId id : {member::entry::kDisplayText, member::entry::kName, member::entry::kFields,
                                 member::entry::kCategories, member::entry::kHasPhoto}) {
      try {
        entry.GetProperty(id);
        ADD_FAILURE() << "member " << id << " answered";
      } catch (const com::DispatchException& e) {
        EXPECT_EQ(e.code(), com::status::kOutOfMemory);
        EXPECT_TRUE(e.ErrorMessage().startsWith(c.start) &&
                    e.ErrorMessage().endsWith(QStringLiteral(" 65537 bytes long, more than the 65536 that can be read.")))
            << e.ErrorMessage().toStdString();
        // The bound of three shown-value lengths still fails if a full 65537-byte value were put
        // in the text.
        EXPECT_LT(e.ErrorMessage().size(), 3 * kShownValueLength) << "the value is shown cut";
      }
    }
    EXPECT_EQ(item(2).GetProperty(member::entry::kDisplayText, com::VarType::BStr).ToString(), QStringLiteral("Next"));
  }
}

// A contact's note, its "Comments" field, becomes its body: it is bounded as content, not as a
// short text, and a note of a megabyte is read whole; any other field that long is refused.
TEST(HostilePostOffice, AContactsNoteIsReadWholeAsContent) {
  // "Note " is 5 characters, so the value is 5 + 1,000,020 = 1,000,025 characters, the length
  // expected for the refused entries.
  const QString note = QStringLiteral("Note ") + QString(1'000'020, u'n');
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("po.db"));
  Id book = 0;
  {
    PostOfficeBuilder builder(path, QStringLiteral("NOTE"));
    const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
    book = builder.FolderAddressBook(builder.AddFolder(builder.RootFolder(user), QStringLiteral("Contacts"), 14));
    for (const char* field : {"Comments", "comments", "Hobbies"})
      builder.AddEntry(book, {QLatin1String(field), {}, {{QStringLiteral("Name"), QLatin1String(field)}, {QLatin1String(field), note}}, {}, {}});
    builder.Commit();
  }
  auto office = store::PostOffice::Open(path);
  const store::ItemIds entries = office->Entries(book, office->FindUser(QStringLiteral("u"))->id, QStringLiteral("Contacts"));
  ASSERT_EQ(entries.ids.size(), 3u);
  // Index 0 is the "Comments" entry, relying on entries coming back in the order they were added.
  const store::EntryRecord noted = office->Entry(entries.ids[0]);
  EXPECT_FALSE(noted.oversized);
  const std::vector<store::FieldRecord> fields = office->Fields(noted.id);
  // Two fields: Name first, then Comments at index 1.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].name, QStringLiteral("Comments"));
  EXPECT_EQ(fields[1].value, note);
  for (const size_t other : {size_t{1}, size_t{2}}) {
    const store::EntryRecord refused = office->Entry(entries.ids[other]);
    ASSERT_TRUE(refused.oversized);
    EXPECT_EQ(refused.oversized->field, QStringLiteral("field value"));
    EXPECT_EQ(refused.oversized->length, 1'000'025);
    EXPECT_EQ(refused.oversized->bound, store::kMaxTextBytes);
  }
}

// A copy beyond what can be read, of a message whose record has a body of its own, gives way to
// the record: the file written holds the record's body, recipients, file and attached message,
// as an independent parser reads them.
TEST(HostilePostOffice, ACopyBeyondTheBoundsGivesWayToTheRecordsOwnBody) {
  const struct {
    const char* label;
    QByteArray raw;
  } cases[] = {
      {"200,000 parts", RawMultipart(200000).rawMime},
      {"150,000 header fields", Raw(QStringLiteral("Copy"), QByteArray("X-A: b\r\n").repeated(150000)).rawMime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("po.db"));
    QString itemId;
    {
      PostOfficeBuilder builder(store, QStringLiteral("COPY"));
      const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
      MessageSpec message;
      message.subject = QStringLiteral("Own body");
      message.bodyPlain = QStringLiteral("The record's own body");
      message.rawMime = c.raw;
      // Kinds 0 and 1 give one To and one Cc, the "1 1" in the first expected line.
      message.recipients = {{QStringLiteral("Ann"), QStringLiteral("ann"), 0}, {QStringLiteral("Bob"), QStringLiteral("bob"), 1}};
      auto inner = std::make_shared<MessageSpec>();
      inner->subject = QStringLiteral("Inner");
      inner->bodyPlain = QStringLiteral("inner body");
      message.attachments = {{QStringLiteral("a.txt"), "file", QStringLiteral("text/plain"), {}, nullptr},
                             {QStringLiteral("Inner"), {}, {}, {}, inner}};
      itemId = builder.AddMessage(builder.RootFolder(user), message);
      builder.Commit();
    }
    auto office = store::PostOffice::Open(store);
    const QString out = dir.filePath(QStringLiteral("message.eml"));
    // SaveMimeFile must not raise here; an exception fails the case.
    SaveMimeFile(*office, office->Message(*office->FindMessage(office->FindUser(QStringLiteral("u"))->id, itemId)), out);

    QProcess python;
    // Needs python3 on the PATH. The script prints the subject with To and Cc counts, the plain
    // body, each attachment's type with its filename or inner subject, and the number of parts
    // walk() yields.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import email, sys\n"
        "from email import policy\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
        "print(m['Subject'], len(m.get_all('To', [])), len(m.get_all('Cc', [])))\n"
        "print(m.get_body(('plain',)).get_content().strip())\n"
        "for part in m.iter_attachments():\n"
        "    inner = part.get_content() if part.get_content_type() == 'message/rfc822' else None\n"
        "    print(part.get_content_type(), inner['Subject'] if inner else part.get_filename())\n"
        "print(sum(1 for _ in m.walk()))\n"), out});
    // Waits up to 30 seconds; on a timeout or a nonzero exit, the case stops and prints the
    // script's standard error.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Five parts from walk(): the outer message, its text body, a.txt, the message/rfc822 part,
    // and the inner message it carries. Nothing of the raw copy's structure appears.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n'),
              (QStringList{QStringLiteral("Own body 1 1"), QStringLiteral("The record's own body"),
                           QStringLiteral("text/plain a.txt"), QStringLiteral("message/rfc822 Inner"), QStringLiteral("5")}));
  }
}

// Recipients go into the header in one piece, each once, as an independent parser reads them.
TEST(HostilePostOffice, ThousandsOfRecipientsAreWrittenEachOnce) {
  QTemporaryDir dir;
  const QString store = dir.filePath(QStringLiteral("po.db"));
  QString itemId;
  {
    PostOfficeBuilder builder(store, QStringLiteral("MANY"));
    const Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QLatin1String(kPassword)});
    // 3000 recipients are far under the 100,000 bound, so the file is written.
    itemId = builder.AddMessage(builder.RootFolder(user), Addressed(3000, Numbered));
    builder.Commit();
  }
  auto office = store::PostOffice::Open(store);
  const QString out = dir.filePath(QStringLiteral("message.eml"));
  SaveMimeFile(*office, office->Message(*office->FindMessage(office->FindUser(QStringLiteral("u"))->id, itemId)), out);

  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
      "import email, sys\n"
      "from email.utils import getaddresses\n"
      "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
      "for field in ('To', 'Cc', 'Bcc'):\n"
      "    people = getaddresses(m.get_all(field, []))\n"
      "    print(field, len(people), len(set(people)), people[0][1], people[-1][1])\n"), out});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // Recipients go round by index: 0, 3, …, 2997 to To, 1 … 2998 to Cc, and 2 … 2999 to Bcc, so
  // each field gets 1000, all distinct.
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n'),
            (QStringList{QStringLiteral("To 1000 1000 r0@example.org r2997@example.org"),
                         QStringLiteral("Cc 1000 1000 r1@example.org r2998@example.org"),
                         QStringLiteral("Bcc 1000 1000 r2@example.org r2999@example.org")}));
}

}  // namespace
}  // namespace groupwise
