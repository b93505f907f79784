/*
 * Reads the attribute text of a tag into a list and writes attributes back as escaped name="value"
 * text. ParseAttributes cuts the tag into pairs and stores them through xmlattr::StorePair;
 * CreateAttributeList wraps it for callers that want a list only when a pair was found. Parsing
 * does not hold names to the XML name rules, but the writing paths call CheckXMLName, so an odd
 * name can be read and looked up and raises only when it is written.
 */
#include "core/xml/XmlAttributes.h"

#include <charconv>
#include <stdexcept>

#include "core/base/ListError.h"
#include "core/xml/XmlAttributeSlots.h"
#include "core/xml/XmlChars.h"
#include "platform/text/NumberText.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

bool InRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  for (auto [lo, hi] : ranges)
    if (c >= lo && c <= hi) return true;
  return false;
}

// The name character classes of XML 1.0 (fifth edition).
bool IsNameStart(char32_t c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         InRanges(c, {{0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0x2FF}, {0x370, 0x37D}, {0x37F, 0x1FFF},
                      {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF}, {0x3001, 0xD7FF},
                      {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}});
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         InRanges(c, {{0x300, 0x36F}, {0x203F, 0x2040}});
}

}  // namespace

namespace {

// Name classes of every 1252 byte, worked out once.
struct NameTable {
  // Both arrays are indexed by the raw byte; start covers the first byte of a name, part the ones
  // after it.
  bool start[256];
  bool part[256];
  NameTable() {
    for (int b = 0; b < 256; ++b) {
      // The classes are defined on code points, so the byte is mapped first: 0x80 is U+20AC, which
      // lies in 0x2070 to 0x218F and may start a name, while 0xD7 stays U+00D7, falls between two
      // ranges and is refused.
      const char32_t c = Win1252ToCodePoint(static_cast<unsigned char>(b));
      start[b] = IsNameStart(c);
      part[b] = IsNameChar(c);
    }
  }
};

const NameTable& Names() {
  // Built on the first call; the language makes that initialization thread-safe, and later calls
  // only read.
  static const NameTable table;
  return table;
}

}  // namespace

bool IsValidXMLName(std::string_view name) {
  if (name.empty()) return false;
  const NameTable& t = Names();
  // Unsigned, because a plain char above 127 may be negative and would index before the table.
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  if (!t.start[p[0]]) return false;
  // Names are short: the bytes are checked without a branch each.
  bool all = true;
  for (std::size_t i = 1; i < name.size(); ++i) all &= t.part[p[i]];
  return all;
}

void CheckXMLName(std::string_view name, const char* kind) {
  if (!IsValidXMLName(name))
    throw ENorvXMLError(std::string("Invalid XML ") + kind + " name \"" + std::string(name) + "\"");
}

void TNorvXMLAttribute::AppendText(std::string& out) const {
  // Checked before anything is appended, so a refused name leaves out as it was.
  CheckXMLName(Name, "attribute");
  out += Name;
  out += "=\"";
  AppendXMLEscape(out, Value);
  out += '"';
}

std::string TNorvXMLAttribute::AsText() const {
  std::string out;
  AppendText(out);
  return out;
}

int TNorvXMLAttributeList::AddAttribute(std::string_view name, std::string value, std::string_view skipValue) {
  // The skip test comes before the name test: a blank name with a skipped value answers -1 and
  // does not raise.
  if (SameText(value, skipValue)) return -1;
  std::string_view trimmed = xmlchars::TrimView(name);
  if (trimmed.empty()) throw ENorvXMLError("Attribute Name cannot be blank");
  // The braces follow the member order of TNorvXMLAttribute, Value before Name.
  items_.push_back(TNorvXMLAttribute{std::move(value), std::string(trimmed)});
  return static_cast<int>(items_.size()) - 1;
}

const TNorvXMLAttribute* TNorvXMLAttributeList::FindAttribute(std::string_view name) const {
  for (const auto& a : items_)
    if (SameText(a.Name, name)) return &a;
  return nullptr;
}

TNorvXMLAttribute* TNorvXMLAttributeList::FindAttribute(std::string_view name) {
  // as_const picks the const overload; without it this method would call itself forever.
  return const_cast<TNorvXMLAttribute*>(std::as_const(*this).FindAttribute(name));
}

std::string TNorvXMLAttributeList::GetValue(std::string_view name) const {
  const TNorvXMLAttribute* a = FindAttribute(name);
  return a ? a->Value : std::string();
}

