#include "platform/groupwise/store/short_texts.h"

#include <vector>

namespace groupwise::store {
namespace {

struct ShortText {
  const char* field;  // as a refusal names it
  const char* column;
};

// The texts of the rows of a table that belong to the message.
struct TextsOfRows {
  const char* table;
  const char* key;  // the column that holds the message
  const char* row;  // the column that tells the message's rows apart
  std::vector<ShortText> texts;
};

const TextsOfRows& OwnTexts() {
  static const TextsOfRows own = {"messages",
                                  "id",
                                  "id",
                                  {{"subject", "subject"},
                                   {"item ID", "item_id"},
                                   {"class name", "class_name"},
                                   {"sender", "sender_display"},
                                   {"sender name", "sender_name"},
                                   {"sender address", "sender_address"},
                                   {"sender address type", "sender_type"},
                                   {"place", "place"}}};
  return own;
}

const std::vector<TextsOfRows>& PartTexts() {
  static const std::vector<TextsOfRows> parts = {
      {"recipients", "message", "position",
       {{"recipient name", "name"}, {"recipient address type", "address_type"}, {"recipient address", "address"}}},
      {"attachments", "message", "id",
       {{"attachment name", "name"}, {"attachment MIME type", "mime_type"}, {"attachment content ID", "content_id"}}},
      {"message_categories", "message", "position", {{"category", "name"}}},
  };
  return parts;
}

// Every text, the message's own first, with the rows it is in.
struct IndexedText {
  const TextsOfRows* rows;
  const ShortText* text;
};

const std::vector<IndexedText>& AllTexts() {
  static const std::vector<IndexedText> all = [] {
    std::vector<IndexedText> texts;
    for (const ShortText& text : OwnTexts().texts) texts.push_back({&OwnTexts(), &text});
    for (const TextsOfRows& rows : PartTexts())
      for (const ShortText& text : rows.texts) texts.push_back({&rows, &text});
    return texts;
  }();
  return all;
}

// In bytes: SQLite counts a text's characters only up to a NUL character it may hold.
std::string Bytes(const std::string& column) { return "length(CAST(" + column + " AS BLOB))"; }

std::string Beyond(const std::vector<ShortText>& texts) {
  std::string any = "(0";
  for (const ShortText& text : texts) any += " OR " + Bytes(text.column) + " > ?2";
  return any + ")";
}

}  // namespace

std::string BoundedText(const char* column) {
  return "CASE WHEN " + Bytes(column) + " <= ?2 THEN " + column + " END";
}

std::string AnyPartTextBeyondBound() {
  std::string any = "(0";
  for (const TextsOfRows& rows : PartTexts())
    any += std::string(" OR EXISTS (SELECT 1 FROM ") + rows.table + " WHERE " + rows.key + " = ?1 AND " +
           Beyond(rows.texts) + ")";
  return any + ")";
}

const std::string& FirstTextBeyondBound() {
  static const std::string sql = [] {
    std::string lengths;
    for (size_t index = 0; index < AllTexts().size(); ++index) {
      const IndexedText& text = AllTexts()[index];
      if (!lengths.empty()) lengths += " UNION ALL ";
      lengths += "SELECT " + std::to_string(index) + " AS text, " + text.rows->row + " AS row, " +
                 Bytes(text.text->column) + " AS bytes FROM " + text.rows->table + " WHERE " + text.rows->key + " = ?1";
    }
    // Materialized, so that each length is taken once, not again for the result.
    return "WITH lengths AS MATERIALIZED (" + lengths + ") SELECT text, row, bytes FROM lengths WHERE bytes > ?2 LIMIT 1";
  }();
  return sql;
}

const char* ShortTextField(int index) { return AllTexts().at(static_cast<size_t>(index)).text->field; }

const std::string& ShortTextPart(int index) {
  static const std::vector<std::string> parts = [] {
    std::vector<std::string> statements;
    for (const IndexedText& text : AllTexts())
      statements.push_back(std::string("SELECT substr(") + text.text->column + ", CASE WHEN ?3 < 0 THEN ?3 ELSE 1 END, abs(?3)) FROM " +
                           text.rows->table + " WHERE " + text.rows->key + " = ?1 AND " + text.rows->row + " = ?2");
    return statements;
  }();
  return parts.at(static_cast<size_t>(index));
}

}  // namespace groupwise::store
