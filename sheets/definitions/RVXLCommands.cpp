/*
 * Describes how data is put into a spreadsheet template: definitions hold pages, and pages hold
 * commands that pair a target such as a cell, picture or form control with a Basic translation.
 * Loading goes down that tree, with CreateXLCommand picking the class from the element name, and
 * writing goes down it again. BuildScript turns the same tree into one Basic program whose lines
 * address a command by its page and command index, so a built script fits the definitions just as
 * long as both orders stay unchanged. A separate list keeps the named positions of controls.
 */
#include "sheets/definitions/RVXLCommands.h"

#include <climits>

#include "core/base/ListError.h"
#include "core/base/NumberUtils.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/XmlChildren.h"

namespace rv {

namespace {



// Passes no default for a missing attribute, which is why TRVXLPage tests HasAttribute before it
// reads a count.
int AttributeInt(const TNorvXMLNode& node, std::string_view name) { return StrToInt(Trim(node.GetAttribute(name))); }

// Every occurrence of what (ignoring case) replaced by with.
std::string ReplaceText(const std::string& text, std::string_view what, const std::string& with) {
  // The search runs on upper-case copies while the output is cut from the original, so the case of
  // the remaining text survives. This works because upper-casing keeps the length and positions
  // the same. The inserted text is not searched again. what must not be empty, since an empty key
  // would match at the same place without end.
  const std::string upper = UpperCase(text);
  const std::string key = UpperCase(what);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = upper.find(key, from)) != std::string::npos; from = at + key.size())
    out.append(text, from, at - from).append(with);
  return out.append(text, from, std::string::npos);
}

// The line end is added even if the piece already ends in one, so a script with a final CR LF is
// followed by an empty line.
void AppendPiece(std::string& out, std::string_view piece) { out.append(piece).append("\r\n"); }

void AppendFunction(std::string& out, const std::string& name, const std::string& body) {
  AppendPiece(out, "FUNCTION " + name);
  AppendPiece(out, body);
  AppendPiece(out, "END FUNCTION");
  AppendPiece(out, "");
}

}  // namespace

// Loading and WriteXML both use this list, so an option is spelled the same in both directions.
const std::vector<std::string>& XLDefinitionOptionNames() {
  static const std::vector<std::string> names = {"xdoDisableEvents"};
  return names;
}

// Accepts True and False in any case, or a whole number where nonzero means true: " true " and
// "-3" give true, "0" gives false, and "yes" throws. The message quotes the text as it came,
// untrimmed.
bool StrToBoolStrict(std::string_view text) {
  const std::string t = Trim(text);
  if (SameText(t, "True")) return true;
  if (SameText(t, "False")) return false;
  std::int64_t n = 0;
  if (TryStrToInt64(t, n)) return n != 0;
  throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
}

// --- commands -------------------------------------------------------------

std::string TRVXLCommand::ElementName() const { return UpperCase(KindName()); }

// A second XML form beside WriteXML. It carries Data, the value the generated script assigns,
// which WriteXML does not write for a cell or a picture.
void TRVXLCommand::AddXMLAttributes(TNorvXMLAttributeList& list) const {
  list.AddAttribute("type", KindName());
  list.AddAttribute("data", Data);
}

// Reads what the command kinds have in common; the derived loaders read their own part and then
// call this one. A missing element leaves its member as it was.
void TRVXLCommand::LoadFromNode(const TNorvXMLNode& node) {
  ForEachElementNamed(node, "Translation", [&](const TNorvXMLNode& c) { Translation = c.GetText(); });
  // Only a text that begins with a capital T counts, as older files wrote it.
  ForEachElementNamed(node, "IsMultiline", [&](const TNorvXMLNode& c) {
    const std::string t = c.GetText();
    IsMultiline = !t.empty() && t[0] == 'T';
  });
}

void TRVXLCommand::WriteXML(TNorvXMLWriter& writer) const {
  writer.StartElementAttrs(ElementName(), ElementAttributes());
  WriteOwnChildren(writer);
  writer.WriteElement("Translation", Translation);
  // The capital T matters, as LoadFromNode tests the first character. A false value is expressed
  // by leaving the element out.
  if (IsMultiline) writer.WriteElement("IsMultiline", "TRUE");
  writer.EndElement();
}

// Data is not copied, so the target keeps its own last result.
void TRVXLCommand::Assign(const TRVXLCommand& source) {
  Translation = source.Translation;
  IsMultiline = source.IsMultiline;
}

