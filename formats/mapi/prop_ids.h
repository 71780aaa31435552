// Property IDs (MS-OXPROPS) used across the engines and by the callers of the object libraries,
// and the LIDs of the named properties they write. Types travel with the values.
#pragma once

#include <cstdint>

namespace mapi::id {

// Messages
constexpr uint16_t kImportance = 0x0017;
// Constants are grouped by object and not sorted by value, so a new entry must not rely on
// position.
constexpr uint16_t kDeferredDeliveryTime = 0x000F;
constexpr uint16_t kMessageClass = 0x001A;
constexpr uint16_t kPriority = 0x0026;
constexpr uint16_t kSensitivity = 0x0036;
constexpr uint16_t kSubject = 0x0037;
constexpr uint16_t kClientSubmitTime = 0x0039;
constexpr uint16_t kMessageToMe = 0x0057;
constexpr uint16_t kMessageCcMe = 0x0058;
constexpr uint16_t kStartDate = 0x0060;
// A full property tag is this ID in the high 16 bits and a property type in the low 16, so one ID
// can appear with more than one type.
constexpr uint16_t kSentRepresentingSearchKey = 0x003B;
constexpr uint16_t kSentRepresentingEntryId = 0x0041;
constexpr uint16_t kSentRepresentingName = 0x0042;
constexpr uint16_t kConversationTopic = 0x0070;
constexpr uint16_t kConversationIndex = 0x0071;
// These two, with kSentRepresentingName and the entry and search keys, describe the represented
// sender; the kSender* IDs below describe the sender itself.
constexpr uint16_t kSentRepresentingAddrType = 0x0064;
constexpr uint16_t kSentRepresentingEmailAddress = 0x0065;
constexpr uint16_t kTransportMessageHeaders = 0x007D;
constexpr uint16_t kSenderEntryId = 0x0C19;
constexpr uint16_t kSenderName = 0x0C1A;
constexpr uint16_t kSenderSearchKey = 0x0C1D;
constexpr uint16_t kSenderAddrType = 0x0C1E;
constexpr uint16_t kSenderEmailAddress = 0x0C1F;
constexpr uint16_t kDisplayBcc = 0x0E02;
constexpr uint16_t kDisplayCc = 0x0E03;
// The display-string forms of the recipient list, one for each of Bcc, Cc and To.
constexpr uint16_t kDisplayTo = 0x0E04;
constexpr uint16_t kParentDisplay = 0x0E05;
constexpr uint16_t kMessageDeliveryTime = 0x0E06;
constexpr uint16_t kMessageFlags = 0x0E07;
constexpr uint16_t kMessageSize = 0x0E08;
constexpr uint16_t kMessageStatus = 0x0E17;
constexpr uint16_t kHasAttachments = 0x0E1B;
constexpr uint16_t kNormalizedSubject = 0x0E1D;
constexpr uint16_t kRtfInSync = 0x0E1F;
constexpr uint16_t kExchangeRemoteHeader = 0x0E2A;
constexpr uint16_t kReplItemId = 0x0E30;
constexpr uint16_t kReplChangenum = 0x0E33;
constexpr uint16_t kReplVersionHistory = 0x0E34;
constexpr uint16_t kReplFlags = 0x0E38;
constexpr uint16_t kReplCopiedFromVersionHistory = 0x0E3C;
constexpr uint16_t kReplCopiedFromItemId = 0x0E3D;
// The body exists in three forms under separate IDs: plain text, compressed RTF and HTML.
// kRtfInSync is a separate flag.
constexpr uint16_t kBody = 0x1000;
constexpr uint16_t kRtfCompressed = 0x1009;
constexpr uint16_t kHtml = 0x1013;
constexpr uint16_t kFlagStatus = 0x1090;
constexpr uint16_t kFollowupIcon = 0x1095;
constexpr uint16_t kItemTemporaryFlags = 0x1097;
// Listed after 0x1097 although its value is lower, so the order here does not follow the numbers.
constexpr uint16_t kInternetMessageId = 0x1035;
constexpr uint16_t kInternetCodepage = 0x3FDE;
constexpr uint16_t kMessageCodepage = 0x3FFD;
constexpr uint16_t kSearchKey = 0x300B;
constexpr uint16_t kCreationTime = 0x3007;
constexpr uint16_t kLastModificationTime = 0x3008;
constexpr uint16_t kConversationId = 0x3013;
constexpr uint16_t kSecureSubmitFlags = 0x65C6;
// Properties every object kind can carry, not only messages.
constexpr uint16_t kAccessLevel = 0x0FF7;
constexpr uint16_t kEntryId = 0x0FFF;
constexpr uint16_t kRecordKey = 0x0FF9;
constexpr uint16_t kDisplayName = 0x3001;
constexpr uint16_t kAddrType = 0x3002;
constexpr uint16_t kEmailAddress = 0x3003;
constexpr uint16_t kComment = 0x3004;
constexpr uint16_t kStoreSupportMask = 0x340D;
// The recipient and attachment tables of a message, as opposed to the rows in message.h.
constexpr uint16_t kMessageRecipients = 0x0E12;
constexpr uint16_t kMessageAttachments = 0x0E13;

// Recipients
constexpr uint16_t kRecipientType = 0x0C15;
constexpr uint16_t kResponsibility = 0x0E0F;
// Row and object properties that recipient rows carry alongside kDisplayName, kAddrType and
// kEmailAddress.
constexpr uint16_t kRowId = 0x3000;
constexpr uint16_t kObjectType = 0x0FFE;
constexpr uint16_t kDisplayType = 0x3900;
constexpr uint16_t kSmtpAddress = 0x39FE;
constexpr uint16_t kAddressBookDisplayNamePrintable = 0x39FF;
constexpr uint16_t kSendRichInfo = 0x3A40;
// A separate ID from kDisplayName (0x3001); writers must pick the right one for the object.
constexpr uint16_t kRecipientDisplayName = 0x5FF6;

// Attachments
constexpr uint16_t kAttachSize = 0x0E20;
constexpr uint16_t kAttachNum = 0x0E21;
// Because the same ID carries two types, a reader must check the type stored with the value rather
// than the ID alone.
constexpr uint16_t kAttachDataBin = 0x3701;  // PT_BINARY data, or PT_OBJECT for embedded messages
constexpr uint16_t kAttachEncoding = 0x3702;
constexpr uint16_t kAttachExtension = 0x3703;
constexpr uint16_t kAttachFilename = 0x3704;
// Holds one of the kAttach* method values defined further down.
constexpr uint16_t kAttachMethod = 0x3705;
constexpr uint16_t kAttachLongFilename = 0x3707;
constexpr uint16_t kRenderingPosition = 0x370B;
constexpr uint16_t kAttachMimeTag = 0x370E;
constexpr uint16_t kAttachContentId = 0x3712;
constexpr uint16_t kAttachContentLocation = 0x3713;
// kAttachFlags (0x3714) and kAttachmentFlags (0x7FFD) are different properties despite their
// similar names.
constexpr uint16_t kAttachFlags = 0x3714;
constexpr uint16_t kAttachmentLinkId = 0x7FFA;
constexpr uint16_t kAttachmentFlags = 0x7FFD;
constexpr uint16_t kAttachmentHidden = 0x7FFE;
constexpr uint16_t kAttachmentContactPhoto = 0x7FFF;

// Folders and stores
constexpr uint16_t kContentCount = 0x3602;
// Per-folder counts; the PST hidden counts at 0x6635 and 0x6636 are separate properties.
constexpr uint16_t kContentUnreadCount = 0x3603;
constexpr uint16_t kSubfolders = 0x360A;
constexpr uint16_t kContainerClass = 0x3613;
constexpr uint16_t kAssocContentCount = 0x3617;
// Entry IDs of special folders, kept on the store object.
constexpr uint16_t kIpmSubtreeEntryId = 0x35E0;
constexpr uint16_t kIpmWastebasketEntryId = 0x35E3;
constexpr uint16_t kFinderEntryId = 0x35E7;
constexpr uint16_t kPstHiddenCount = 0x6635;
constexpr uint16_t kPstHiddenUnread = 0x6636;
constexpr uint16_t kLtpParentNid = 0x67F1;
// This ID and the two PST IDs before it fall in the range that, as the comment on
// kPstReceiveFolderNid notes, PST files alone keep.
constexpr uint16_t kPstPassword = 0x67FF;
// The receive folder table's pointer to its folder; PST files alone keep it.
constexpr uint16_t kPstReceiveFolderNid = 0x6605;

// Folder-associated messages (views and forms)
constexpr uint16_t kOfflineAddressBookName = 0x6800;
// These IDs lie in the 0x6800 and 0x7000 blocks, apart from the message IDs above.
constexpr uint16_t kSendOutlookRecallReport = 0x6803;
constexpr uint16_t kOfflineAddressBookTruncatedProperties = 0x6805;
constexpr uint16_t kMapiFormComposeCommand = 0x682F;
constexpr uint16_t kViewDescriptorFlags = 0x7003;
constexpr uint16_t kViewDescriptorLinkTo = 0x7004;
constexpr uint16_t kViewDescriptorViewFolder = 0x7005;
constexpr uint16_t kViewDescriptorName = 0x7006;
constexpr uint16_t kViewDescriptorVersion = 0x7007;

// Contacts
constexpr uint16_t kAccount = 0x3A00;
// Contact IDs sit in the 0x3A00 to 0x3A64 block; gaps in the numbering are IDs this file does not
// use.
constexpr uint16_t kCallbackTelephoneNumber = 0x3A02;
constexpr uint16_t kGeneration = 0x3A05;
constexpr uint16_t kGivenName = 0x3A06;
constexpr uint16_t kGovernmentIdNumber = 0x3A07;
constexpr uint16_t kBusinessTelephoneNumber = 0x3A08;
constexpr uint16_t kHomeTelephoneNumber = 0x3A09;
constexpr uint16_t kInitials = 0x3A0A;
constexpr uint16_t kOrganizationalIdNumber = 0x3A10;
constexpr uint16_t kSurname = 0x3A11;
constexpr uint16_t kCompanyName = 0x3A16;
constexpr uint16_t kTitle = 0x3A17;
constexpr uint16_t kDepartmentName = 0x3A18;
constexpr uint16_t kOfficeLocation = 0x3A19;
constexpr uint16_t kBusiness2TelephoneNumber = 0x3A1B;
constexpr uint16_t kMobileTelephoneNumber = 0x3A1C;
constexpr uint16_t kRadioTelephoneNumber = 0x3A1D;
constexpr uint16_t kCarTelephoneNumber = 0x3A1E;
constexpr uint16_t kOtherTelephoneNumber = 0x3A1F;
constexpr uint16_t kPagerTelephoneNumber = 0x3A21;
constexpr uint16_t kPrimaryFaxNumber = 0x3A23;
constexpr uint16_t kBusinessFaxNumber = 0x3A24;
constexpr uint16_t kHomeFaxNumber = 0x3A25;
constexpr uint16_t kCountry = 0x3A26;
constexpr uint16_t kLocality = 0x3A27;
constexpr uint16_t kStateOrProvince = 0x3A28;
constexpr uint16_t kStreetAddress = 0x3A29;
constexpr uint16_t kPostalCode = 0x3A2A;
constexpr uint16_t kPostOfficeBox = 0x3A2B;
constexpr uint16_t kTelexNumber = 0x3A2C;
constexpr uint16_t kIsdnNumber = 0x3A2D;
constexpr uint16_t kAssistantTelephoneNumber = 0x3A2E;
constexpr uint16_t kHome2TelephoneNumber = 0x3A2F;
constexpr uint16_t kAssistant = 0x3A30;
// Date-valued contact properties; the type travels with the value, as for every ID here.
constexpr uint16_t kWeddingAnniversary = 0x3A41;
constexpr uint16_t kBirthday = 0x3A42;
constexpr uint16_t kHobbies = 0x3A43;
constexpr uint16_t kMiddleName = 0x3A44;
constexpr uint16_t kDisplayNamePrefix = 0x3A45;
constexpr uint16_t kProfession = 0x3A46;
constexpr uint16_t kSpouseName = 0x3A48;
constexpr uint16_t kComputerNetworkName = 0x3A49;
constexpr uint16_t kCustomerId = 0x3A4A;
constexpr uint16_t kTtyTddPhoneNumber = 0x3A4B;
constexpr uint16_t kFtpSite = 0x3A4C;
constexpr uint16_t kManagerName = 0x3A4E;
constexpr uint16_t kNickname = 0x3A4F;
constexpr uint16_t kPersonalHomePage = 0x3A50;
constexpr uint16_t kBusinessHomePage = 0x3A51;
constexpr uint16_t kCompanyMainTelephoneNumber = 0x3A57;
constexpr uint16_t kChildrensNames = 0x3A58;
constexpr uint16_t kHomeAddressCity = 0x3A59;
// The home and other address groups below are normal IDs; the work address fields are named
// properties listed under lid.
constexpr uint16_t kHomeAddressCountry = 0x3A5A;
constexpr uint16_t kHomeAddressPostalCode = 0x3A5B;
constexpr uint16_t kHomeAddressStateOrProvince = 0x3A5C;
constexpr uint16_t kHomeAddressStreet = 0x3A5D;
constexpr uint16_t kOtherAddressCity = 0x3A5F;
constexpr uint16_t kOtherAddressCountry = 0x3A60;
constexpr uint16_t kOtherAddressPostalCode = 0x3A61;
constexpr uint16_t kOtherAddressStateOrProvince = 0x3A62;
constexpr uint16_t kOtherAddressStreet = 0x3A63;
constexpr uint16_t kOtherAddressPostOfficeBox = 0x3A64;

// Outlook profiles: a provider's connection state (4 online, 4100 cached).
constexpr uint16_t kProfileConfigFlags = 0x6601;

// Values of PR_ATTACH_METHOD
constexpr int32_t kAttachByValue = 1;
// Int32 because PR_ATTACH_METHOD holds a 32-bit integer; 5 is the method that pairs with
// Attachment::embedded in message.h.
constexpr int32_t kAttachEmbeddedMsg = 5;
constexpr int32_t kAttachOle = 6;

// Values of PR_RECIPIENT_TYPE
constexpr int32_t kMapiTo = 1;
// Also int32 values, stored in kRecipientType.
constexpr int32_t kMapiCc = 2;
constexpr int32_t kMapiBcc = 3;

}  // namespace mapi::id

