/*
 * Keeps three kinds of export definition in memory and converts them to and from sheet XML: a
 * script-driven text export, a declarative one made of files and fields, and a web form. Loading
 * runs from the outer element inwards, with a container creating an item and letting it read its
 * own element; saving follows the same nesting. The loaders differ in what a missing attribute
 * does: some values fall back to a default, some keep what the object held, and others take
 * whatever the lookup returns. Check that per member before loading into an object already in use.
 */
#include "sheets/definitions/RVTextFileDefs.h"

#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlHelpers.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/TraceSink.h"
#include "sheets/definitions/ScriptText.h"
#include "sheets/controls/XmlChildren.h"

namespace rv {

namespace {


// The value of the named member, or current when the text names none (the
// unknown name is traced, so a sheet from a newer version shows why a
// setting fell back).
template <class E>
E EnumFromName(const std::vector<std::string>& names, const std::string& text, E current, const char* what) {
  // The position of the match becomes the enum value, so a name list has to follow its enum:
  // "tfftFloat" is found at index 2, which is tfftFloat = 2. Blanks around the text and its case
  // do not matter.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], Trim(text))) return static_cast<E>(i);
  TraceWrite(std::string("Unknown ") + what + " \"" + text + "\" in the text-file export definitions");
  return current;
}

// Shared by the item getters of the lists here. The index is checked while still signed, because
// operator[] tests nothing and -1 would turn into a huge position after the cast.
template <class T>
T& ItemAt(const std::vector<std::unique_ptr<T>>& items, int index) {
  CheckListIndex(index, items.size());
  return *items[static_cast<std::size_t>(index)];
}

}  // namespace

// --- TRVTextFileDefs2009 ---------------------------------------------------

void TRVTextFileCheckBox::LoadFromXML(const TNorvXMLNode& node) {
  Name = node.GetAttribute("name");
  DisplayText = node.GetAttribute("displayText");
  // The element's "checked" goes to DefaultChecked, and Checked starts out false whatever the
  // element says. Text other than "True" in some case, such as "1", counts as unchecked.
  Checked = false;
  DefaultChecked = SameText(node.GetAttribute("checked"), "True");
}

void TRVTextFileCheckBox::SaveToXML(TNorvXMLWriter& writer) const {
  writer.WriteElementAttrs("Checkbox",
                           {XMLFormatAttribute("name", Name), XMLFormatAttribute("displayText", DisplayText),
                            XMLFormatAttribute("checked", DefaultChecked)},
                           {});
}

// Items sit behind unique_ptr, so the returned reference survives later calls of Add, even when
// the vector moves its storage. Clear ends its life.
TRVTextFileCheckBox& TRVTextFileCheckBoxList::Add() {
  items_.push_back(std::make_unique<TRVTextFileCheckBox>());
  return *items_.back();
}

TRVTextFileCheckBox& TRVTextFileCheckBoxList::GetItem(int index) const { return ItemAt(items_, index); }

// Reset supplies the three default blocks, which member initializers in the class do not.
// LoadFromXML relies on them when the element brings no block list.
TRVTextFileDefs2009::TRVTextFileDefs2009() { Reset(); }

// The title, extension and filter here repeat the class initializers and the fallbacks in
// LoadFromXML; change them together, or a new sheet and a loaded one will differ.
void TRVTextFileDefs2009::Reset() {
  Blocks.Clear();
  // With cdirAll, BuildScript writes the block as a function but does not add its name to the
  // lines at the end, so running the program does not by itself start an export step.
  Blocks.Add("Initialize", "// This is called before any products are exported.  Open any files here.", cdirAll);
  Blocks.Add("ExportProduct", "// This is called for each product.", cdirAll);
  Blocks.Add("Finalize", "// This is called when all products are exported.  Close the files here.", cdirAll);
  CheckBoxes.Clear();
  AskForPics = false;
  OutputToFolder = false;
  Title = "Special";
  Extension = ".txt";
  Filter = "Text Files (*.txt)|*.txt";
}

void TRVTextFileDefs2009::LoadFromXML(const TNorvXMLNode& node) {
  // An attribute that is present but empty stays empty: title="" gives a blank title, and
  // "Special" is used just when the attribute is absent.
  const auto attr = [&](std::string_view name, const char* def) {
    return node.HasAttribute(name) ? node.GetAttribute(name) : std::string(def);
  };
  AskForPics = SameText(node.GetAttribute("askForPics"), "True");
  // Anything but "folder", ignoring case, means output to a file.
  OutputToFolder = SameText(node.GetAttribute("outputType"), "folder");
  Title = attr("title", "Special");
  Extension = attr("extension", ".txt");
  Filter = attr("filter", "Text Files (*.txt)|*.txt");
  // Check boxes are replaced even when the element has none, unlike the blocks.
  CheckBoxes.Clear();
  ForEachElementNamed(node, "Checkbox", [&](const TNorvXMLNode& c) { CheckBoxes.Add().LoadFromXML(c); });
  // LoadFromNode clears the blocks before reading, so with several lists the last one stands. Its
  // EPropertyError for an unknown Direction passes through here, after the other members have
  // already been overwritten.
  ForEachElementNamed(node, "TRVCalcBlockList", [&](const TNorvXMLNode& c) { Blocks.LoadFromNode(c); });
}

// Not const, because Blocks.WriteXML drops trailing blank lines from the blocks themselves.
void TRVTextFileDefs2009::SaveToXML(TNorvXMLWriter& writer) {
  writer.StartElementAttrs("TextFileExportDefs2009",
                           {XMLFormatAttribute("askForPics", AskForPics),
                            XMLFormatAttribute("outputType", OutputToFolder ? "folder" : "file"),
                            XMLFormatAttribute("title", Title), XMLFormatAttribute("extension", Extension),
                            XMLFormatAttribute("filter", Filter)});
  for (int i = 0; i < CheckBoxes.Count(); ++i) CheckBoxes.GetItem(i).SaveToXML(writer);
  Blocks.WriteXML(writer);
  writer.EndElement();
}

// --- TRVTextFileDefs ---------------------------------------------------------

const std::vector<std::string>& TextFileTypeNames() {
  // Loading turns a position in this list into the enum value and saving looks the name up by that
  // value, so new names go in at the place of their enumerator.
  static const std::vector<std::string> names = {"tftDelimited", "tftFixedWidth"};
  return names;
}

const std::vector<std::string>& TextFileFieldTypeNames() {
  static const std::vector<std::string> names = {"tfftChar", "tfftInteger", "tfftFloat", "tfftSubroutine",
                                                 "tfftLineReturn"};
  return names;
}

void TRVTextFileField::LoadFromXML(const TNorvXMLNode& node) {
  Title = node.GetAttribute("title");
  if (node.HasAttribute("type"))
    FieldType = EnumFromName(TextFileFieldTypeNames(), node.GetAttribute("type"), FieldType, "field type");
  // Text that gives no number makes the size 0, not the 1 a new field starts with.
  Size = StrToIntDefTrim(node.GetAttribute("size"), 0);
  DecimalPlaces = static_cast<std::int16_t>(StrToIntDefTrim(node.GetAttribute("decimalplaces"), 0));
  Text = node.GetText();
}

// at() throws std::out_of_range when FieldType holds a value without a name, by which time the
// caller may already have written part of the document.
void TRVTextFileField::SaveToXML(TNorvXMLWriter& writer) const {
  writer.StartElementAttrs("Field", {XMLFormatAttribute("title", Title),
                                     XMLFormatAttribute("type", TextFileFieldTypeNames().at(FieldType)),
                                     XMLFormatAttribute("size", Size),
                                     XMLFormatAttribute("decimalplaces", static_cast<int>(DecimalPlaces))});
  writer.WriteText(Text);
  writer.EndElement();
}

TRVTextFileField& TRVTextFileDef::AddField() {
  fields_.push_back(std::make_unique<TRVTextFileField>());
  return *fields_.back();
}

TRVTextFileField& TRVTextFileDef::GetField(int index) const { return ItemAt(fields_, index); }

void TRVTextFileDef::LoadFromXML(const TNorvXMLNode& node) {
  Name = node.GetAttribute("name");
  // A file element without delimiter has none (not the default ",").
  Delimiter = node.GetAttribute("delimiter");
  const std::string type = node.GetAttribute("type");
  // A blank type keeps the current FileType silently; an unknown one keeps it too but leaves a
  // trace.
  if (!Trim(type).empty()) FileType = EnumFromName(TextFileTypeNames(), type, FileType, "file type");
  // Without this a second load would append to the fields of the first.
  fields_.clear();
  ForEachElementNamed(node, "Field", [&](const TNorvXMLNode& c) { AddField().LoadFromXML(c); });
}

void TRVTextFileDef::SaveToXML(TNorvXMLWriter& writer) const {
  writer.StartElementAttrs("File", {XMLFormatAttribute("name", Name), XMLFormatAttribute("delimiter", Delimiter),
                                    XMLFormatAttribute("type", TextFileTypeNames().at(FileType))});
  for (const auto& field : fields_) field->SaveToXML(writer);
  writer.EndElement();
}

TRVTextFileDef& TRVTextFileDefs::Add() {
  files_.push_back(std::make_unique<TRVTextFileDef>());
  return *files_.back();
}

TRVTextFileDef& TRVTextFileDefs::GetItem(int index) const { return ItemAt(files_, index); }

void TRVTextFileDefs::LoadFromXML(const TNorvXMLNode& node) {
  files_.clear();
  DefaultSize = StrToIntDefTrim(node.GetAttribute("defaultSize"), 18);
  DefaultDecimals = StrToIntDefTrim(node.GetAttribute("defaultDecimals"), 2);
  // There is no fallback here, so an element without dateFormat does not keep "YYYYMMDD".
  DateFormat = node.GetAttribute("dateFormat");
  Subroutine.clear();
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    // Several Subroutine elements are joined in document order with nothing between them, so "a"
    // and "b" give "ab"; a line break has to be part of the text itself.
    if (child.IsNamed("Subroutine")) Subroutine += child.GetText();
    else if (child.IsNamed("File")) Add().LoadFromXML(child);
  });
}