// Calls the base first, so "type" and "data" come before the short "r" and "c". The saved sheet
// uses the full names Row and Column instead.
void TRVXLCellCommand::AddXMLAttributes(TNorvXMLAttributeList& list) const {
  TRVXLCommand::AddXMLAttributes(list);
  list.AddAttribute("r", std::to_string(Row));
  list.AddAttribute("c", Column);
}

void TRVXLCellCommand::LoadFromNode(const TNorvXMLNode& node) {
  Row = AttributeInt(node, "Row");
  Column = node.GetAttribute("Column");
  TRVXLCommand::LoadFromNode(node);
}

void TRVXLCellCommand::Assign(const TRVXLCommand& source) {
  TRVXLCommand::Assign(source);
  // The source may be another kind of command. Then the shared part has been copied already and
  // the target keeps its own cell address.
  if (const auto* cell = dynamic_cast<const TRVXLCellCommand*>(&source)) {
    Column = cell->Column;
    Row = cell->Row;
  }
}

// Column "B" and row 12 give "Cell : B12".
std::string TRVXLCellCommand::GetDescription() const { return "Cell : " + Column + std::to_string(Row); }

std::vector<std::string> TRVXLCellCommand::ElementAttributes() const {
  return {XMLFormatAttribute("Column", Column), XMLFormatAttribute("Row", Row)};
}

void TRVXLPictureCommand::LoadFromNode(const TNorvXMLNode& node) {
  TopLeftRow = AttributeInt(node, "TopLeftRow");
  TopLeftColumn = node.GetAttribute("TopLeftColumn");
  BottomRightRow = AttributeInt(node, "BottomRightRow");
  BottomRightColumn = node.GetAttribute("BottomRightColumn");
  TRVXLCommand::LoadFromNode(node);
}

void TRVXLPictureCommand::Assign(const TRVXLCommand& source) {
  TRVXLCommand::Assign(source);
  // As with a cell, a source of another kind leaves the four corner values alone.
  if (const auto* p = dynamic_cast<const TRVXLPictureCommand*>(&source)) {
    TopLeftColumn = p->TopLeftColumn;
    BottomRightColumn = p->BottomRightColumn;
    TopLeftRow = p->TopLeftRow;
    BottomRightRow = p->BottomRightRow;
  }
}

// Shows just the columns: a picture from B2 to F9 reads "Picture : B-F".
std::string TRVXLPictureCommand::GetDescription() const {
  return "Picture : " + TopLeftColumn + "-" + BottomRightColumn;
}

std::vector<std::string> TRVXLPictureCommand::ElementAttributes() const {
  return {XMLFormatAttribute("TopLeftColumn", TopLeftColumn), XMLFormatAttribute("TopLeftRow", TopLeftRow),
          XMLFormatAttribute("BottomRightColumn", BottomRightColumn),
          XMLFormatAttribute("BottomRightRow", BottomRightRow)};
}

void TRVXLFormControlCommand::LoadFromNode(const TNorvXMLNode& node) {
  // The names are appended one by one below, so a second load would otherwise add to the first.
  ControlNames.clear();
  ForEachElementNamed(node, "ControlName", [&](const TNorvXMLNode& c) { ControlNames.push_back(c.GetText()); });
  TRVXLCommand::LoadFromNode(node);
}

void TRVXLFormControlCommand::Assign(const TRVXLCommand& source) {
  TRVXLCommand::Assign(source);
  // The cast alone accepts any form control, so the kind names are compared too; a list box, for
  // instance, does not take over the control names of a check box.
  if (const auto* f = dynamic_cast<const TRVXLFormControlCommand*>(&source);
      f && f->KindName() == KindName())
    ControlNames = f->ControlNames;
}

// Of several control names the first stands for the command; without names the text ends after the
// colon.
std::string TRVXLFormControlCommand::GetDescription() const {
  return KindName() + " : " + (ControlNames.empty() ? std::string() : ControlNames.front());
}

void TRVXLFormControlCommand::WriteOwnChildren(TNorvXMLWriter& writer) const {
  // One element per name, in list order, which is how LoadFromNode collects them again.
  for (const auto& name : ControlNames) writer.WriteElement("ControlName", name);
}

