// How fast Wellhead turns messages into item records: a post office of mail with bodies,
// recipients and attachments, each message filled as a full request does it.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/common/own_figures.h"
#include "model/item/item.h"
#include "platform/groupwise/client_config.h"
#include "platform/groupwise/register.h"
#include "platform/members/groupwise.h"
#include "reader/extract/message_dispatch.h"
#include "reader/session/gw_session.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr int kMessages = 400;

// Every fifth message (i = 0, 5, 10, …) gets the appointment class and the rest are mail; odd i
// also gets an RTF body wrapping the plain one, so 200 of the 400 carry both bodies.
postoffice::MessageSpec Message(int i) {
  postoffice::MessageSpec m;
  m.className = i % 5 == 0 ? QStringLiteral("GW.MESSAGE.APPOINTMENT") : QStringLiteral("GW.MESSAGE.MAIL");
  m.subject = QStringLiteral("Message %1").arg(i);
  m.senderDisplay = m.senderName = QStringLiteral("Bob Baker");
  m.senderAddress = QStringLiteral("bob@bench.example");
  // Timestamps rise by 1.0 per index, so no two messages share a date.
  m.created = m.delivered = m.modified = 45000.0 + i;
  m.bodyPlain = QStringLiteral("Line of the body. ").repeated(40);
  if (i % 2) m.bodyRtf = QStringLiteral("{\\rtf1 ") + m.bodyPlain + u'}';
  for (int r = 0; r < 5; ++r)
    m.recipients.push_back({QStringLiteral("Person %1").arg(r), QStringLiteral("p%1@bench.example").arg(r), r % 3});
  // One 64 KiB attachment per message, so the post office holds about 25 MiB of attachment data
  // for 400 messages.
  m.attachments.push_back({QStringLiteral("file %1.bin").arg(i), QByteArray(64 * 1024, 'x'), {}, {}, nullptr});
  m.categories = {QStringLiteral("Work"), QStringLiteral("Bench")};
  return m;
}

}  // namespace

int main() {
  QTemporaryDir dir, runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  const QString poPath = dir.filePath(QStringLiteral("po.db"));
  QStringList ids;
  {
    postoffice::PostOfficeBuilder builder(poPath, QStringLiteral("BENCH"));
    postoffice::Id user = builder.AddUser({QStringLiteral("ann"), QStringLiteral("Ann Ames"),
                                           QStringLiteral("ann@bench.example"), QStringLiteral("secret")});
    postoffice::Id folder = builder.AddFolder(builder.RootFolder(user), QStringLiteral("Mailbox"), 1);
    // The ids keep creation order, and both timed passes walk this same list.
    for (int i = 0; i < kMessages; ++i) ids << builder.AddMessage(folder, Message(i));
    builder.Commit();
  }
  groupwise::ClientConfig config;
  config.postOffices.push_back({QStringLiteral("bench"), 1, poPath});
  config.Save(dir.filePath(QStringLiteral("client.conf")));
  // Points the GroupWise configuration at the file just saved, before Register and the session
  // login that follow.
  setenv("KELVARA_GW_CONFIG", dir.filePath(QStringLiteral("client.conf")).toLocal8Bit().constData(), 1);
  groupwise::Register();

  reader::CQvGWSession session(dir.path());
  session.groupWiseSession.CreateDispatch(QString::fromLatin1(groupwise::kProgId));
  session.account = com::DispatchDriver(
      session.groupWiseSession
          .Method(groupwise::member::session::kOnlineLogin, com::VarType::Dispatch,
                  {com::Variant::BStr(QStringLiteral("ann")), com::Variant::BStr(QStringLiteral("/ipa-bench/ipp-1")),
                   com::Variant::BStr(QStringLiteral("secret")), com::Variant::I4(0), com::Variant::I4(0)})
          .ToDispatch());
  if (session.account.IsEmpty()) {
    std::fprintf(stderr, "login failed\n");
    return 1;
  }
  // Runs two passes over the same messages, first with the preview routine and then with the full
  // one. Each pass starts from a freshly reset item.
  for (bool preview : {true, false}) {
    QElapsedTimer timer;
    timer.start();
    int filled = 0;
    for (const QString& id : ids) {
      CQvGWItem item;
      item.ResetContent();
      QString errorText;
      const bool ok = preview ? reader::FillPreviewMessageProperty(session, id, &item, errorText)
                              : reader::FillMessageProperty2(session, id, &item, errorText);
      // Only successful fills are counted, yet the time includes failures, so failures lower the
      // printed rate.
      filled += ok ? 1 : 0;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%s requests: %d items in %.2f s, %.0f items/s\n", preview ? "preview" : "full", filled, seconds,
                filled / seconds);
  }
  // The peak covers the whole run: building the post office and both passes.
  std::printf("peak resident memory: %.0f MiB\n", bench::PeakRssMb());
  return 0;
}
