/*
 * Runs RtfToPlainText over a table of RTF snippets and compares each result with the text a reader
 * would see.
 */
#include "formats/rtf/rtf_text.h"

#include <gtest/gtest.h>

namespace rtf {
namespace {

struct Case {
  const char* name;
  std::string_view rtf;
  std::u16string_view text;
};

const Case kCases[] = {
    {"paragraphs and a tab", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 One\\tab two\\par Three\\line four}",
     u"One\ttwo\r\nThree\r\nfour"},
    {"tables, styles, info and pictures hidden",
     "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\author Eve}}"
     "{\\pict\\pngblip 89504e47}Seen}",
     u"Seen"},
    {"ignorable destinations hidden, field results shown",
     "{\\rtf1{\\*\\generator Writer;}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} text}", u"link text"},
    {"unicode with its fallback passed over", "{\\rtf1 12 % \\u8211? see}", u"12 % \u2013 see"},
    {"a wider fallback", "{\\rtf1\\uc2 \\u-10179\\'3f\\'3f\\u-8704?? x}", u"\U0001F600 x"},
    {"a fallback ends with its group", "{\\rtf1{\\u228}a}", u"\u00E4a"},
    {"code page bytes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \xe9}", u"caf\u00E9 \u20AC \u00E9"},
    {"escapes and symbols", "{\\rtf1 a\\\\b\\{c\\}\\~d\\-e\\emdash\\ldblquote q\\rdblquote}", u"a\\b{c}\u00A0de\u2014\u201Cq\u201D"},
    {"line ends in the source are not text", "{\\rtf1 one\r\ntwo\\\r\nthree}", u"onetwo\r\nthree"},
    {"binary data skipped", "{\\rtf1 a{\\object\\bin3 }{}b}c}", u"ac"},
    {"damaged input gives what it can", "{\\rtf1 open \\'4", u"open 4"},
    {"unbalanced closing braces", "}}a}\\", u"a"},
    {"a word too long to be one", "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghij x}", u"ghij x"},
};

TEST(RtfToPlainText, ShowsWhatAReaderShows) {
  // The case name goes with a failure, so the row that broke can be told.
  for (const Case& c : kCases) EXPECT_EQ(RtfToPlainText(c.rtf), c.text) << c.name;
}

}  // namespace
}  // namespace rtf
