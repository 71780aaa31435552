// The session: PST logon in the three formats, its stores, the address book, the date
// conversion object and message files opened as items.
#include <QFileInfo>

#include "formats/mapi/text.h"
#include "platform/com/exceptions.h"
#include "platform/outlook/message_files.h"
#include "platform/outlook/objects.h"
#include "platform/outlook/register.h"
#include "platform/outlook/store_files.h"

namespace outlook {
namespace {

using com::CallKind;

constexpr com::DispId kLoggedOn = 2;
constexpr com::DispId kStores = 6;
constexpr com::DispId kAddressBook = 8;
constexpr com::DispId kLogOff = 18;
constexpr com::DispId kOpenMessageFile = 20;
constexpr com::DispId kDateConverter = 0x60020017;
constexpr com::DispId kVersion = 0x6002001D;
constexpr com::DispId kLogonPst = 0x6002001F;
constexpr com::DispId kParentWindow = 0x6002002B;

// Options the callers set; how they would change the behaviour of a PST session is left
// open, so they are only taken. The parent window owns the password question.
bool IsOption(com::DispId id) {
  return id == 0x60020030 || id == 0x6002002D || id == 0x60020029 || id == kParentWindow || id == 0x60020044;
}

// Logons to Exchange servers and profiles, and what only they provide.
const char* ExchangeMember(com::DispId id) {
  switch (id) {
    case 4: return "Logging on to a profile";
    case 5: return "Logging on to an Exchange mailbox";
    case 0x6002003E: return "Logging on to a hosted mailbox";
    case 13: return "The Exchange connection object";
    case 0x6002002F: return "The public folders store";
    case 0x6002001B: return "The Exchange server name";
    case 0x60020018: return "The profiles object";
    case 19: return "The profile configuration object";
    default: return nullptr;
  }
}

enum class PstFormat { kExisting = 1, kNewUnicode = 2, kNewAnsi = 3 };

// To a personal folders file, a profile, a mailbox or a hosted mailbox.
bool IsLogon(com::DispId id) { return id == kLogonPst || id == 4 || id == 5 || id == 0x6002003E; }

}  // namespace

Session::Session() : OutlookObject(std::make_shared<SessionState>()) {}

bool Session::AnswersLoggedOff(com::DispId id, CallKind) const {
  return id == kVersion || id == kLoggedOn || id == kLogonPst || id == kLogOff || IsOption(id) ||
         ExchangeMember(id) != nullptr;
}

com::Variant Session::Call(com::DispId id, CallKind kind, const Args& args) {
  if (!IsLogon(id)) return CallMember(id, kind, args);
  try {
    return CallMember(id, kind, args);
  } catch (const com::Exception& e) {
    session()->NoteLogonFailure(e.ErrorMessage());
    throw;
  } catch (const std::exception& e) {
    session()->NoteLogonFailure(QString::fromUtf8(e.what()));
    throw;
  }
}

com::Variant Session::CallMember(com::DispId id, CallKind kind, const Args& args) {
  if (const char* what = ExchangeMember(id)) RaiseNotAvailable(what);
  if (IsOption(id)) {
    if (kind != CallKind::PropertyPut) MemberNotFound();
    const com::Variant& value = Arg(args, 0);
    if (id == kParentWindow) session()->parentWindow = static_cast<uint32_t>(value.ToI4());
    return {};
  }
  switch (id) {
    case kVersion: return com::Variant::BStr(VersionText());
    case kLoggedOn: return com::Variant::Bool(session()->loggedOn());
    case kLogonPst: return LogonPst(args);
    case kLogOff:
      session()->LogOff();
      return {};
    case kStores: return MakeObject<Stores>(session());
    case kAddressBook: return MakeObject<AddressBook>(session());
    case kDateConverter: return MakeObject<DateConverter>(session());
    case kOpenMessageFile: return OpenMessageFile(args);
    default: MemberNotFound();
  }
}

com::Variant Session::LogonPst(const Args& args) {
  if (session()->loggedOn()) Raise(QStringLiteral("The session is already logged on."));
  const QString path = Arg(args, 0).ToString();
  const int32_t format = Arg(args, 1).ToI4();
  const QString displayName = args.size() > 2 ? args[2].ToString() : QString();
  const QString password = args.size() > 3 ? args[3].ToString() : QString();
  if (path.isEmpty()) Raise(QStringLiteral("No personal folders file was given."));
  if (format < 1 || format > 3) Raise(QStringLiteral("Personal folders format %1 is not known.").arg(format));

  const std::string file = path.toStdString();
  std::unique_ptr<pst::messaging::Store> store;
  // A file that is there already is opened, whatever format was asked for: a logon never
  // overwrites a user's folders.
  if (QFileInfo::exists(path)) {
    store = OpenStoreFile(path, password, session()->parentWindow);
  } else if (static_cast<PstFormat>(format) == PstFormat::kExisting) {
    Raise(QStringLiteral("The personal folders file \"%1\" does not exist.").arg(path));
  } else {
    const auto kind = static_cast<PstFormat>(format) == PstFormat::kNewUnicode ? pst::ndb::FileFormat::Unicode
                                                                               : pst::ndb::FileFormat::Ansi;
    store = CreateStoreFile(path, kind, displayName, password);
  }
  pst::messaging::Store& added = session()->AddStore(std::move(store), file);
  return MakeObject<StoreObject>(session(), added);
}

com::Variant Session::OpenMessageFile(const Args& args) {
  auto data = std::make_shared<ItemData>();
  data->Assign(ReadAnyMessageFile(Arg(args, 0).ToString()));
  return MakeObject<Item>(session(), std::move(data));
}

}  // namespace outlook
