#include "core/xml/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/xml/XmlAttributeSlots.h"
#include "core/xml/XmlChars.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

// The index of the first byte above 127, or the size when there is none.
std::size_t FirstNonAscii(std::string_view s, std::size_t from = 0) {
  const char* p = s.data() + from;
  const char* end = s.data() + s.size();
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const unsigned top =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    if (top) return static_cast<std::size_t>(p - s.data()) + static_cast<std::size_t>(__builtin_ctz(top));
  }
#endif
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) & 0x80) break;
  return static_cast<std::size_t>(p - s.data());
}

// Splits "prefix:name" at the first ":"; both parts trimmed.
void SplitName(std::string_view qualified, std::string_view& prefix, std::string_view& local) {
  const std::size_t colon = xmlchars::FindShort(qualified, ':');
  if (colon == std::string_view::npos) {
    prefix = {};
    local = xmlchars::TrimView(qualified);
  } else {
    prefix = xmlchars::TrimView(qualified.substr(0, colon));
    local = xmlchars::TrimView(qualified.substr(colon + 1));
  }
}

// Names repeat from tag to tag: the copy is skipped when it is the same.
[[gnu::always_inline]] inline void Assign(std::string& target, std::string_view text) {
  xmlchars::CopyIfDifferent(target, text);
}

// Documents from this size on are read into the DOM under an arena scope:
// their DOM fills several of its 2 MiB slabs.
constexpr std::int64_t ArenaDocumentBytes = 1024 * 1024;

bool NamesSingleByteCharset(std::string_view encoding) {
  for (const char* name : {"ISO-8859-1", "ISO8859-1", "LATIN1", "WINDOWS-1252", "CP1252"})
    if (SameText(encoding, name)) return true;
  return false;
}

}  // namespace

TNorvXMLReader::TNorvXMLReader() : dom_("Root", 0, true) { entities_.LoadStandard(); }

std::string TNorvXMLReader::CurrentElement() const { return depth_ ? open_[depth_ - 1] : std::string(); }

std::int64_t TNorvXMLReader::GetStreamPosition() const { return stream_ ? stream_->Position() : -1; }

std::int64_t TNorvXMLReader::GetStreamSize() const { return stream_ ? stream_->Size() : 0; }

void TNorvXMLReader::ParseFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  Parse(file);
}

void TNorvXMLReader::ParseString(std::string_view text) {
  TMemoryStream memory{std::string(text)};
  Parse(memory);
}

void TNorvXMLReader::Parse(TStream& stream) {
  dom_.TNorvXMLNode::Clear();
  dom_.Name = "#doc";
  current_ = &dom_;
  depth_ = 0;
  stopRequested_ = false;
  utf8_ = true;
  lastType_ = 0;
  struct Session {
    TNorvXMLReader& r;
    ~Session() {
      r.parser_ = nullptr;
      r.stream_ = nullptr;
    }
  } session{*this};
  stream_ = &stream;
  // A large document read into the DOM takes its nodes from an arena;
  // small ones, which are often kept while others come and go, do not pin
  // slabs.
  std::optional<TNodeArenaScope> arena;
  if (BuildDom && stream.Size() - stream.Position() >= ArenaDocumentBytes) arena.emplace();
  TNorvXMLParser parser(stream);
  parser_ = &parser;
  ResetEntities();
  if (OnStartDoc) OnStartDoc(*this);
  for (std::uint8_t type = parser.TokenType(); type != xtEndOfData; type = parser.NextToken()) {
    const std::string_view raw = parser.TokenView();
    token_ = raw.data();
    Dispatch(type, utf8_ && parser.TokenMayHoldHighBytes() ? TakeText(raw) : raw);
    lastType_ = type;
    if (OnNextToken) OnNextToken(*this, stopRequested_);
    if (stopRequested_) break;
  }
  bool stop = stopRequested_;
  if (OnEndDoc) OnEndDoc(*this, stop);
}

