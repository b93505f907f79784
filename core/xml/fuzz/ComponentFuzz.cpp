// libFuzzer target: component text and the "Components" XML form, which
// reach the system from outside (the GUI lines of plug-in parameters).  The
// bytes are read as component text and, when they are XML, every element
// is read back as a component.  Only the property, XML and parser errors
// are expected.
#include <cstdint>
#include <string>

#include "core/xml/ComponentText.h"
#include "core/xml/ComponentXml.h"
#include "core/xml/XmlReader.h"

using namespace rv;

namespace {

// One info serves both Kind and Options of TFuzzControl, so the same three names are read as a
// single value and as the members of a set.
const TEnumInfo Kinds{"TKind", {"kA", "kB", "kC"}};

class TFuzzSub : public TPersistent {
public:
  int Size = 0;
  std::string Data;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassBuilder<TFuzzSub>("TFuzzSub", &TPersistent::StaticClassInfo())
                                       .Integer("Size", &TFuzzSub::Size, 0)
                                       .Binary("Data", &TFuzzSub::Data)
                                       .Build();
    return info;
  }
};

// One property of every kind.
class TFuzzControl : public TComponent {
public:
  int Count = 0;
  std::int64_t Big = 0;
  char Letter = 0;
  bool Flag = false;
  int Kind = 0;
  std::uint32_t Options = 0;
  double Ratio = 0;
  std::string Caption;
  std::vector<std::string> Lines;
  TFuzzSub Sub;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Built on the first call and shared from then on. Sub is reached through a function that
    // takes a const control yet returns a mutable pointer, so the one accessor can serve writing
    // the nested object as well as filling it.
    static const TClassInfo info =
        TClassBuilder<TFuzzControl>("TFuzzControl", &TComponent::StaticClassInfo())
            .Integer("Count", &TFuzzControl::Count)
            .Int64("Big", &TFuzzControl::Big)
            .Char("Letter", &TFuzzControl::Letter)
            .Boolean("Flag", &TFuzzControl::Flag)
            .Enum("Kind", &TFuzzControl::Kind, Kinds)
            .Set("Options", &TFuzzControl::Options, Kinds)
            .Float("Ratio", &TFuzzControl::Ratio)
            .String("Caption", &TFuzzControl::Caption)
            .StringList("Lines", &TFuzzControl::Lines)
            .Object("Sub", "TFuzzSub", [](const TFuzzControl& c) { return const_cast<TFuzzSub*>(&c.Sub); })
            .Creatable()
            .Build();
    return info;
  }
};

// Tries node as a component, then goes on to its children whatever the outcome, since a component
// may sit below elements that are none. The root comes in at depth 0 and a node at depth 9 is left
// alone, so the recursion stays within nine levels of nodes however deep the input nests.
void ReadBack(const TNorvXMLNode& node, int depth) {
  if (depth > 8) return;
  try {
    auto component = ReadComponentXML(node);
    // Writing the component again runs the XML output on values that came from the input; the
    // lines are dropped with the writer.
    TNorvXMLWriter writer;
    WriteComponent(writer, *component);
  } catch (const EPropertyError&) {
  } catch (const ENorvXMLError&) {
  }
  for (int i = 0; i < node.ChildCount(); ++i)
    if (const TNorvXMLNode* child = node.GetChildNode(i)) ReadBack(*child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // libFuzzer calls this function many times in one process. The static makes the registration
  // happen once, before the first read that has to find TFuzzControl by name.
  static const bool registered = [] {
    RegisterClass(TFuzzControl::StaticClassInfo());
    return true;
  }();
  (void)registered;
  const std::string input(reinterpret_cast<const char*>(data), size);
  try {
    auto component = ReadComponentText(input);
    (void)ComponentToDFMText(*component);
  } catch (const EPropertyError&) {
  }
  TNorvXMLReader reader;
  reader.BuildDom = true;
  try {
    reader.ParseString(input);
  } catch (const ENorvParserError&) {
  } catch (const ENorvXMLParserException&) {
  } catch (const ENorvXMLError&) {
  }
  // Also reached after a caught parser error, so the walk takes whatever tree the reader holds
  // then.
  ReadBack(reader.Dom(), 0);
  return 0;
}
