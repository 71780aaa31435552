// Usage: bench_save_item [recipients...]. Saves one message to each number of recipients (2,500
// and 20,000 unless given) as .msg and as .eml, then one with a 200 MB plain body, each save in
// a child process of its own so that its peak memory is its own. Prints seconds, the peak
// resident memory and what the message itself took before the save began.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/own_figures.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mime/eml_file.h"
#include "formats/msg/msg_file.h"

namespace {

namespace id = mapi::id;
using mapi::PropValue;

// Each byte becomes one UTF-16 unit, which matches the text only for ASCII input.
std::u16string U16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

mapi::Message Message(int recipients, size_t bodyBytes) {
  mapi::Message m;
  m.props.Set(id::kSubject, PropValue::Unicode(u"Quarterly figures"));
  m.props.Set(id::kSenderName, PropValue::Unicode(u"Ann Example"));
  m.props.Set(id::kSenderEmailAddress, PropValue::Unicode(u"ann@example.com"));
  m.props.Set(id::kClientSubmitTime, PropValue::SysTime(134000000000000000LL));
  std::u16string body;
  // A bodyBytes of 0 means a short one-line note.
  if (bodyBytes == 0) {
    body = u"A short note to everyone.\r\n";
  } else {
    const std::u16string line = u"A line of a very long plain body, written again and again.\r\n";
    // Both the reserve and the loop count UTF-16 units, so 200 << 20 asks for about 200 million
    // characters, twice that in bytes; the loop stops before the line that would pass the limit.
    body.reserve(bodyBytes);
    while (body.size() + line.size() <= bodyBytes) body += line;
  }
  m.props.Set(id::kBody, PropValue::Unicode(std::move(body)));
  for (int i = 0; i < recipients; ++i) {
    // Drops the leading 1 to get five zero-padded digits; for example, i = 42 gives "100042",
    // which becomes "00042".
    const std::string n = std::to_string(100000 + i).substr(1);
    mapi::Recipient r;
    r.props.Set(id::kDisplayName, PropValue::Unicode(U16("Person " + n + " of the team")));
    r.props.Set(id::kEmailAddress, PropValue::Unicode(U16("person" + n + "@example.com")));
    r.props.Set(id::kAddrType, PropValue::Unicode(u"SMTP"));
    // Every tenth recipient (i = 9, 19, ...) is Cc and the rest are To.
    r.props.Set(id::kRecipientType, PropValue::Int32(i % 10 == 9 ? id::kMapiCc : id::kMapiTo));
    m.recipients.push_back(std::move(r));
  }
  return m;
}

// One save in this process; prints its line.
int Save(const std::string& format, int recipients, size_t bodyBytes, const std::filesystem::path& file) {
  const mapi::Message message = Message(recipients, bodyBytes);
  // Taken after the message is built, so this figure is what the message alone held.
  const double before = bench::PeakRssMb();
  const auto start = std::chrono::steady_clock::now();
  if (format == "msg")
    msg::WriteMsgFile(file.string(), message, msg::MsgFormat::kUnicode);
  else
    mime::WriteEmlFile(file.string(), message);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double size = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  // bodyBytes >> 20 prints the body in MB; 0 for the short note.
  std::printf("%-4s %6d recipients %4zu MB body: %8.2f s  peak %7.1f MB (message %6.1f MB)  file %7.1f MB\n",
              format.c_str(), recipients, bodyBytes >> 20, seconds, bench::PeakRssMb(), before, size);
  std::fflush(stdout);
  // Each file is removed at once so that saves do not pile up in the folder.
  std::filesystem::remove(file);
  return 0;
}

int InChild(const std::string& format, int recipients, size_t bodyBytes, const std::filesystem::path& dir) {
  // Flushes before fork so that buffered output is not written by both processes.
  std::fflush(stdout);
  const pid_t pid = fork();
  // _exit skips the child's exit handlers and stdio flushing; Save has already flushed its line.
  if (pid == 0) _exit(Save(format, recipients, bodyBytes, dir / ("item." + format)));
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal or a non-zero exit counts as a failed save.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("%-4s %6d recipients: the save failed\n", format.c_str(), recipients);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {2500, 20000};
  // The process id keeps concurrent runs in separate folders.
  const auto dir = std::filesystem::temp_directory_path() / ("bench-save-item-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int failed = 0;
  for (int count : counts)
    for (const char* format : {"msg", "eml"}) failed += InChild(format, count, 0, dir);
  // The 200 MB body is saved with a single recipient, once per format.
  for (const char* format : {"msg", "eml"}) failed += InChild(format, 1, size_t{200} << 20, dir);
  std::filesystem::remove_all(dir);
  // The exit code is the number of failed saves.
  return failed;
}
