// Writes 10,000 messages of mixed shapes as .eml files, reads them back, and prints the rate
// of each direction. Usage: bench_eml [count] [folder]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "formats/mapi/prop_ids.h"
#include "formats/mime/eml_file.h"

namespace {

namespace id = mapi::id;
using mapi::PropValue;

// Builds an attachment stored by value, with a name, a MIME type and, when cid is non-empty, a
// content id. Its bytes follow i*31+7 mod 256, so bytes 0, 1 and 2 hold 7, 38 and 69.
mapi::Attachment File(const std::u16string& name, const std::u16string& type, size_t size, const std::u16string& cid) {
  mapi::Attachment a;
  a.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachByValue));
  a.props.Set(id::kAttachLongFilename, PropValue::Unicode(name));
  a.props.Set(id::kAttachMimeTag, PropValue::Unicode(type));
  if (!cid.empty()) a.props.Set(id::kAttachContentId, PropValue::Unicode(cid));
  mapi::Bytes data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  a.props.Set(id::kAttachDataBin, PropValue::Binary(std::move(data)));
  return a;
}

// Shapes in turn: plain text, HTML with an inline picture, attachments, a forwarded message.
mapi::Message Shape(int n) {
  mapi::Message m;
  // The letter cycles from A to Z with n, and every subject carries non-ASCII characters.
  m.props.Set(id::kSubject, PropValue::Unicode(u"Message " + std::u16string(1, char16_t(u'A' + n % 26)) + u" \u00e9t\u00e9"));
  m.props.Set(id::kSenderName, PropValue::Unicode(u"Ann Example"));
  m.props.Set(id::kSenderEmailAddress, PropValue::Unicode(u"ann@example.com"));
  // Each shape's submit time lies n steps of 10000000 after a fixed base, so the four shapes
  // differ.
  m.props.Set(id::kClientSubmitTime, PropValue::SysTime(134000000000000000LL + n * 10000000LL));
  mapi::Recipient r;
  r.props.Set(id::kDisplayName, PropValue::Unicode(u"Bob"));
  r.props.Set(id::kEmailAddress, PropValue::Unicode(u"bob@example.com"));
  r.props.Set(id::kRecipientType, PropValue::Int32(id::kMapiTo));
  m.recipients.push_back(r);
  std::u16string body;
  // Forty equal lines, each with a non-ASCII letter, give every shape the same text body.
  for (int i = 0; i < 40; ++i) body += u"A line of ordinary mail text, with a caf\u00e9 in it.\r\n";
  m.props.Set(id::kBody, PropValue::Unicode(body));
  // n % 4 picks the shape: 0 is text only, 1 adds HTML whose picture is referenced as cid:img1, 2
  // adds two files, and 3 adds a forwarded message.
  switch (n % 4) {
    case 1: {
      std::string html = "<html><body><p>Hello</p><img src=\"cid:img1\"></body></html>";
      m.props.Set(id::kHtml, PropValue::Binary(mapi::Bytes(html.begin(), html.end())));
      m.attachments.push_back(File(u"img.png", u"image/png", 4000, u"img1"));
      break;
    }
    case 2:
      m.attachments.push_back(File(u"report.pdf", u"application/pdf", 20000, u""));
      m.attachments.push_back(File(u"invite.ics", u"text/calendar", 600, u""));
      break;
    case 3: {
      mapi::Attachment forwarded;
      forwarded.props.Set(id::kAttachMethod, PropValue::Int32(id::kAttachEmbeddedMsg));
      // Embeds the previous shape: Shape(3) embeds Shape(2) with its two attachments, so the
      // recursion goes one level deep.
      forwarded.embedded = std::make_shared<mapi::Message>(Shape(n - 1));
      m.attachments.push_back(forwarded);
      break;
    }
  }
  return m;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
  std::filesystem::path dir = argc > 2 ? std::filesystem::path(argv[2])
                                       : std::filesystem::temp_directory_path() /
                                             ("bench-eml-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<mapi::Message> messages;
  // Only four messages are built, so building them stays out of the export timing.
  for (int i = 0; i < 4; ++i) messages.push_back(Shape(i));

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i)
    mime::WriteEmlFile((dir / (std::to_string(i) + ".eml")).string(), messages[i % 4]);
  double exportSeconds = Seconds(start);

  start = std::chrono::steady_clock::now();
  size_t attachments = 0;
  for (int i = 0; i < count; ++i)
    attachments += mime::ReadEmlFile((dir / (std::to_string(i) + ".eml")).string()).attachments.size();
  double importSeconds = Seconds(start);

  std::printf("eml export: %d files in %.2f s, %.0f files/s\n", count, exportSeconds, count / exportSeconds);
  std::printf("eml import: %d files in %.2f s, %.0f files/s (%zu attachments)\n", count, importSeconds,
              count / importSeconds, attachments);
  // A folder given on the command line is kept, and only the generated temporary one is removed.
  if (argc <= 2) std::filesystem::remove_all(dir);
  return 0;
}