// The token's bytes as 1252 text: valid UTF-8 is converted; the first
// token that is not switches the document to 1252.
std::string_view TNorvXMLReader::TakeText(std::string_view raw) {
  if (!utf8_) return raw;
  std::size_t at = FirstNonAscii(raw);
  if (at == raw.size()) return raw;
  // A UTF-8 sequence is made of bytes above 127 only, so ASCII is copied
  // as it stands and each run of other bytes is checked and converted on
  // its own.  The 1252 text is never longer than the UTF-8 it comes from.
  converted_.resize(raw.size());
  char* out = converted_.data();
  std::memcpy(out, raw.data(), at);
  char* o = out + at;
  while (at < raw.size()) {
    std::size_t runEnd = at;
    while (runEnd < raw.size() && (static_cast<unsigned char>(raw[runEnd]) & 0x80)) ++runEnd;
    // Latin-1 letters (lead bytes C2 and C3, the bulk of European text) map
    // straight to the same 1252 byte; anything else in the run goes through
    // the text layer's check and conversion.
    while (at + 1 < runEnd) {
      const auto lead = static_cast<unsigned char>(raw[at]);
      const auto next = static_cast<unsigned char>(raw[at + 1]);
      if (lead == 0xC3 && next >= 0x80 && next <= 0xBF) *o++ = static_cast<char>(next + 0x40);
      else if (lead == 0xC2 && next >= 0xA0 && next <= 0xBF) *o++ = static_cast<char>(next);
      else break;
      at += 2;
    }
    if (at < runEnd) {
      const std::string_view run = raw.substr(at, runEnd - at);
      if (!IsValidUtf8(run)) {
        utf8_ = false;
        return raw;
      }
      const std::string bytes = Utf8ToWin1252(run);
      std::memcpy(o, bytes.data(), bytes.size());
      o += bytes.size();
    }
    at = FirstNonAscii(raw, runEnd);
    xmlchars::CopyBytes(o, raw.data() + runEnd, at - runEnd);
    o += at - runEnd;
  }
  converted_.resize(static_cast<std::size_t>(o - out));
  return converted_;
}

[[gnu::always_inline]] inline void TNorvXMLReader::Dispatch(std::uint8_t type, std::string_view text) {
  switch (type) {
    case xtDeclaration: DoDeclaration(text); break;
    case xtComment: DoComment(text); break;
    case xtStartTag: DoStartTag(text); break;
    case xtText: DoText(text); break;
    case xtEndTag: DoEndTag(text); break;
    case xtCData: DoCData(text); break;
    case xtProcessing: DoProcessing(text); break;
    default: break;  // DOCTYPE and byte-order marks
  }
}

void TNorvXMLReader::DoDeclaration(std::string_view text) {
  ParseAttributes(text, nullptr, attributes_);
  const TNorvXMLAttribute* version = attributes_.FindAttribute("version");
  const TNorvXMLAttribute* encoding = attributes_.FindAttribute("encoding");
  const TNorvXMLAttribute* standalone = attributes_.FindAttribute("standalone");
  dom_.Version = version ? version->Value : std::string();
  dom_.Encoding = encoding ? encoding->Value : std::string("UTF-8");
  dom_.Standalone = !(standalone && standalone->Value != "YES");
  if (NamesSingleByteCharset(dom_.Encoding)) utf8_ = false;
  if (OnHeader) OnHeader(*this, dom_.Version, dom_.Encoding, dom_.Standalone);
}

void TNorvXMLReader::DoStartTag(std::string_view text) {
  const bool isEmpty = !text.empty() && text.back() == '/';
  if (isEmpty) text = xmlchars::TrimView(text.substr(0, text.size() - 1));
  // The name runs to the first blank, so it needs no trimming; a ":" in it
  // ends the prefix.
  std::size_t nameEnd = 0, colon = std::string_view::npos;
  if (parser_->StartTagNameEnd() != std::string_view::npos && text.data() == token_) {
    // The lexer found the name's end (and first ":") on its way; the text
    // may only have lost a closing "/".
    nameEnd = std::min(parser_->StartTagNameEnd(), text.size());
    if (parser_->StartTagColon() < nameEnd) colon = parser_->StartTagColon();
  } else {
    for (; nameEnd < text.size() && !xmlchars::IsBlank(text[nameEnd]); ++nameEnd)
      if (text[nameEnd] == ':' && colon == std::string_view::npos) colon = nameEnd;
  }
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
  const std::string_view local =
      colon == std::string_view::npos ? text.substr(0, nameEnd) : text.substr(colon + 1, nameEnd - colon - 1);
  Assign(prefix_, prefix);
  // A tag without attributes leaves the lists as they are: a list is
  // reported (and handed to the DOM) only when the tag has some.  Without
  // a DOM the event reports the list kept for the element name.
  bool hasAttributes = false;
  TNorvXMLAttributeList* list = &attributes_;
  if (nameEnd < text.size()) {
    if (!BuildDom) list = &KeptAttributes(text.substr(0, nameEnd));
    hasAttributes = TakeAttributes(*list, text, nameEnd);
  }
  if (depth_ >= static_cast<std::size_t>(MaxXMLDepth))
    throw ENorvXMLParserException("Elements nested deeper than " + std::to_string(MaxXMLDepth) +
                                  " levels.\r\nLine: " + std::to_string(Line()));
  // The name goes once into its slot of the open-element list, which the
  // event and the DOM then read.
  if (open_.size() <= depth_) {
    open_.emplace_back();
    openColon_.push_back(false);
  }
  std::string& name = open_[depth_];
  Assign(name, local);
  // Only a name with two colons keeps one in its local part.
  openColon_[depth_] = colon != std::string_view::npos && xmlchars::FindShort(local, ':') != std::string_view::npos;
  const TNorvXMLAttributeList* reported = hasAttributes ? list : nullptr;
  if (BuildDom && (!isEmpty || (DomOptions & roIncludeEmptyTags) || hasAttributes)) {
    TNorvXMLNode* node = current_->AddElement(name);
    // The node takes the reader's list whole; TakeAttributes gives the
    // reader a list of the right size for the next tag.
    if (hasAttributes) node->Attributes.Items().swap(attributes_.Items());
    if (!isEmpty) current_ = node;
    reported = hasAttributes ? &node->Attributes : nullptr;
  }
  ++depth_;
  if (OnStartTag) OnStartTag(*this, prefix_, name, reported, isEmpty);
  if (isEmpty) --depth_;
}

