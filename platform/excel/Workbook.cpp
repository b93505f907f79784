/*
 * Holds a spreadsheet package as named parts, parses each part into an XML tree on first use and
 * writes changed trees back when saving. Calls edit a tree in place and then mark its part with
 * Touch; FlushDocs serializes just the marked parts, so an edit without the mark is lost on
 * saving. Open comes before the other work, because it finds the workbook part and fills the sheet
 * list on which indexes rest. That list and the sheet elements of the workbook part must stay in
 * the same order. Changes to cells also set CellsChanged, which makes the next save drop the
 * calculation chain.
 */
#include "platform/excel/Workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/excel/ExcelError.h"
#include "platform/excel/SheetNameRules.h"
#include "platform/excel/SpreadsheetBridge.h"
#include "platform/excel/WorkbookParts.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string NumberText(double value) {
  // Checked first because to_chars would write "inf" or "nan" as text.
  if (!std::isfinite(value)) throw EExcelError("a cell cannot hold an infinite number or NaN");
  char buf[32];
  // Gives the shortest text that reads back as the same double, whatever the locale: 0.1 becomes
  // "0.1". Such a text needs at most 24 characters, so the buffer cannot overflow.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// A missing attribute yields def without a range check, so def may lie outside lo..hi. A present
// one must be a whole number to its last character: "12a", " 5", "+5" and an empty value all raise
// the error. The part name serves the message only.
long long BoundedInt(pugi::xml_node node, const char* name, long long def, long long lo, long long hi, const std::string& part) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return def;
  const char* t = a.value();
  long long v = 0;
  const auto r = std::from_chars(t, t + std::strlen(t), v);
  if (r.ec != std::errc() || *r.ptr != '\0' || v < lo || v > hi)
    throw EExcelError("part " + part + ": attribute " + name + "=\"" + t + "\" is out of range");
  return v;
}

// ---- parts -------------------------------------------------------------

pugi::xml_document& TWorkbook::TImpl::Doc(const std::string& part) {
  // The cache maps a name to a pointer, so a returned reference survives the loading of other
  // parts. PutDoc and ForgetPart replace or drop the tree, and nodes taken from it earlier must
  // not be used after them.
  auto it = Docs.find(part);
  if (it != Docs.end()) return *it->second;
  auto doc = ParsePart(Package.Get(part), Label + ": part " + part);
  return *Docs.emplace(part, std::move(doc)).first->second;
}

void TWorkbook::TImpl::PutDoc(const std::string& part, const std::string& xml, const std::string& contentType) {
  Docs[part] = ParsePart(xml, part);
  // A remembered count may no longer fit once a part has been replaced.
  KnownXfCount = 0;
  Touch(part);
  if (!contentType.empty()) SetContentType(part, contentType);
}

void TWorkbook::TImpl::FlushDocs() {
  // Runs before the loop so that whatever it changes goes out with the same save.
  WriteStringCounts();
  for (const std::string& part : Dirty) {
    auto it = Docs.find(part);
    if (it != Docs.end()) Package.Put(part, WritePart(*it->second));
  }
  // The trees stay cached, so editing can go on after a save and marks its parts anew.
  Dirty.clear();
}

// Drops the part, its own relationships part and its content type entry. The relation that points
// to the part is left alone: the caller removes it, as SaveToBytes does through RemoveRelation.
void TWorkbook::TImpl::ForgetPart(const std::string& part) {
  KnownXfCount = 0;
  Docs.erase(part);
  Dirty.erase(part);
  Package.Remove(part);
  const std::string rels = TOoxmlPackage::RelsPartOf(part);
  Docs.erase(rels);
  Dirty.erase(rels);
  Package.Remove(rels);
  pugi::xml_node types = Doc("[Content_Types].xml").document_element();
  for (pugi::xml_node o = types.first_child(); o;) {
    // Fetched before the removal, which destroys the node and its link to the next one.
    pugi::xml_node next = o.next_sibling();
    if (LocalName(o.name()) == "Override" && o.attribute("PartName").value() == "/" + part) {
      types.remove_child(o);
      Touch("[Content_Types].xml");
    }
    o = next;
  }
}

