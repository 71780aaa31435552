// What both listing routes read of a message besides its plain members: its subject and
// whether it has attachments other than its body files.
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// More attachments than this are not looked at: some of them count in any case.
constexpr int kMostAttachmentsLookedAt = 3;

// Body files and signatures that GroupWise keeps as attachments.
bool IsBodyFile(const QString& name) {
  const QString normal = name.toLower().trimmed();
  return normal == QLatin1String("text.htm") || normal == QLatin1String("mime.822") ||
         normal.startsWith(QLatin1String("smime.p7"));
}

}  // namespace

int CQvGWSession::IsMessageAttachment(com::DispatchDriver& message) {
  if (message.IsEmpty()) return 0;
  WriteLog("Start Is Message Attachment");
  com::DispatchDriver attachments;
  gw::Guarded([&] { attachments = gw::GetObject(message, member::message::kAttachments); });
  WriteLog("Start Is Message Attachment-1");
  if (!attachments.IsEmpty()) WriteLog("Start Is Message Attachment-2");
  const com::CollectionWalk walk = gw::Items(attachments, member::attachments::kCount, gw::Guarded);
  if (!attachments.IsEmpty()) WriteLog("Start Is Message Attachment-3");
  int remaining = walk.count();
  if (walk.count() <= kMostAttachmentsLookedAt) {
    for (int index : walk) {
      if (StopRequested()) break;
      PingGui();
      com::DispatchDriver attachment = walk.ItemAt(index);
      WriteLog("Start Is Message Attachment-4");
      QString name;
      if (!attachment.IsEmpty()) {
        gw::Guarded([&] { name = gw::GetText(attachment, member::attachment::kName); });
        WriteLog("Start Is Message Attachment-5");
      }
      if (IsBodyFile(name)) --remaining;
      com::SafeReleaseDispatch(attachment);
    }
  }
  com::SafeReleaseDispatch(attachments);
  WriteLog("End Is Message Attachment");
  return remaining > 0 ? 1 : 0;
}

QString CQvGWSession::GetMessageSubject(com::DispatchDriver& message) {
  if (message.IsEmpty()) return {};
  WriteLog("Start Get Message Subject");
  com::DispatchDriver subject;
  gw::Guarded([&] { subject = gw::GetObject(message, member::message::kSubject); });
  WriteLog("Start Get Message Subject-1");
  QString text;
  if (!subject.IsEmpty()) {
    WriteLog("Start Get Message Subject-2");
    gw::Guarded([&] { text = gw::GetText(subject, member::subject::kText); });
    WriteLog("Start Get Message Subject-3");
  }
  com::SafeReleaseDispatch(subject);
  WriteLog("End Get Message Subject");
  return text;
}

}  // namespace reader