const TNorvXMLAttribute& TNorvXMLAttributeList::GetItem(int index) const {
  CheckListIndex(index, items_.size());
  return items_[static_cast<std::size_t>(index)];
}

TNorvXMLAttribute& TNorvXMLAttributeList::GetItem(int index) {
  return const_cast<TNorvXMLAttribute&>(std::as_const(*this).GetItem(index));
}

void xmlattr::BlankAttributeName(TNorvXMLAttributeVector& items, std::size_t used) {
  // Slots from used on still hold pairs of an earlier tag, so they go before the error leaves.
  items.resize(used);
  throw ENorvXMLError("Attribute Name cannot be blank");
}

bool ParseAttributes(std::string_view tag, const TNorvXMLIdentityList* entities, TNorvXMLAttributeList& list) {
  // The list's slots are reused, so a reader that parses tag after tag
  // into one list keeps the strings' buffers.
  TNorvXMLAttributeVector& items = list.Items();
  // Slots filled so far. Until the final resize, items may be longer than this and hold old pairs
  // behind it.
  std::size_t used = 0;
  std::size_t pos = 0;
  while (pos < tag.size() && !xmlchars::IsBlank(tag[pos])) ++pos;
  bool any = false;
  while (pos < tag.size()) {
    while (pos < tag.size() && xmlchars::IsBlank(tag[pos])) ++pos;
    if (pos >= tag.size()) break;
    // For the tag a x="1" pos is 2 here, equals becomes 3, open 4 and close 6; raw is then the one
    // byte at 5, and the scan goes on at 7.
    const std::size_t equals = xmlchars::FindShort(tag, '=', pos);
    if (equals == std::string_view::npos) break;
    const std::string_view name = xmlchars::TrimView(tag.substr(pos, equals - pos));
    // Blanks may stand around "="; a value without quotation marks ends
    // the scan.
    std::size_t open = equals + 1;
    while (open < tag.size() && xmlchars::IsBlank(tag[open])) ++open;
    if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) break;
    // One pass finds the closing mark and notes whether the value holds an
    // entity.
    const char quote = tag[open];
    // Lets StorePair copy a value without "&" directly, with no decoding.
    bool amp = false;
    std::size_t close = open + 1;
    while (close < tag.size() && tag[close] != quote) amp |= tag[close++] == '&';
    if (close >= tag.size()) break;
    const std::string_view raw = tag.substr(open + 1, close - open - 1);
    pos = close + 1;
    // Set for each complete pair, even one that StorePair skips, so true can come with an empty
    // list.
    any = true;
    xmlattr::StorePair(items, used, name, raw, amp, entities);
  }
  // The breaks above end here too: a list that held three pairs and got one from this tag is cut
  // to one.
  items.resize(used);
  return any;
}

bool CreateAttributeList(std::unique_ptr<TNorvXMLAttributeList>& list, std::string_view tagText,
                         const TNorvXMLIdentityList* entities) {
  if (list) throw ENorvXMLError("Attribute Lists must be nil when passed into CreateAttributeList");
  // Parsed into a local list, so list stays null when there is no pair or the parse raises.
  auto parsed = std::make_unique<TNorvXMLAttributeList>();
  if (!ParseAttributes(tagText, entities, *parsed)) return false;
  list = std::move(parsed);
  return true;
}

std::string XMLFormatAttribute(std::string_view name, std::string_view value) {
  CheckXMLName(name, "attribute");
  std::string out(name);
  out += "=\"";
  AppendXMLEscape(out, value);
  out += '"';
  return out;
}

std::string XMLFormatAttribute(std::string_view name, std::int64_t value) {
  // The temporary string lives until the call returns, so the view on it stays valid.
  return XMLFormatAttribute(name, std::string_view(std::to_string(value)));
}

std::string XMLFormatAttribute(std::string_view name, double value) {
  return XMLFormatAttribute(name, std::string_view(FloatToShortestStr(value)));
}

std::string XMLFormatAttribute(std::string_view name, bool value) {
  return XMLFormatAttribute(name, std::string_view(value ? "True" : "False"));
}

std::string XMLFormatAttribute(std::string_view name, const TVariant& value) {
  return std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // An empty variant becomes an empty value; types other than string go to the overload
        // chosen for their own type.
        if constexpr (std::is_same_v<V, std::monostate>) return XMLFormatAttribute(name, std::string_view());
        else if constexpr (std::is_same_v<V, std::string>) return XMLFormatAttribute(name, std::string_view(v));
        else return XMLFormatAttribute(name, v);
      },
      value);
}

}  // namespace rv