// Takes the lowest free number: with sheet1.xml and sheet3.xml present the result is sheet2.xml.
// Docs is searched too, since a part made by PutDoc reaches the package only in FlushDocs. The
// name is not reserved, so a second call before PutDoc returns the same one.
std::string TWorkbook::TImpl::FreePartName(const std::string& stem, const std::string& ext) const {
  for (int n = 1;; ++n) {
    std::string name = stem + std::to_string(n) + ext;
    if (!Package.Has(name) && !Docs.count(name)) return name;
  }
}

// Returns a copy, so a caller may remove relations while looping over the result. An empty part
// name stands for the package itself, which is how Open finds the workbook. A part without a
// relationships part has an empty list.
std::vector<TRelation> TWorkbook::TImpl::Relations(const std::string& part) {
  std::vector<TRelation> out;
  const std::string rels = TOoxmlPackage::RelsPartOf(part);
  if (!Package.Has(rels) && !Docs.count(rels)) return out;
  for (pugi::xml_node r : Doc(rels).document_element().children()) {
    if (LocalName(r.name()) != "Relationship") continue;
    TRelation x;
    x.Id = r.attribute("Id").value();
    x.Type = r.attribute("Type").value();
    x.External = SameText(r.attribute("TargetMode").value(), "External");
    // External targets are kept as written and never followed.
    x.Target = x.External ? r.attribute("Target").value() : TOoxmlPackage::ResolveTarget(part, r.attribute("Target").value());
    out.push_back(std::move(x));
  }
  return out;
}

std::string TWorkbook::TImpl::AddRelation(const std::string& part, const char* type, const std::string& targetPart) {
  const std::string rels = TOoxmlPackage::RelsPartOf(part);
  // The first relation of a part creates its relationships part; the empty content type leaves
  // [Content_Types].xml unchanged.
  if (!Package.Has(rels) && !Docs.count(rels))
    PutDoc(rels, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"") +
                     rel::kPackageRelNs + "\"/>",
           "");
  pugi::xml_node root = Doc(rels).document_element();
  std::set<std::string> ids;
  for (pugi::xml_node r : root.children()) ids.insert(r.attribute("Id").value());
  std::string id;
  // The condition does the work: it assigns the next candidate and stops at the first unused id.
  // With rId1 and rId3 taken, the new one is rId2.
  for (int n = 1; ids.count(id = "rId" + std::to_string(n)); ++n) {
  }
  pugi::xml_node r = root.append_child("Relationship");
  r.append_attribute("Id") = id.c_str();
  r.append_attribute("Type") = type;
  r.append_attribute("Target") = TOoxmlPackage::RelativeTarget(part, targetPart).c_str();
  Touch(rels);
  return id;
}

// Unlinks only; the target part remains in the package. An unknown id changes nothing and marks
// nothing.
void TWorkbook::TImpl::RemoveRelation(const std::string& part, const std::string& id) {
  const std::string rels = TOoxmlPackage::RelsPartOf(part);
  if (!Package.Has(rels) && !Docs.count(rels)) return;
  pugi::xml_node root = Doc(rels).document_element();
  for (pugi::xml_node r : root.children())
    if (id == r.attribute("Id").value()) {
      root.remove_child(r);
      Touch(rels);
      return;
    }
}

// An Override for the exact part wins over the Default of its extension, hence two passes. Part
// names are listed with a leading slash, which the names used here lack. The result is empty when
// neither matches.
std::string TWorkbook::TImpl::ContentType(const std::string& part) {
  pugi::xml_node types = Doc("[Content_Types].xml").document_element();
  for (pugi::xml_node o : types.children())
    if (LocalName(o.name()) == "Override" && o.attribute("PartName").value() == "/" + part) return o.attribute("ContentType").value();
  const std::size_t dot = part.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
  for (pugi::xml_node o : types.children())
    if (LocalName(o.name()) == "Default" && SameText(o.attribute("Extension").value(), ext)) return o.attribute("ContentType").value();
  return {};
}

void TWorkbook::TImpl::SetContentType(const std::string& part, const std::string& type) {
  // A type that already applies, even through a Default, needs no entry of its own.
  if (ContentType(part) == type) return;
  pugi::xml_node types = Doc("[Content_Types].xml").document_element();
  pugi::xml_node o = types.append_child("Override");
  o.append_attribute("PartName") = ("/" + part).c_str();
  o.append_attribute("ContentType") = type.c_str();
  Touch("[Content_Types].xml");
}

