/*
 * Writes the demo post office onto disk: a shared post office store with three users, two
 * single-user mailbox stores and a client configuration that points at the office. WriteDemo is
 * the only entry point. It removes old files, writes the post office through WritePostOffice, then
 * a caching store for Alice and a remote store for Bob, and saves the configuration last. The Fill
 * functions add folders and MessageSpec items to one PostOfficeBuilder per store. Mail,
 * Appointment, Task and Note build those items with times as OLE dates counted in days, so an
 * offset of 1.0 / 1440 is one minute. Each user's Id comes from AddPerson and must exist before
 * any folder, trash item or proxy grant for that user.
 */
#include "tools/postoffice/demo_mailbox.h"

#include <QDir>
#include <QFile>

#include "platform/groupwise/client_config.h"
#include "platform/members/groupwise_values.h"
#include "tools/postoffice/demo_content.h"
#include "tools/postoffice/post_office_builder.h"

namespace postoffice {
namespace {

using demo::Date;

// One password, built once from kDemoPassword, shared by every user that AddPerson creates.
const QString kPassword = QString::fromLatin1(kDemoPassword);

// A demo sender or recipient. Mail and AddTo read only name and email, so the external senders
// below are built with an empty userId.
struct Person {
  QString userId, name, email;
};
const Person kAlice{QStringLiteral("alice"), QStringLiteral("Alice Archer"), QStringLiteral("alice@demo.kelvara.test")};
const Person kBob{QStringLiteral("bob"), QStringLiteral("Bob Baker"), QStringLiteral("bob@demo.kelvara.test")};
const Person kCarol{QStringLiteral("carol"), QStringLiteral("Carol Chen"), QStringLiteral("carol@demo.kelvara.test")};

namespace folder_type = groupwise::folder_type;
namespace box_type = groupwise::box_type;

// Adds the person as a user of the builder's store and returns the Id that RootFolder, AddToTrash
// and GrantProxy need. Every user gets the same password and the same trailing folder name.
Id AddPerson(PostOfficeBuilder& builder, const Person& person) {
  return builder.AddUser({person.userId, person.name, person.email, kPassword, QStringLiteral("Trash")});
}

// Base of every item: the sender's name fills both the display and name fields, and the three
// timestamps step by one minute (1/1440 of a day). An item dated 09:15 is delivered at 09:16 and
// modified at 09:17.
MessageSpec Mail(const Person& from, const QString& subject, const QString& body, double when) {
  MessageSpec m;
  m.subject = subject;
  m.senderDisplay = from.name;
  m.senderName = from.name;
  m.senderAddress = from.email;
  m.bodyPlain = body;
  m.created = when;
  m.delivered = when + 1.0 / 1440;
  m.modified = when + 2.0 / 1440;
  return m;
}

// An appointment dated as a mail created three days before its start. The end adds hours/24 days
// and the alarm sits 15 minutes before the start, so a 1.5-hour review at 10:00 ends at 11:30 with
// its alarm at 09:45.
MessageSpec Appointment(const Person& from, const QString& subject, double start, double hours, const QString& place) {
  MessageSpec m = Mail(from, subject, QStringLiteral("Agenda: %1.").arg(subject), start - 3);
  m.className = QStringLiteral("GW.MESSAGE.APPOINTMENT");
  m.start = start;
  m.end = start + hours / 24;
  m.alarm = start - 15.0 / 1440;
  m.place = place;
  m.busyType = 2;
  return m;
}

// A task created seven days and started five days before its due date. Only a task at 100 percent
// gets a completion date, one day before due. A due date of 31 March gives creation on 24 March
// and a start on 26 March.
MessageSpec Task(const Person& from, const QString& subject, double due, int percent) {
  MessageSpec m = Mail(from, subject, QStringLiteral("Please take care of: %1.").arg(subject), due - 7);
  m.className = QStringLiteral("GW.MESSAGE.TASK");
  m.start = due - 5;
  m.due = due;
  m.percent = percent;
  if (percent == 100) m.completed = due - 1;
  return m;
}

// A note or, when discussion is set, a discussion item; both start at the moment they are created.
MessageSpec Note(const Person& from, const QString& subject, const QString& text, double when, bool discussion) {
  MessageSpec m = Mail(from, subject, text, when);
  m.className = discussion ? QStringLiteral("GW.MESSAGE.MAIL.NGW.DISCUSS") : QStringLiteral("GW.MESSAGE.NOTE");
  m.start = when;
  return m;
}

// Appends a recipient with the given type, 0 unless a caller passes another value as for Carol and
// Bob below.
void AddTo(MessageSpec& m, const Person& to, int type = 0) { m.recipients.push_back({to.name, to.email, type}); }

// The raw message of the external invitation, with CRLF line ends. It is built twice below, once
// as the item's raw MIME and once as its MIME.822 attachment, and its text matches that item's
// plain body.
QByteArray InternetMessage() {
  return QByteArrayLiteral(
      "From: Dave External <dave@example.org>\r\n"
      "To: Alice Archer <alice@demo.kelvara.test>\r\n"
      "Subject: Conference invitation\r\n"
      "Date: Tue, 18 Mar 2025 08:30:00 +0000\r\n"
      "Message-ID: <conference-2025@example.org>\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n"
      "\r\n"
      "Dear Alice,\r\n\r\nyou are invited to speak at the conference in May.\r\n\r\nDave\r\n");
}

// Fills Alice's Mailbox folder with one item of each kind: plain and RTF mail, HTML with an inline
// picture, a forward that embeds a message, an internet mail, a signed mail, a phone message, an
// excluded item, an outgoing copy and a two-level personal folder tree. Both the post office and
// the caching store call it, so both hold these items.
void FillAliceMailbox(PostOfficeBuilder& b, Id mailbox) {
  MessageSpec welcome = Mail(kBob, QStringLiteral("Welcome to the demo mailbox"),
                             QStringLiteral("Hello Alice,\n\nthis mailbox shows every kind of item.\n\nBob"),
                             Date(2025, 3, 10, 9, 15));
  AddTo(welcome, kAlice);
  AddTo(welcome, kCarol, 1);
  welcome.categories = {QStringLiteral("Demo"), QStringLiteral("Welcome")};
  b.AddMessage(mailbox, welcome);

  MessageSpec figures = Mail(kCarol, QStringLiteral("Quarterly figures"), QStringLiteral("Revenue grew by 12 %."),
                             Date(2025, 3, 11, 14, 0));
  figures.bodyRtf = demo::Rtf(QStringLiteral("Revenue grew by 12 % \u2013 see the table in the attachment."));
  figures.priority = 3;
  AddTo(figures, kAlice);
  figures.attachments.push_back({QStringLiteral("figures.csv"), QByteArrayLiteral("quarter,revenue\nQ4,100\nQ1,112\n"),
                                 QStringLiteral("text/csv"), {}, nullptr});
  b.AddMessage(mailbox, figures);

  MessageSpec newsletter = Mail(kBob, QStringLiteral("Newsletter with pictures"),
                                QStringLiteral("Our newsletter is best read as HTML. Gr\u00FC\u00DFe from the B\u00FCro!"),
                                Date(2025, 3, 12, 8, 0));
  newsletter.priority = 1;
  AddTo(newsletter, kAlice);
  // The HTML part refers to the picture by cid, and the next attachment carries that id as its
  // fourth field; the other attachments leave that field empty.
  newsletter.attachments.push_back(
      {QStringLiteral("text.htm"),
       QByteArrayLiteral("<html><body><h1>Newsletter</h1><p>Gr\xC3\xBC\xC3\x9F" "e from the B\xC3\xBC" "ro!</p>"
                         "<p>Our new office:</p><img src=\"cid:office@demo\"></body></html>"),
       QStringLiteral("text/html"), {}, nullptr});
  newsletter.attachments.push_back({QStringLiteral("office.png"), demo::Picture("PNG", 32, 24, 0x3366cc),
                                    QStringLiteral("image/png"), QStringLiteral("office@demo"), nullptr});
  newsletter.attachments.push_back({QStringLiteral("programme.pdf"),
                                    QByteArrayLiteral("%PDF-1.4\n% demo programme\n%%EOF\n"),
                                    QStringLiteral("application/pdf"), {}, nullptr});
  b.AddMessage(mailbox, newsletter);

  // The forwarded message is held through a shared pointer and attached with no bytes of its own,
  // so the attachment is the embedded item itself, named after its subject.
  auto original = std::make_shared<MessageSpec>(Mail(kCarol, QStringLiteral("Original travel plan"),
                                                     QStringLiteral("Train at 7:10, back on Friday."), Date(2025, 3, 1, 17, 0)));
  AddTo(*original, kBob);
  original->attachments.push_back({QStringLiteral("itinerary.txt"), QByteArrayLiteral("Mon: Berlin\nFri: home\n"),
                                   QStringLiteral("text/plain"), {}, nullptr});
  MessageSpec forward = Mail(kBob, QStringLiteral("Fwd: Original travel plan"), QStringLiteral("See the plan below."),
                             Date(2025, 3, 13, 10, 30));
  AddTo(forward, kAlice);
  forward.attachments.push_back({QStringLiteral("Original travel plan"), {}, {}, {}, original});
  b.AddMessage(mailbox, forward);

  // External senders carry an empty userId and, where it is set, the SMTP sender type.
  MessageSpec internet = Mail({{}, QStringLiteral("Dave External"), QStringLiteral("dave@example.org")},
                              QStringLiteral("Conference invitation"),
                              QStringLiteral("Dear Alice,\n\nyou are invited to speak at the conference in May.\n\nDave"),
                              Date(2025, 3, 18, 8, 30));
  internet.className = QStringLiteral("GW.MESSAGE.MAIL.INTERNET");
  internet.senderType = QStringLiteral("SMTP");
  AddTo(internet, kAlice);
  internet.rawMime = InternetMessage();
  internet.attachments.push_back({QStringLiteral("MIME.822"), InternetMessage(), QStringLiteral("message/rfc822"), {}, nullptr});
  b.AddMessage(mailbox, internet);

  MessageSpec signedMail = Mail(kCarol, QStringLiteral("Signed contract"), QStringLiteral("The signed contract is attached."),
                                Date(2025, 3, 19, 16, 45));
  AddTo(signedMail, kAlice);
  signedMail.attachments.push_back({QStringLiteral("contract.txt"), QByteArrayLiteral("Contract text.\n"),
                                    QStringLiteral("text/plain"), {}, nullptr});
  signedMail.attachments.push_back({QStringLiteral("smime.p7s"), QByteArray(256, '\x30'),
                                    QStringLiteral("application/pkcs7-signature"), {}, nullptr});
  b.AddMessage(mailbox, signedMail);

  MessageSpec phone = Mail(kBob, QStringLiteral("Phone message: call Dave back"), QStringLiteral("Dave called at 11:00."),
                           Date(2025, 3, 20, 11, 5));
  phone.className = QStringLiteral("GW.MESSAGE.PHONE");
  b.AddMessage(mailbox, phone);

  // An item marked exclude, with an empty body; it is still passed to AddMessage like the rest.
  MessageSpec hidden = Mail(kBob, QStringLiteral("Hidden system item"), {}, Date(2025, 3, 20, 12, 0));
  hidden.exclude = true;
  b.AddMessage(mailbox, hidden);

  MessageSpec outgoing = Mail(kAlice, QStringLiteral("Outgoing copy in the mailbox"), QStringLiteral("A copy of a sent item."),
                              Date(2025, 3, 20, 13, 0));
  // Marked outgoing even though it sits in the Mailbox folder, unlike the reply Alice keeps in
  // Sent Items.
  outgoing.boxType = box_type::kOutgoing;
  AddTo(outgoing, kBob);
  b.AddMessage(mailbox, outgoing);

  // Folders nest by passing the parent's Id: Vendors sits inside Project Kelp, which sits inside
  // Mailbox.
  Id project = b.AddFolder(mailbox, QStringLiteral("Project Kelp"), folder_type::kPersonal);
  MessageSpec kickoff = Mail(kCarol, QStringLiteral("Kelp kick-off"), QStringLiteral("Kick-off is on Monday."), Date(2025, 2, 3, 9, 0));
  AddTo(kickoff, kAlice);
  AddTo(kickoff, kBob, 2);
  kickoff.categories = {QStringLiteral("Project Kelp")};
  b.AddMessage(project, kickoff);
  Id vendors = b.AddFolder(project, QStringLiteral("Vendors"), folder_type::kPersonal);
  MessageSpec quote = Mail({{}, QStringLiteral("Dave External"), QStringLiteral("dave@example.org")},
                           QStringLiteral("Quote for kelp harvesters"), QStringLiteral("Our quote: 4 harvesters."),
                           Date(2025, 2, 10, 15, 20));
  quote.senderType = QStringLiteral("SMTP");
  AddTo(quote, kAlice);
  b.AddMessage(vendors, quote);
}

// Adds Alice's other system folders under her root, each with items that match its folder type,
// plus contact folders whose first entry carries the photo passed in. Only WritePostOffice calls
// this, so the caching store has none of these folders.
void FillAliceFolders(PostOfficeBuilder& b, Id root, const QByteArray& photo) {
  Id sent = b.AddFolder(root, QStringLiteral("Sent Items"), folder_type::kSentItems);
  MessageSpec reply = Mail(kAlice, QStringLiteral("Re: Welcome to the demo mailbox"), QStringLiteral("Thanks, Bob!"),
                           Date(2025, 3, 10, 9, 40));
  reply.boxType = box_type::kOutgoing;
  AddTo(reply, kBob);
  b.AddMessage(sent, reply);

  Id calendar = b.AddFolder(root, QStringLiteral("Calendar"), folder_type::kCalendar);
  MessageSpec review = Appointment(kBob, QStringLiteral("Design review"), Date(2025, 3, 24, 10, 0), 1.5, QStringLiteral("Room 4.12"));
  AddTo(review, kAlice);
  review.categories = {QStringLiteral("Project Kelp")};
  b.AddMessage(calendar, review);
  b.AddMessage(calendar, Appointment(kAlice, QStringLiteral("Dentist"), Date(2025, 3, 26, 16, 0), 1, QStringLiteral("Harbour Street 3")));

  Id checklist = b.AddFolder(root, QStringLiteral("Checklist"), folder_type::kChecklist);
  MessageSpec report = Task(kCarol, QStringLiteral("Write the quarterly report"), Date(2025, 3, 31), 40);
  report.priority = 3;
  report.categories = {QStringLiteral("Reports")};
  b.AddMessage(checklist, report);
  b.AddMessage(checklist, Task(kAlice, QStringLiteral("Book the conference hotel"), Date(2025, 3, 21), 100));

  Id documents = b.AddFolder(root, QStringLiteral("Documents"), folder_type::kDocuments);
  // A document reference carries its file as a DocumentSpec with a name and content instead of a
  // body; the associated item below does the same under another class.
  MessageSpec budget = Mail(kAlice, QStringLiteral("Budget 2025.txt"), {}, Date(2025, 1, 15, 11, 0));
  budget.className = QStringLiteral("GW.MESSAGE.DOCUMENTREFERENCE");
  budget.document = DocumentSpec{QStringLiteral("Budget 2025.txt"), QByteArrayLiteral("Budget 2025\nStaff 60%\nEquipment 40%\n")};
  b.AddMessage(documents, budget);
  MessageSpec associated = Mail(kAlice, QStringLiteral("Meeting minutes"), {}, Date(2025, 2, 5, 13, 0));
  associated.className = QStringLiteral("GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM");
  associated.document = DocumentSpec{QStringLiteral("Meeting minutes"), QByteArrayLiteral("Minutes of the February meeting.\n")};
  b.AddMessage(documents, associated);

  Id drafts = b.AddFolder(root, QStringLiteral("Work In Progress"), folder_type::kWorkInProgress);
  MessageSpec draft = Mail(kAlice, QStringLiteral("Draft: holiday plans"), QStringLiteral("Ideas so far: the coast."), Date(2025, 3, 21, 18, 0));
  draft.boxType = box_type::kDraft;
  AddTo(draft, kCarol);
  b.AddMessage(drafts, draft);
  // A draft may be a task as well as a mail; boxType, not className, marks it as a draft.
  MessageSpec draftTask = Task(kAlice, QStringLiteral("Draft task: plan the offsite"), Date(2025, 4, 30), 0);
  draftTask.boxType = box_type::kDraft;
  b.AddMessage(drafts, draftTask);

  // Junk Mail has no dedicated folder type and is added as kUnknown.
  Id junk = b.AddFolder(root, QStringLiteral("Junk Mail"), folder_type::kUnknown);
  MessageSpec spam = Mail({{}, QStringLiteral("Prize Office"), QStringLiteral("win@prizes.example")}, QStringLiteral("You have won!"),
                          QStringLiteral("Click here."), Date(2025, 3, 15, 3, 0));
  spam.senderType = QStringLiteral("SMTP");
  spam.priority = 1;
  b.AddMessage(junk, spam);

  // Cabinet holds a three-level tree, Cabinet then Archive 2025 then Q1, with both notes in the
  // deepest folder.
  Id cabinet = b.AddFolder(root, QStringLiteral("Cabinet"), folder_type::kCabinet);
  Id archive = b.AddFolder(cabinet, QStringLiteral("Archive 2025"), folder_type::kPersonal);
  Id quarter = b.AddFolder(archive, QStringLiteral("Q1"), folder_type::kPersonal);
  MessageSpec note = Note(kAlice, QStringLiteral("Parking permit renewed"), QStringLiteral("Valid until December."), Date(2025, 1, 7, 8, 0), false);
  note.categories = {QStringLiteral("Personal")};
  b.AddMessage(quarter, note);
  b.AddMessage(quarter, Note(kBob, QStringLiteral("Discussion: coffee machine"), QStringLiteral("Shall we buy a new one?"),
                             Date(2025, 2, 14, 10, 0), true));

  Id contacts = b.AddFolder(root, QStringLiteral("Contacts"), folder_type::kContacts);
  // Contacts are added to the address book Id that FolderAddressBook gives for the folder, not to
  // the folder Id itself.
  Id book = b.FolderAddressBook(contacts);
  // A fully filled contact: field names mapped to values, then categories, then the photo. Dates
  // are given as plain text in the field values.
  b.AddEntry(book,
             {QStringLiteral("Erin Evans"), QStringLiteral("Erin Evans"),
              {{QStringLiteral("Name"), QStringLiteral("Erin Evans")},
               {QStringLiteral("First Name"), QStringLiteral("Erin")},
               {QStringLiteral("Last Name"), QStringLiteral("Evans")},
               {QStringLiteral("E-Mail Address"), QStringLiteral("erin@example.org")},
               {QStringLiteral("Organization"), QStringLiteral("Kelp Harvest Ltd")},
               {QStringLiteral("Title"), QStringLiteral("Buyer")},
               {QStringLiteral("Office Phone Number"), QStringLiteral("+44 20 7946 0000")},
               {QStringLiteral("Cellular Phone Number"), QStringLiteral("+44 7700 900000")},
               {QStringLiteral("Address"), QStringLiteral("1 Quay Road")},
               {QStringLiteral("City"), QStringLiteral("Portsmouth")},
               {QStringLiteral("ZIP Code"), QStringLiteral("PO1 1AA")},
               {QStringLiteral("Country"), QStringLiteral("United Kingdom")},
               {QStringLiteral("Birthday"), QStringLiteral("5/12/1970 10:30:15 PM")},
               {QStringLiteral("Wedding Anniversary"), QStringLiteral("6/1/1998")},
               {QStringLiteral("Children"), QStringLiteral("Fay, Gus")},
               {QStringLiteral("Spouse"), QStringLiteral("Hugo Evans")},
               {QStringLiteral("Personal Web Site"), QStringLiteral("https://erin.example.org")},
               {QStringLiteral("Comments"), QStringLiteral("Met at the 2024 trade fair.")}},
              {QStringLiteral("Customers"), QStringLiteral("Project Kelp")},
              photo});
  b.AddEntry(book, {QStringLiteral("Frank Fischer"), QStringLiteral("Frank Fischer"),
                    {{QStringLiteral("Name"), QStringLiteral("Frank Fischer")},
                     {QStringLiteral("E-Mail Address"), QStringLiteral("frank@example.net")},
                     {QStringLiteral("Home Phone Number"), QStringLiteral("+49 30 1234567")},
                     {QStringLiteral("Home City"), QStringLiteral("Berlin")},
                     {QStringLiteral("CreateDate"), QStringLiteral("1/2/2024 9:00:00 AM")}},
                    {},
                    {}});
  // An entry with no fields, categories or photo.
  b.AddEntry(book, {QStringLiteral("Kelp Team"), QStringLiteral("Kelp Team"), {}, {}, {}});

  Id shared = b.AddFolder(root, QStringLiteral("Frequent Contacts"), folder_type::kUserContacts);
  b.AddEntry(b.FolderAddressBook(shared), {QStringLiteral("Bob Baker"), QStringLiteral("Bob Baker"),
                                           {{QStringLiteral("Name"), QStringLiteral("Bob Baker")},
                                            {QStringLiteral("E-Mail Address"), kBob.email}},
                                           {},
                                           {}});

  // Found Items is created empty.
  b.AddFolder(root, QStringLiteral("Found Items"), folder_type::kQuery);
}

// Trash items go through AddToTrash on the user Id, not through a folder Id: one mail and one
// appointment.
void FillAliceTrash(PostOfficeBuilder& b, Id alice) {
  MessageSpec old = Mail(kBob, QStringLiteral("Old lunch menu"), QStringLiteral("Soup of the day."), Date(2025, 1, 20, 12, 0));
  AddTo(old, kAlice);
  b.AddToTrash(alice, old);
  b.AddToTrash(alice, Appointment(kCarol, QStringLiteral("Cancelled: team lunch"), Date(2025, 2, 28, 12, 0), 1, QStringLiteral("Canteen")));
}

// Bob's content, written both into the post office and into the remote store, so the two hold the
// same items.
void FillBob(PostOfficeBuilder& b, Id bob) {
  Id root = b.RootFolder(bob);
  Id mailbox = b.AddFolder(root, QStringLiteral("Mailbox"), folder_type::kMailbox);
  MessageSpec hello = Mail(kCarol, QStringLiteral("Hello Bob"), QStringLiteral("Welcome aboard."), Date(2025, 3, 3, 9, 0));
  AddTo(hello, kBob);
  b.AddMessage(mailbox, hello);
  MessageSpec invoice = Mail({{}, QStringLiteral("Dave External"), QStringLiteral("dave@example.org")}, QStringLiteral("Invoice 2025-031"),
                             QStringLiteral("Invoice attached."), Date(2025, 3, 5, 10, 0));
  invoice.senderType = QStringLiteral("SMTP");
  AddTo(invoice, kBob);
  invoice.attachments.push_back({QStringLiteral("invoice.txt"), QByteArrayLiteral("Invoice 2025-031: 420.00 EUR\n"),
                                 QStringLiteral("text/plain"), {}, nullptr});
  b.AddMessage(mailbox, invoice);
  Id calendar = b.AddFolder(root, QStringLiteral("Calendar"), folder_type::kCalendar);
  b.AddMessage(calendar, Appointment(kBob, QStringLiteral("Budget meeting"), Date(2025, 3, 25, 14, 0), 1, QStringLiteral("Room 2.01")));
  b.AddToTrash(bob, Mail(kCarol, QStringLiteral("Outdated schedule"), QStringLiteral("Ignore this."), Date(2025, 1, 2, 9, 0)));
}

// Carol gets only a Mailbox with one mail and no trash.
void FillCarol(PostOfficeBuilder& b, Id carol) {
  Id mailbox = b.AddFolder(b.RootFolder(carol), QStringLiteral("Mailbox"), folder_type::kMailbox);
  MessageSpec note = Mail(kAlice, QStringLiteral("Lunch on Friday?"), QStringLiteral("Shall we?"), Date(2025, 3, 20, 11, 0));
  AddTo(note, kCarol);
  b.AddMessage(mailbox, note);
}

// Builds the shared post office. The three users are added first because the proxy grant and the
// Fill functions need their Ids. Dave exists only as an entry of the system address book, and
// Commit is called once, after every addition.
void WritePostOffice(const QString& path, const QByteArray& photo) {
  PostOfficeBuilder b(path, QStringLiteral("DEMO"));
  Id alice = AddPerson(b, kAlice);
  Id bob = AddPerson(b, kBob);
  Id carol = AddPerson(b, kCarol);
  b.AddEntry(b.SystemAddressBook(), {QStringLiteral("Dave External"), QStringLiteral("Dave External"),
                                     {{QStringLiteral("Name"), QStringLiteral("Dave External")},
                                      {QStringLiteral("E-Mail Address"), QStringLiteral("dave@example.org")}},
                                     {},
                                     {}});
  // Bob lets Alice open his mailbox; Carol lets nobody in.
  b.GrantProxy(bob, alice);
  Id root = b.RootFolder(alice);
  Id mailbox = b.AddFolder(root, QStringLiteral("Mailbox"), folder_type::kMailbox);
  FillAliceMailbox(b, mailbox);
  FillAliceFolders(b, root, photo);
  FillAliceTrash(b, alice);
  FillBob(b, bob);
  FillCarol(b, carol);
  b.Commit();
}

// A caching or remote mailbox holds one user's own store.
void WriteMailboxFolder(const QString& folder, const Person& person) {
  // The folder may not exist yet, so mkpath creates it and any parents before the builder opens
  // its store path inside.
  QDir().mkpath(folder);
  PostOfficeBuilder b(PostOfficeBuilder::MailboxStorePath(folder), QStringLiteral("DEMO"));
  Id user = AddPerson(b, person);
  // Only Bob gets his own content. Any other person is filled with Alice's Mailbox and trash,
  // without her other folders.
  if (person.userId == kBob.userId) {
    FillBob(b, user);
  } else {
    Id root = b.RootFolder(user);
    Id mailbox = b.AddFolder(root, QStringLiteral("Mailbox"), folder_type::kMailbox);
    FillAliceMailbox(b, mailbox);
    FillAliceTrash(b, user);
  }
  b.Commit();
}

// A missing file is fine; a file that exists but cannot be removed stops the demo with an
// exception.
void RemoveIfPresent(const QString& path) {
  if (QFile::exists(path) && !QFile::remove(path))
    throw std::runtime_error(QStringLiteral("cannot replace %1").arg(path).toStdString());
}

}  // namespace

// Writes or rewrites the whole demo under folder: the folder is created, old files are removed,
// the three stores are written, and client.conf is saved last.
void WriteDemo(const QString& folder) {
  QDir dir(folder);
  // mkpath of "." creates the folder itself; a failure throws before anything is removed.
  if (!dir.mkpath(QStringLiteral(".")))
    throw std::runtime_error(QStringLiteral("cannot create %1").arg(folder).toStdString());
  QString office = dir.absoluteFilePath(QStringLiteral("postoffice.db"));
  QString caching = dir.absoluteFilePath(QStringLiteral("caching"));
  QString remote = dir.absoluteFilePath(QStringLiteral("remote"));
  QString config = dir.absoluteFilePath(QStringLiteral("client.conf"));
  // The configuration goes last, so that its presence means a complete demo.
  RemoveIfPresent(config);
  // Only the store files inside caching and remote are removed, not those folders or any other
  // files they hold.
  for (const QString& path : {office, PostOfficeBuilder::MailboxStorePath(caching), PostOfficeBuilder::MailboxStorePath(remote)})
    RemoveIfPresent(path);

  // The contact photo is a 48 by 64 JPEG, built the same way on every run.
  WritePostOffice(office, demo::Picture("JPG", 48, 64, 0xc08040));
  WriteMailboxFolder(caching, kAlice);
  WriteMailboxFolder(remote, kBob);

  // Alice is the default user and the office file is the default post office.
  groupwise::ClientConfig client;
  client.defaultPostOffice = office;
  client.defaultUserId = kAlice.userId;
  // Both entries name the same office file and port, one under kDemoAddress and one under
  // localhost.
  client.postOffices.push_back({QString::fromLatin1(kDemoAddress), kDemoPort, office});
  client.postOffices.push_back({QStringLiteral("localhost"), kDemoPort, office});
  client.Save(config);
}

}  // namespace postoffice
