#include "platform/groupwise/store/short_texts.h"

#include <vector>

namespace groupwise::store {
namespace {

struct ShortText {
  const char* field;  // as a text names it
  const char* column;
};

// The texts of the rows of a table that belong to the message.
struct TextsOfRows {
  const char* table;
  const char* key;  // the column that holds the message
  std::vector<ShortText> texts;
};

const TextsOfRows& OwnTexts() {
  static const TextsOfRows own = {"messages",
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
      {"recipients", "message",
       {{"recipient name", "name"}, {"recipient address type", "address_type"}, {"recipient address", "address"}}},
      {"attachments", "message",
       {{"attachment name", "name"}, {"attachment MIME type", "mime_type"}, {"attachment content ID", "content_id"}}},
      {"message_categories", "message", {{"category", "name"}}},
  };
  return parts;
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

std::string AnyTextBeyondBound() {
  std::string any = "(" + Beyond(OwnTexts().texts);
  for (const TextsOfRows& rows : PartTexts())
    any += std::string(" OR EXISTS (SELECT 1 FROM ") + rows.table + " WHERE " + rows.key + " = ?1 AND " +
           Beyond(rows.texts) + ")";
  return any + ")";
}

std::string FirstTextBeyondBound() {
  std::vector<TextsOfRows> all = PartTexts();
  all.insert(all.begin(), OwnTexts());
  std::string values;
  for (const TextsOfRows& rows : all) {
    for (const ShortText& text : rows.texts) {
      if (!values.empty()) values += " UNION ALL ";
      values += std::string("SELECT '") + text.field + "' AS field, " + text.column + " AS value FROM " + rows.table +
                " WHERE " + rows.key + " = ?1";
    }
  }
  return "SELECT field, " + Bytes("value") + ", substr(value, 1, ?3), substr(value, -?3) FROM (" + values + ") WHERE " +
         Bytes("value") + " > ?2 LIMIT 1";
}

}  // namespace groupwise::store
