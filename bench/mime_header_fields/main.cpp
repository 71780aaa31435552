// bench_mime_header_fields: imports raw MIME items made of header fields, as Tidemark imports the
// MIME copy of an item, at growing sizes, each in a process of its own; prints per item size and
// shape whether it was read or refused, the time and the peak memory (also as a multiple of the
// item's size). Items of tiny fields, of lines that begin with a colon or of addresses are refused
// before the parser makes an object of each; address lists the parser would read in time in the
// square of their length (names without domains, names of two words) or nest on its stack (groups)
// are refused before it reads them; so is a subject of the whole size. Items of the most fields
// allowed, each as long as the size needs, are read.
// Usage: bench_mime_header_fields [largest size in MB]     (256 unless given)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/common/own_figures.h"
#include "formats/mime/eml_file.h"

namespace {

constexpr size_t kMegabyte = 1024 * 1024;

// Fields of the given value length, as many as fill the size.
std::string Fields(size_t size, size_t valueLength) {
  const std::string field = "X-A: " + std::string(valueLength, 'v') + "\r\n";
  std::string text = "Subject: Fields\r\n";
  text.reserve(size + field.size());
  while (text.size() + field.size() < size) text += field;
  return text + "\r\nbody\r\n";
}

// Lines that fill the size after the first field.
std::string Lines(size_t size, const std::string& line) {
  std::string text = "Subject: Lines\r\n";
  text.reserve(size + line.size());
  while (text.size() + line.size() < size) text += line;
  return text + "\r\nbody\r\n";
}

// One To field that fills the size with the item given, after its first address.
std::string Addresses(size_t size, const std::string& item) {
  std::string text = "Subject: Addresses\r\nTo: a@x.org";
  text.reserve(size + item.size());
  while (text.size() + item.size() + 20 < size) text += item;
  return text + "\r\n\r\nbody\r\n";
}

// Writes the item to the file and reads it in a child process, which starts without the item in
// its memory; prints one line about it.
void Measure(const char* shape, std::string message, const std::filesystem::path& file) {
  std::ofstream(file, std::ios::binary).write(message.data(), static_cast<std::streamsize>(message.size()));
  const size_t size = message.size();
  std::string().swap(message);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    const auto start = std::chrono::steady_clock::now();
    std::string outcome = "read";
    try {
      mime::ReadEmlFile(file.string());
    } catch (const mime::MimeError& e) {
      outcome = std::string("refused (") + e.what() + ")";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double sizeMb = static_cast<double>(size) / kMegabyte;
    const double peak = bench::PeakRssMb();
    std::printf("%-26s %8.2f MB %8.2f s  peak %7.1f MB (%5.1f x)  %s\n", shape, sizeMb, seconds, peak, peak / sizeMb,
                outcome.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::filesystem::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t largest = argc > 1 ? std::stoul(argv[1]) : 256;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench_mime_header_fields." + std::to_string(getpid()) + ".eml");
  for (size_t size = kMegabyte / 16; size <= largest * kMegabyte; size *= 4) {
    Measure("fields of 8 bytes", Fields(size, 1), file);
    Measure("lines of \": y\"", Lines(size, ": y\r\n"), file);
    Measure("addresses in one field", Addresses(size, ",\r\n a@x.org"), file);
    Measure("names without domains", Addresses(size, ",a"), file);
    Measure("names of two words", Addresses(size, ",a b"), file);
    Measure("groups nested", Addresses(size, ",a:"), file);
    Measure("subject of the whole size", "Subject: " + std::string(size, 'S') + "\r\n\r\nbody\r\n", file);
    // The most fields allowed, each as long as the size needs.
    Measure("100,000 fields", Fields(size, size / mime::kMaxMimeHeaderFields), file);
  }
  return 0;
}