// ---- the sheets' list ---------------------------------------------------

void TWorkbook::TImpl::LoadSheets() {
  // Sheets follows the order of the sheet elements, so Sheets[i] and SheetEntry(i) mean the same
  // tab. Code that adds, moves or removes a sheet has to change both.
  Sheets.clear();
  const std::vector<TRelation> rels = Relations(WorkbookPart);
  pugi::xml_node sheets = Child(WorkbookRoot(), "sheets");
  if (!sheets) throw EExcelError(Label + ": part " + WorkbookPart + " lists no sheets");
  for (pugi::xml_node s : sheets.children()) {
    if (LocalName(s.name()) != "sheet") continue;
    const std::string id = Attr(s, "id").value();
    const auto r = std::find_if(rels.begin(), rels.end(), [&](const TRelation& x) { return x.Id == id; });
    // A sheet must lead to a part inside this package, so an external target counts as none.
    if (r == rels.end() || r->External)
      throw EExcelError(Label + ": part " + WorkbookPart + ": sheet \"" + PartTextTo1252(s.attribute("name").value()) +
                        "\" has no part");
    TSheetState st;
    st.Part = r->Target;
    Sheets.push_back(std::move(st));
  }
}

// The position is counted over sheet elements only: the name test comes first in the condition, so
// i does not advance for other nodes.
pugi::xml_node TWorkbook::TImpl::SheetEntry(int sheet) {
  CheckSheet(sheet);
  int i = 0;
  for (pugi::xml_node s : Child(WorkbookRoot(), "sheets").children())
    if (LocalName(s.name()) == "sheet" && i++ == sheet) return s;
  throw EExcelError(Label + ": sheet index " + std::to_string(sheet) + " is out of range");
}

// Indexes are 0-based but the message counts from 1: index 3 in a workbook of three sheets reports
// "there is no sheet 4".
void TWorkbook::TImpl::CheckSheet(int sheet) const {
  if (sheet < 0 || sheet >= static_cast<int>(Sheets.size()))
    throw EExcelError(Label + ": there is no sheet " + std::to_string(sheet + 1) + " (the workbook has " +
                      std::to_string(Sheets.size()) + ")");
}

std::vector<std::string> TWorkbook::TImpl::Names() const {
  std::vector<std::string> names;
  // WorkbookRoot is not const, as reaching a part may parse and cache it; the names themselves are
  // only read.
  auto* self = const_cast<TImpl*>(this);
  for (pugi::xml_node s : Child(self->WorkbookRoot(), "sheets").children())
    if (LocalName(s.name()) == "sheet") names.push_back(PartTextTo1252(s.attribute("name").value()));
  return names;
}

// For changes that can affect calculated values. Changes to the view, such as zoom or selection,
// call Touch directly and so keep the calculation chain.
void TWorkbook::TImpl::TouchSheet(int sheet) {
  Touch(Sheets.at(static_cast<std::size_t>(sheet)).Part);
  CellsChanged = true;
}

// Adds the view when the sheet has none but does not mark the part; a caller that changes the view
// calls Touch itself.
pugi::xml_node TWorkbook::TImpl::SheetView(int sheet) {
  pugi::xml_node root = SheetRoot(sheet);
  pugi::xml_node views = SheetChild(root, "sheetViews", true);
  pugi::xml_node view = Child(views, "sheetView");
  if (!view) {
    view = views.append_child((PrefixOf(views) + "sheetView").c_str());
    view.append_attribute("workbookViewId") = "0";
  }
  return view;
}

// ---- the workbook -------------------------------------------------------

TWorkbook::TWorkbook() : d_(std::make_unique<TImpl>()) {}
// Defined here because unique_ptr needs the complete TImpl to delete it.
TWorkbook::~TWorkbook() = default;

