/*
 * Converts between a component tree and nested XML elements by way of the component text, so
 * property values are not interpreted here. Writing takes the lines of ComponentToDFMText in
 * order: object opens an element, end closes it, and the property lines between gather in a
 * pending string. Reading rebuilds such text from the elements and hands it to ReadComponentText.
 */
#include "core/xml/ComponentXml.h"

#include "core/xml/ComponentText.h"
#include "core/xml/XmlChars.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// A break at the very end adds no empty line: a CR LF b CR LF gives a and b.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t br = text.find('\n', from);
    std::size_t end = br == std::string::npos ? text.size() : br;
    std::size_t stop = end > from && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(from, stop - from));
    from = br == std::string::npos ? text.size() : br + 1;
  }
  return lines;
}

void FlushPending(TNorvXMLWriter& writer, std::string& pending) {
  writer.WriteLine(pending);
  pending.clear();
}

// The element's text goes before all its children, and as one entry that can hold many lines; the
// joined result reads the same.
void NodeToText(const TNorvXMLNode& node, std::vector<std::string>& lines, int depth) {
  if (depth > MaxXMLDepth) throw ENorvXMLError("Components nested too deep");
  const std::string name = node.GetAttribute("name");
  lines.push_back("object " + (name.empty() ? std::string() : name + ": ") + node.Name);
  const std::string text = node.GetText();
  if (!text.empty()) lines.push_back(text);
  for (int i = 0; i < node.ChildCount(); ++i)
    if (const TNorvXMLNode* child = node.GetChildNode(i)) NodeToText(*child, lines, depth + 1);
  lines.push_back("end");
}

}  // namespace

void WriteComponent(TNorvXMLWriter& writer, const TComponent& component) {
  writer.StartElement("Components");
  try {
    std::string pending;  // property lines, each followed by CR LF
    bool background = false;
    bool skipping = false;
    for (const std::string& raw : SplitLines(ComponentToDFMText(component))) {
      const std::string line = Trim(raw);
      if (line.size() >= 6 && SameText(std::string_view(line).substr(0, 6), "object")) {
        const std::string rest = line.size() > 7 ? line.substr(7) : std::string();
        const std::size_t colon = rest.find(':');
        std::string instance, cls;
        if (colon == std::string::npos) {
          cls = Trim(rest);  // an unnamed component: "object TClass"
        } else {
          instance = Trim(rest.substr(0, colon));
          cls = Trim(rest.substr(colon + 1));
        }
        // The parent's properties so far have to go out before the child's element opens, or they
        // would end up inside it.
        if (!pending.empty()) FlushPending(writer, pending);
        writer.StartElementAttrs(cls, {XMLFormatAttribute("name", instance)});
        background = cls == "TImage" && instance == "BGImage";
        skipping = false;
      } else if (SameText(line, "end")) {
        FlushPending(writer, pending);
        writer.EndElement();
        background = false;
      } else if (!background) {
        pending += XMLEscapeText(line) + "\r\n";
      } else if (skipping) {
        // The background picture's data never travels: it comes from the
        // page's graphics.  It ends with the line that ends in "}".
        if (!line.empty() && line.back() == '}') skipping = false;
      } else if (line == "Picture.Data = {") {
        // The writer starts data on a new line, so the opening brace ends this one. Empty data,
        // written {} on one line, does not match and is kept.
        skipping = true;
      } else {
        pending += XMLEscapeText(line) + "\r\n";
      }
    }
  } catch (...) {
    writer.EndElement();
    throw;
  }
  writer.EndElement();
}

void XMLNodeToDFMText(const TNorvXMLNode& node, std::vector<std::string>& lines) { NodeToText(node, lines, 0); }

std::unique_ptr<TComponent> ReadComponentXML(const TNorvXMLNode& node) {
  std::vector<std::string> lines;
  XMLNodeToDFMText(node, lines);
  std::string text;
  // The line named in a reading error counts lines of this joined text, not of the XML.
  for (const auto& l : lines) text += l + "\r\n";
  return ReadComponentText(text);
}

}  // namespace rv
