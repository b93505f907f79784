// libFuzzer target: the lexer, the event reader, the DOM builder and the
// DOM routines on arbitrary bytes.  Only the errors the XML layer raises
// for bad input are expected; anything else (a crash, a sanitizer report,
// another exception) is a fault.
#include <cstdint>
#include <string_view>

#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"

using namespace rv;

namespace {

void Lex(std::string_view input) {
  // A tiny window makes every token cross window edges.
  TMemoryStream stream{std::string(input)};
  try {
    TNorvXMLParser parser(stream, 7);
    for (int t = parser.TokenType(); t != xtEndOfData; t = parser.NextToken()) (void)parser.GetTokenText();
  } catch (const ENorvParserError&) {
  }
}

void Read(std::string_view input, bool dom) {
  TNorvXMLReader reader;
  reader.BuildDom = dom;
  reader.DomOptions = roIncludeEmptyTags | roIncludeComments | roIncludePIs;
  std::size_t seen = 0;
  reader.OnText = [&](TNorvXMLReader&, std::string_view t) { seen += t.size(); };
  reader.OnStartTag = [&](TNorvXMLReader& r, const std::string&, const std::string& n,
                          const TNorvXMLAttributeList* a, bool) {
    seen += n.size() + (a ? a->Count() : 0) + r.CurrentElement().size();
  };
  try {
    reader.ParseString(input);
  } catch (const ENorvParserError&) {
  } catch (const ENorvXMLParserException&) {
  } catch (const ENorvXMLError&) {
  }
  if (!dom) return;
  // Whatever was built must survive the DOM routines.
  TNorvXMLDom copy;
  copy.Assign(reader.Dom());
  copy.SortTree();
  TNorvXMLNodeList list;
  copy.SelectNodes("a/b[x=1;0]", &list);
  if (copy.DocumentElement()) {
    try {
      TNorvXMLWriter writer;
      copy.DocumentElement()->WriteTo(writer);
      (void)writer.GetXMLText();
    } catch (const ENorvXMLError&) {
      // names and control characters the writer refuses
    }
  }
  try {
    (void)XMLDecodeCharRefs(input);
  } catch (const ENorvXMLError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Lex(input);
  Read(input, false);
  Read(input, true);
  return 0;
}