// LIDs of named properties (MS-OXPROPS), by property set.
namespace mapi::lid {

// PSETID_Address
constexpr uint32_t kFileUnder = 0x8005;
// A LID names a property only together with its set GUID, here guids::kPsetidAddress; the store
// maps the pair to an ID when writing.
constexpr uint32_t kHasPicture = 0x8015;
constexpr uint32_t kWorkAddressStreet = 0x8045;
constexpr uint32_t kWorkAddressCity = 0x8046;
constexpr uint32_t kWorkAddressState = 0x8047;
constexpr uint32_t kWorkAddressPostalCode = 0x8048;
constexpr uint32_t kWorkAddressCountry = 0x8049;
constexpr uint32_t kInstantMessagingAddress = 0x8062;
// Email1 is described by four LIDs: display name, address type, address and original display name.
constexpr uint32_t kEmail1DisplayName = 0x8080;
constexpr uint32_t kEmail1AddressType = 0x8082;
constexpr uint32_t kEmail1EmailAddress = 0x8083;
constexpr uint32_t kEmail1OriginalDisplayName = 0x8084;
constexpr uint32_t kFreeBusyLocation = 0x80D8;

// PSETID_Task
constexpr uint32_t kTaskStatus = 0x8101;
// These LIDs pair with guids::kPsetidTask.
constexpr uint32_t kPercentComplete = 0x8102;
constexpr uint32_t kTaskStartDate = 0x8104;
constexpr uint32_t kTaskDueDate = 0x8105;
constexpr uint32_t kTaskDateCompleted = 0x810F;
constexpr uint32_t kTaskState = 0x8113;
constexpr uint32_t kTaskComplete = 0x811C;
constexpr uint32_t kTaskOwner = 0x811F;

// PSETID_Appointment
constexpr uint32_t kBusyStatus = 0x8205;
constexpr uint32_t kLocation = 0x8208;
// These LIDs pair with guids::kPsetidAppointment; the start and end are full date-times.
constexpr uint32_t kAppointmentStartWhole = 0x820D;
constexpr uint32_t kAppointmentEndWhole = 0x820E;

// PSETID_Common
constexpr uint32_t kReminderDelta = 0x8501;
// These LIDs pair with guids::kPsetidCommon; kCommonStart and kCommonEnd are distinct from the
// appointment's start and end LIDs.
constexpr uint32_t kReminderTime = 0x8502;
constexpr uint32_t kReminderSet = 0x8503;
constexpr uint32_t kCommonStart = 0x8516;
constexpr uint32_t kCommonEnd = 0x8517;
constexpr uint32_t kReminderSignalTime = 0x8560;

// PSETID_Meeting
constexpr uint32_t kGlobalObjectId = 0x0003;
// These LIDs are small numbers, unlike the 0x8000-range LIDs above, which shows that a LID is not
// itself a property ID. They pair with guids::kPsetidMeeting.
constexpr uint32_t kCleanGlobalObjectId = 0x0023;

}  // namespace mapi::lid
