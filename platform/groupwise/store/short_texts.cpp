/*
 * Builds the SQL a store uses to keep short texts within their bounds, once for messages and once
 * for entries. The constructor flattens the record's own texts and then each part table's texts
 * into one list. From that list it composes three things: an EXISTS test for any oversized part
 * text, one query that returns an oversized text with its list index, and a substring statement
 * for each text. Field and Part map that index back to a name and a statement, so all three must
 * come from the same object.
 */
#include "platform/groupwise/store/short_texts.h"

namespace groupwise::store {
namespace {

// In bytes: SQLite counts a text's characters only up to a NUL character it may hold.
std::string Bytes(const std::string& column) { return "length(CAST(" + column + " AS BLOB))"; }

// Starts from 0 so an empty list yields "(0)", never true. For the categories' texts it gives "(0
// OR length(CAST(name AS BLOB)) > ?2)".
std::string Beyond(const std::vector<ShortTexts::Text>& texts) {
  std::string any = "(0";
  for (const ShortTexts::Text& text : texts) any += " OR " + Bytes(text.column) + " > " + text.bound;
  return any + ")";
}

// NOT INDEXED forbids every index of the table, while SQLite still reaches rows by their rowid.
// Rows found by their ids therefore never pass through the record's index.
std::string From(const ShortTexts::Rows& rows) { return std::string(rows.table) + (rows.byIds ? " NOT INDEXED" : ""); }

// The rows of record ?1.
std::string OfRecord(const ShortTexts::Rows& rows) {
  std::string condition = std::string(rows.key) + " = ?1";
  // For example, ?3 = '[4,9]' keeps only the attachments with ids 4 and 9 that also belong to
  // message ?1.
  if (rows.byIds) condition += std::string(" AND ") + rows.row + " IN (SELECT value FROM json_each(?3))";
  return condition;
}

}  // namespace

// Compares bytes, so with ?2 = 65536 a column of 65537 bytes reads as NULL even when it holds
// fewer characters.
std::string BoundedText(const char* column) {
  return "CASE WHEN " + Bytes(column) + " <= ?2 THEN " + column + " END";
}

const ShortTexts& ShortTexts::OfMessages() {
  // A function-local static, built on the first call and kept for the program's life, which the
  // statements pointing into it need. Attachments are found by their ids and told apart by their
  // id; the other parts are told apart by position.
  static const ShortTexts messages(
      {"messages",
       "id",
       "id",
       {{"subject", "subject"},
        {"item ID", "item_id"},
        {"class name", "class_name"},
        {"sender", "sender_display"},
        {"sender name", "sender_name"},
        {"sender address", "sender_address"},
        {"sender address type", "sender_type"},
        {"place", "place"}}},
      {{"recipients", "message", "position",
        {{"recipient name", "name"}, {"recipient address type", "address_type"}, {"recipient address", "address"}}},
       {"attachments", "message", "id",
        {{"attachment name", "name"}, {"attachment MIME type", "mime_type"}, {"attachment content ID", "content_id"}},
        true},
       {"message_categories", "message", "position", {{"category", "name"}}}});
  return messages;
}

const ShortTexts& ShortTexts::OfEntries() {
  // Static because a Text keeps only this string's c_str pointer. The expression is evaluated for
  // each entry_fields row, where name is that row's field name.
  static const std::string noteBound =
      "CASE WHEN name = 'Comments' THEN " + std::to_string(kMaxContentBytes) + " ELSE ?2 END";
  static const ShortTexts entries(
      {"entries", "id", "id", {{"display text", "display_text"}, {"name", "name"}}},
      {{"entry_fields", "entry", "position", {{"field name", "name"}, {"field value", "value", noteBound.c_str()}}},
       {"entry_categories", "entry", "position", {{"category", "name"}}}});
  return entries;
}

// all_ points into own_ and parts_ after the moves into members, so the pointers stay valid only
// while these members are never moved or resized again.
ShortTexts::ShortTexts(Rows own, std::vector<Rows> parts) : own_(std::move(own)), parts_(std::move(parts)) {
  for (const Text& text : own_.texts) all_.push_back({&own_, &text});
  for (const Rows& rows : parts_)
    for (const Text& text : rows.texts) all_.push_back({&rows, &text});

  // Starts from "(0" so that a record without part tables gets "(0)", which is always false.
  anyPartBeyond_ = "(0";
  for (const Rows& rows : parts_)
    anyPartBeyond_ += " OR EXISTS (SELECT 1 FROM " + From(rows) + " WHERE " + OfRecord(rows) + " AND " +
                      Beyond(rows.texts) + ")";
  anyPartBeyond_ += ")";

  std::string lengths;
  // Each SELECT is tagged with the text's place in all_. For messages, 0 to 7 are the message's
  // own eight texts and 8 is the recipient name.
  for (size_t index = 0; index < all_.size(); ++index) {
    const Indexed& text = all_[index];
    if (!lengths.empty()) lengths += " UNION ALL ";
    lengths += "SELECT " + std::to_string(index) + " AS text, " + text.rows->row + " AS row, " +
               Bytes(text.text->column) + " AS bytes, " + text.text->bound + " AS bound FROM " + From(*text.rows) +
               " WHERE " + OfRecord(*text.rows);
  }
  // Materialized, so that each length is taken once, not again for the result.
  firstBeyond_ = "WITH lengths AS MATERIALIZED (" + lengths +
                 ") SELECT text, row, bytes, bound FROM lengths WHERE bytes > bound LIMIT 1";

  // With ?3 = 20 this is substr(column, 1, 20), the first 20 characters. With ?3 = -20 it is
  // substr(column, -20, 20), the last 20. With ?3 = 0 the result is empty.
  for (const Indexed& text : all_)
    partStatements_.push_back(std::string("SELECT substr(") + text.text->column +
                              ", CASE WHEN ?3 < 0 THEN ?3 ELSE 1 END, abs(?3)) FROM " + From(*text.rows) + " WHERE " +
                              text.rows->key + " = ?1 AND " + text.rows->row + " = ?2");
}

// at() throws std::out_of_range for an index outside all_, such as one taken from the other
// ShortTexts.
const char* ShortTexts::Field(int index) const { return all_.at(static_cast<size_t>(index)).text->field; }

const std::string& ShortTexts::Part(int index) const { return partStatements_.at(static_cast<size_t>(index)); }

}  // namespace groupwise::store
