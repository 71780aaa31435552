// Member IDs of the Redemption objects the builder calls.
#pragma once

#include "platform/com/dispatch_object.h"

namespace redemption {

// Session
constexpr com::DispId kSessionVersion = 0x6002001D;
constexpr com::DispId kSessionBeforeLogonOption = 0x60020030;
constexpr com::DispId kSessionLogonPstStore = 0x6002001F;
constexpr com::DispId kSessionOptionA = 0x6002002D;
constexpr com::DispId kSessionOptionB = 0x60020029;
constexpr com::DispId kSessionParentWindow = 0x6002002B;
// Small IDs repeat across objects (2, 3, 4, 0). A DispId is looked up on the object it is invoked
// on, so equal numbers on different objects do not clash.
constexpr com::DispId kSessionLoggedOn = 2;
constexpr com::DispId kSessionLogoff = 18;
constexpr com::DispId kSessionStores = 6;
constexpr com::DispId kSessionDateConverter = 0x60020017;
constexpr com::DispId kDateConverterConvert = 0x60020004;

// Stores and folders
constexpr com::DispId kStoresDefaultStore = 4;
constexpr com::DispId kStoreDefaultFolder = 105;
constexpr com::DispId kFolderItems = 17;

// Items and attachments
constexpr com::DispId kItemSubject = 0;
// Has the same value as kSessionLoggedOn; each resolves only against its own object.
constexpr com::DispId kItemNamedPropertyTag = 2;
constexpr com::DispId kItemFields = 3;
constexpr com::DispId kItemHtmlBody = 26;
constexpr com::DispId kItemRtfBody = 69;
constexpr com::DispId kItemSaveAs = 72;
constexpr com::DispId kItemImport = 71;
constexpr com::DispId kItemAttachments = 73;
constexpr com::DispId kItemRecipients = 77;
constexpr com::DispId kItemBody = 11;
constexpr com::DispId kItemDocumentText = 30;
constexpr com::DispId kItemImportDocument = 0x60040000;
constexpr com::DispId kItemSetPicture = 0x600400E0;
constexpr com::DispId kItemSession = 1007;
constexpr com::DispId kItemSenderEntryId = 53;
constexpr com::DispId kItemSentRepresentingEntryId = 61;
constexpr com::DispId kItemsAdd = 4;
// kAttachmentsItem and kItemSubject are both 0, and each is invoked on a different object.
constexpr com::DispId kAttachmentsItem = 0;
constexpr com::DispId kAttachmentsCount = 80;
constexpr com::DispId kAttachmentsRemove = 84;
constexpr com::DispId kAttachmentsAdd = 101;
// Equal to kItemFields (3); the two are used against different objects.
constexpr com::DispId kAttachmentFields = 3;
constexpr com::DispId kAttachmentSave = 6;
constexpr com::DispId kAttachmentSaveToFile = 11;
constexpr com::DispId kAttachmentName = 103;
constexpr com::DispId kRecipientsAdd = 3;
constexpr com::DispId kRecipientType = 0x0C15;
constexpr com::DispId kSessionAddressBook = 8;
constexpr com::DispId kAddressBookEntryId = 0x6003000D;

}  // namespace redemption
