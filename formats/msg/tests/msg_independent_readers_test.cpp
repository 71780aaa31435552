// Our .msg files as independent readers see them: python3-olefile for the compound file and its
// streams, msgconvert (Email::Outlook::Message) for the message they hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "formats/msg/msg_file.h"
#include "sample_messages.h"

namespace msg {
namespace {

class MsgIndependentReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("msg-olefile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The listing lines of the checker for the message saved in the given format.
  std::set<std::string> List(const mapi::Message& message, MsgFormat format) {
    const std::string path = Save(message, format);
    const char* source = std::getenv("TIDEMARK_SOURCE_DIR");
    return Run(std::string("/usr/bin/python3 ") + (source ? source : ".") + "/formats/msg/tests/check_msg.py '" +
               path + "'");
  }

  // The lines of the MIME message that msgconvert makes of the saved message.
  std::set<std::string> Convert(const mapi::Message& message, MsgFormat format) {
    const std::string path = Save(message, format);
    return Run("/usr/bin/msgconvert --outfile - '" + path + "'");
  }

  std::string Save(const mapi::Message& message, MsgFormat format) {
    const std::string path = (dir_ / "item.msg").string();
    WriteMsgFile(path, message, format);
    return path;
  }

  static std::set<std::string> Run(const std::string& command) {
    std::set<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.insert(line);
    }
    EXPECT_EQ(::pclose(pipe), 0) << "the independent reader failed: " << command;
    return lines;
  }

  std::filesystem::path dir_;
};

mapi::Message Sample(const std::string& name) {
  for (auto& s : testing::SampleMessages())
    if (s.name == name) return s.message;
  return {};
}

TEST_F(MsgIndependentReaders, UnicodeFileHasTheStreamsOutlookWrites) {
  auto lines = List(Sample("attachments and embedded messages"), MsgFormat::kUnicode);
  const char* expected[] = {
      "storage / 00020D0B-0000-0000-C000-000000000046",
      // reserved, next recipient and attachment IDs, their counts, reserved
      "header  0000000000000000030000000300000003000000030000000000000000000000",
      // "Attachments": 11 UTF-16 units, size counts the terminator
      "stream __substg1.0_0037001F 22",
      "entry  0037001F 00000006 1800000000000000",
      "entry  00170003 00000006 0200000000000000",
      "entry  340D0003 00000006 0000040000000000",
      "storage __recip_version1.0_#00000000 ",  // no class ID, as Outlook leaves it
      "header __recip_version1.0_#00000002 0000000000000000",
      "entry __recip_version1.0_#00000002 0C150003 00000006 0300000000000000",
      "stream __attach_version1.0_#00000000/__substg1.0_37010102 5000",
      "entry __attach_version1.0_#00000001 37010102 00000006 0000000000000000",
      "entry __attach_version1.0_#00000002 3701000D 00000006 ffffffff00000000",
      "storage __attach_version1.0_#00000002/__substg1.0_3701000D 00020D0B-0000-0000-C000-000000000046",
      // the embedded message: a 24-byte header with one recipient and one attachment
      "header __attach_version1.0_#00000002/__substg1.0_3701000D 000000000000000001000000010000000100000001000000",
      "stream __attach_version1.0_#00000002/__substg1.0_3701000D/__recip_version1.0_#00000000/__substg1.0_3001001F 6",
      "entry __attach_version1.0_#00000002/__substg1.0_3701000D 80000003 00000006 0700000000000000",
      "stream __nameid_version1.0/__substg1.0_00020102 16",
      "stream __nameid_version1.0/__substg1.0_00030102 8",
      "stream __nameid_version1.0/__substg1.0_00040102 0",
  };
  for (const char* line : expected) EXPECT_TRUE(lines.count(line)) << line;
}

TEST_F(MsgIndependentReaders, AnsiFileStoresStringsInTheCodePage) {
  auto lines = List(Sample("plain note"), MsgFormat::kAnsi);
  const char* expected[] = {
      "stream __substg1.0_0037001E 9",  // "Hello été" in Windows-1252
      "entry  0037001E 00000006 0a00000000000000",
      "stream __substg1.0_001A001E 8",
  };
  for (const char* line : expected) EXPECT_TRUE(lines.count(line)) << line;
  for (const auto& line : lines) EXPECT_EQ(line.find("001F"), std::string::npos) << line;
}

TEST_F(MsgIndependentReaders, NamedPropertyMapAsOutlookKeepsIt) {
  auto lines = List(Sample("named properties"), MsgFormat::kUnicode);
  const char* expected[] = {
      // six names, the recipient's included, 8 bytes each
      "stream __nameid_version1.0/__substg1.0_00030102 48",
      // GUIDs other than PS_MAPI and PS_PUBLIC_STRINGS: common, internet headers, appointment
      "stream __nameid_version1.0/__substg1.0_00020102 48",
      // "Keywords" (16 bytes) and "x-mailer" (16 bytes), each after its 4-byte length
      "stream __nameid_version1.0/__substg1.0_00040102 40",
      // Keywords: a length stream, then each value with its terminator
      "stream __substg1.0_8003101E 8",
      "stream __substg1.0_8003101E-00000000 4",
      "stream __substg1.0_8003101E-00000001 5",
  };
  for (const char* line : expected) EXPECT_TRUE(lines.count(line)) << line;
}

TEST_F(MsgIndependentReaders, MsgconvertReadsTheMessageWithItsAttachmentsAndEmbeddedMessages) {
  auto lines = Convert(Sample("attachments and embedded messages"), MsgFormat::kUnicode);
  const char* expected[] = {
      "Subject: Attachments",
      "Line two \u00e9\u20ac",
      "Content-Disposition: attachment; filename*=UTF-8''report%20%C3%A9.pdf;",
      "Content-Type: message/rfc822",
      "Subject: Forwarded",
      "Subject: Deepest",
      "Content-Disposition: attachment; filename=deep.bin",
      "AQID",  // deep.bin's three bytes
  };
  for (const char* line : expected) EXPECT_TRUE(lines.count(line)) << line;
}

TEST_F(MsgIndependentReaders, MsgconvertReadsAnsiFilesInTheirCodePage) {
  auto lines = Convert(Sample("plain note"), MsgFormat::kAnsi);
  EXPECT_TRUE(lines.count("Content-Type: text/plain; charset=CP1252"));
  EXPECT_TRUE(lines.count("Line two \xe9\x80"));
}

}  // namespace
}  // namespace msg