void TWorkbook::Open(std::string_view bytes, const std::string& label) {
  // Everything is built in a separate object, so an exception at any step leaves the workbook that
  // was open before as it was.
  auto d = std::make_unique<TImpl>();
  d->Label = label;
  d->Package.Open(bytes, label);
  if (!d->Package.Has("[Content_Types].xml")) throw EExcelError(label + ": part [Content_Types].xml is missing");
  d->Doc("[Content_Types].xml");
  for (const TRelation& r : d->Relations(""))
    if (r.Type == rel::kOfficeDoc && !r.External) d->WorkbookPart = r.Target;
  if (d->WorkbookPart.empty()) throw EExcelError(label + ": part _rels/.rels names no workbook");
  d->LoadSheets();
  // Every part this layer reads is parsed now, so a damaged one fails the
  // open and not a later call.
  for (const TRelation& r : d->Relations(d->WorkbookPart))
    if ((r.Type == rel::kSharedStrings || r.Type == rel::kStyles) && !r.External) d->Doc(r.Target);
  for (int s = 0; s < static_cast<int>(d->Sheets.size()); ++s) d->Row(s, 1, false);
  // The digit width comes from the caller and not from the package, so it carries over to the new
  // workbook.
  d->MaxDigitWidth = d_->MaxDigitWidth;
  d_ = std::move(d);
}

void TWorkbook::OpenFile(const std::string& fileName) {
  if (IsBridgeFormat(fileName)) {
    // The original file name stays the label, so errors name the user's file and not the converted
    // bytes.
    Open(ConvertThroughBridge(ReadWholeFile(fileName), fileName, "xlsx"), fileName);
    return;
  }
  Open(ReadWholeFile(fileName), fileName);
}

std::string TWorkbook::SaveToBytes() {
  if (d_->CellsChanged) {
    // No calculation engine here: the chain of the old values goes, and
    // the next program to open the workbook calculates it all.
    for (const TRelation& r : d_->Relations(d_->WorkbookPart))
      if (r.Type == rel::kCalcChain) {
        // The loop runs over a copy of the relations, so removing one here does not disturb it.
        d_->RemoveRelation(d_->WorkbookPart, r.Id);
        d_->ForgetPart(r.Target);
      }
    SetAttr(d_->WorkbookChild("calcPr"), "fullCalcOnLoad", "1");
    d_->Touch(d_->WorkbookPart);
    // Cleared so that another save without new cell changes does not repeat this.
    d_->CellsChanged = false;
  }
  // The package holds the old bytes of changed parts until this call, so it must precede Save.
  d_->FlushDocs();
  return d_->Package.Save();
}

namespace {

// The main part's content type that each extension stands for; a package
// saved under another one is refused by the spreadsheet program.
void CheckExtensionFits(const std::string& fileName, const std::string& mainType) {
  const std::size_t dot = fileName.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : LowerCase(fileName.substr(dot + 1));
  const bool macros = mainType.find("macroEnabled") != std::string::npos;
  const bool tmpl = mainType.find(".template") != std::string::npos;
  // A template with macros gives "xlt" and "m", so it must be saved as .xltm; a plain workbook
  // gives .xlsx. Extensions outside these four pass without a check.
  const std::string want = std::string(tmpl ? "xlt" : "xls") + (macros ? "m" : "x");
  if ((ext == "xlsx" || ext == "xlsm" || ext == "xltx" || ext == "xltm") && ext != want)
    throw EExcelError("\"" + fileName + "\" cannot hold this workbook: it is saved as ." + want);
}

}  // namespace

void TWorkbook::SaveToFile(const std::string& fileName) {
  // Checked before SaveToBytes, which alters the workbook, so a refused name changes nothing.
  CheckExtensionFits(fileName, d_->ContentType(d_->WorkbookPart));
  std::string bytes = SaveToBytes();
  if (IsBridgeFormat(fileName)) bytes = ConvertThroughBridge(bytes, "workbook.xlsx", BridgeTargetOf(fileName));
  // The one place a workbook reaches the disk: the old file stays until the
  // new one is complete.
  WriteFileAtomic(fileName, bytes);
}

void TWorkbook::SetMaxDigitWidth(double pixels) {
  // Written as a negation so that NaN, for which each comparison is false, is refused too.
  if (!(pixels > 0 && pixels < 1000)) throw EExcelError("the maximum digit width must be a positive number of pixels");
  d_->MaxDigitWidth = pixels;
}
double TWorkbook::MaxDigitWidth() const { return d_->MaxDigitWidth; }

int TWorkbook::SheetCount() const { return static_cast<int>(d_->Sheets.size()); }
std::string TWorkbook::SheetName(int sheet) const {
  return PartTextTo1252(d_->SheetEntry(sheet).attribute("name").value());
}
std::vector<std::string> TWorkbook::SheetNames() const { return d_->Names(); }

