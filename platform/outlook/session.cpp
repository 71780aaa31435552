// The session: PST logon in the three formats, the live logons (profile, mailbox, hosted
// mailbox), its stores, the address book, the date conversion object and message files opened
// as items.
#include <QFileInfo>

#include "common/shown_value.h"
#include "formats/mapi/text.h"
#include "platform/com/exceptions.h"
#include "platform/members/outlook.h"
#include "platform/outlook/exchange_logon.h"
#include "platform/outlook/message_files.h"
#include "platform/outlook/objects.h"
#include "platform/outlook/organisation_stores.h"
#include "platform/outlook/profile_objects.h"
#include "platform/outlook/register.h"
#include "platform/outlook/store_files.h"

namespace outlook {
namespace {

using com::CallKind;

// Options the callers set; how they would change the behaviour of a PST session is left
// open, so they are only taken. The parent window owns the password question.
bool IsOption(com::DispId id) {
  using namespace member::session;
  // These members are accepted only as property puts and otherwise have no effect; the parent
  // window is the one value kept.
  return id == kBeforeLogonOption || id == kAfterLogonOptionA || id == kAfterLogonOptionB || id == kParentWindow ||
         id == kBeforeHostedLogonOption;
}


// To a personal folders file, a profile, a mailbox or a hosted mailbox.
bool IsLogon(com::DispId id) {
  using namespace member::session;
  // These members are the logons; Call records their failures.
  return id == kLogonPstStore || id == kLogonProfile || id == kLogonMailbox || id == kLogonHostedMailbox;
}

}  // namespace

// Each session creates its own state, which every object it hands out shares.
Session::Session() : OutlookObject(std::make_shared<SessionState>()) {}

// These members answer before any logon: version and state, the logons themselves, log-off, the
// options and the profile objects.
bool Session::AnswersLoggedOff(com::DispId id, CallKind) const {
  using namespace member::session;
  return id == kVersion || id == kLoggedOn || IsLogon(id) || id == kLogoff || IsOption(id) ||
         id == kProfiles || id == kProfileConfiguration;
}

com::Variant Session::Call(com::DispId id, CallKind kind, const Args& args) {
  // Calls that are not logons skip the failure bookkeeping.
  if (!IsLogon(id)) return CallMember(id, kind, args);
  // The name is stored before the attempt, so a failed profile logon still gives
  // ProfileConfigurationOf a profile to configure.
  if (id == member::session::kLogonProfile && !args.empty()) session()->profileName = args[0].ToString();
  try {
    return CallMember(id, kind, args);
  } catch (const com::Exception& e) {
    // The failure text is kept, so later calls on a session that is not logged on explain why.
    session()->NoteLogonFailure(e.ErrorMessage());
    throw;
  } catch (const std::exception& e) {
    session()->NoteLogonFailure(QString::fromUtf8(e.what()));
    throw;
  }
}

com::Variant Session::CallMember(com::DispId id, CallKind kind, const Args& args) {
  if (IsOption(id)) {
    // Reading an option raises "member not found".
    if (kind != CallKind::PropertyPut) MemberNotFound();
    const com::Variant& value = Arg(args, 0);
    // Other options still require their argument but discard it.
    if (id == member::session::kParentWindow) session()->parentWindow = static_cast<uint32_t>(value.ToI4());
    return {};
  }
  switch (id) {
    case member::session::kVersion: return com::Variant::BStr(VersionText());
    case member::session::kLoggedOn: return com::Variant::Bool(session()->loggedOn());
    case member::session::kLogonPstStore: return LogonPst(args);
    case member::session::kLogonProfile:
      // The parent window set earlier owns any question the profile logon asks.
      LogonProfile(*session(), Arg(args, 0).ToString(), session()->parentWindow);
      return {};
    case member::session::kLogonMailbox:
      LogonMailbox(*session(), Arg(args, 0).ToString(), Arg(args, 1).ToString());
      return {};
    case member::session::kLogonHostedMailbox:
      LogonHostedMailbox(*session(), Arg(args, 0).ToString(), Arg(args, 1).ToString(), Arg(args, 2).ToString());
      return {};
    case member::session::kExchangeConnection:
      // OrganisationOf is called first, with a text naming the member, before the connection
      // object is made.
      OrganisationOf(*session(), "The Exchange connection object");
      return MakeObject<ExchangeConnection>(session());
    case member::session::kPublicFolderStore:
      OrganisationOf(*session(), "The public folders store");
      CheckConnection(*session(), Arg(args, 0));
      return MakeObject<StoreObject>(session(), PublicFolderStore(*session()));
    case member::session::kExchangeServerName:
      OrganisationOf(*session(), "The Exchange server name");
      // The server name is the home server of the mailbox the live logon set.
      return com::Variant::BStr(session()->mailbox->homeServer());
    case member::session::kLogoff:
      session()->LogOff();
      return {};
    case member::session::kStores: return MakeObject<Stores>(session());
    case member::session::kAddressBook: return MakeObject<AddressBook>(session());
    case member::session::kDateConverter: return MakeObject<DateConverter>(session());
    case member::session::kProfiles: return MakeObject<ProfileList>(session());
    // Gives an empty variant when no profile logon named a profile.
    case member::session::kProfileConfiguration: return ProfileConfigurationOf(session());
    case member::session::kOpenMessageFile: return OpenMessageFile(args);
    default: MemberNotFound();
  }
}

com::Variant Session::LogonPst(const Args& args) {
  // A second PST logon on a logged-on session raises.
  if (session()->loggedOn()) Raise(QStringLiteral("The session is already logged on."));
  const QString path = Arg(args, 0).ToString();
  const int32_t format = Arg(args, 1).ToI4();
  const QString displayName = args.size() > 2 ? args[2].ToString() : QString();
  const QString password = args.size() > 3 ? args[3].ToString() : QString();
  if (path.isEmpty()) Raise(QStringLiteral("No personal folders file was given."));
  // Formats outside kExisting to kNewAnsi raise before the file system is touched.
  if (format < pst_format::kExisting || format > pst_format::kNewAnsi)
    Raise(QStringLiteral("Personal folders format %1 is not known.").arg(format));

  const std::string file = path.toStdString();
  std::unique_ptr<pst::messaging::Store> store;
  // A file that is there already is opened, whatever format was asked for: a logon never
  // overwrites a user's folders.
  if (QFileInfo::exists(path)) {
    store = OpenStoreFile(path, password, session()->parentWindow);
  } else if (format == pst_format::kExisting) {
    Raise(QStringLiteral("The personal folders file \"%1\" does not exist.").arg(ShownValue(path)));
  } else {
    // kNewUnicode gives a Unicode file; any other format that creates a file gives an ANSI one.
    const auto kind = format == pst_format::kNewUnicode ? pst::ndb::FileFormat::Unicode : pst::ndb::FileFormat::Ansi;
    store = CreateStoreFile(path, kind, displayName, password);
  }
  // The session is marked logged on only after the store has been added. A raise before this point
  // leaves it logged off, with Call recording the failure.
  SessionStore& added = session()->AddFileStore(std::move(store), file);
  session()->MarkLoggedOn();
  return MakeObject<StoreObject>(session(), added);
}

com::Variant Session::OpenMessageFile(const Args& args) {
  auto data = std::make_shared<ItemData>();
  // The item is built from the file's content alone and has no store, so property names for it
  // come from the default store.
  data->Assign(ReadAnyMessageFile(Arg(args, 0).ToString()));
  return MakeObject<Item>(session(), std::move(data));
}

}  // namespace outlook
