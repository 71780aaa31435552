// Member IDs of the GroupWise Object API ("NovellGroupwareSession"), one namespace per object
// kind: the same ID means different members on different kinds, and on a message also by its
// class. Wellhead calls them late-bound; the stand-in in platform/groupwise answers them.
#pragma once

#include "platform/com/dispatch_object.h"

namespace groupwise::member {

namespace session {
// Default, caching and remote logins: user ID, startup switch, password, 0, 0; gives the account.
constexpr com::DispId kLogin = 0x6001000A;
// Online logins to a post office address: the same arguments; gives the account.
constexpr com::DispId kOnlineLogin = 0x60020000;
// Put TRUE after a login so that proxy mailboxes can be opened from the system address book.
constexpr com::DispId kMultiLoginAddressBooks = 0x60040000;
}  // namespace session

namespace account {
constexpr com::DispId kRootFolder = 0x60010016;
constexpr com::DispId kSystemAddressBook = 0x60010017;
constexpr com::DispId kTrash = 0x6001001A;
// Opens the mailbox behind a system address-book entry's text as a proxy account.
constexpr com::DispId kOpenProxy = 0x60020001;
// The message with an item ID, trash messages included.
constexpr com::DispId kMessageById = 0x60010020;
// Not a member of GroupWise: the stand-in's notes on damage it found in the post office file
// and read around (folders it placed in the tree, indexes that did not agree with their table),
// one per line; empty for a sound file.
constexpr com::DispId kDamageNotes = 0x6001F001;
}  // namespace account

namespace folder {
constexpr com::DispId kName = 0x6001000B;
constexpr com::DispId kType = 0x6001000D;
constexpr com::DispId kChildFolders = 0x60010009;
constexpr com::DispId kMessages = 0x6001000A;
// Folders whose type is an address book show its entries.
constexpr com::DispId kAddressBook = 0x60030000;
}  // namespace folder

// Every collection is 1-based: Item is this member on all of them, and each kind has a count
// member of its own.
constexpr com::DispId kCollectionItem = 0;
// Not a member of GroupWise: on the stand-in's collections of a folder's items, why some items
// of the folder may be missing from the collection (they could not be checked against the post
// office file); empty when it holds them all.
constexpr com::DispId kCollectionUnchecked = 0x6001F002;

namespace folders {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010004;
}  // namespace folders

namespace messages {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010001;
}  // namespace messages

namespace trash {
constexpr com::DispId kName = 0x60010001;
constexpr com::DispId kEntries = 0x60010003;
}  // namespace trash

namespace trash_entries {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010001;
}  // namespace trash_entries

namespace trash_entry {
constexpr com::DispId kMessage = 0x60010002;
}  // namespace trash_entry

// Members of messages of every class.
namespace message {
constexpr com::DispId kAttachments = 0x60010001;
constexpr com::DispId kBody = 0x60010002;
constexpr com::DispId kBoxType = 0x60010003;
constexpr com::DispId kClassName = 0x60010004;
// The date lists and summaries show; the fillers store it as the creation date.
constexpr com::DispId kCreated = 0x60010008;
constexpr com::DispId kExclude = 0x60010009;
constexpr com::DispId kSenderDisplayText = 0x6001000E;
constexpr com::DispId kItemId = 0x60010012;
constexpr com::DispId kPriority = 0x6001001A;
constexpr com::DispId kMailFlag = 0x6001001C;
constexpr com::DispId kRecipients = 0x6001001E;
constexpr com::DispId kSender = 0x60010029;
constexpr com::DispId kSubject = 0x6001002A;
// Writes the whole message as a MIME file at the path.
constexpr com::DispId kSaveMime = 0x60080005;
}  // namespace message

// Members of mail messages (and of every class no other table claims).
namespace mail {
constexpr com::DispId kCategories = 0x60040000;
constexpr com::DispId kDeferredDelivery = 0x60040007;
constexpr com::DispId kDelivered = 0x60050000;
constexpr com::DispId kModified = 0x60080007;
}  // namespace mail

// Members of notes and discussion notes alike.
namespace note {
constexpr com::DispId kStart = 0x6003000B;
constexpr com::DispId kCategories = 0x60050000;
constexpr com::DispId kDelivered = 0x60060000;
constexpr com::DispId kModified = 0x60090007;
}  // namespace note

namespace appointment {
constexpr com::DispId kModified = 0x60020000;
constexpr com::DispId kEnd = 0x60030007;
constexpr com::DispId kPlace = 0x6003000C;
constexpr com::DispId kStart = 0x6003000E;
constexpr com::DispId kAlarm = 0x60050000;
constexpr com::DispId kBusyType = 0x60050006;
constexpr com::DispId kCategories = 0x60060000;
// Two members give the delivery date; the filler reads the first, then the second.
constexpr com::DispId kFirstDeliveryDate = 0x60070000;
constexpr com::DispId kSecondDeliveryDate = 0x60060008;
}  // namespace appointment

namespace task {
constexpr com::DispId kDue = 0x60030008;
constexpr com::DispId kStart = 0x6003000F;
constexpr com::DispId kCategories = 0x60050000;
constexpr com::DispId kDeferredDelivery = 0x60050008;
constexpr com::DispId kDelivered = 0x60060000;
constexpr com::DispId kCompleted = 0x60090005;
constexpr com::DispId kPercentComplete = 0x60090006;
}  // namespace task

namespace document_reference {
constexpr com::DispId kDocument = 0x60030000;
constexpr com::DispId kDelivered = 0x60050000;
}  // namespace document_reference

namespace subject {
constexpr com::DispId kText = 0x60020000;
}  // namespace subject

namespace sender {
constexpr com::DispId kAddress = 0;
constexpr com::DispId kDisplayName = 0x60010000;
constexpr com::DispId kAddressType = 0x60010004;
}  // namespace sender

namespace body {
constexpr com::DispId kDefaultText = 0;
constexpr com::DispId kRtfText = 0x60010004;
constexpr com::DispId kPlainText = 0x60020000;
}  // namespace body

namespace recipients {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010005;
}  // namespace recipients

namespace recipient {
constexpr com::DispId kAddress = 0;
constexpr com::DispId kName = 0x60010004;
constexpr com::DispId kAddressType = 0x60010008;
// 0 To, 1 CC, 2 BCC.
constexpr com::DispId kType = 0x6001000D;
}  // namespace recipient

namespace attachments {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010003;
}  // namespace attachments

namespace attachment {
constexpr com::DispId kName = 0x60010004;
constexpr com::DispId kSize = 0x60020000;
constexpr com::DispId kType = 0x60010003;
constexpr com::DispId kEmbeddedMessage = 0x60010006;
constexpr com::DispId kMimeType = 0x60030000;
constexpr com::DispId kContentId = 0x60030001;
// Writes the content as a file at the path.
constexpr com::DispId kSave = 0x60010001;
}  // namespace attachment

namespace categories {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010002;
}  // namespace categories

namespace category {
constexpr com::DispId kName = 0x60010001;
}  // namespace category

// The document behind a document reference.
namespace document {
constexpr com::DispId kFile = 0x6001000B;
}  // namespace document

// Two ways of writing the document's current version as a file at the path; callers try the
// second when the first raises or leaves no file.
namespace document_file {
constexpr com::DispId kSave = 0x60010001;
constexpr com::DispId kSaveAlternate = 0x60010002;
}  // namespace document_file

namespace address_book {
constexpr com::DispId kEntries = 0x60010005;
}  // namespace address_book

namespace entries {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010003;
}  // namespace entries

namespace entry {
constexpr com::DispId kDisplayText = 0;
constexpr com::DispId kName = 0x60010000;
constexpr com::DispId kCategories = 0x60050000;
constexpr com::DispId kHasPhoto = 0x60070002;
// Writes the photo as a file at the path.
constexpr com::DispId kSavePhoto = 0x60070004;
constexpr com::DispId kFields = 0x60020001;
}  // namespace entry

// Item takes an index or a field name, then the field type code.
namespace fields {
constexpr com::DispId kItem = kCollectionItem;
constexpr com::DispId kCount = 0x60010002;
}  // namespace fields

namespace field {
constexpr com::DispId kValue = 0;
constexpr com::DispId kName = 0x60010000;
}  // namespace field

}  // namespace groupwise::member