// The names compared here must be in upper case, as the argument is converted first. They have to
// match what ElementName writes, or a saved command would not be read back. A null result tells
// the page loader that the element is no command.
std::unique_ptr<TRVXLCommand> CreateXLCommand(std::string_view elementName) {
  const std::string e = UpperCase(elementName);
  if (e == "CELL") return std::make_unique<TRVXLCellCommand>();
  if (e == "PICTURE") return std::make_unique<TRVXLPictureCommand>();
  if (e == "CHECKBOX") return std::make_unique<TRVXLCheckboxCommand>();
  if (e == "LISTBOX") return std::make_unique<TRVXLListboxCommand>();
  if (e == "RADIOBUTTON") return std::make_unique<TRVXLRadioButtonCommand>();
  if (e == "RECTANGLE") return std::make_unique<TRVXLRectangleCommand>();
  if (e == "OLECOMBOBOX") return std::make_unique<TRVXLOLEComboBoxCommand>();
  if (e == "TEXTBOX") return std::make_unique<TRVXLTextBoxCommand>();
  return nullptr;
}

// --- pages ------------------------------------------------------------------

void TRVXLPage::Clear() {
  Name.clear();
  // One column and one row mean a page that is not repeated; WriteXML and HasRepeatedPages both
  // test for more than 1.
  ColCount = RowCount = 1;
  ColOffset = RowOffset = 0;
  MultiLineScript.clear();
  OnBeforeDataScript.clear();
  OnAfterDataScript.clear();
  commands_.clear();
}

TRVXLCommand& TRVXLPage::GetCommand(int index) const {
  CheckListIndex(index, commands_.size());
  return *commands_[static_cast<std::size_t>(index)];
}

// The page takes ownership. The returned index is the command's number in the generated script. A
// null pointer must not be passed, since GetCommand and WriteXML dereference the entries
// unchecked.
int TRVXLPage::AddCommand(std::unique_ptr<TRVXLCommand> command) {
  commands_.push_back(std::move(command));
  return GetCommandCount() - 1;
}

// Name, counts and offsets do not count as content. TRVXLDefinitions::WriteXML skips a page for
// which this is true, so after saving and reloading the pages behind it move up by one index.
bool TRVXLPage::IsEmpty() const {
  return commands_.empty() && Trim(MultiLineScript).empty() && Trim(OnBeforeDataScript).empty() &&
         Trim(OnAfterDataScript).empty();
}

void TRVXLPage::LoadFromNode(const TNorvXMLNode& node) {
  Clear();
  Name = node.GetAttribute("Name");
  // An offset is read just along with its count. Without ColCount the page keeps the 1 and 0 from
  // Clear, even if a ColOffset is present; rows work the same way.
  if (node.HasAttribute("ColCount")) {
    ColCount = AttributeInt(node, "ColCount");
    ColOffset = AttributeInt(node, "ColOffset");
  }
  if (node.HasAttribute("RowCount")) {
    RowCount = AttributeInt(node, "RowCount");
    RowOffset = AttributeInt(node, "RowOffset");
  }
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed("MultiLineScript")) MultiLineScript = child.GetText();
    else if (child.IsNamed("OnBeforeDataScript")) OnBeforeDataScript = child.GetText();
    else if (child.IsNamed("OnAfterDataScript")) OnAfterDataScript = child.GetText();
    else if (auto command = CreateXLCommand(child.Name)) {
      // The commands keep their document order, which sets their numbers in the script. Elements
      // that are neither a script nor a known command are passed over.
      command->LoadFromNode(child);
      AddCommand(std::move(command));
    }
  });
}

void TRVXLPage::WriteXML(TNorvXMLWriter& writer) const {
  std::vector<std::string> attrs = {XMLFormatAttribute("Name", Name)};
  // The offset goes with the count: a page with ColCount 1 and ColOffset 5 is written without
  // either and comes back with offset 0.
  if (ColCount > 1) {
    attrs.push_back(XMLFormatAttribute("ColCount", ColCount));
    attrs.push_back(XMLFormatAttribute("ColOffset", ColOffset));
  }
  if (RowCount > 1) {
    attrs.push_back(XMLFormatAttribute("RowCount", RowCount));
    attrs.push_back(XMLFormatAttribute("RowOffset", RowOffset));
  }
  writer.StartElementAttrs("PAGE", attrs);
  if (!MultiLineScript.empty()) writer.WriteElement("MultiLineScript", MultiLineScript);
  if (!OnBeforeDataScript.empty()) writer.WriteElement("OnBeforeDataScript", OnBeforeDataScript);
  if (!OnAfterDataScript.empty()) writer.WriteElement("OnAfterDataScript", OnAfterDataScript);
  for (const auto& command : commands_) command->WriteXML(writer);
  writer.EndElement();
}

