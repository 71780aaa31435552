// bench_groupwise [messages]: builds a post office of mixed message sizes (one in ten with
// attachments), then reads every message's members through the API as the reader does, the
// MIME rendering included. Prints messages per second and the peak memory.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/com/dispatch_driver.h"
#include "platform/groupwise/client_config.h"
#include "platform/groupwise/register.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

using com::DispatchDriver;
using com::Variant;
using com::VarType;

constexpr int kFolders = 20;
const QString kPassword = QStringLiteral("bench");

// Sizes spread evenly on a log scale between the bounds.
int LogUniform(std::mt19937& random, int low, int high) {
  std::uniform_real_distribution<double> d(std::log(low), std::log(high));
  return static_cast<int>(std::exp(d(random)));
}

QString Filler(int length, int seed) {
  static const QString words = QStringLiteral("kelp harbour tide quarterly figures budget review draft meeting notes ");
  QString text;
  text.reserve(length);
  for (int i = 0; text.size() < length; ++i) text += words.mid((i * 7 + seed) % words.size(), 11);
  text.truncate(length);
  return text;
}

void Build(const QString& path, int messages) {
  std::mt19937 random(20250314);
  postoffice::PostOfficeBuilder builder(path, QStringLiteral("BENCH"));
  postoffice::Id user = builder.AddUser({QStringLiteral("bench"), QStringLiteral("Bench User"), QStringLiteral("bench@bench.test"), kPassword});
  std::vector<postoffice::Id> folders;
  for (int f = 0; f < kFolders; ++f)
    folders.push_back(builder.AddFolder(builder.RootFolder(user), QStringLiteral("Folder %1").arg(f + 1), f == 0 ? 1 : 0));
  for (int i = 0; i < messages; ++i) {
    postoffice::MessageSpec m;
    m.subject = QStringLiteral("Message %1").arg(i + 1);
    m.senderDisplay = m.senderName = QStringLiteral("Sender %1").arg(i % 97);
    m.senderAddress = QStringLiteral("sender%1@bench.test").arg(i % 97);
    m.created = 45000.0 + i / 1000.0;
    m.delivered = *m.created + 0.001;
    m.modified = *m.created + 0.002;
    m.priority = 1 + i % 3;
    m.bodyPlain = Filler(LogUniform(random, 100, 16384), i);
    if (i % 5 == 0) m.bodyRtf = QStringLiteral("{\\rtf1 %1}").arg(m.bodyPlain.left(2000));
    for (int r = 0; r < 1 + i % 5; ++r) m.recipients.push_back({QStringLiteral("Recipient %1").arg(r), QStringLiteral("r%1@bench.test").arg(r), r % 3});
    if (i % 3 == 0) m.categories = {QStringLiteral("Work"), QStringLiteral("Bench")};
    if (i % 10 == 0) {
      for (int a = 0; a < 1 + i % 2; ++a)
        m.attachments.push_back({QStringLiteral("file%1.bin").arg(a), QByteArray(LogUniform(random, 512, 65536), static_cast<char>('a' + a)),
                                 QStringLiteral("application/octet-stream"), {}, nullptr});
    }
    builder.AddMessage(folders[static_cast<size_t>(i % kFolders)], m);
  }
  builder.Commit();
}

