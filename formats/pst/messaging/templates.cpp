#include "formats/pst/messaging/templates.h"

namespace pst::messaging::templates {

namespace {
std::vector<mapi::PropTag> FromRaw(std::initializer_list<uint32_t> raw) {
  std::vector<mapi::PropTag> out;
  for (uint32_t r : raw) out.push_back(mapi::PropTag::FromRaw(r));
  return out;
}
}  // namespace

const std::vector<mapi::PropTag>& HierarchyColumns() {
  static const auto columns = FromRaw({0x0E300102, 0x0E330014, 0x0E340102, 0x0E380003, 0x3001001F, 0x36020003,
                                       0x36030003, 0x360A000B, 0x3613001F, 0x66350003, 0x66360003});
  return columns;
}

const std::vector<mapi::PropTag>& ContentsColumns() {
  static const auto columns = FromRaw({0x00170003, 0x001A001F, 0x00360003, 0x0037001F, 0x00390040, 0x0042001F,
                                       0x0057000B, 0x0058000B, 0x0070001F, 0x00710102, 0x0E03001F, 0x0E04001F,
                                       0x0E060040, 0x0E070003, 0x0E080003, 0x0E170003, 0x0E300102, 0x0E330014,
                                       0x0E340102, 0x0E380003, 0x0E3C0102, 0x0E3D0102, 0x10970003, 0x30080040,
                                       0x30130102, 0x65C60003});
  return columns;
}

const std::vector<mapi::PropTag>& AssocContentsColumns() {
  static const auto columns = FromRaw({0x001A001F, 0x0E070003, 0x0E170003, 0x3001001F, 0x6800001F, 0x6803000B,
                                       0x68051003, 0x682F001F, 0x70030003, 0x70040102, 0x70050102, 0x7006001F,
                                       0x70070003});
  return columns;
}

const std::vector<mapi::PropTag>& SearchContentsColumns() {
  static const auto columns = FromRaw({0x00170003, 0x001A001F, 0x00360003, 0x0037001F, 0x0042001F, 0x0057000B,
                                       0x0058000B, 0x0E03001F, 0x0E04001F, 0x0E05001F, 0x0E060040, 0x0E070003,
                                       0x0E080003, 0x0E170003, 0x0E2A000B, 0x30080040, 0x67F10003});
  return columns;
}

const std::vector<mapi::PropTag>& ReceiveFolderColumns() {
  static const auto columns = FromRaw({0x001A001F, 0x66050003});
  return columns;
}

const std::vector<mapi::PropTag>& RecipientColumns() {
  static const auto columns = FromRaw({0x0C150003, 0x0E0F000B, 0x0FF90102, 0x0FFE0003, 0x0FFF0102, 0x3001001F,
                                       0x3002001F, 0x3003001F, 0x300B0102, 0x39000003, 0x39FF001F, 0x3A40000B});
  return columns;
}

const std::vector<mapi::PropTag>& AttachmentColumns() {
  static const auto columns = FromRaw({0x0E200003, 0x3704001F, 0x37050003, 0x370B0003});
  return columns;
}

}  // namespace pst::messaging::templates