// The list kept for the element name.  Documents repeat their tags in
// the same order, so the search starts after the entry found last; a new
// name takes the entries in turn (the slots of the one it replaces still
// serve).
TNorvXMLAttributeList& TNorvXMLReader::KeptAttributes(std::string_view element) {
  const std::size_t count = kept_.size();
  std::size_t i = keptLast_;
  for (std::size_t n = 0; n < count; ++n) {
    i = i + 1 >= count ? 0 : i + 1;
    if (xmlchars::Equal(kept_[i].element, element)) {
      keptLast_ = i;
      return kept_[i].list;
    }
  }
  if (count < KeptAttributeLists) {
    kept_.reserve(KeptAttributeLists);
    kept_.emplace_back();
    i = count;
  } else {
    i = keptNext_;
    keptNext_ = keptNext_ + 1 == count ? 0 : keptNext_ + 1;
  }
  kept_[i].element.assign(element);
  keptLast_ = i;
  return kept_[i].list;
}

// The tag's attributes into the reused list, answering whether it has
// any.  The lexer's spans serve while their offsets hold: the text is the
// token's own bytes (not converted, not trimmed at its start) and no "="
// stands before the end of the name.  Otherwise the text is parsed again;
// both ways give the same pairs.
bool TNorvXMLReader::TakeAttributes(TNorvXMLAttributeList& list, std::string_view tag, std::size_t nameEnd) {
  const std::vector<TXMLAttributeSpan>& spans = parser_->AttributeSpans();
  if (tag.data() != token_ || (!spans.empty() && spans.front().Equals < nameEnd))
    return ParseAttributes(tag, &entities_, list);
  auto& items = list.Items();
  // There are at most as many pairs as "=" signs.
  if (items.capacity() < spans.size()) items.reserve(spans.size());
  std::size_t used = 0;
  bool any = false;
  std::size_t pos = nameEnd;
  const char* t = tag.data();
  for (const TXMLAttributeSpan& span : spans) {
    // A value without quotation marks ends the attributes.
    if (span.Open == 0 || span.Close >= tag.size()) break;
    // The spans stand in order: pos <= Equals < Open < Close < size.
    const char* nameFirst = t + pos;
    const char* nameLast = t + span.Equals;
    while (nameFirst < nameLast && xmlchars::IsBlank(*nameFirst)) ++nameFirst;
    while (nameLast > nameFirst && xmlchars::IsBlank(nameLast[-1])) --nameLast;
    const std::string_view name(nameFirst, static_cast<std::size_t>(nameLast - nameFirst));
    const std::string_view raw(t + span.Open + 1, span.Close - span.Open - 1);
    pos = span.Close + 1;
    any = true;
    xmlattr::StorePair(items, used, name, raw, span.HasAmp, &entities_);
  }
  items.resize(used);
  return any;
}

// The text with its entities decoded; the lexer says which texts hold no
// "&" and can be taken as they stand.
void TNorvXMLReader::AppendDecoded(std::string& out, std::string_view text) const {
  if (!parser_->TokenMayHoldAmpersand() || !AppendXMLDecodedEntities(out, text, entities_)) out.append(text);
}