// --- definitions --------------------------------------------------------

void TRVXLDefinitions::Clear() {
  pages_.clear();
  RenamePages = true;
  OriginalFilename.clear();
  // Not a usable limit; WriteXML leaves the element out for values below 1.
  MaxQuotesPerFile = -1;
  GlobalVariables.clear();
  OnAfterOpenScript.clear();
  OnBeforeCloseScript.clear();
}

// The page starts without commands or scripts, so it counts as empty and is not saved until some
// are added through GetPage.
int TRVXLDefinitions::AddPage(const std::string& name, int colCount, int rowCount, int colOffset, int rowOffset) {
  auto page = std::make_unique<TRVXLPage>();
  page->Name = name;
  page->ColCount = colCount;
  page->RowCount = rowCount;
  page->ColOffset = colOffset;
  page->RowOffset = rowOffset;
  pages_.push_back(std::move(page));
  return GetPageCount() - 1;
}

TRVXLPage& TRVXLDefinitions::GetPage(int index) const {
  CheckListIndex(index, pages_.size());
  return *pages_[static_cast<std::size_t>(index)];
}

// Repetition in one direction is enough: 3 columns by 1 row gives true.
bool TRVXLDefinitions::HasRepeatedPages() const {
  for (const auto& p : pages_)
    if (p->ColCount > 1 || p->RowCount > 1) return true;
  return false;
}

namespace {
std::string ExtensionOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "a.b/book" has no extension, while
  // "a.b/book.xlsx" gives ".xlsx". The dot is part of the result.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return fileName.substr(dot);
}
}  // namespace

// Judged by the extension of OriginalFilename alone; the template itself is not opened.
bool TRVXLDefinitions::IsOpenXMLTemplate() const {
  const std::string ext = ExtensionOf(OriginalFilename);
  return SameText(ext, ".xlsx") || SameText(ext, ".xlsm");
}

std::string TRVXLDefinitions::GetOutputExtension() const {
  // The extension keeps the case of the original name, so "Quote.XLSM" gives ".XLSM". Other
  // extensions, and an empty name, give ".xls".
  return IsOpenXMLTemplate() ? ExtensionOf(OriginalFilename) : std::string(".xls");
}

void TRVXLDefinitions::LoadFromNode(const TNorvXMLNode& node) {
  Clear();
  ForEachElement(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed("PAGE")) {
      // The page is in the list before it is read, so if reading throws, a partly filled page
      // remains as the last one.
      pages_.push_back(std::make_unique<TRVXLPage>());
      pages_.back()->LoadFromNode(child);
    } else if (child.IsNamed("OriginalFilename")) OriginalFilename = child.GetText();
    else if (child.IsNamed("GlobalVariables")) GlobalVariables = child.GetText();
    else if (child.IsNamed("OnAfterOpenScript")) OnAfterOpenScript = child.GetText();
    else if (child.IsNamed("OnBeforeCloseScript")) OnBeforeCloseScript = child.GetText();
    else if (child.IsNamed("RenamePages")) RenamePages = StrToBoolStrict(child.GetText());
    // Older definitions said "one product per workbook" this way.
    else if (child.IsNamed("SingleItemPerFile")) MaxQuotesPerFile = 1;
    else if (child.IsNamed("MaxQuotesPerFile")) MaxQuotesPerFile = StrToInt(child.GetText());
    else if (child.IsNamed("Options")) Options = Norv_StrToSet(child.GetText(), XLDefinitionOptionNames());
  });
}

// Several settings are written just when they differ from what Clear sets, so a default changed
// there also changes the meaning of sheets saved without the element.
void TRVXLDefinitions::WriteXML(TNorvXMLWriter& writer) const {
  writer.StartElement("ExcelDefinitions");
  for (const auto& page : pages_)
    if (!page->IsEmpty()) page->WriteXML(writer);
  if (!RenamePages) writer.WriteElement("RenamePages", "FALSE");
  writer.WriteElement("OriginalFilename", OriginalFilename);
  if (MaxQuotesPerFile > 0) writer.WriteElement("MaxQuotesPerFile", std::to_string(MaxQuotesPerFile));
  if (!GlobalVariables.empty()) writer.WriteElement("GlobalVariables", GlobalVariables);
  if (!OnAfterOpenScript.empty()) writer.WriteElement("OnAfterOpenScript", OnAfterOpenScript);
  if (!OnBeforeCloseScript.empty()) writer.WriteElement("OnBeforeCloseScript", OnBeforeCloseScript);
  writer.WriteElement("Options", Norv_SetToStr(Options, XLDefinitionOptionNames()));
  writer.EndElement();
}

