#include "formats/mime/address_cost.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace mime {
namespace {

bool IsLwsp(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsAtom(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 32 && byte != 127 && std::strchr("()<>@,;:\\\".[]", c) == nullptr;
}

bool IsDomainText(char c) { return std::strchr("[]\\\r \t", c) == nullptr; }

// A sentinel the parser stops at; the end of the value is one of each set.
bool IsIn(char c, std::string_view sentinels) { return c == '\0' || sentinels.find(c) != std::string_view::npos; }

constexpr std::string_view kAddressEnds = ",>;";

// Walks the value as GMime's loose address parser does (the parser's default), making no object.
// Positions past the value read as the NUL that ends the parser's copy of it; so does every
// position once the steps pass their limit, which ends each loop at once.
class AddressWalker {
 public:
  AddressWalker(std::string_view value, int64_t stepLimit)
      : text_(value.substr(0, value.find('\0'))), limit_(stepLimit) {}

  AddressFieldCost Walk() {
    size_t at = 0;
    AddressList(at, false, 0);
    return cost_;
  }

 private:
  char At(size_t at) {
    if (++cost_.steps > limit_ || stopped_) {
      stopped_ = true;
      return '\0';
    }
    return at < text_.size() ? text_[at] : '\0';
  }

  void Charge(int64_t steps) {
    cost_.steps += steps;
    if (cost_.steps > limit_) stopped_ = true;
  }

  void NoteText(size_t length) { cost_.longestText = std::max(cost_.longestText, static_cast<int64_t>(length)); }

  bool ValidUtf8(size_t start, size_t end) {
    end = std::min(end, text_.size());
    cost_.steps += static_cast<int64_t>(end - start);
    return g_utf8_validate(text_.data() + start, static_cast<gssize>(end - start), nullptr);
  }

  bool SkipLwsp(size_t& at) {
    const size_t start = at;
    while (IsLwsp(At(at))) ++at;
    return at > start;
  }

  bool SkipComment(size_t& at) {
    int depth = 1;
    for (++at; At(at) != '\0' && depth > 0; ++at) {
      if (At(at) == '\\' && At(at + 1) != '\0')
        ++at;
      else if (At(at) == '(')
        ++depth;
      else if (At(at) == ')')
        --depth;
    }
    return depth == 0;
  }

  // Moves only when it succeeds.
  bool SkipCfws(size_t& at) {
    size_t next = at;
    SkipLwsp(next);
    while (At(next) == '(') {
      if (!SkipComment(next)) return false;
      SkipLwsp(next);
    }
    at = next;
    return true;
  }

  bool SkipQuoted(size_t& at) {
    bool escaped = false;
    for (++at; At(at) != '\0'; ++at) {
      if (At(at) == '\\')
        escaped = !escaped;
      else if (!escaped && At(at) == '"')
        break;
      else
        escaped = false;
    }
    if (At(at) == '\0') return false;
    ++at;
    return true;
  }

  bool SkipAtom(size_t& at) {
    const size_t start = at;
    while (IsAtom(At(at))) ++at;
    return at > start;
  }

  bool SkipWord(size_t& at) {
    if (At(at) == '"') return SkipQuoted(at);
    return SkipAtom(at);
  }

  // A route's domain: atoms and domain literals separated by dots.
  bool DecodeDomain(size_t& at) {
    bool any = false;
    while (At(at) != '\0') {
      SkipCfws(at);
      if (At(at) == '[') {
        any = true;
        ++at;
        SkipCfws(at);
        while (At(at) != '\0' && At(at) != ']') {
          bool text = false;
          while (At(at) != '\0' && At(at) != '.' && At(at) != ']') {
            if (IsDomainText(At(at))) {
              ++at;
              text = true;
            } else if (IsLwsp(At(at))) {
              SkipLwsp(at);
            } else {
              break;
            }
          }
          if (text && At(at) == '.')
            ++at;
          else if (At(at) != ']' && At(at) != '\0')
            ++at;
        }
        if (At(at) == ']') ++at;
      } else {
        if (!SkipAtom(at)) break;
        any = true;
      }
      const size_t save = at;
      SkipCfws(at);
      if (At(at) != '.') {
        at = save;
        break;
      }
      any = true;
      ++at;
    }
    return any;
  }

  // At the first '@' of an obsolete route, up to its colon.
  bool DecodeRoute(size_t& at) {
    do {
      ++at;
      if (!DecodeDomain(at)) {
        while (At(at) != '\0' && At(at) != ':' && At(at) != '>') ++at;
        return false;
      }
      SkipCfws(at);
      while (At(at) == ',') {
        ++at;
        SkipCfws(at);
      }
    } while (At(at) == '@');
    SkipCfws(at);
    if (At(at) == ':') return true;
    while (At(at) != '\0' && At(at) != ':' && At(at) != '>') ++at;
    return false;
  }

  bool LocalPart(size_t& at) {
    while (true) {
      const size_t word = at;
      if (!SkipWord(at) || !ValidUtf8(word, at) || !SkipCfws(at)) return false;
      if (At(at) != '.') return true;
      ++at;
      if (!SkipCfws(at) || At(at) == '\0') return false;
    }
  }

  bool DotAtom(size_t& at, std::string_view sentinels) {
    while (true) {
      if (!IsAtom(At(at))) return false;
      const size_t atom = at;
      while (IsAtom(At(at))) ++at;
      if (!ValidUtf8(atom, at)) return false;
      const size_t afterAtom = at;
      if (!SkipCfws(at)) return false;
      if (At(at) != '.') {
        at = afterAtom;
        return true;
      }
      ++at;
      if (!SkipCfws(at)) return false;
      if (IsIn(At(at), sentinels)) return true;
    }
  }

  bool DomainLiteral(size_t& at) {
    ++at;
    SkipLwsp(at);
    while (true) {
      while (At(at) != '\0' && IsDomainText(At(at))) ++at;
      SkipLwsp(at);
      if (At(at) == '\0') return false;
      if (At(at) == ']') break;
      if (!IsDomainText(At(at))) return false;
    }
    ++at;
    return true;
  }

  bool AddrSpec(size_t& at, std::string_view sentinels) {
    const size_t start = at;
    if (!LocalPart(at)) return false;
    if (!IsIn(At(at), sentinels)) {
      if (At(at) != '@') return false;
      ++at;
      if (At(at) == '\0' || !SkipCfws(at) || At(at) == '\0') return false;
      if (!(At(at) == '[' ? DomainLiteral(at) : DotAtom(at, sentinels))) return false;
    }
    NoteText(at - start);
    return true;
  }

  // At the '<' of an angle address.
  bool AngleAddress(size_t& at) {
    ++at;
    while (At(at) == '<') ++at;
    if (At(at) == '\0' || !SkipCfws(at)) return false;
    if (At(at) == '@') {
      if (!DecodeRoute(at) || At(at) != ':') return false;
      ++at;
      if (!SkipCfws(at)) return false;
    }
    if (!AddrSpec(at, kAddressEnds) || !SkipCfws(at)) return false;
    if (At(at) == '>') {
      ++at;
      while (At(at) == '>') ++at;
    }
    return true;
  }

  // A comment after an address without angle brackets names it.
  bool NameInComment(size_t& at) {
    SkipLwsp(at);
    if (At(at) != '(') return true;
    const size_t comment = at;
    if (!SkipComment(at)) return false;
    NoteText(at - comment);
    return true;
  }

  // True when the parser made an address (a mailbox or a group) of what begins at the position.
  bool Address(size_t& at, int depth) {
    if (!SkipCfws(at) || At(at) == '\0') return false;
    // The phrase: words, dots and commas up to what tells the kind of address.
    const size_t start = at;
    size_t length = 0;
    bool leadingQuoteTrimmed = false;
    PhraseRun walked;
    if (const auto known = run_.stepsAt.find(start); known != run_.stepsAt.end()) {
      // The parser reads the run again from here, to where it ended before.
      Charge(run_.endSteps - known->second);
      at = run_.end;
    } else {
      while (true) {
        walked.stepsAt.emplace(at, cost_.steps);
        if (At(at) == '\0') break;
        if (At(at) == '"') {
          const size_t quote = at;
          if (!SkipQuoted(at)) {
            at = quote + 1;
            SkipLwsp(at);
            if (!SkipAtom(at)) break;
            leadingQuoteTrimmed = leadingQuoteTrimmed || start == quote;
          }
        } else if (!SkipAtom(at)) {
          break;
        }
        length = at - start;
        while (true) {
          if (!SkipCfws(at)) return false;
          if (At(at) != '.') break;
          ++at;
          length = at - start;
        }
        if (At(at) == ',') {
          ++at;
          length = at - start;
          if (!SkipCfws(at)) return false;
        }
      }
      walked.end = at;
      walked.endSteps = cost_.steps;
    }
    if (!SkipCfws(at)) return false;
    const char kind = At(at);
    if (kind == '\0' || kind == ',' || kind == '>' || kind == ';') {
      // No domain: the address is the phrase's first words, up to the character found.
      if (!walked.stepsAt.empty() && !stopped_) run_ = std::move(walked);
      const char sentinel = kind == '\0' ? ',' : kind;
      at = start;
      if (!AddrSpec(at, std::string_view(&sentinel, 1)) || !NameInComment(at)) return false;
      if (At(at) == '>') ++at;
      return true;
    }
    if (leadingQuoteTrimmed && length > 0) --length;
    if (kind == ':') {
      NoteText(length);
      Group(at, depth + 1);
      return true;
    }
    if (kind == '@') {
      at = start;
      if (!AddrSpec(at, kAddressEnds) || !NameInComment(at) || !SkipCfws(at)) return false;
      if (At(at) == '\0') return true;
      if (At(at) != '<') {
        if (At(at) == '>') ++at;
        return true;
      }
      // A name that holds an at sign, such as "a@x <a@x>".
      size_t end = at;
      while (end > start && IsLwsp(text_[end - 1])) --end;
      length = end - start;
    }
    if (At(at) != '<') return false;
    NoteText(length);
    return AngleAddress(at);
  }

  // At a group's colon; its members, up to its semicolon.
  void Group(size_t& at, int depth) {
    cost_.deepestGroup = std::max(cost_.deepestGroup, depth);
    if (depth > kMaxAddressGroupNesting) {
      stopped_ = true;
      return;
    }
    ++at;
    while (At(at) == ':' || IsLwsp(At(at))) ++at;
    if (At(at) == '\0') return;
    AddressList(at, true, depth);
    if (At(at) == ';') {
      ++at;
      return;
    }
    while (At(at) != '\0' && At(at) != ';') ++at;
  }

  void AddressList(size_t& at, bool group, int depth) {
    if (!SkipCfws(at) || At(at) == '\0') return;
    while (At(at) != '\0') {
      if (group && At(at) == ';') return;
      if (Address(at, depth)) {
        ++cost_.addresses;
      } else {
        // The rest of the address is skipped.
        while (At(at) != '\0' && At(at) != ',' && (!group || At(at) != ';')) ++at;
      }
      // Empty addresses between commas.
      while (true) {
        if (!SkipCfws(at)) return;
        if (At(at) != ',') break;
        ++at;
      }
    }
  }

  // A phrase the parser read to its end without meeting a domain, by where each of its words
  // began and the steps taken when the walk got there: the parser reads the run again from the
  // word after each comma, always to the same end, and the walk is not repeated.
  struct PhraseRun {
    std::unordered_map<size_t, int64_t> stepsAt;
    size_t end = 0;
    int64_t endSteps = 0;
  };

  std::string_view text_;
  int64_t limit_;
  PhraseRun run_;
  bool stopped_ = false;
  AddressFieldCost cost_;
};

}  // namespace

AddressFieldCost MeasureAddressField(std::string_view value, int64_t stepLimit) {
  return AddressWalker(value, stepLimit).Walk();
}

}  // namespace mime