void TNorvXMLReader::DoText(std::string_view text) {
  if (!BuildDom && !OnText) return;
  if (!OnText && current_->Text.empty()) {
    // The usual DOM case: the first piece goes straight into the node.
    AppendDecoded(current_->Text, text);
    return;
  }
  // A text without entities is reported as the token's own bytes.
  std::string_view decoded = text;
  if (parser_->TokenMayHoldAmpersand()) {
    text_.clear();
    if (AppendXMLDecodedEntities(text_, text, entities_)) decoded = text_;
  }
  if (BuildDom) {
    // The node's text is trimmed before each piece is added, so "A<b/>B"
    // gives "AB".
    std::string& t = current_->Text;
    if (t.empty()) {
      t.assign(decoded);
    } else {
      std::string_view kept = xmlchars::TrimView(t);
      std::string joined;
      joined.reserve(kept.size() + decoded.size());
      joined.append(kept).append(decoded);
      t.swap(joined);
    }
  }
  if (OnText) OnText(*this, decoded);
}

void TNorvXMLReader::DoCData(std::string_view text) {
  text_.assign(text);
  if (BuildDom) {
    // A section replaces the text; one that follows a section directly
    // continues it (the writer splits a text holding "]]>" that way).
    if (lastType_ == xtCData) current_->Text += text_;
    else current_->Text = text_;
  }
  if (OnText) OnText(*this, text_);
}

void TNorvXMLReader::BadEndTag(const std::string& expected, const std::string& found) const {
  throw ENorvXMLParserException("Bad End Element Name.  Expected \"" + expected + "\" found \"" + found +
                                "\".\r\nLine: " + std::to_string(Line()));
}

void TNorvXMLReader::DoEndTag(std::string_view text) {
  // Without a handler or a DOM only the depth counts; the name is split
  // when it is used.
  if (!OnEndTag && !BuildDom && !MatchEndTags && depth_ != 0) {
    --depth_;
    return;
  }
  // The usual end tag repeats the innermost open name byte for byte (no
  // prefix, no blanks): that slot is the event's name, with nothing to
  // split or copy.
  if (depth_ != 0 && xmlchars::Equal(text, open_[depth_ - 1]) && !openColon_[depth_ - 1] &&
      (!BuildDom || current_ != &dom_)) {
    if (OnEndTag) {
      prefix_.clear();
      OnEndTag(*this, prefix_, open_[depth_ - 1]);
    }
    if (BuildDom) {
      if (current_->Name != text) BadEndTag(current_->Name, std::string(text));
      current_ = static_cast<TNorvXMLNode*>(current_->GetParent());
    }
    --depth_;
    return;
  }
  std::string_view prefix, local;
  SplitName(text, prefix, local);
  if (MatchEndTags && depth_ != 0 && local != open_[depth_ - 1]) BadEndTag(open_[depth_ - 1], std::string(local));
  if (OnEndTag) {
    Assign(prefix_, prefix);
    Assign(name_, local);
    OnEndTag(*this, prefix_, name_);
  }
  if (BuildDom) {
    if (current_ == &dom_ || current_->Name != local) BadEndTag(current_->Name, std::string(local));
    current_ = static_cast<TNorvXMLNode*>(current_->GetParent());
  }
  // Without a DOM a stray end tag has no open element to close.
  if (depth_ == 0) BadEndTag("#doc", std::string(local));
  --depth_;
}

void TNorvXMLReader::DoComment(std::string_view text) {
  text_.assign(text);
  if (BuildDom && (DomOptions & roIncludeComments)) current_->AddComment(text_);
  if (OnComment) OnComment(*this, text_);
}

void TNorvXMLReader::DoProcessing(std::string_view text) {
  const bool toDom = BuildDom && (DomOptions & roIncludePIs);
  if (!toDom && !OnProcessingInstruction) return;
  std::size_t blank = 0;
  while (blank < text.size() && !xmlchars::IsBlank(text[blank])) ++blank;
  if (blank == text.size()) {
    target_.clear();
    text_.assign(xmlchars::TrimView(text));
  } else {
    target_.assign(text.substr(0, blank));
    text_.assign(xmlchars::TrimView(text.substr(blank)));
  }
  if (OnProcessingInstruction) OnProcessingInstruction(*this, target_, text_);
  if (toDom) current_->AddProcessingInstruction(target_, text_);
}

std::optional<TNorvXMLAttributeList> ReadElementAttributes(const std::string& fileName, std::string_view name) {
  std::optional<TNorvXMLAttributeList> found;
  TNorvXMLReader reader;
  reader.OnStartTag = [&](TNorvXMLReader& sender, const std::string&, const std::string& element,
                          const TNorvXMLAttributeList* attributes, bool) {
    if (found || !SameText(element, name)) return;
    found.emplace();
    if (attributes) found->AssignFrom(*attributes);
    sender.Stop();
  };
  reader.ParseFile(fileName);
  return found;
}

}  // namespace rv