int TWorkbook::FindSheet(std::string_view name) const {
  const std::vector<std::string> names = d_->Names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name)) return static_cast<int>(i);
  return -1;
}

void TWorkbook::ActivateSheet(int sheet) {
  d_->CheckSheet(sheet);
  pugi::xml_node view = ChildOrAdd(d_->WorkbookChild("bookViews"), "workbookView");
  SetAttr(view, "activeTab", std::to_string(sheet));
  // The first tab shown must not lie to the right of the active one: with firstSheet 4, activating
  // sheet 2 lowers it to 2, while activating sheet 6 leaves it.
  if (view.attribute("firstSheet") && std::atoi(view.attribute("firstSheet").value()) > sheet) SetAttr(view, "firstSheet", std::to_string(sheet));
  d_->Touch(d_->WorkbookPart);
  // A hidden sheet cannot be the active one.
  d_->SheetEntry(sheet).remove_attribute("state");
  for (int i = 0; i < SheetCount(); ++i) {
    pugi::xml_node v = d_->SheetView(i);
    const bool selected = v.attribute("tabSelected").as_bool();
    // Leaves exactly one sheet selected, since several selected tabs would act as a group. Only
    // sheets whose flag changes are marked, so the others are not rewritten for this.
    if (selected != (i == sheet)) {
      if (i == sheet) SetAttr(v, "tabSelected", "1");
      else v.remove_attribute("tabSelected");
      d_->Touch(d_->Sheets[static_cast<std::size_t>(i)].Part);
    }
  }
}

int TWorkbook::ActiveSheet() const {
  pugi::xml_node view = Child(Child(d_->WorkbookRoot(), "bookViews"), "workbookView");
  const int tab = view ? view.attribute("activeTab").as_int(0) : 0;
  // A stored tab beyond the end falls back to the last sheet: 7 among three sheets gives 2. The
  // inner max keeps the upper bound from dropping below 0, which clamp does not allow.
  return std::clamp(tab, 0, std::max(0, SheetCount() - 1));
}

void TWorkbook::SelectCell(int sheet, int row, int column) {
  d_->CheckSheet(sheet);
  const std::string ref = CellRefText(row, column);
  if (ref.empty() || row < 1 || row > MaxSheetRows) throw EExcelError("no such cell to select");
  pugi::xml_node view = d_->SheetView(sheet);
  pugi::xml_node sel = Child(view, "selection");
  if (!sel) sel = view.append_child((PrefixOf(view) + "selection").c_str());
  // A frozen pane keeps its own selections; the one of the active pane moves.
  for (pugi::xml_node s = sel; s; s = s.next_sibling()) {
    if (LocalName(s.name()) != "selection") continue;
    SetAttr(s, "activeCell", ref);
    SetAttr(s, "sqref", ref);
  }
  d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
}

int TWorkbook::Zoom(int sheet) {
  d_->CheckSheet(sheet);
  // A view without the attribute is at 100 percent.
  return d_->SheetView(sheet).attribute("zoomScale").as_int(100);
}

void TWorkbook::SetZoom(int sheet, int percent) {
  d_->CheckSheet(sheet);
  if (percent < 10 || percent > 400) throw EExcelError("a zoom lies between 10 and 400 percent");
  SetAttr(d_->SheetView(sheet), "zoomScale", std::to_string(percent));
  d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
}

// A name local to the sheet returns at once, while a global one waits for the end of the loop
// because a local one may still follow. Among global names the first wins, and found keeps that
// true even if its text is empty. The default sheet of -1 matches no sheet position, which leaves
// the global names.
std::string TWorkbook::DefinedName(std::string_view name, int sheet) const {
  pugi::xml_node names = Child(d_->WorkbookRoot(), "definedNames");
  std::string global;
  bool found = false;
  for (pugi::xml_node n : names.children()) {
    if (LocalName(n.name()) != "definedName" || !SameText(PartTextTo1252(n.attribute("name").value()), name)) continue;
    if (n.attribute("localSheetId")) {
      if (n.attribute("localSheetId").as_int(-1) == sheet) return PartTextTo1252(n.text().get());
    } else if (!found) {
      global = PartTextTo1252(n.text().get());
      found = true;
    }
  }
  return global;
}

}  // namespace rv
