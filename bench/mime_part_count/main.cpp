// bench_mime_part_count: counts the parts of messages that an export meets and of messages made
// to be costly, each many times over, and prints the time per message and the rate in MB/s.
// Usage: bench_mime_part_count [rounds]
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/common/own_figures.h"
#include "formats/mime/eml_file.h"
#include "formats/mime/mime_cost.h"

namespace {

// Base64 lines of 76 characters, as mail programs write attachments.
std::string Base64Lines(size_t bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(bytes + bytes / 38);
  for (size_t i = 0; i < bytes; ++i) {
    out += kAlphabet[(i * 37 + i / 11) % 64];
    if (i % 76 == 75) out += "\r\n";
  }
  return out + "\r\n";
}

std::string Headers(const std::string& contentType) {
  return "From: Ann <ann@example.com>\r\nTo: Bob <bob@example.com>\r\nSubject: Figures\r\n"
         "Date: Mon, 10 Mar 2025 09:00:00 +0000\r\nMIME-Version: 1.0\r\nContent-Type: " +
         contentType + "\r\n\r\n";
}

// A text body and one attachment of the given size.
std::string WithAttachment(size_t bytes) {
  return Headers("multipart/mixed; boundary=\"=_outer\"") +
         "--=_outer\r\nContent-Type: multipart/alternative; boundary=\"=_inner\"\r\n\r\n"
         "--=_inner\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe figures are attached.\r\n"
         "--=_inner\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>The figures are attached.</p>\r\n"
         "--=_inner--\r\n"
         "--=_outer\r\nContent-Type: application/pdf; name=figures.pdf\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=figures.pdf\r\n\r\n" +
         Base64Lines(bytes) + "--=_outer--\r\n";
}

std::string ManyParts(int parts) {
  std::string text = Headers("multipart/mixed; boundary=b");
  for (int i = 0; i < parts; ++i) text += "--b\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n";
  return text + "--b--\r\n";
}

// Multiparts nested as deep as a parser goes, then lines that look like delimiters of none.
std::string DeepWithDashLines(int levels, int lines) {
  std::string text = Headers("multipart/mixed; boundary=\"level0\"");
  for (int i = 1; i < levels; ++i)
    text += "--level" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"level" +
            std::to_string(i) + "\"\r\n\r\n";
  text += "--level" + std::to_string(levels - 1) + "\r\nContent-Type: text/plain\r\n\r\n";
  for (int i = 0; i < lines; ++i) text += "--levelX\r\n";
  return text;
}

// A multipart whose Content-Type field names parameters each of its own name, in the given bytes.
std::string ManyParameters(size_t bytes) {
  std::string field = "multipart/mixed; boundary=b";
  for (int i = 0; field.size() + 12 < bytes; ++i) field += "; p" + std::to_string(i) + "=v";
  return Headers(field) + "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n--b--\r\n";
}

void Report(const char* what, const std::string& message, int rounds) {
  int64_t parts = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) parts = mime::CountMimeParts(message, mime::kMaxMimeParts);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-48s %9.3f ms each %9.0f MB/s  (%lld parts)\n", what, seconds * 1000 / rounds,
              message.size() * double(rounds) / seconds / 1e6, static_cast<long long>(parts));
}

// The whole import: counted, parsed and turned into an item.
void ReportRead(const char* what, const std::string& message) {
  const auto start = std::chrono::steady_clock::now();
  const mapi::Message read = mime::ReadEml(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-48s %9.3f ms\n", what, seconds * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::stoi(argv[1]) : 20;
  Report("text and a 100 KB attachment", WithAttachment(100 * 1024), rounds * 50);
  Report("text and a 25 MB attachment", WithAttachment(25 * 1024 * 1024), rounds);
  Report("9,999 small parts", ManyParts(9999), rounds);
  Report("200,000 small parts, refused", ManyParts(200000), rounds);
  Report("a Content-Type field of 262,000 bytes", ManyParameters(262000), 1);
  ReportRead("the same read by the import", ManyParameters(262000));
  Report("1,000 levels deep, then 200,000 dash lines", DeepWithDashLines(1000, 200000), 1);
  std::printf("peak memory %.1f MB\n", bench::PeakRssMb());
  return 0;
}
