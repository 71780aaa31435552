// bench_groupwise [messages]: builds a post office of mixed message sizes (one in ten with
// attachments), then reads every message's members through the API as the reader does, the
// MIME rendering included. Prints messages per second and the peak memory.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/common/own_figures.h"
#include "platform/com/dispatch_driver.h"
#include "platform/groupwise/client_config.h"
#include "platform/groupwise/register.h"
#include "platform/members/groupwise.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

namespace member = groupwise::member;

using com::DispatchDriver;
using com::Variant;
using com::VarType;

// Messages are dealt round-robin into these folders by i % kFolders, so the default 100,000
// messages give 5,000 to each folder.
constexpr int kFolders = 20;
// The same value is given to the user built into the post office and to the login call in main.
const QString kPassword = QStringLiteral("bench");

// Sizes spread evenly on a log scale between the bounds.
int LogUniform(std::mt19937& random, int low, int high) {
  // The logarithm is drawn uniformly and then exponentiated, so each doubling of size gets an
  // equal share of draws. For 100..16384, the middle of the log range gives exp((ln 100 + ln
  // 16384) / 2) = 1280. The cast truncates, so results stay below high.
  std::uniform_real_distribution<double> d(std::log(low), std::log(high));
  return static_cast<int>(std::exp(d(random)));
}

QString Filler(int length, int seed) {
  static const QString words = QStringLiteral("kelp harbour tide quarterly figures budget review draft meeting notes ");
  QString text;
  text.reserve(length);
  // Each step appends an 11-character slice that starts at (i * 7 + seed) modulo the word text's
  // length. A slice near the end comes back shorter. The loop stops once length is reached, and a
  // length of 0 gives an empty string.
  for (int i = 0; text.size() < length; ++i) text += words.mid((i * 7 + seed) % words.size(), 11);
  // The last slice can overshoot the requested length, so the text is cut back to exactly length.
  text.truncate(length);
  return text;
}

void Build(const QString& path, int messages) {
  // A fixed seed makes every run draw the same sizes and build the same post office, so runs can
  // be compared.
  std::mt19937 random(20250314);
  postoffice::PostOfficeBuilder builder(path, QStringLiteral("BENCH"));
  postoffice::Id user = builder.AddUser({QStringLiteral("bench"), QStringLiteral("Bench User"), QStringLiteral("bench@bench.test"), kPassword});
  std::vector<postoffice::Id> folders;
  // All folders are direct children of the user's root folder, which is the level main walks
  // through ChildFolders. The first folder gets 1 as its last argument and the rest get 0.
  for (int f = 0; f < kFolders; ++f)
    folders.push_back(builder.AddFolder(builder.RootFolder(user), QStringLiteral("Folder %1").arg(f + 1), f == 0 ? 1 : 0));
  for (int i = 0; i < messages; ++i) {
    postoffice::MessageSpec m;
    m.subject = QStringLiteral("Message %1").arg(i + 1);
    // i % 97 cycles through 97 distinct senders. Name and display text are the same string.
    m.senderDisplay = m.senderName = QStringLiteral("Sender %1").arg(i % 97);
    m.senderAddress = QStringLiteral("sender%1@bench.test").arg(i % 97);
    // Creation time steps by 1/1000 per message. Delivered and modified are offset by 0.001 and
    // 0.002, so the three times of one message differ.
    m.created = 45000.0 + i / 1000.0;
    m.delivered = *m.created + 0.001;
    m.modified = *m.created + 0.002;
    // Priority cycles through 1, 2, 3.
    m.priority = 1 + i % 3;
    m.bodyPlain = Filler(LogUniform(random, 100, 16384), i);
    // One message in five also gets an RTF body that wraps at most the first 2000 characters of
    // the plain body.
    if (i % 5 == 0) m.bodyRtf = QStringLiteral("{\\rtf1 %1}").arg(m.bodyPlain.left(2000));
    // Each message gets 1 + i % 5 recipients, from 1 to 5, and their type cycles through 0, 1, 2.
    for (int r = 0; r < 1 + i % 5; ++r) m.recipients.push_back({QStringLiteral("Recipient %1").arg(r), QStringLiteral("r%1@bench.test").arg(r), r % 3});
    // Every third message carries two categories.
    if (i % 3 == 0) m.categories = {QStringLiteral("Work"), QStringLiteral("Bench")};
    if (i % 10 == 0) {
      for (int a = 0; a < 1 + i % 2; ++a)
        m.attachments.push_back({QStringLiteral("file%1.bin").arg(a), QByteArray(LogUniform(random, 512, 65536), static_cast<char>('a' + a)),
                                 QStringLiteral("application/octet-stream"), {}, nullptr});
    }
    // The same i % kFolders dealing described for kFolders. Message 23 goes to folder index 3.
    builder.AddMessage(folders[static_cast<size_t>(i % kFolders)], m);
  }
  // Commit follows all additions. main reads the file size only after Build returns, so the
  // printed size covers the committed file.
  builder.Commit();
}