std::string TRVXLDefinitions::GetCommandLine(int pageIndex, int commandIndex) const {
  // Both getters check their index, so a wrong page or command number is caught before any text is
  // built.
  const TRVXLCommand& command = GetPage(pageIndex).GetCommand(commandIndex);
  // For page 0 and command 2 with translation "Total" the line is "XLDefs.Command(0,2).Data =
  // Total". "If a Then XLCmd = 1" becomes "If a Then XLDefs.Command(0,2).Data = 1", with nothing
  // put in front.
  const std::string target =
      "XLDefs.Command(" + std::to_string(pageIndex) + "," + std::to_string(commandIndex) + ").Data";
  // The detection is case-sensitive, the replacement is not: a translation
  // that spells XLCmd assigns the value where it likes.
  if (command.Translation.find("XLCmd") != std::string::npos) return ReplaceText(command.Translation, "XLCmd", target);
  return target + " = " + command.Translation;
}

// The order is global variables, the two workbook functions, the functions of each page, and last
// the page names as main program. An optional script that is empty gets no function, so whoever
// calls one by name has to allow for its absence.
std::string TRVXLDefinitions::BuildScript() const {
  std::string out;
  AppendPiece(out, GlobalVariables);
  AppendPiece(out, "");
  if (!OnAfterOpenScript.empty()) AppendFunction(out, "OnAfterOpen", OnAfterOpenScript);
  if (!OnBeforeCloseScript.empty()) AppendFunction(out, "OnBeforeClose", OnBeforeCloseScript);
  for (int n = 0; n < GetPageCount(); ++n) {
    const TRVXLPage& page = GetPage(n);
    // The number is the page's index, not its Name, so page names may repeat or contain blanks
    // without harming the script.
    const std::string suffix = "Page" + std::to_string(n);
    AppendPiece(out, "FUNCTION " + suffix);
    // A page without commands still gets its function, because the main program below names it
    // regardless.
    for (int i = 0; i < page.GetCommandCount(); ++i) AppendPiece(out, GetCommandLine(n, i));
    AppendPiece(out, "END FUNCTION");
    AppendPiece(out, "");
    // These functions are defined but not called by the program text built here; the lines at the
    // end name just the page functions. For page 0 the names are MultiLineOffset_Page0,
    // OnBeforeData_Page0 and OnAfterData_Page0.
    if (!page.MultiLineScript.empty()) AppendFunction(out, "MultiLineOffset_" + suffix, page.MultiLineScript);
    if (!page.OnBeforeDataScript.empty()) AppendFunction(out, "OnBeforeData_" + suffix, page.OnBeforeDataScript);
    if (!page.OnAfterDataScript.empty()) AppendFunction(out, "OnAfterData_" + suffix, page.OnAfterDataScript);
  }
  // Same numbering as the functions above, so the pages run in list order.
  for (int n = 0; n < GetPageCount(); ++n) AppendPiece(out, "Page" + std::to_string(n));
  return out;
}

// --- control positions ----------------------------------------------------

int TRVXLControlPositionList::AddPosition(const std::string& name, float left, float top, float width,
                                          float height) {
  auto p = std::make_unique<TRVXLControlPosition>();
  p->Name = name;
  p->Left = left;
  p->Top = top;
  p->Width = width;
  p->Height = height;
  // Names are not checked for duplicates; FindByName returns the earliest entry.
  items_.push_back(std::move(p));
  return Count() - 1;
}

// The comparison ignores case. The pointer still belongs to the list, so the caller must not
// delete it, and must test for null when the name is unknown.
TRVXLControlPosition* TRVXLControlPositionList::FindByName(std::string_view name) const {
  for (const auto& p : items_)
    if (SameText(p->Name, name)) return p.get();
  return nullptr;
}

TRVXLControlPosition& TRVXLControlPositionList::GetItem(int index) const {
  CheckListIndex(index, items_.size());
  return *items_[static_cast<std::size_t>(index)];
}

}  // namespace rv

