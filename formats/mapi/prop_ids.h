// Property IDs (MS-OXPROPS) used across the engines. Types travel with the values.
#pragma once

#include <cstdint>

namespace mapi::id {

// Messages
constexpr uint16_t kImportance = 0x0017;
constexpr uint16_t kMessageClass = 0x001A;
constexpr uint16_t kPriority = 0x0026;
constexpr uint16_t kSensitivity = 0x0036;
constexpr uint16_t kSubject = 0x0037;
constexpr uint16_t kClientSubmitTime = 0x0039;
constexpr uint16_t kSentRepresentingSearchKey = 0x003B;
constexpr uint16_t kSentRepresentingEntryId = 0x0041;
constexpr uint16_t kSentRepresentingName = 0x0042;
constexpr uint16_t kConversationTopic = 0x0070;
constexpr uint16_t kConversationIndex = 0x0071;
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
constexpr uint16_t kDisplayTo = 0x0E04;
constexpr uint16_t kMessageDeliveryTime = 0x0E06;
constexpr uint16_t kMessageFlags = 0x0E07;
constexpr uint16_t kMessageSize = 0x0E08;
constexpr uint16_t kHasAttachments = 0x0E1B;
constexpr uint16_t kNormalizedSubject = 0x0E1D;
constexpr uint16_t kRtfInSync = 0x0E1F;
constexpr uint16_t kBody = 0x1000;
constexpr uint16_t kRtfCompressed = 0x1009;
constexpr uint16_t kHtml = 0x1013;
constexpr uint16_t kInternetMessageId = 0x1035;
constexpr uint16_t kInternetCodepage = 0x3FDE;
constexpr uint16_t kMessageCodepage = 0x3FFD;
constexpr uint16_t kSearchKey = 0x300B;
constexpr uint16_t kCreationTime = 0x3007;
constexpr uint16_t kLastModificationTime = 0x3008;
constexpr uint16_t kEntryId = 0x0FFF;
constexpr uint16_t kRecordKey = 0x0FF9;
constexpr uint16_t kDisplayName = 0x3001;
constexpr uint16_t kAddrType = 0x3002;
constexpr uint16_t kEmailAddress = 0x3003;
constexpr uint16_t kComment = 0x3004;
constexpr uint16_t kStoreSupportMask = 0x340D;
constexpr uint16_t kMessageRecipients = 0x0E12;
constexpr uint16_t kMessageAttachments = 0x0E13;

// Recipients
constexpr uint16_t kRecipientType = 0x0C15;
constexpr uint16_t kResponsibility = 0x0E0F;
constexpr uint16_t kRowId = 0x3000;
constexpr uint16_t kObjectType = 0x0FFE;
constexpr uint16_t kDisplayType = 0x3900;
constexpr uint16_t kSmtpAddress = 0x39FE;
constexpr uint16_t kRecipientDisplayName = 0x5FF6;

// Attachments
constexpr uint16_t kAttachSize = 0x0E20;
constexpr uint16_t kAttachNum = 0x0E21;
constexpr uint16_t kAttachDataBin = 0x3701;  // PT_BINARY data, or PT_OBJECT for embedded messages
constexpr uint16_t kAttachEncoding = 0x3702;
constexpr uint16_t kAttachExtension = 0x3703;
constexpr uint16_t kAttachFilename = 0x3704;
constexpr uint16_t kAttachMethod = 0x3705;
constexpr uint16_t kAttachLongFilename = 0x3707;
constexpr uint16_t kRenderingPosition = 0x370B;
constexpr uint16_t kAttachMimeTag = 0x370E;
constexpr uint16_t kAttachContentId = 0x3712;
constexpr uint16_t kAttachContentLocation = 0x3713;
constexpr uint16_t kAttachFlags = 0x3714;
constexpr uint16_t kAttachmentHidden = 0x7FFE;
constexpr uint16_t kAttachmentContactPhoto = 0x7FFF;

// Folders and stores
constexpr uint16_t kContentCount = 0x3602;
constexpr uint16_t kContentUnreadCount = 0x3603;
constexpr uint16_t kSubfolders = 0x360A;
constexpr uint16_t kContainerClass = 0x3613;
constexpr uint16_t kAssocContentCount = 0x3617;
constexpr uint16_t kIpmSubtreeEntryId = 0x35E0;
constexpr uint16_t kIpmWastebasketEntryId = 0x35E3;
constexpr uint16_t kFinderEntryId = 0x35E7;
constexpr uint16_t kPstPassword = 0x67FF;

// Values of PR_ATTACH_METHOD
constexpr int32_t kAttachByValue = 1;
constexpr int32_t kAttachEmbeddedMsg = 5;
constexpr int32_t kAttachOle = 6;

// Values of PR_RECIPIENT_TYPE
constexpr int32_t kMapiTo = 1;
constexpr int32_t kMapiCc = 2;
constexpr int32_t kMapiBcc = 3;

}  // namespace mapi::id
