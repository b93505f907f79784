/*
 * Turns reserved XML characters into entities and back. Escaping makes a single pass: a search
 * finds the next byte to replace, and the clean run before it is copied whole. The table encoder
 * and XMLUnescape instead run one full replacement pass per pair, so there the order of pairs
 * shapes the result. Decoding works from a caller's entity table or, separately, from numeric
 * references; neither decoder looks again at what it has just written. The appending functions
 * need a text that does not point into their output string, because growing that string may move
 * its bytes.
 */
#include "core/xml/XmlEntities.h"

#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/xml/XmlChars.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty search text would be found at each position without moving forward, so the loop below
  // would not end.
  if (what.empty()) return;
  std::size_t pos = text.find(what);
  if (pos == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (pos != std::string::npos) {
    out.append(text, from, pos - from);
    out.append(with);
    // The search resumes in the source text behind the match, so a replacement that contains the
    // search text, as "&amp;" contains "&", is not replaced again.
    from = pos + what.size();
    pos = text.find(what, from);
  }
  out.append(text, from, std::string::npos);
  text.swap(out);
}

// One pass that is equivalent to the table passes of the two escapes: "&"
// comes first and no entity holds another table character.
// Which bytes the two escapes replace.
struct EscapeTable {
  bool text[256] = {};
  bool attribute[256] = {};
  EscapeTable() {
    for (unsigned char c : {'&', '<', '>'}) text[c] = attribute[c] = true;
    attribute[static_cast<unsigned char>('\'')] = attribute[static_cast<unsigned char>('"')] = true;
  }
};
const EscapeTable kEscape;

// The index of the first byte from i on that the escape replaces; sixteen
// bytes at a time where there is none (most texts hold none at all).
template <bool Attribute>
std::size_t FindSpecial(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
  const __m128i apos = _mm_set1_epi8('\''), quot = _mm_set1_epi8('"');
  // Full blocks of sixteen only, so the load stays inside the text; the byte loop below handles
  // the remaining 0 to 15 bytes.
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)), _mm_cmpeq_epi8(v, gt));
    if constexpr (Attribute) hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, apos), _mm_cmpeq_epi8(v, quot)));
    // Bit k of the mask stands for byte i + k, so the lowest set bit is the first hit: a "<" at
    // offset 5 alone gives mask 32 and the answer i + 5.
    if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  // Without a hit the answer is text.size(), which ends the loop in AppendEscaped. The cast in the
  // test keeps bytes above 127 from becoming negative indexes.
  const bool* special = Attribute ? kEscape.attribute : kEscape.text;
  while (i < text.size() && !special[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

// For "a<b" the search stops at 1: "a" and "&lt;" are appended and from becomes 2. The next search
// answers 3, the size, and the last append adds "b".
template <bool Attribute>
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = FindSpecial<Attribute>(text, 0); i < text.size(); i = FindSpecial<Attribute>(text, i + 1)) {
    out.append(text.substr(from, i - from));
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      default: out += "&quot;"; break;
    }
    from = i + 1;
  }
  out.append(text.substr(from));
}

}  // namespace

std::string XMLEncodeWithTable(std::string_view text, const std::vector<TXMLEntity>& table) {
  std::string out(text);
  // With "<" listed before "&", the text "<" first becomes "&lt;" and then "&amp;lt;"; a table
  // holding "&" must therefore list it first.
  for (const auto& [entity, character] : table) ReplaceAll(out, std::string_view(&character, 1), entity);
  return out;
}

void AppendXMLEscapeText(std::string& out, std::string_view text) { AppendEscaped<false>(out, text); }
void AppendXMLEscape(std::string& out, std::string_view text) { AppendEscaped<true>(out, text); }

std::string XMLEscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped<false>(out, text);
  return out;
}

std::string XMLEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped<true>(out, text);
  return out;
}

std::string XMLUnescape(std::string_view text) {
  std::string out(text);
  ReplaceAll(out, "&gt;", ">");
  ReplaceAll(out, "&lt;", "<");
  ReplaceAll(out, "&quot;", "\"");
  ReplaceAll(out, "&apos;", "'");
  // Must stay last: run first, it would turn "&amp;lt;" into "&lt;", which the later pass would
  // then decode a second time to "<".
  ReplaceAll(out, "&amp;", "&");
  return out;
}

