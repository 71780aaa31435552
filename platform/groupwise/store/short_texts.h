// The short texts of a message or an address-book entry, and of the rows that belong to it
// (recipients, attachments, fields, categories), as a store reads them within kMaxTextBytes: SQL
// for one such column, for whether any of the rows' is beyond the bound, for the first that is,
// and for parts of it. Each statement reads a value it looks at whole, and holds every copy it
// makes until it ends: a statement looks at one value beyond the bound once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace groupwise::store {

// The most bytes of content (bodies, attachments, an address-book entry's note) one reading of an
// item takes. A contact's note, the value of its "Comments" field, becomes its body: it is content,
// not a short text.
constexpr int64_t kMaxContentBytes = int64_t{256} * 1024 * 1024;

// The column's text when within the bound (?2), else NULL.
std::string BoundedText(const char* column);

class ShortTexts {
 public:
  static const ShortTexts& OfMessages();
  static const ShortTexts& OfEntries();

  // An expression: 1 when a short text of the rows that belong to record ?1 is beyond the bound
  // (?2). The record's own are told by BoundedText. Rows found by their ids take them from ?3.
  const std::string& AnyPartTextBeyondBound() const { return anyPartBeyond_; }

  // A statement whose row, if any, is the first text of record ?1 beyond its bound (?2, or the
  // text's own): which text it is (an index for the two below), the row that holds it, its length
  // in bytes and its bound. Rows found by their ids take them from ?3.
  const std::string& FirstTextBeyondBound() const { return firstBeyond_; }

  // The text at the index as a refusal names it ("subject", "field value", ...).
  const char* Field(int index) const;

  // A statement whose row is a part of the text at the index in the row ?2 of record ?1: ?3
  // characters from the start, or from the end when negative.
  const std::string& Part(int index) const;

  struct Text {
    const char* field;  // as a refusal names it
    const char* column;
    const char* bound = "?2";  // SQL of the row's bound for the text
  };
  // The texts of the rows of a table that belong to the record.
  struct Rows {
    const char* table;
    const char* key;  // the column that holds the record
    const char* row;  // the column that tells the record's rows apart
    std::vector<Text> texts;
    // Whether the rows are found by their ids (the row column is the table's rowid), given as a
    // JSON array, in the table itself: its index of the record, which damage can make fail or
    // mislead, is never used.
    bool byIds = false;
  };
  // The record's own texts first.
  ShortTexts(Rows own, std::vector<Rows> parts);
  // The statements point into the texts.
  ShortTexts(const ShortTexts&) = delete;
  ShortTexts& operator=(const ShortTexts&) = delete;

 private:
  struct Indexed {
    const Rows* rows;
    const Text* text;
  };

  Rows own_;
  std::vector<Rows> parts_;
  std::vector<Indexed> all_;
  std::string anyPartBeyond_;
  std::string firstBeyond_;
  std::vector<std::string> partStatements_;
};

}  // namespace groupwise::store
