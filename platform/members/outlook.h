// Member IDs of the Outlook object library ("Redemption.RDOSession" and the objects reached from
// it), one namespace per object kind: the same ID means different members on different kinds
// (item 3 writes a property, stores 3 gives a store). Mailwright, the targets and the operations
// call them late-bound; the stand-in in platform/outlook answers them.
#pragma once

#include "formats/mapi/prop_type.h"
#include "platform/com/dispatch_object.h"

namespace outlook {

// The ProgID under which CreateObject gives the session object.
constexpr const char* kProgId = "Redemption.RDOSession";

// A property tag as the property members take it: (ID << 16) | type, in a signed 32-bit value.
constexpr int32_t PropertyTag(uint16_t id, mapi::PropType type) {
  return static_cast<int32_t>(mapi::PropTag{id, type}.Raw());
}

// The format argument of the personal folders logon.
namespace pst_format {
constexpr int32_t kExisting = 1;
constexpr int32_t kNewUnicode = 2;
constexpr int32_t kNewAnsi = 3;
}  // namespace pst_format

// The format argument of an item's save-as and import.
namespace file_format {
constexpr int32_t kMsgAnsi = 3;
constexpr int32_t kMsgUnicode = 9;
constexpr int32_t kRfc822 = 1024;
}  // namespace file_format

// The store kinds callers tell stores apart by.
namespace store_kind {
constexpr int32_t kPersonalFolders = 1;
constexpr int32_t kPrimaryMailbox = 3;
constexpr int32_t kDelegateMailbox = 4;
constexpr int32_t kPublicFolders = 5;
constexpr int32_t kArchive = 6;
}  // namespace store_kind

// The number of the store's default folder that personal folders files keep.
namespace default_folder {
constexpr int32_t kInbox = 6;
}  // namespace default_folder

namespace member {

namespace session {
constexpr com::DispId kVersion = 0x6002001D;
// Put TRUE before every logon.
constexpr com::DispId kBeforeLogonOption = 0x60020030;
// Put before the hosted logon only, after the parent window and before the option above.
constexpr com::DispId kBeforeHostedLogonOption = 0x60020044;
// Two options put after a logon: TRUE for personal folders files, FALSE for live mailboxes.
constexpr com::DispId kAfterLogonOptionA = 0x6002002D;
constexpr com::DispId kAfterLogonOptionB = 0x60020029;
// The window that owns the questions a logon asks (a password, a profile's settings).
constexpr com::DispId kParentWindow = 0x6002002B;
// Path, pst_format, display name, password, 0; gives the store.
constexpr com::DispId kLogonPstStore = 0x6002001F;
// Profile name, password, then 1, 1, parent window, 1.
constexpr com::DispId kLogonProfile = 4;
// Mailbox user, then the Exchange server's name.
constexpr com::DispId kLogonMailbox = 5;
// User name, user name, password.
constexpr com::DispId kLogonHostedMailbox = 0x6002003E;
constexpr com::DispId kLoggedOn = 2;
constexpr com::DispId kLogoff = 18;
constexpr com::DispId kStores = 6;
constexpr com::DispId kAddressBook = 8;
// An object handed on, as a VARIANT, to the public-folder and archive store members.
constexpr com::DispId kExchangeConnection = 13;
// The connection object, 14, 177; gives the public-folder store.
constexpr com::DispId kPublicFolderStore = 0x6002002F;
constexpr com::DispId kExchangeServerName = 0x6002001B;
constexpr com::DispId kDateConverter = 0x60020017;
constexpr com::DispId kProfiles = 0x60020018;
// The object that configures a new profile.
constexpr com::DispId kProfileConfiguration = 19;
// Path of a .msg or RFC 822 file, FALSE; gives the message the file holds as an item.
constexpr com::DispId kOpenMessageFile = 20;
}  // namespace session

// The object of session 19.
namespace profile_configuration {
// Reads 0 while the new profile still asks for its settings.
constexpr com::DispId kConfigured = 3;
// Parent window; asks for the settings.
constexpr com::DispId kConfigure = 0x60020008;
}  // namespace profile_configuration

namespace stores {
constexpr com::DispId kDefaultStore = 4;
constexpr com::DispId kCount = 2;
// 1-based index, 272.
constexpr com::DispId kItem = 3;
// Adds a personal folders file to the logged-on profile: path, 1, display name.
constexpr com::DispId kAddPstStore = 5;
// The same for a password-protected file: path, 1, display name, password, 1, 2.
constexpr com::DispId kAddPasswordPstStore = 0x6002000E;
// Another user's mailbox by address or name.
constexpr com::DispId kOpenMailbox = 6;
// Store entry ID as hexadecimal text, flags.
constexpr com::DispId kOpenByEntryId = 8;
}  // namespace stores

namespace store {
constexpr com::DispId kDisplayName = 10;
// A store_kind.
constexpr com::DispId kKind = 101;
constexpr com::DispId kRootFolder = 103;
constexpr com::DispId kIpmRootFolder = 104;
// By default_folder number.
constexpr com::DispId kDefaultFolder = 105;
constexpr com::DispId kPublicFolderStore = 7;
// The session's connection object, 12, flags.
constexpr com::DispId kArchiveStore = 0x60020011;
// Called once after the root folder is open; result and failure do not matter.
constexpr com::DispId kAfterRootOpen = 0x60040001;
constexpr com::DispId kExchangeHelper = 0x6005000C;
}  // namespace store

// The object of store 0x6005000C.
namespace exchange_helper {
// Store DN, mailbox DN, 9; gives the store entry ID as text.
constexpr com::DispId kStoreEntryId = 0x60020000;
// Distinguished name, 0; gives the server's mailbox table.
constexpr com::DispId kMailboxTable = 0x60020002;
}  // namespace exchange_helper

namespace mailbox_table {
// A SELECT of DASL property names; gives an ADO recordset.
constexpr com::DispId kQuery = 0x6002000E;
}  // namespace mailbox_table

namespace folder {
constexpr com::DispId kName = 0;
constexpr com::DispId kSave = 6;
constexpr com::DispId kItems = 17;
constexpr com::DispId kFolders = 18;
constexpr com::DispId kSession = 1007;
}  // namespace folder

// A folder's sub-folders.
namespace folders {
constexpr com::DispId kCount = 1;
// Name, folder class; gives the new folder.
constexpr com::DispId kAdd = 4;
constexpr com::DispId kFirst = 5;
// Nothing after the last.
constexpr com::DispId kNext = 7;
// 1-based index.
constexpr com::DispId kItem = 9;
}  // namespace folders

namespace items {
// The number of items in the folder.
constexpr com::DispId kCount = 1;
// Message class; gives a new item, unsaved until its save.
constexpr com::DispId kAdd = 4;
}  // namespace items

namespace item {
constexpr com::DispId kSubject = 0;
// Property set GUID text, then a string name or a LID; gives the tag with type bits 0.
constexpr com::DispId kNamedPropertyTag = 2;
// One MAPI property by tag (see PropertyTag): a parameterised get or put.
constexpr com::DispId kProperty = 3;
// Copies the item into a folder or onto another item.
constexpr com::DispId kCopyTo = 5;
constexpr com::DispId kSave = 6;
constexpr com::DispId kBody = 11;
constexpr com::DispId kHtmlBody = 26;
// Read after a document is taken in and written back after the properties.
constexpr com::DispId kDocumentText = 30;
// Entry IDs as hexadecimal text.
constexpr com::DispId kSenderEntryId = 53;
constexpr com::DispId kSentRepresentingEntryId = 61;
// Uncompressed RTF text.
constexpr com::DispId kRtfBody = 69;
// Path, format: reads the file into the item.
constexpr com::DispId kImport = 71;
// Path, file_format: writes the item as a file.
constexpr com::DispId kSaveAs = 72;
constexpr com::DispId kAttachments = 73;
constexpr com::DispId kRecipients = 77;
constexpr com::DispId kSession = 1007;
// Takes a document file into an "IPM.Document" item.
constexpr com::DispId kImportDocument = 0x60040000;
constexpr com::DispId kSetContactPicture = 0x600400E0;
}  // namespace item

namespace attachments {
// 1-based index.
constexpr com::DispId kItem = 0;
constexpr com::DispId kCount = 80;
// 1-based index; the next attachment moves into its place.
constexpr com::DispId kRemove = 84;
// Source file, 1, position, display name; gives the new attachment.
constexpr com::DispId kAdd = 101;
}  // namespace attachments

namespace attachment {
// One MAPI property by tag, as on items.
constexpr com::DispId kProperty = 3;
// Saves the attachment into its item.
constexpr com::DispId kSave = 6;
// Writes the attachment's content as a file at the path.
constexpr com::DispId kSaveToFile = 11;
constexpr com::DispId kFileName = 103;
}  // namespace attachment

namespace recipients {
// Name, address type, e-mail address, 0; gives the new recipient.
constexpr com::DispId kAdd = 3;
}  // namespace recipients

namespace recipient {
// 1 To, 2 Cc, 3 Bcc.
constexpr com::DispId kType = 0x0C15;
}  // namespace recipient

namespace address_book {
// Address, address type; gives the address's entry ID as hexadecimal text.
constexpr com::DispId kEntryIdForAddress = 0x6003000D;
constexpr com::DispId kGlobalAddressList = 107;
// The fallback list when the global one has no entries.
constexpr com::DispId kSecondAddressList = 103;
}  // namespace address_book

namespace address_list {
constexpr com::DispId kEntries = 8;
}  // namespace address_list

namespace address_entries {
constexpr com::DispId kCount = 1;
// 1-based index.
constexpr com::DispId kItem = 9;
}  // namespace address_entries

namespace address_entry {
constexpr com::DispId kName = 0;
constexpr com::DispId kAddress = 0x3003;
constexpr com::DispId kSmtpAddress = 7;
}  // namespace address_entry

// The object of session 0x60020017.
namespace date_converter {
// A date as the caller holds it; gives the date to store.
constexpr com::DispId kConvert = 0x60020004;
}  // namespace date_converter

// The object of session 0x60020018.
namespace profiles {
constexpr com::DispId kCount = 0x60020000;
// 1-based index; gives the profile's name.
constexpr com::DispId kName = 0x60020002;
constexpr com::DispId kDefaultProfileName = 0x60020004;
}  // namespace profiles

}  // namespace member
}  // namespace outlook
