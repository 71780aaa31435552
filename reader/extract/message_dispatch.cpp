/*
 * Serves the item requests by finding the GroupWise object and turning it into the item record.
 * FillMessageProperty2 finds a message by its ID through the login's account, FillMessageProperty3
 * takes the session's current message, and FillContactProperty2 takes an address-book entry by its
 * 1-based position. Each keeps the found object in the session's currentMessage or
 * currentAddressBookEntry and releases it before returning. FillMessageProperty routes a message
 * by its class-name prefix, then fills the body, attachments, recipients and class properties, in
 * that order. The preview variants clear session.saveAllAttachments for one call.
 */
#include "reader/extract/message_dispatch.h"

#include <array>
#include <utility>

#include "model/helpers/leading_int.h"
#include "model/item/item.h"
#include "reader/extract/attachments.h"
#include "reader/extract/bodies.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/contact_filler.h"
#include "reader/extract/extraction_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

namespace {

// Handed to the task filler when the box type cannot be read: neither draft value.
constexpr int32_t kUnreadBoxType = 0;

// Each recipient is filled into item->recipients and released before the next one. The GUI is
// pinged once per recipient.
void ReadRecipients(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item, QString& errorText) {
  com::DispatchDriver recipients;
  // A failed read records its error in errorText and leaves recipients empty.
  Guarded([&] { recipients = gw::GetObject(message, member::message::kRecipients); }, &errorText);
  session.WriteLog(QStringLiteral("Start Fill Message Property-1"));
  const com::CollectionWalk walk = gw::Items(recipients, member::recipients::kCount, Guarded, &errorText);
  // The "-2" log line is written only when the recipients object was read.
  if (!recipients.IsEmpty()) session.WriteLog(QStringLiteral("Start Fill Message Property-2"));
  session.WriteLog(QStringLiteral("Start Fill Message Property-3"));
  for (int32_t i : walk) {
    session.PingGui();
    com::DispatchDriver recipient = walk.ItemAt(i);
    // A recipient that cannot be read is skipped, and the walk goes on.
    if (recipient.IsEmpty()) continue;
    FillRecipient(session, recipient, item->recipients.get());
    com::SafeReleaseDispatch(recipient);
  }
  session.WriteLog(QStringLiteral("End Fill Message Property-3"));
  com::SafeReleaseDispatch(recipients);
}

void RunClassFiller(CQvGWSession& session, ClassFiller filler, com::DispatchDriver& message, CQvGWPropertySet* set,
                    int32_t boxType) {
  // The class fillers are handed the handle NonOwning makes from the caller's message.
  com::DispatchDriver shared = NonOwning(message);
  switch (filler) {
    case ClassFiller::DiscussionNote: FillDiscussionNoteProperty(session, shared, set); break;
    case ClassFiller::Appointment: FillAppointmentProperty(session, shared, set); break;
    case ClassFiller::Note: FillNoteProperty(session, shared, set); break;
    // boxType is the value FillMessageProperty read, or kUnreadBoxType when that read failed; the
    // task filler falls back on it when the task's own read fails.
    case ClassFiller::Task: FillTaskProperty(session, shared, set, boxType); break;
    case ClassFiller::Mail:
    // Document shares the mail filler here.
    case ClassFiller::Document: FillMailProperty(session, shared, set); break;
  }
}

}  // namespace

// For example, " gw.Message.Mail " becomes "GW.MESSAGE.MAIL".
QString NormaliseClassName(const QString& className) { return className.trimmed().toUpper(); }

ClassFiller ClassFillerFor(const QString& normalisedClassName) {
  // The order matters: a discussion note's class begins like a mail's, and the associated
  // item's like a note's.
  static const std::array<std::pair<const char16_t*, ClassFiller>, 7> kPrefixes{{
      {u"GW.MESSAGE.DOCUMENTREFERENCE", ClassFiller::Document},
      {u"GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM", ClassFiller::Document},
      {u"GW.MESSAGE.MAIL.NGW.DISCUSS", ClassFiller::DiscussionNote},
      {u"GW.MESSAGE.MAIL", ClassFiller::Mail},
      {u"GW.MESSAGE.APPOINTMENT", ClassFiller::Appointment},
      {u"GW.MESSAGE.NOTE", ClassFiller::Note},
      {u"GW.MESSAGE.TASK", ClassFiller::Task},
  }};
  // The first prefix that matches wins. For example, "GW.MESSAGE.MAIL.NGW.DISCUSS.X" reaches the
  // discussion entry before "GW.MESSAGE.MAIL" could claim it.
  for (const auto& [prefix, filler] : kPrefixes)
    if (normalisedClassName.startsWith(QString::fromUtf16(prefix))) return filler;
  // Any name without a listed prefix goes to the mail filler, including the empty name a failed
  // class-name read leaves.
  return ClassFiller::Mail;
}

bool FillPreviewMessageProperty(CQvGWSession& session, const QString& itemId, CQvGWItem* item, QString& errorText) {
  // saveAllAttachments is set back to true after the call, whatever it was before.
  session.saveAllAttachments = false;
  bool result = FillMessageProperty2(session, itemId, item, errorText);
  session.saveAllAttachments = true;
  return result;
}

