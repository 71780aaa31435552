/*
 * Fixed column lists, as property ID and type pairs, for each kind of table a store or message
 * holds. Each list is built on its first call and returned by reference, so every caller shares
 * one copy. Text columns are declared Unicode. On ANSI files, store.cpp's ForFormat turns them
 * into String8 before a new folder table uses them.
 */
#include "formats/pst/messaging/templates.h"

#include "formats/mapi/prop_ids.h"

namespace pst::messaging::templates {

namespace {
namespace id = mapi::id;
using T = mapi::PropType;
}  // namespace

// Columns of a folder's hierarchy table. Each row describes one sub-folder, and RowOf fills its
// cells from that folder's properties, such as name, counts and subfolder flag.
const std::vector<mapi::PropTag>& HierarchyColumns() {
  static const std::vector<mapi::PropTag> columns{
      {id::kReplItemId, T::Binary},
      {id::kReplChangenum, T::Int64},
      {id::kReplVersionHistory, T::Binary},
      {id::kReplFlags, T::Int32},
      {id::kDisplayName, T::Unicode},
      {id::kContentCount, T::Int32},
      {id::kContentUnreadCount, T::Int32},
      {id::kSubfolders, T::Boolean},
      {id::kContainerClass, T::Unicode},
      {id::kPstHiddenCount, T::Int32},
      {id::kPstHiddenUnread, T::Int32}};
  return columns;
}

// Columns of a folder's contents table. Each row is filled from one normal message's properties. A
// cell whose property is missing or has another type is left out.
const std::vector<mapi::PropTag>& ContentsColumns() {
  static const std::vector<mapi::PropTag> columns{
      {id::kImportance, T::Int32},
      {id::kMessageClass, T::Unicode},
      {id::kSensitivity, T::Int32},
      {id::kSubject, T::Unicode},
      {id::kClientSubmitTime, T::SysTime},
      {id::kSentRepresentingName, T::Unicode},
      {id::kMessageToMe, T::Boolean},
      {id::kMessageCcMe, T::Boolean},
      {id::kConversationTopic, T::Unicode},
      {id::kConversationIndex, T::Binary},
      {id::kDisplayCc, T::Unicode},
      {id::kDisplayTo, T::Unicode},
      {id::kMessageDeliveryTime, T::SysTime},
      {id::kMessageFlags, T::Int32},
      {id::kMessageSize, T::Int32},
      {id::kMessageStatus, T::Int32},
      {id::kReplItemId, T::Binary},
      {id::kReplChangenum, T::Int64},
      {id::kReplVersionHistory, T::Binary},
      {id::kReplFlags, T::Int32},
      {id::kReplCopiedFromVersionHistory, T::Binary},
      {id::kReplCopiedFromItemId, T::Binary},
      {id::kItemTemporaryFlags, T::Int32},
      {id::kLastModificationTime, T::SysTime},
      {id::kConversationId, T::Binary},
      {id::kSecureSubmitFlags, T::Int32}};
  return columns;
}

// Columns of the table of associated messages. The store uses it only for folder tables that do
// not exist in the file yet.
const std::vector<mapi::PropTag>& AssocContentsColumns() {
  static const std::vector<mapi::PropTag> columns{
      {id::kMessageClass, T::Unicode},
      {id::kMessageFlags, T::Int32},
      {id::kMessageStatus, T::Int32},
      {id::kDisplayName, T::Unicode},
      {id::kOfflineAddressBookName, T::Unicode},
      {id::kSendOutlookRecallReport, T::Boolean},
      {id::kOfflineAddressBookTruncatedProperties, T::MultiInt32},
      {id::kMapiFormComposeCommand, T::Unicode},
      {id::kViewDescriptorFlags, T::Int32},
      {id::kViewDescriptorLinkTo, T::Binary},
      {id::kViewDescriptorViewFolder, T::Binary},
      {id::kViewDescriptorName, T::Unicode},
      {id::kViewDescriptorVersion, T::Int32}};
  return columns;
}

// Contents columns for search folders. Unlike the normal contents list, it also has the parent
// display name and a parent NID column.
const std::vector<mapi::PropTag>& SearchContentsColumns() {
  static const std::vector<mapi::PropTag> columns{
      {id::kImportance, T::Int32},
      {id::kMessageClass, T::Unicode},
      {id::kSensitivity, T::Int32},
      {id::kSubject, T::Unicode},
      {id::kSentRepresentingName, T::Unicode},
      {id::kMessageToMe, T::Boolean},
      {id::kMessageCcMe, T::Boolean},
      {id::kDisplayCc, T::Unicode},
      {id::kDisplayTo, T::Unicode},
      {id::kParentDisplay, T::Unicode},
      {id::kMessageDeliveryTime, T::SysTime},
      {id::kMessageFlags, T::Int32},
      {id::kMessageSize, T::Int32},
      {id::kMessageStatus, T::Int32},
      {id::kExchangeRemoteHeader, T::Boolean},
      {id::kLastModificationTime, T::SysTime},
      {id::kLtpParentNid, T::Int32}};
  return columns;
}

// Two columns for each receive-folder row: a message class and the folder NID.
const std::vector<mapi::PropTag>& ReceiveFolderColumns() {
  static const std::vector<mapi::PropTag> columns{
      {id::kMessageClass, T::Unicode},
      {id::kPstReceiveFolderNid, T::Int32}};
  return columns;
}

// Columns of a message's recipient table, one row per recipient.
const std::vector<mapi::PropTag>& RecipientColumns() {
  static const std::vector<mapi::PropTag> columns{
      {id::kRecipientType, T::Int32},
      {id::kResponsibility, T::Boolean},
      {id::kRecordKey, T::Binary},
      {id::kObjectType, T::Int32},
      {id::kEntryId, T::Binary},
      {id::kDisplayName, T::Unicode},
      {id::kAddrType, T::Unicode},
      {id::kEmailAddress, T::Unicode},
      {id::kSearchKey, T::Binary},
      {id::kDisplayType, T::Int32},
      {id::kAddressBookDisplayNamePrintable, T::Unicode},
      {id::kSendRichInfo, T::Boolean}};
  return columns;
}

// Columns of a message's attachment table: size, file name, method and rendering position.
const std::vector<mapi::PropTag>& AttachmentColumns() {
  static const std::vector<mapi::PropTag> columns{
      {id::kAttachSize, T::Int32},
      {id::kAttachFilename, T::Unicode},
      {id::kAttachMethod, T::Int32},
      {id::kRenderingPosition, T::Int32}};
  return columns;
}

}  // namespace pst::messaging::templates
