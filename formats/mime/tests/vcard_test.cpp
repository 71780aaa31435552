// Contacts' cards as vobject (python3-vobject) reads them: each field whole, the dates as the
// user entered them, the photo's bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <glib.h>

#include "common/testing/scoped_time_zone.h"
#include "common/testing/python_script.h"
#include "formats/mapi/guid.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/time.h"
#include "formats/mime/vcard.h"

namespace mime {
namespace {

namespace id = mapi::id;
namespace lid = mapi::lid;
using mapi::PropValue;

// A SysTime value for a UTC moment, built through GLib's Unix seconds and converted to a FILETIME.
PropValue Utc(int year, int month, int day, int hour, int minute) {
  GDateTime* time = g_date_time_new_utc(year, month, day, hour, minute, 0);
  const int64_t seconds = g_date_time_to_unix(time);
  g_date_time_unref(time);
  return PropValue::SysTime(*mapi::UnixSecondsToFiletime(seconds));
}

// A named property of the address property set, identified by its LID.
mapi::PropName Address(uint32_t lidValue) { return {mapi::guids::kPsetidAddress, lidValue}; }

// Writes the card to a per-process temporary file, runs the vobject reader on it, removes the file
// and returns what the reader printed.
std::string CardAsVobjectReadsIt(const std::string& card) {
  const auto path = std::filesystem::temp_directory_path() / ("vcard-test-" + std::to_string(::getpid()) + ".vcf");
  // Binary mode writes the card's CRLF line ends unchanged.
  std::ofstream(path, std::ios::binary) << card;
  // The photo is a data URI, whose comma vobject (a reader of vCard 3) takes for a list's: its
  // line is read through vobject's content line parser alone.
  const char kReader[] = R"(import base64, io, sys, vobject
text = open(sys.argv[1], encoding='utf-8').read()
card = vobject.readOne(text)
print('version', card.version.value)
print('n', card.n.value.family, '|', card.n.value.given, '|', card.n.value.additional, '|', card.n.value.prefix, '|', card.n.value.suffix)
for key in ('fn', 'org', 'email', 'bday', 'anniversary', 'note', 'categories'):
    for line in card.contents.get(key, []):
        print(key, line.value)
for line in card.contents['related']:
    print('related', line.params['TYPE'][0], line.value)
photo = [vobject.base.textLineToContentLine(line, n) for line, n in vobject.base.getLogicalLines(io.StringIO(text))]
kind, data = next(line.value for line in photo if line.name == 'PHOTO').split(',', 1)
print('photo', kind, base64.b64decode(data).hex())
)";
  int status = -1;
  const std::string output = common::testing::RunPythonScript(kReader, path.string(), status);
  std::filesystem::remove(path);
  // A failing script's output carries Python's error, which is shown with the failure.
  EXPECT_EQ(status, 0) << output;
  return output;
}

TEST(VCard, ReadersSeeEveryFieldOfTheContact) {
  const common::testing::ScopedTimeZone zone("XST-2");  // two hours east of UTC all year
  mapi::Message contact;
  auto& props = contact.props;
  props.Set(id::kMessageClass, PropValue::Unicode(u"IPM.Contact"));
  // The display name is the first choice for FN, so FN reads it unchanged.
  props.Set(id::kDisplayName, PropValue::Unicode(u"Dr. Zo\u00EB Doe"));
  props.Set(id::kGivenName, PropValue::Unicode(u"Zo\u00EB"));
  props.Set(id::kSurname, PropValue::Unicode(u"Doe"));
  props.Set(id::kDisplayNamePrefix, PropValue::Unicode(u"Dr."));
  props.Set(id::kGeneration, PropValue::Unicode(u"Jr."));
  // A comma in one ORG component and a semicolon in the other must not split them: vobject returns
  // exactly two components.
  props.Set(id::kCompanyName, PropValue::Unicode(u"Acme, Inc."));
  props.Set(id::kDepartmentName, PropValue::Unicode(u"R&D; Labs"));
  props.Set(Address(lid::kEmail1EmailAddress), PropValue::Unicode(u"zoe@example.com"));
  // 07:30 UTC is 09:30 two hours east, printed as 19850412T093000: the local moment, with the time
  // of day kept.
  props.Set(id::kBirthday, Utc(1985, 4, 12, 7, 30));
  // 13:00 UTC reads back as 15:00 local.
  props.Set(id::kWeddingAnniversary, Utc(2010, 6, 12, 13, 0));
  props.Set(id::kSpouseName, PropValue::Unicode(u"John, \"Jack\" Doe"));
  // Each child becomes its own RELATED line, with the semicolon and non-ASCII letters intact.
  props.Set(id::kChildrensNames, PropValue::MultiUnicode({u"Ann", u"Bob; Jr.", u"J\u00FCrgen \u5B50"}));
  // The line break and backslash must come back as themselves in NOTE.
  props.Set(id::kBody, PropValue::Unicode(u"Line one\r\nC:\\path"));
  // Each keyword is one category; the comma in the second stays inside it.
  props.Set(mapi::PropName{mapi::guids::kPsPublicStrings, u"Keywords"},
            PropValue::MultiUnicode({u"Family", u"Plan, Review"}));
  mapi::Attachment photo;
  // With no MIME tag set, the photo's media type comes from this name; the expected URI reads
  // image/jpeg.
  photo.props.Set(id::kAttachLongFilename, PropValue::Unicode(u"ContactPicture.jpg"));
  // Only attachments flagged as the contact photo, with data, become PHOTO.
  photo.props.Set(id::kAttachmentContactPhoto, PropValue::Boolean(true));
  const mapi::Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x2C, 0xFF, 0xD9};
  photo.props.Set(id::kAttachDataBin, PropValue::Binary(jpeg));
  contact.attachments.push_back(photo);

  // No middle name is set, so N's third component is empty; the photo's hex must be the bytes
  // stored above.
  EXPECT_EQ(CardAsVobjectReadsIt(WriteVCard(contact)),
            "version 4.0\n"
            "n Doe | Zo\u00EB |  | Dr. | Jr.\n"
            "fn Dr. Zo\u00EB Doe\n"
            "org ['Acme, Inc.', 'R&D; Labs']\n"
            "email zoe@example.com\n"
            "bday 19850412T093000\n"
            "anniversary 20100612T150000\n"
            "note Line one\nC:\\path\n"
            "categories ['Family', 'Plan, Review']\n"
            "related spouse John, \"Jack\" Doe\n"
            "related child Ann\n"
            "related child Bob; Jr.\n"
            "related child J\u00FCrgen \u5B50\n"
            "photo data:image/jpeg;base64 ffd8ffe000104a464946002cffd9\n");
}

}  // namespace
}  // namespace mime
