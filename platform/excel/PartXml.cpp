/*
 * Reads package parts into pugixml documents, edits them by local name whatever prefix the part
 * uses, and writes them back. A caller parses a part, finds or adds elements and attributes
 * through the lookup helpers, then serialises the document; added elements copy their parent's
 * prefix and so land in its namespace. Text has separate routes for cells, with their escapes, and
 * for drawings, which drop what XML cannot carry. The functions share no state beyond the document
 * passed in.
 */
#include "platform/excel/PartXml.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/excel/ExcelError.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

// pugixml hands its output over in chunks, which are appended here in the order they come.
struct TStringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

std::unique_ptr<pugi::xml_document> ParsePart(std::string_view bytes, const std::string& partName) {
  auto doc = std::make_unique<pugi::xml_document>();
  // Whitespace-only text (a blank in <t xml:space="preserve"> </t>) and the
  // declaration are kept, so a written part differs only where it changed.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;
  // load_buffer works on its own copy, so bytes need not outlive the call.
  const pugi::xml_parse_result r = doc->load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
  if (!r) throw EExcelError("part " + partName + " is damaged: " + r.description() + " at byte " + std::to_string(r.offset));
  return doc;
}

std::string WritePart(const pugi::xml_document& doc) {
  TStringWriter w;
  // The flag stops pugixml from adding a default declaration. One kept by ParsePart is a node of
  // the document and is still written.
  doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return std::move(w.out);
}

// The view points into qualified and is valid as long as that name is.
std::string_view LocalName(const char* qualified) {
  const char* colon = std::strchr(qualified, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(qualified);
}

pugi::xml_node Child(pugi::xml_node parent, std::string_view local) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
  return {};
}

std::string PrefixOf(pugi::xml_node node) {
  const char* colon = std::strchr(node.name(), ':');
  return colon ? std::string(node.name(), static_cast<std::size_t>(colon - node.name() + 1)) : std::string();
}

// A missing child goes to the end of parent; where the schema fixes the order of children,
// OrderedChild finds the place.
pugi::xml_node ChildOrAdd(pugi::xml_node parent, std::string_view local) {
  pugi::xml_node c = Child(parent, local);
  if (c) return c;
  return parent.append_child((PrefixOf(parent) + std::string(local)).c_str());
}

namespace {

// Gives the position in order, or -1 for an unlisted name. An unlisted "extLst" ranks one past the
// end, behind everything else.
int RankOf(std::string_view local, std::initializer_list<const char*> order) {
  int i = 0;
  for (const char* name : order) {
    if (local == name) return i;
    ++i;
  }
  return local == "extLst" ? i : -1;
}

// An AlternateContent wrapper takes the rank of the first element in its Choice; without one it is
// unranked.
int RankOfNode(pugi::xml_node n, std::initializer_list<const char*> order) {
  if (LocalName(n.name()) == "AlternateContent") {
    for (pugi::xml_node inner : Child(n, "Choice").children())
      if (inner.type() == pugi::node_element) return RankOf(LocalName(inner.name()), order);
    return -1;
  }
  return RankOf(LocalName(n.name()), order);
}

}  // namespace

// The new element goes before the first child that ranks higher, or to the end. With order a, b, c
// and children a and c, b has rank 1, so it lands before c with rank 2. Children ranked -1 are
// passed over. To create, local must be in order or be "extLst".
pugi::xml_node OrderedChild(pugi::xml_node parent, std::string_view local, std::initializer_list<const char*> order, bool create) {
  pugi::xml_node found = Child(parent, local);
  if (found || !create) return found;
  const int want = RankOf(local, order);
  assert(want >= 0);
  pugi::xml_node before;
  for (pugi::xml_node c = parent.first_child(); c && !before; c = c.next_sibling())
    if (c.type() == pugi::node_element && RankOfNode(c, order) > want) before = c;
  const std::string name = PrefixOf(parent) + std::string(local);
  return before ? parent.insert_child_before(name.c_str(), before) : parent.append_child(name.c_str());
}

// When two attributes share a local name under different prefixes, the first in document order is
// returned.
pugi::xml_attribute Attr(pugi::xml_node node, std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (LocalName(a.name()) == local) return a;
  return {};
}

// Unlike Attr, this matches the full name, prefix included.
void SetAttr(pugi::xml_node node, const char* name, std::string_view value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(std::string(value).c_str());
}

std::string PartTextTo1252(std::string_view utf8) { return Utf8OrWin1252ToWin1252(utf8); }

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "_xHHHH_" at pos.
bool IsEscapeAt(std::string_view t, std::size_t pos) {
  // The length test comes first, so the seven reads stay inside the text.
  return pos + 7 <= t.size() && t[pos] == '_' && t[pos + 1] == 'x' && IsHex(t[pos + 2]) && IsHex(t[pos + 3]) &&
         IsHex(t[pos + 4]) && IsHex(t[pos + 5]) && t[pos + 6] == '_';
}

}  // namespace

// Text "_x0041_" becomes "_x005F_x0041_"; CellTextFromPart turns the first seven characters back
// into "_" and copies "x0041_" as it stands, which restores the original.
std::string CellTextToPart(std::string_view text1252) {
  std::string escaped;
  escaped.reserve(text1252.size());
  for (std::size_t i = 0; i < text1252.size(); ++i) {
    const char c = text1252[i];
    if (IsControl(c) || IsEscapeAt(text1252, i)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned char>(c));
      escaped += buf;
      if (c == '_') continue;  // the rest of the literal follows as it is
    } else {
      escaped += c;
    }
  }
  return Win1252ToUtf8(escaped);
}

std::string CellTextFromPart(std::string_view utf8) {
  if (utf8.find("_x") == std::string_view::npos) return PartTextTo1252(utf8);
  std::string plain;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (IsEscapeAt(utf8, i)) {
      const unsigned code = static_cast<unsigned>(std::strtoul(std::string(utf8.substr(i + 2, 4)).c_str(), nullptr, 16));
      // Codes below 0x80 are one byte in UTF-8 and can be appended directly. A higher code stays
      // as literal text, so "_x00E9_" comes through unchanged.
      if (code < 0x80) {
        plain += static_cast<char>(code);
        // Six here and one from the loop skip the seven characters of the escape.
        i += 6;
        continue;
      }
    }
    plain += utf8[i];
  }
  return PartTextTo1252(plain);
}

std::string ShapeTextToPart(std::string_view text1252) {
  std::string kept;
  for (char c : text1252)
    if (!IsControl(c)) kept += c;
  return Win1252ToUtf8(kept);
}
std::string Text1252ToPart(std::string_view text1252) { return Win1252ToUtf8(text1252); }

}  // namespace rv
