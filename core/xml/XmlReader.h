// TNorvXMLReader: the event-driven reader of every XML input of the
// system.  It pulls tokens from the lexer (XmlParser.h), fires an event for
// each and, with BuildDom, builds the document in its own DOM.
//
// Text out: Windows-1252.  Input is taken as UTF-8 and converted; once a
// token is met that is not valid UTF-8 (older files written byte for byte
// in 1252), the rest of the document is taken as 1252 as it stands.  A
// declaration that names ISO-8859-1 or Windows-1252 selects 1252 at once.
//
// Entities: the five standard ones are decoded in text and attribute
// values; numeric character references are left as they are (the product
// import decodes them with XMLDecodeCharRefs).  DOCTYPE declarations are
// skipped, never expanded.  Elements nest at most MaxXMLDepth deep.
//
// A reader belongs to one thread at a time; each Parse resets its DOM.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/XmlDom.h"
#include "core/xml/XmlEntities.h"
#include "core/xml/XmlParser.h"

namespace rv {

// A mismatched or stray end tag, or elements nested too deep.
class ENorvXMLParserException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum TNorvXMLReaderDOMOption : unsigned {
  roIncludeEmptyTags = 1,  // empty-element tags without attributes enter the DOM
  roIncludeComments = 2,
  roIncludePIs = 4,
};

class TNorvXMLReader;

using TNorvXMLNotifyEvent = std::function<void(TNorvXMLReader& sender, bool& stop)>;
using TNorvXMLHeaderEvent = std::function<void(TNorvXMLReader& sender, const std::string& szVersion,
                                               const std::string& szEncoding, bool bStandAlone)>;
// attributes is nullptr when the tag has none; valid only during the call.
using TNorvXMLStartElementEvent =
    std::function<void(TNorvXMLReader& sender, const std::string& szNameSpace, const std::string& szName,
                       const TNorvXMLAttributeList* attributes, bool isEmpty)>;
using TNorvXMLEndElementEvent =
    std::function<void(TNorvXMLReader& sender, const std::string& szNameSpace, const std::string& szName)>;
// The text is valid only during the call: it is often the input's own bytes.
using TNorvXMLTextEvent = std::function<void(TNorvXMLReader& sender, std::string_view szText)>;
using TNorvXMLPIEvent = std::function<void(TNorvXMLReader& sender, const std::string& szTarget,
                                           const std::string& szInstruction)>;

class TNorvXMLReader {
public:
  TNorvXMLReader();
  TNorvXMLReader(const TNorvXMLReader&) = delete;
  TNorvXMLReader& operator=(const TNorvXMLReader&) = delete;

  bool BuildDom = false;
  unsigned DomOptions = 0;  // TNorvXMLReaderDOMOption flags
  // Without a DOM only the depth of end tags counts unless this is set:
  // then an end tag must name the element it closes, as with a DOM.
  bool MatchEndTags = false;

  std::function<void(TNorvXMLReader& sender)> OnStartDoc;
  TNorvXMLNotifyEvent OnEndDoc;
  TNorvXMLHeaderEvent OnHeader;
  TNorvXMLStartElementEvent OnStartTag;
  TNorvXMLEndElementEvent OnEndTag;
  TNorvXMLTextEvent OnText;
  TNorvXMLTextEvent OnComment;
  TNorvXMLPIEvent OnProcessingInstruction;
  TNorvXMLNotifyEvent OnNextToken;

  // Reads the stream from its position to its end.  Lexical errors raise
  // ENorvParserError, end-tag and depth errors ENorvXMLParserException; the
  // DOM then holds what was built so far.
  void Parse(TStream& stream);
  void ParseFile(const std::string& fileName);
  void ParseString(std::string_view text);
  // The parse ends after the current token.
  void Stop() { stopRequested_ = true; }

  // Local name of the innermost open element, "" when none.
  std::string CurrentElement() const;
  // Elements open at the current token.
  std::size_t Depth() const { return depth_; }
  // False when the current token is a text that holds no "&" (so no
  // entity or character reference); true when it may hold one.
  bool TokenMayHoldAmpersand() const { return !parser_ || parser_->TokenMayHoldAmpersand(); }
  // Position and size of the stream being parsed (-1 and 0 when idle).
  std::int64_t GetStreamPosition() const;
  std::int64_t GetStreamSize() const;
  // Reloads the five standard entities.
  void ResetEntities() { entities_.LoadStandard(); }

  // After a parse with BuildDom the first child is the document element.
  TNorvXMLDom& Dom() { return dom_; }
  const TNorvXMLDom& Dom() const { return dom_; }
  TNorvXMLIdentityList& Entities() { return entities_; }
  int Line() const { return parser_ ? parser_->Line() : 0; }

private:
  std::string_view TakeText(std::string_view raw);
  void Dispatch(std::uint8_t type, std::string_view text);
  void DoDeclaration(std::string_view text);
  void DoStartTag(std::string_view text);
  bool TakeAttributes(TNorvXMLAttributeList& list, std::string_view tag, std::size_t nameEnd);
  TNorvXMLAttributeList& KeptAttributes(std::string_view element);
  void DoText(std::string_view text);
  void AppendDecoded(std::string& out, std::string_view text) const;
  void DoCData(std::string_view text);
  void DoEndTag(std::string_view text);
  void DoComment(std::string_view text);
  void DoProcessing(std::string_view text);
  [[noreturn]] void BadEndTag(const std::string& expected, const std::string& found) const;

  TNorvXMLDom dom_;
  TNorvXMLNode* current_ = nullptr;
  TNorvXMLParser* parser_ = nullptr;
  TStream* stream_ = nullptr;
  TNorvXMLIdentityList entities_;
  std::vector<std::string> open_;  // reused slots; depth_ of them are open
  std::vector<char> openColon_;    // per slot: its name holds a ":"
  std::size_t depth_ = 0;
  bool stopRequested_ = false;
  bool utf8_ = true;
  std::uint8_t lastType_ = 0;
  // Scratch kept between tokens so that their buffers are reused.
  std::string converted_, prefix_, name_, text_, target_;
  TNorvXMLAttributeList attributes_;
  // The current token's first byte, to tell its own text from a converted
  // copy.
  const char* token_ = nullptr;
  // Without a DOM, each of the last few element names keeps an attribute
  // list of its own, so that a tag finds the slots of the last tag of its
  // name (the same attribute names, values of about the same length)
  // instead of those of whatever tag came before.
  struct TKeptAttributes {
    std::string element;
    TNorvXMLAttributeList list;
  };
  static constexpr std::size_t KeptAttributeLists = 8;
  std::vector<TKeptAttributes> kept_;
  std::size_t keptLast_ = 0;  // the entry found last
  std::size_t keptNext_ = 0;  // the entry a new element name replaces
};

// The attributes of the first element named name (ignoring case) in the
// file; nothing when none comes before the end.  The reader stops at that
// element, so a version stamp in a large file costs one tag.
std::optional<TNorvXMLAttributeList> ReadElementAttributes(const std::string& fileName, std::string_view name);

}  // namespace rv
