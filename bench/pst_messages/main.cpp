// Writes 20,000 messages into one Unicode PST (small text mails, HTML mails with two
// attachments, 1% with a 5 MB attachment), then reads them all back; prints messages per
// second each way, file size against payload, and peak memory as the file grows.
// bench_pst_messages [count] [folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/own_figures.h"
#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"

using namespace pst;
using Clock = std::chrono::steady_clock;

namespace {
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Fills size bytes from a linear congruential generator, keeping bits 16 to 23 of each state, so
// the same seed always gives the same bytes and each attachment gets its own.
mapi::Bytes Data(size_t size, uint32_t seed) {
  mapi::Bytes out(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

// Adds to payload only what the message carries as content: body and subject at two bytes per
// UTF-16 unit, the HTML bytes and each attachment's size; the recipient and property overhead are
// left out.
mapi::Message MakeMessage(uint32_t i, uint64_t& payload) {
  mapi::Message m;
  // The letter cycles with i % 26; for example, i = 27 gives "Message B number".
  const std::u16string subject = u"Message " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u" number";
  m.props.Set(mapi::id::kMessageClass, mapi::PropValue::Unicode(u"IPM.Note"));
  m.props.Set(mapi::id::kSubject, mapi::PropValue::Unicode(subject));
  // Every message gets its own delivery time, rising with i.
  m.props.Set(mapi::id::kMessageDeliveryTime, mapi::PropValue::SysTime(132500000000000000 + int64_t{i} * 10000000));
  m.props.Set(mapi::id::kSenderName, mapi::PropValue::Unicode(u"Sender Name"));
  // Bodies run from 400 to 2,399 units; for example, i = 2,500 gives 400 + 500 = 900.
  const std::u16string body(400 + i % 2000, u'x');
  m.props.Set(mapi::id::kBody, mapi::PropValue::Unicode(body));
  payload += body.size() * 2 + subject.size() * 2;
  mapi::Recipient r;
  r.props.Set(mapi::id::kDisplayName, mapi::PropValue::Unicode(u"Someone"));
  r.props.Set(mapi::id::kEmailAddress, mapi::PropValue::Unicode(u"someone@example.com"));
  r.props.Set(mapi::id::kRecipientType, mapi::PropValue::Int32(1));
  m.recipients.push_back(r);
  // Only odd messages carry HTML and attachments, so half of them do.
  if (i % 2 == 1) {
    const std::string html = "<html><body>" + std::string(2000 + i % 3000, 'h') + "</body></html>";
    m.props.Set(mapi::id::kHtml, mapi::PropValue::Binary(mapi::Bytes(html.begin(), html.end())));
    payload += html.size();
    for (int a = 0; a < 2; ++a) {
      mapi::Attachment att;
      att.props.Set(mapi::id::kAttachLongFilename, mapi::PropValue::Unicode(u"file.bin"));
      // The first attachment of messages with i % 100 == 1 (1, 101, 201, all odd) is 5 << 20 =
      // 5,242,880 bytes, which is 1% of messages; the rest are 20,000 to 79,999 bytes, for example
      // i = 3 gives 20,000 + 111.
      const size_t size = i % 100 == 1 && a == 0 ? 5u << 20 : 20000 + (i * 37) % 60000;
      att.props.Set(mapi::id::kAttachDataBin, mapi::PropValue::Binary(Data(size, i * 2 + a)));
      payload += size;
      m.attachments.push_back(att);
    }
  }
  return m;
}
}  // namespace

int main(int argc, char** argv) {
  // strtoul yields 0 for a non-number, and count / 4 is then 0 as well.
  const uint32_t count = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 20000;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const std::string path = (folder / "bench_messages.pst").string();
  // Starts from no file, so Create never meets an earlier run's store.
  std::filesystem::remove(path);
  constexpr uint32_t kPerCommit = 500;

  uint64_t payload = 0;
  double memoryAtQuarter = 0;
  // Ids are kept in write order so the read pass fetches exactly the written messages.
  std::vector<ndb::Nid> ids;
  auto start = Clock::now();
  {
    auto store = messaging::Store::Create(path, ndb::FileFormat::Unicode, u"Benchmark");
    const ndb::Nid inbox = store->CreateFolder(store->IpmSubtree(), u"Inbox", u"IPF.Note");
    for (uint32_t i = 0; i < count; ++i) {
      ids.push_back(store->AddMessage(inbox, MakeMessage(i, payload)));
      // Every 500th message commits; the commit after the loop covers the rest, for example 20,000
      // messages give 40 commits in the loop plus one.
      if ((i + 1) % kPerCommit == 0) store->Commit();
      // For 20,000 messages this samples at i = 5,000.
      if (i == count / 4) memoryAtQuarter = bench::PeakRssMb();
    }
    store->Commit();
  }
  const double writeSeconds = Seconds(start);
  const double memoryAfterWrite = bench::PeakRssMb();

  start = Clock::now();
  uint64_t readBytes = 0;
  {
    auto store = messaging::Store::Open(path, false);
    for (ndb::Nid id : ids) {
      const mapi::Message m = store->ReadMessage(id);
      // Only attachment bytes are summed, which reads back every attachment's data.
      for (const auto& a : m.attachments) readBytes += a.props.Get(mapi::id::kAttachDataBin)->As<mapi::Bytes>()->size();
    }
  }
  const double readSeconds = Seconds(start);
  // Sizes are reported in MiB, the same unit as the payload.
  const double fileMb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::printf("messages:      %u (commit every %u)\n", count, kPerCommit);
  std::printf("write:         %.0f messages/s (%.1f s)\n", count / writeSeconds, writeSeconds);
  std::printf("read:          %.0f messages/s (%.1f s, %.0f MB of attachments)\n", count / readSeconds, readSeconds,
              static_cast<double>(readBytes) / (1 << 20));
  std::printf("file size:     %.0f MB for %.0f MB of payload (%.2fx)\n", fileMb,
              static_cast<double>(payload) / (1 << 20), fileMb / (static_cast<double>(payload) / (1 << 20)));
  std::printf("peak memory:   %.0f MB after a quarter, %.0f MB after writing, %.0f MB after reading\n", memoryAtQuarter,
              memoryAfterWrite, bench::PeakRssMb());
  std::filesystem::remove(path);
  return 0;
}
