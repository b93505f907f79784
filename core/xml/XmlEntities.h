// Entity coding of XML text: escaping for element text and attribute
// values, the entity table the reader decodes with, and the decoding of
// numeric character references.  All texts are Windows-1252.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rv {

// The XML layer's own errors (bad names, texts XML cannot carry, misuse).
class ENorvXMLError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One (entity text, character) pair, such as ("&amp;", '&').
using TXMLEntity = std::pair<std::string, char>;

// Replaces every occurrence of each table character by its entity, pair by
// pair in table order; a later pair also rewrites what an earlier produced.
std::string XMLEncodeWithTable(std::string_view text, const std::vector<TXMLEntity>& table);
// Element text: "&" first, then ">" and "<".
std::string XMLEscapeText(std::string_view text);
// Attribute values: "&" first, then "<", ">", "'" and the double quote.
std::string XMLEscape(std::string_view text);
// Appends the escaped text to out (the writer's path, no temporary).
void AppendXMLEscapeText(std::string& out, std::string_view text);
void AppendXMLEscape(std::string& out, std::string_view text);
// Replaces "&gt;", "&lt;", "&quot;", "&apos;" and then "&amp;", each pass
// over the whole text, so "&amp;quot;" becomes "&quot;".
std::string XMLUnescape(std::string_view text);

// The entity table: records of an entity text (at most 128 bytes) and the
// character it stands for, in the order they were added.
class TNorvXMLIdentityList {
public:
  static constexpr std::size_t MaxEntityLength = 128;

  // Appends the pair and answers its index; -1 when an entry of the same
  // text (ignoring case) exists.  A text longer than 128 bytes raises.
  int Add(std::string_view entity, char character);
  void Clear() { entries_.clear(); }
  // Replaces the content by the five standard entities in reader order:
  // &amp; &gt; &lt; &apos; &quot;.
  void LoadStandard();
  int Count() const { return static_cast<int>(entries_.size()); }
  const TXMLEntity& GetItem(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
  const std::vector<TXMLEntity>& Entries() const { return entries_; }

private:
  std::vector<TXMLEntity> entries_;
};

// At each "&" the table's entries are tried in order (case-sensitive); the
// first whose text begins there is replaced by its character (an entry
// with an empty text matches nothing).  Anything else, unknown and numeric
// references included, stays as it is.
std::string XMLDecodeEntities(std::string_view text, const TNorvXMLIdentityList& table);
// The same, appending to out; answers false (and appends nothing) when the
// text holds no "&", so callers can keep the text they have.
bool AppendXMLDecodedEntities(std::string& out, std::string_view text, const TNorvXMLIdentityList& table);

// Decodes "&#NNNN;" (decimal) and "&#xHHHH;" (hexadecimal), at most four
// digits: codes 0 to 255 become that byte, higher codes their 1252
// character, or "?" when 1252 has none.  A reference with more digits
// stays as it is; digits that are no number raise ENorvXMLError.
std::string XMLDecodeCharRefs(std::string_view text);

}  // namespace rv
