/*
 * Counts a MIME message's parts from its raw text without parsing it. Each line naming a boundary
 * parameter adds the value to a set of views into data, and each later line of "--" plus a known
 * value adds a part to a count that starts at 1. Counting stops once it passes limit.
 */
#include "formats/mime/part_count.h"

#include <algorithm>
#include <unordered_set>

namespace mime {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view TrimmedEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of a boundary parameter on the line, quoted or not; empty when it has none.
std::string_view DeclaredBoundary(std::string_view line) {
  constexpr std::string_view kName = "boundary";
  // Case-insensitive match on the first "boundary" anywhere in the line: only the line's bytes are
  // folded to lowercase, so kName has to stay lowercase.
  const auto* found = std::search(line.begin(), line.end(), kName.begin(), kName.end(),
                                  [](char a, char b) { return Lower(a) == b; });
  if (found == line.end()) return {};
  std::string_view rest = line.substr(static_cast<size_t>(found - line.begin()) + kName.size());
  auto skipBlanks = [&rest] {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  };
  skipBlanks();
  // A match not followed by "=" yields nothing; no later match on the same line is tried.
  if (rest.empty() || rest.front() != '=') return {};
  rest.remove_prefix(1);
  skipBlanks();
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    return rest.substr(0, rest.find('"'));
  }
  return TrimmedEnd(rest.substr(0, rest.find_first_of(";\r \t")));
}

}  // namespace

int64_t CountMimeParts(std::string_view data, int64_t limit) {
  std::unordered_set<std::string_view> boundaries;
  int64_t parts = 1;
  while (!data.empty() && parts <= limit) {
    const size_t end = data.find('\n');
    const std::string_view line = data.substr(0, end);
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    // A closing line such as "--b--" trims to "b--", which is no known boundary, so it adds no
    // part.
    if (line.starts_with("--") && boundaries.contains(TrimmedEnd(line.substr(2)))) {
      ++parts;
      continue;
    }
    const std::string_view boundary = DeclaredBoundary(line);
    if (boundary.empty()) continue;
    boundaries.insert(boundary);
    // Every boundary stands for a multipart, which is a part of its own.
    if (static_cast<int64_t>(boundaries.size()) > limit) return limit + 1;
  }
  return std::min(parts, limit + 1);
}

}  // namespace mime