int TNorvXMLIdentityList::Add(std::string_view entity, char character) {
  if (entity.size() > MaxEntityLength)
    throw ENorvXMLError("Entity text longer than 128 bytes: " + std::string(entity.substr(0, 32)) + "...");
  // Duplicates are matched ignoring case, but decoding compares exactly: after "&lt;" an added
  // "&LT;" is refused, and "&LT;" in a text stays undecoded.
  for (const auto& e : entries_)
    if (SameText(e.first, entity)) return -1;
  entries_.emplace_back(std::string(entity), character);
  return static_cast<int>(entries_.size()) - 1;
}

void TNorvXMLIdentityList::LoadStandard() {
  entries_.clear();
  Add("&amp;", '&');
  Add("&gt;", '>');
  Add("&lt;", '<');
  Add("&apos;", '\'');
  Add("&quot;", '"');
}

bool AppendXMLDecodedEntities(std::string& out, std::string_view text, const TNorvXMLIdentityList& table) {
  // Most texts hold no "&".
  std::size_t amp = xmlchars::Find(text, '&');
  if (amp == std::string_view::npos) return false;
  // Decoding never lengthens the text: the output is written in place into
  // room for all of it, then cut to what was written.
  const std::size_t start = out.size();
  out.resize(start + text.size());
  // These pointers stay valid because out is not resized again until the final cut.
  char* const first = out.data() + start;
  char* o = first;
  const auto copy = [&o](const char* from, std::size_t n) {
    xmlchars::CopyBytes(o, from, n);
    o += n;
  };
  std::size_t from = 0;
  while (amp != std::string_view::npos) {
    copy(text.data() + from, amp - from);
    const std::string_view rest = text.substr(amp);
    // The defaults cover an "&" that no entry matches: it is copied as itself and one byte is
    // consumed, so the rest of "&foo;" follows as plain text.
    std::size_t used = 1;
    char decoded = '&';
    // An empty entity text would match without using a byte (and loop
    // for ever): it matches nothing.
    for (const auto& [entity, character] : table.Entries()) {
      if (!entity.empty() && entity.size() <= rest.size() && xmlchars::Equal(rest.substr(0, entity.size()), entity)) {
        used = entity.size();
        decoded = character;
        break;
      }
    }
    *o++ = decoded;
    from = amp + used;
    amp = xmlchars::Find(text, '&', from);
  }
  copy(text.data() + from, text.size() - from);
  // For "a&lt;b" six bytes were reserved and three written, so the three surplus bytes are dropped
  // here.
  out.resize(start + static_cast<std::size_t>(o - first));
  return true;
}

std::string XMLDecodeEntities(std::string_view text, const TNorvXMLIdentityList& table) {
  std::string out;
  if (!AppendXMLDecodedEntities(out, text, table)) return std::string(text);
  return out;
}

std::string XMLDecodeCharRefs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&' || i + 1 >= text.size() || text[i + 1] != '#') {
      out += text[i++];
      continue;
    }
    const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
    const std::size_t digitsAt = i + (hex ? 3 : 2);
    // At most four digits before the ";".
    const std::size_t semi = text.find(';', digitsAt);
    // "&#x0041;" has four digits and is decoded, while "&#00065;" has five and stays. Just the "&"
    // is copied here; the remaining characters pass through the loop as ordinary text. An empty
    // digit run, as in "&#;", gets past this test and raises below.
    if (semi == std::string_view::npos || semi - digitsAt > 4) {
      out += text[i++];
      continue;
    }
    std::string_view digits = text.substr(digitsAt, semi - digitsAt);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // Parsing stops at the first character that is no digit, so the end test is what rejects
    // "12a". Four digits give at most 65535, which cannot overflow value.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
      throw ENorvXMLError("'" + std::string(digits) + "' is not a valid integer value");
    if (value <= 255) {
      out += static_cast<char>(value);
    } else {
      // "&#8364;", the euro sign, becomes byte 128 here, the same byte that "&#128;" yields
      // directly through the branch above.
      const int byte = CodePointToWin1252(static_cast<char32_t>(value));
      out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    i = semi + 1;
  }
  return out;
}

}  // namespace rv
