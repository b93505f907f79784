// libFuzzer target: the page model's XML form (documents, pages, layers and
// every kind of object), read from any document and written out again.
#include <cstdint>
#include <string_view>

#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::ReadFuzzInput([&] {
    TNorvXMLReader reader;
    reader.BuildDom = true;
    reader.ParseString(std::string_view(reinterpret_cast<const char*>(data), size));
    const TNorvXMLNode* root = reader.Dom().DocumentElement();
    if (!root) return;
    TNgGraphicsDocument document;
    document.LoadFromXML(*root, true);
    TNorvXMLWriter writer;
    document.SaveToXML(writer);
    (void)writer.GetXMLText();
  });
  return 0;
}