// Every member the reader uses on a mail message and its parts.
void ReadMessage(DispatchDriver& message, const QString& mimePath) {
  // Each fetched value is thrown away, so only the cost of fetching counts. The VarType passed is
  // the type asked for in each call.
  message.GetProperty(member::message::kClassName, VarType::BStr);
  message.GetProperty(member::message::kBoxType, VarType::I4);
  message.GetProperty(member::message::kCreated, VarType::Date);
  message.GetProperty(member::message::kExclude, VarType::Bool);
  message.GetProperty(member::message::kSenderDisplayText, VarType::BStr);
  message.GetProperty(member::message::kItemId, VarType::BStr);
  message.GetProperty(member::message::kPriority, VarType::I4);
  message.GetProperty(member::message::kMailFlag, VarType::Bool);
  message.GetProperty(member::mail::kDelivered, VarType::Date);
  message.GetProperty(member::mail::kModified, VarType::Date);
  // Subject, sender, body and the collections below are sub-objects, each wrapped in its own
  // DispatchDriver before its members are read.
  DispatchDriver subject(message.GetProperty(member::message::kSubject, VarType::Dispatch).ToDispatch());
  subject.GetProperty(member::subject::kText, VarType::BStr);
  DispatchDriver sender(message.GetProperty(member::message::kSender, VarType::Dispatch).ToDispatch());
  for (com::DispId id : {member::sender::kAddress, member::sender::kDisplayName, member::sender::kAddressType}) sender.GetProperty(id, VarType::BStr);
  DispatchDriver body(message.GetProperty(member::message::kBody, VarType::Dispatch).ToDispatch());
  // All three body texts are asked for on every message, including the four in five built without
  // an RTF body.
  for (com::DispId id : {member::body::kRtfText, member::body::kPlainText, member::body::kDefaultText}) body.GetProperty(id, VarType::BStr);
  DispatchDriver recipients(message.GetProperty(member::message::kRecipients, VarType::Dispatch).ToDispatch());
  // Collections are indexed from 1 through Count inclusive, and Count is read once before the
  // loop. A Count of 0 skips the loop.
  for (int r = 1, n = recipients.GetProperty(member::recipients::kCount, VarType::I4).ToI4(); r <= n; ++r) {
    DispatchDriver recipient(recipients.Method(member::recipients::kItem, VarType::Dispatch, {Variant::I4(r)}).ToDispatch());
    for (com::DispId id : {member::recipient::kName, member::recipient::kAddressType, member::recipient::kAddress})
      recipient.GetProperty(id, VarType::BStr);
    recipient.GetProperty(member::recipient::kType, VarType::I4);
  }
  // Nine in ten messages are built without attachments, so for most messages this loop only pays
  // for reading Count.
  DispatchDriver attachments(message.GetProperty(member::message::kAttachments, VarType::Dispatch).ToDispatch());
  for (int a = 1, n = attachments.GetProperty(member::attachments::kCount, VarType::I4).ToI4(); a <= n; ++a) {
    DispatchDriver attachment(attachments.Method(member::attachments::kItem, VarType::Dispatch, {Variant::I4(a)}).ToDispatch());
    for (com::DispId id : {member::attachment::kName, member::attachment::kMimeType, member::attachment::kContentId})
      attachment.GetProperty(id, VarType::BStr);
    attachment.GetProperty(member::attachment::kSize, VarType::I4);
    attachment.GetProperty(member::attachment::kType, VarType::I4);
  }
  // Categories are reached through a mail member, not a message member as the other collections
  // are.
  DispatchDriver categories(message.GetProperty(member::mail::kCategories, VarType::Dispatch).ToDispatch());
  for (int c = 1, n = categories.GetProperty(member::categories::kCount, VarType::I4).ToI4(); c <= n; ++c) {
    DispatchDriver category(categories.Method(member::categories::kItem, VarType::Dispatch, {Variant::I4(c)}).ToDispatch());
    category.GetProperty(member::category::kName, VarType::BStr);
  }
  // A new file each time, as the reader names each copy anew; replacing one file over and over
  // would measure the file system's flush-on-truncate instead.
  message.Method(member::message::kSaveMime, VarType::Empty, {Variant::BStr(mimePath)});
  // Removing each copy right after writing it keeps the temporary folder from growing by one file
  // per message. Names are never reused, because main numbers each path with the running count.
  QFile::remove(mimePath);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // atoi yields 0 for text that is not a number, which the check below rejects along with
  // negatives. With no argument, 100,000 messages are built.
  int messages = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (messages <= 0) {
    std::fprintf(stderr, "usage: bench_groupwise [messages]\n");
    return 2;
  }
  // The temporary folder holds the post office, the config file and each MIME copy, and is removed
  // with everything in it when main returns.
  QTemporaryDir dir;
  QString office = dir.filePath(QStringLiteral("bench.db"));
  QElapsedTimer timer;
  timer.start();
  Build(office, messages);
  // The build time covers creating, filling and committing the post office. timer.elapsed() is in
  // milliseconds.
  double buildSeconds = timer.elapsed() / 1000.0;
  std::printf("built %d messages in %.1f s (%.0f messages/s), file %.1f MB\n", messages, buildSeconds, messages / buildSeconds,
              QFileInfo(office).size() / 1048576.0);

  groupwise::ClientConfig config;
  // The post office is listed under the host name bench.test and port 1677. The login address
  // below names the same host and port.
  config.postOffices.push_back({QStringLiteral("bench.test"), 1677, office});
  QString configPath = dir.filePath(QStringLiteral("client.conf"));
  config.Save(configPath);
  // The config is saved and its path exported before Register and before the session is created,
  // so both run with the variable already set.
  setenv("KELVARA_GW_CONFIG", configPath.toLocal8Bit().constData(), 1);
  groupwise::Register();

  // The timer restarts here, so the read rate excludes building and configuration but includes
  // session creation and login.
  timer.restart();
  DispatchDriver session;
  session.CreateDispatch(QStringLiteral("NovellGroupwareSession"));
  // The login passes the user name, the address matching the config entry, the password and two
  // zero integers.
  DispatchDriver account(session
                             .Method(member::session::kOnlineLogin, VarType::Dispatch,
                                     {Variant::BStr(QStringLiteral("bench")), Variant::BStr(QStringLiteral("/ipa-bench.test/ipp-1677")),
                                      Variant::BStr(kPassword), Variant::I4(0), Variant::I4(0)})
                             .ToDispatch());
  DispatchDriver root(account.GetProperty(member::account::kRootFolder, VarType::Dispatch).ToDispatch());
  // The children of the root are the kFolders folders Build added.
  DispatchDriver folders(root.GetProperty(member::folder::kChildFolders, VarType::Dispatch).ToDispatch());
  // The %1 placeholder is filled with the running count for each message, giving message-0.eml,
  // message-1.eml and so on.
  QString mimePath = dir.filePath(QStringLiteral("message-%1.eml"));
  long read = 0;
  for (int f = 1, n = folders.GetProperty(member::folders::kCount, VarType::I4).ToI4(); f <= n; ++f) {
    DispatchDriver folder(folders.Method(member::folders::kItem, VarType::Dispatch, {Variant::I4(f)}).ToDispatch());
    DispatchDriver list(folder.GetProperty(member::folder::kMessages, VarType::Dispatch).ToDispatch());
    // Folder and message indices run from 1 through Count, like the collections in ReadMessage.
    for (int m = 1, count = list.GetProperty(member::messages::kCount, VarType::I4).ToI4(); m <= count; ++m) {
      DispatchDriver message(list.Method(member::messages::kItem, VarType::Dispatch, {Variant::I4(m)}).ToDispatch());
      ReadMessage(message, mimePath.arg(read));
      ++read;
    }
  }
  double readSeconds = timer.elapsed() / 1000.0;
  std::printf("read %ld messages in %.1f s: %.0f messages/s\n", read, readSeconds, read / readSeconds);
  std::printf("peak memory %.1f MB\n", bench::PeakRssMb());
  // The exit status is 1 when the number of messages reached differs from the number built, and 0
  // only when every one was read.
  return read == messages ? 0 : 1;
}