bool FillPreviewContactProperty(CQvGWSession& session, const QString& index, CQvGWItem* item, QString& errorText) {
  session.saveAllAttachments = false;
  bool result = FillContactProperty2(session, index, item, errorText);
  session.saveAllAttachments = true;
  return result;
}

bool FillMessageProperty2(CQvGWSession& session, const QString& itemId, CQvGWItem* item, QString& errorText) {
  session.WriteLog(QStringLiteral("Start Fill Message Property2"));
  // Returns false before touching the session when there is no ID or no item.
  if (itemId.isEmpty() || !item) return false;
  // Drops any message left from an earlier request, so a failed lookup cannot fill the item from
  // that stale message.
  com::SafeReleaseDispatch(session.currentMessage);
  const bool proxy = session.loginMode == login_mode::kProxies;
  com::DispatchDriver& account = proxy ? session.proxyAccount : session.account;
  // Only single-account and proxy logins look the message up, and a proxy login uses the proxy
  // account. In any other mode currentMessage stays empty, and the result is false.
  if (IsSingleAccountLogin(session.loginMode) || proxy) {
    if (!account.IsEmpty()) {
      // A failing lookup records its error in errorText and leaves currentMessage empty.
      Guarded([&] {
        session.currentMessage = com::DispatchDriver(
            account.Method(member::account::kMessageById, com::VarType::Dispatch, {com::Variant::BStr(itemId)}).ToDispatch());
      }, &errorText);
      session.WriteLog(proxy ? QStringLiteral("Start Fill Message Property2-2")
                             : QStringLiteral("Start Fill Message Property2-1"));
    }
  }
  bool result = false;
  if (!session.currentMessage.IsEmpty()) {
    result = FillMessageProperty(session, session.currentMessage, item, errorText);
    // Released right after filling, so currentMessage never outlives this request.
    com::SafeReleaseDispatch(session.currentMessage);
  }
  session.WriteLog(QStringLiteral("End Fill Message Property2"));
  return result;
}

bool FillMessageProperty3(CQvGWSession& session, CQvGWItem* item, QString& errorText) {
  session.WriteLog(QStringLiteral("Start Fill Message Property3"));
  if (!item) return false;
  bool result = false;
  // Uses the message already set on the session; with none, the result is false.
  if (!session.currentMessage.IsEmpty()) {
    auto extract = [&] { return FillMessageProperty(session, session.currentMessage, item, errorText); };
    // With an item preparation running, the prepared item for this item ID may be served instead,
    // and the extraction is passed along for the preparation to run on request. Without one, the
    // message is extracted directly.
    if (ItemPreparation* preparation = session.itemPreparation()) {
      QString itemId;
      // A failed read leaves itemId empty.
      Guarded([&] { itemId = gw::GetText(session.currentMessage, member::message::kItemId); });
      result = preparation->ServeAnnounced(itemId, item, errorText, extract);
    } else {
      result = extract();
    }
    // Released on both paths, after serving or extracting.
    com::SafeReleaseDispatch(session.currentMessage);
  }
  session.WriteLog(QStringLiteral("End Fill Message Property3"));
  return result;
}

bool FillContactProperty2(CQvGWSession& session, const QString& index, CQvGWItem* item, QString& errorText) {
  session.WriteLog(QStringLiteral("Start Fill Contact Property2"));
  // Fails early without a position, a listed folder or an item.
  if (index.isEmpty() || session.listedFolder.IsEmpty() || !item) return false;
  session.WriteLog(QStringLiteral("Start Fill Contact Property2-2"));
  com::DispatchDriver addressBook;
  Guarded([&] { addressBook = gw::GetObject(session.listedFolder, member::folder::kAddressBook); }, &errorText);
  session.WriteLog(QStringLiteral("End Fill Contact Property2-2"));
  if (addressBook.IsEmpty()) return false;
  session.WriteLog(QStringLiteral("Start Fill Contact Property2-3"));
  com::DispatchDriver entries;
  Guarded([&] { entries = gw::GetObject(addressBook, member::address_book::kEntries); }, &errorText);
  session.WriteLog(QStringLiteral("End Fill Contact Property2-3"));
  // The address book is released once its entries are read; only the entries are needed after this
  // point.
  com::SafeReleaseDispatch(addressBook);
  if (entries.IsEmpty()) {
    session.WriteLog(QStringLiteral("Start Fill Contact Property2-3.1"));
    return false;
  }
  session.WriteLog(QStringLiteral("Start Fill Contact Property2-4"));
  int32_t count = 0;
  Guarded([&] { count = gw::GetLong(entries, member::entries::kCount); }, &errorText);
  session.WriteLog(QStringLiteral("End Fill Contact Property2-4"));
  // Drops any entry left from an earlier request, so an out-of-range index finds none.
  com::SafeReleaseDispatch(session.currentAddressBookEntry);
  // Entries count from 1; an index outside the book names no entry.
  const int position = LeadingInt(index);
  // For example, with 5 entries, position 3 fetches the third entry, while 0 or 6 fetches nothing
  // and the call returns false at the check below. A failed count read leaves count at 0, so no
  // position passes.
  if (position >= 1 && position <= count) {
    session.WriteLog(QStringLiteral("Start Fill Contact Property2-5"));
    Guarded([&] { session.currentAddressBookEntry = gw::ItemAt(entries, position); }, &errorText);
    session.WriteLog(QStringLiteral("End Fill Contact Property2-5"));
  }
  com::SafeReleaseDispatch(entries);
  if (session.currentAddressBookEntry.IsEmpty()) {
    session.WriteLog(QStringLiteral("Start Fill Contact Property2-5.1"));
    return false;
  }
  const bool result = FillContactProperty(session, session.currentAddressBookEntry, item, errorText);
  // Released after filling, like the current message.
  com::SafeReleaseDispatch(session.currentAddressBookEntry);
  session.WriteLog(QStringLiteral("End Fill Contact Property2"));
  return result;
}