void TRVTextFileDefs::SaveToXML(TNorvXMLWriter& writer) const {
  // The default size, decimals, date format and subroutine go unsaved as well when there are no
  // files.
  if (files_.empty()) return;
  writer.StartElementAttrs("TextFileExportDefs", {XMLFormatAttribute("defaultSize", DefaultSize),
                                                  XMLFormatAttribute("defaultDecimals", DefaultDecimals),
                                                  XMLFormatAttribute("dateFormat", DateFormat)});
  writer.WriteElement("subroutine", Subroutine);
  for (const auto& file : files_) file->SaveToXML(writer);
  writer.EndElement();
}

// --- TRVWebDefinitions -------------------------------------------------------

void TRVWebDefinitions::Clear() {
  Source.clear();
  URL.clear();
}

std::string TRVWebDefinitions::SourceText() const {
  std::string out;
  for (std::size_t i = 0; i < Source.size(); ++i) {
    // CR LF goes between lines and not after the last, unlike TRVCalcBlock::GetText: "a", "b"
    // gives "a", CR LF, "b".
    if (i) out += "\r\n";
    out += Source[i];
  }
  return out;
}

void TRVWebDefinitions::SetSourceText(const std::string& text) { Source = SplitTextLines(text); }

void TRVWebDefinitions::LoadFromXML(const TNorvXMLNode& node) {
  // An element without Source or URL leaves that member empty rather than keeping the old value.
  // Where one is repeated, the last wins.
  Clear();
  ForEachElementNamed(node, "Source", [&](const TNorvXMLNode& c) { SetSourceText(c.GetText()); });
  ForEachElementNamed(node, "URL", [&](const TNorvXMLNode& c) { URL = c.GetText(); });
}

void TRVWebDefinitions::SaveToXML(TNorvXMLWriter& writer) const {
  const std::string source = SourceText();
  // The source decides alone: an address without source text is not written.
  if (Trim(source).empty()) return;
  writer.StartElement("WebDefinitions");
  writer.WriteElement("URL", URL);
  writer.StartElement("Source");
  // The writer splits a "]]>" in the source into two adjacent sections.
  writer.WriteCDATA(source);
  writer.EndElement();
  writer.EndElement();
}

}  // namespace rv