// Every member the reader uses on a mail message and its parts.
void ReadMessage(DispatchDriver& message, const QString& mimePath) {
  message.GetProperty(0x60010004, VarType::BStr);
  message.GetProperty(0x60010003, VarType::I4);
  message.GetProperty(0x60010008, VarType::Date);
  message.GetProperty(0x60010009, VarType::Bool);
  message.GetProperty(0x6001000E, VarType::BStr);
  message.GetProperty(0x60010012, VarType::BStr);
  message.GetProperty(0x6001001A, VarType::I4);
  message.GetProperty(0x6001001C, VarType::Bool);
  message.GetProperty(0x60050000, VarType::Date);
  message.GetProperty(0x60080007, VarType::Date);
  DispatchDriver subject(message.GetProperty(0x6001002A, VarType::Dispatch).ToDispatch());
  subject.GetProperty(0x60020000, VarType::BStr);
  DispatchDriver sender(message.GetProperty(0x60010029, VarType::Dispatch).ToDispatch());
  for (com::DispId id : {0, 0x60010000, 0x60010004}) sender.GetProperty(id, VarType::BStr);
  DispatchDriver body(message.GetProperty(0x60010002, VarType::Dispatch).ToDispatch());
  for (com::DispId id : {0x60010004, 0x60020000, 0}) body.GetProperty(id, VarType::BStr);
  DispatchDriver recipients(message.GetProperty(0x6001001E, VarType::Dispatch).ToDispatch());
  for (int r = 1, n = recipients.GetProperty(0x60010005, VarType::I4).ToI4(); r <= n; ++r) {
    DispatchDriver recipient(recipients.Method(0, VarType::Dispatch, {Variant::I4(r)}).ToDispatch());
    for (com::DispId id : {0x60010004, 0x60010008, 0}) recipient.GetProperty(id, VarType::BStr);
    recipient.GetProperty(0x6001000D, VarType::I4);
  }
  DispatchDriver attachments(message.GetProperty(0x60010001, VarType::Dispatch).ToDispatch());
  for (int a = 1, n = attachments.GetProperty(0x60010003, VarType::I4).ToI4(); a <= n; ++a) {
    DispatchDriver attachment(attachments.Method(0, VarType::Dispatch, {Variant::I4(a)}).ToDispatch());
    for (com::DispId id : {0x60010004, 0x60030000, 0x60030001}) attachment.GetProperty(id, VarType::BStr);
    attachment.GetProperty(0x60020000, VarType::I4);
    attachment.GetProperty(0x60010003, VarType::I4);
  }
  DispatchDriver categories(message.GetProperty(0x60040000, VarType::Dispatch).ToDispatch());
  for (int c = 1, n = categories.GetProperty(0x60010002, VarType::I4).ToI4(); c <= n; ++c) {
    DispatchDriver category(categories.Method(0, VarType::Dispatch, {Variant::I4(c)}).ToDispatch());
    category.GetProperty(0x60010001, VarType::BStr);
  }
  // A new file each time, as the reader names each copy anew; replacing one file over and over
  // would measure the file system's flush-on-truncate instead.
  message.Method(0x60080005, VarType::Empty, {Variant::BStr(mimePath)});
  QFile::remove(mimePath);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int messages = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (messages <= 0) {
    std::fprintf(stderr, "usage: bench_groupwise [messages]\n");
    return 2;
  }
  QTemporaryDir dir;
  QString office = dir.filePath(QStringLiteral("bench.db"));
  QElapsedTimer timer;
  timer.start();
  Build(office, messages);
  double buildSeconds = timer.elapsed() / 1000.0;
  std::printf("built %d messages in %.1f s (%.0f messages/s), file %.1f MB\n", messages, buildSeconds, messages / buildSeconds,
              QFileInfo(office).size() / 1048576.0);

  groupwise::ClientConfig config;
  config.postOffices.push_back({QStringLiteral("bench.test"), 1677, office});
  QString configPath = dir.filePath(QStringLiteral("client.conf"));
  config.Save(configPath);
  setenv("KELVARA_GW_CONFIG", configPath.toLocal8Bit().constData(), 1);
  groupwise::Register();

  timer.restart();
  DispatchDriver session;
  session.CreateDispatch(QStringLiteral("NovellGroupwareSession"));
  DispatchDriver account(session
                             .Method(0x60020000, VarType::Dispatch,
                                     {Variant::BStr(QStringLiteral("bench")), Variant::BStr(QStringLiteral("/ipa-bench.test/ipp-1677")),
                                      Variant::BStr(kPassword), Variant::I4(0), Variant::I4(0)})
                             .ToDispatch());
  DispatchDriver root(account.GetProperty(0x60010016, VarType::Dispatch).ToDispatch());
  DispatchDriver folders(root.GetProperty(0x60010009, VarType::Dispatch).ToDispatch());
  QString mimePath = dir.filePath(QStringLiteral("message-%1.eml"));
  long read = 0;
  for (int f = 1, n = folders.GetProperty(0x60010004, VarType::I4).ToI4(); f <= n; ++f) {
    DispatchDriver folder(folders.Method(0, VarType::Dispatch, {Variant::I4(f)}).ToDispatch());
    DispatchDriver list(folder.GetProperty(0x6001000A, VarType::Dispatch).ToDispatch());
    for (int m = 1, count = list.GetProperty(0x60010001, VarType::I4).ToI4(); m <= count; ++m) {
      DispatchDriver message(list.Method(0, VarType::Dispatch, {Variant::I4(m)}).ToDispatch());
      ReadMessage(message, mimePath.arg(read));
      ++read;
    }
  }
  double readSeconds = timer.elapsed() / 1000.0;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("read %ld messages in %.1f s: %.0f messages/s\n", read, readSeconds, read / readSeconds);
  std::printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
  return read == messages ? 0 : 1;
}