bool FillMessageProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item, QString& errorText) {
  session.WriteLog(QStringLiteral("Start Fill Message Property"));
  // Needs an item, its property set and a message; otherwise returns false at once.
  if (!item || !item->propertySet || message.IsEmpty()) {
    session.WriteLog(QStringLiteral("Start Fill Message Property return 1111"));
    return false;
  }
  if (!item->propertySet->plainList) {
    session.WriteLog(QStringLiteral("Start Fill Message Property Initilaze"));
    // The property list is created before any filler stores into it.
    item->propertySet->EnsurePropertyList();
  }
  session.WriteLog(QStringLiteral("Start Fill Message Property-4"));
  session.WriteLog(QStringLiteral("End Fill Message Property-4"));
  session.WriteLog(QStringLiteral("Start Fill Message Property-5"));
  QString className;
  // A failed read leaves className empty, which routes to Mail.
  Guarded([&] { className = gw::GetText(message, member::message::kClassName); }, &errorText);
  session.WriteLog(QStringLiteral("End Fill Message Property-5"));
  const QString normalised = NormaliseClassName(className);
  const ClassFiller filler = ClassFillerFor(normalised);

  // Document items get only FillDocumentProperty and return true without a body, attachments,
  // recipients or class filler. The log line names whichever of the two prefixes matched.
  if (filler == ClassFiller::Document) {
    com::DispatchDriver shared = NonOwning(message);
    FillDocumentProperty(session, shared, item);
    session.WriteLog(normalised.startsWith(QStringLiteral("GW.MESSAGE.DOCUMENTREFERENCE"))
                         ? QStringLiteral("Start Fill Message Property GW.MESSAGE.DOCUMENTREFERENCE")
                         : QStringLiteral("Start Fill Message Property GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM"));
    return true;
  }

  bool hasBody = false;
  session.WriteLog(QStringLiteral("Start Fill Message Property Start FillMinimumBody"));
  bool readable = true;
  {
    com::DispatchDriver shared = NonOwning(message);
    // A false result from the minimum body stops the whole fill with false, before attachments are
    // read.
    readable = FillMinimumBody(session, shared, item, hasBody, errorText);
  }
  session.WriteLog(QStringLiteral("Start Fill Message Property End FillMinimumBody"));
  if (!readable) return false;
  bool cutShort = false;
  bool htmlBodyMet = false;
  // Attachments run before the body checks because they can set hasBody and htmlBodyMet, and
  // cutShort records a stop met while reading them.
  FillAttachmentProperty(session, message, item, errorText, hasBody, htmlBodyMet, cutShort);
  // With no body yet, the full message body is read. With a body and a MIME copy but no HTML body
  // among the attachments, an RTF body is added beside it.
  if (!hasBody) {
    session.WriteLog(QStringLiteral("Start Fill Message Property Start Fill Message Body"));
    GetMessageBody(session, item, message);
    session.WriteLog(QStringLiteral("Start Fill Message Property End Fill Message Body"));
  } else if (!item->mimeFilePath.isEmpty() && !htmlBodyMet) {
    // An HTML body stays the item's body; an RTF body put beside it would replace it.
    GetRtfBody(session, item, message);
  }
  ReadRecipients(session, message, item, errorText);

  session.WriteLog(QStringLiteral("Start Fill Message Property-6"));
  // kUnreadBoxType stays when the read fails and is handed to the class filler as is.
  int32_t boxType = kUnreadBoxType;
  Guarded([&] { boxType = gw::GetLong(message, member::message::kBoxType); }, &errorText);
  session.WriteLog(QStringLiteral("End Fill Message Property-6"));
  RunClassFiller(session, filler, message, item->propertySet.get(), boxType);
  session.WriteLog(QStringLiteral("End Fill Message Property"));
  // A stop during attachments still lets recipients and class properties be filled. The result is
  // then false, and the stop text replaces any earlier errorText.
  if (cutShort) {
    errorText = QString::fromUtf16(kItemStoppedText);
    return false;
  }
  return true;
}

}  // namespace reader
