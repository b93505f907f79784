// Adding, copying, renaming and deleting the sheets of a workbook, and
// what that does to the formulas and defined names that name them.
#include <algorithm>
#include <cctype>
#include <regex>

#include "platform/excel/ExcelError.h"
#include "platform/excel/FormulaRefs.h"
#include "platform/excel/SheetNameRules.h"
#include "platform/excel/WorkbookParts.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Parts are told apart by these content types, not by their names; CopySheetFrom uses them to pick
// which copied parts still need ids, names or formulas of their own.
constexpr const char* kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kTableType = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
constexpr const char* kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr const char* kVmlType = "application/vnd.openxmlformats-officedocument.vmlDrawing";
constexpr int kVmlBlock = 1024;  // shape ids a legacy drawing's id block holds

// Compares the name without its namespace prefix, so "f" covers cell formulas as well as the c:f
// of charts. The other three are the formulas of conditional formats and data validations.
bool IsFormulaElement(std::string_view local) {
  return local == "f" || local == "formula" || local == "formula1" || local == "formula2";
}

// Every formula text of a part, with a setter.
template <class Fn>
void ForEachFormula(pugi::xml_node root, Fn&& fn) {
  // Walks the tree in document order without recursion: down to a first child where there is one,
  // otherwise up to the nearest ancestor with a next sibling. A formula element is handed to fn
  // but not entered, so fn may replace its text while the walk goes on from the element itself.
  for (pugi::xml_node n = root.first_child(); n;) {
    if (n.type() == pugi::node_element && IsFormulaElement(LocalName(n.name()))) {
      fn(n);
    } else if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling() && n != root) n = n.parent();
    // The climb ends at root, which keeps the walk inside the subtree it was given.
    if (!n || n == root) break;
    n = n.next_sibling();
  }
}

// The sheet list of the workbook part.
pugi::xml_node SheetsList(pugi::xml_node root) { return Child(root, "sheets"); }

// Splits a part name for FreePartName: "xl/worksheets/sheet3.xml" gives the stem
// "xl/worksheets/sheet" and ext ".xml". Trailing digits are dropped so that a copy is numbered
// afresh instead of becoming "sheet31". A dot before the last slash belongs to a folder and counts
// as no extension.
std::string StemOf(const std::string& part, std::string& ext) {
  const std::size_t dot = part.rfind('.');
  const std::size_t slash = part.rfind('/');
  ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : part.substr(dot);
  std::string stem = part.substr(0, part.size() - ext.size());
  while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
  return stem;
}

}  // namespace

// Replaces oldName in the formulas of all sheets, their charts and form controls, and in the
// defined names. A null newName means that the sheet is gone. Each sheet's part is loaded through
// Doc, so Sheets must no longer list a sheet whose part was forgotten; DeleteSheet erases its
// entry first.
void TWorkbook::TImpl::RewriteReferences(const std::string& oldName, const std::string* newName) {
  // Works on the named attribute, or on the element's text when attribute is null. A part is
  // touched only if its text really changed, so parts without a reference to the sheet are not
  // marked as changed.
  const auto fix = [&](const std::string& part, pugi::xml_node node, const char* attribute) {
    const std::string before = attribute ? node.attribute(attribute).value() : node.text().get();
    if (before.empty()) return;
    const std::string after = RewriteSheetRefs(before, oldName, newName);
    if (after == before) return;
    if (attribute) node.attribute(attribute).set_value(after.c_str());
    else node.text().set(after.c_str());
    Touch(part);
  };
  for (const TSheetState& s : Sheets) {
    pugi::xml_node root = Doc(s.Part).document_element();
    ForEachFormula(root, [&](pugi::xml_node f) { fix(s.Part, f, nullptr); });
    // Series of charts name their sheets in c:f.
    for (const TRelation& dr : Relations(s.Part))
      if (dr.Type == rel::kDrawing && !dr.External && Package.Has(dr.Target))
        for (const TRelation& cr : Relations(dr.Target))
          if (!cr.External && Package.Has(cr.Target) && ContentType(cr.Target) == kChartType)
            ForEachFormula(Doc(cr.Target).document_element(), [&](pugi::xml_node f) { fix(cr.Target, f, nullptr); });
    // Form controls keep their linked cell, list range and text formula in attributes of the root
    // element, out of reach of ForEachFormula.
    for (const TRelation& r : Relations(s.Part))
      if (r.Type == rel::kCtrlProp && !r.External && Package.Has(r.Target)) {
        pugi::xml_node pr = Doc(r.Target).document_element();
        for (const char* a : {"fmlaLink", "fmlaRange", "fmlaTxbx"})
          if (pr.attribute(a)) fix(r.Target, pr, a);
      }
  }
  for (pugi::xml_node n : Child(WorkbookRoot(), "definedNames").children()) fix(WorkbookPart, n, nullptr);
}

// localSheetId is a tab position, not a sheet id, so it has to follow when tabs move. Inserting at
// 2 calls this with (2, 1) and turns 2 into 3; deleting sheet 1 calls it with (2, -1) and turns 2
// into 1. Names without the attribute belong to the whole workbook and stay as they are.
void TWorkbook::TImpl::ShiftLocalNames(int from, int delta) {
  for (pugi::xml_node n : Child(WorkbookRoot(), "definedNames").children()) {
    pugi::xml_attribute a = n.attribute("localSheetId");
    if (a && a.as_int() >= from) {
      a.set_value(a.as_int() + delta);
      Touch(WorkbookPart);
    }
  }
}

// Copies depth first. The copied map, from source part to copy, is shared by the whole recursion:
// a part reached by two paths is copied once, and parts that relate to each other in a circle end
// the recursion instead of repeating it.
std::string TWorkbook::TImpl::CopyPartTree(const std::string& part, TImpl& source, std::map<std::string, std::string>& copied) {
  if (auto it = copied.find(part); it != copied.end()) return it->second;
  std::string ext;
  const std::string stem = StemOf(part, ext);
  const std::string name = FreePartName(stem, ext);
  // Entered before the relations are followed, because a related part may point back to this one.
  copied.emplace(part, name);
  const auto loaded = source.Docs.find(part);
  // A part that was parsed may hold changes the package does not have yet, so it is written out
  // from its document; otherwise the stored content is taken. Putting it now also claims the name
  // before the recursion looks for free ones.
  Package.Put(name, loaded != source.Docs.end() ? WritePart(*loaded->second) : source.Package.Get(part));
  SetContentType(name, source.ContentType(part));
  const std::string rels = TOoxmlPackage::RelsPartOf(part);
  if (!source.Package.Has(rels) && !source.Docs.count(rels)) return name;
  const std::vector<TRelation> relations = source.Relations(part);
  auto doc = std::make_unique<pugi::xml_document>();
  // The relations are copied with their ids unchanged, so the ids used inside the copied part
  // still match; only the targets are rewritten below.
  doc->append_copy(source.Doc(rels).document_element());
  for (pugi::xml_node r : doc->document_element().children()) {
    const std::string id = r.attribute("Id").value();
    const auto it = std::find_if(relations.begin(), relations.end(), [&](const TRelation& x) { return x.Id == id; });
    if (it == relations.end() || it->External) continue;  // kept as written, never followed
    if (!source.Package.Has(it->Target) && !source.Docs.count(it->Target)) continue;
    // Pictures are shared within one workbook; everything else the part
    // owns is its own.
    const bool shared = &source == this && it->Type == rel::kImage;
    // With another workbook as source, pictures are copied too, since this package does not hold
    // them under that name.
    const std::string target = shared ? it->Target : CopyPartTree(it->Target, source, copied);
    r.attribute("Target").set_value(TOoxmlPackage::RelativeTarget(name, target).c_str());
  }
  const std::string newRels = TOoxmlPackage::RelsPartOf(name);
  Package.Put(newRels, WritePart(*doc));
  return name;
}

namespace {

// Gives a copied table an id, a name and a display name of its own.
void MakeTableUnique(TWorkbook::TImpl& d, const std::string& part) {
  // Gathers the highest table id and the names in use, leaving out the part itself. Names are
  // compared in upper case, so "Sales" and "SALES" count as the same.
  int maxId = 0;
  std::set<std::string> names;
  for (const std::string& other : d.Package.Names()) {
    if (other == part || d.ContentType(other) != kTableType) continue;
    pugi::xml_node t = d.Doc(other).document_element();
    maxId = std::max(maxId, t.attribute("id").as_int());
    names.insert(UpperCase(t.attribute("name").value()));
    names.insert(UpperCase(t.attribute("displayName").value()));
  }
  pugi::xml_node t = d.Doc(part).document_element();
  const std::string base = t.attribute("displayName").value();
  std::string name = base;
  // The first free name wins: with "Sales" and "Sales_2" taken, a copy of "Sales" becomes
  // "Sales_3".
  for (int n = 2; names.count(UpperCase(name)); ++n) name = base + "_" + std::to_string(n);
  SetAttr(t, "id", std::to_string(maxId + 1));
  SetAttr(t, "name", name);
  SetAttr(t, "displayName", name);
  d.Touch(part);
}

// The id blocks ("<o:idmap data="1,2"/>") a legacy drawing claims.
const std::regex& IdMapPattern() {
  // Three groups: the text up to the opening quote, the list of blocks, and the closing quote.
  // MakeVmlIdsUnique puts the first and third back unchanged around a new list.
  static const std::regex re(R"((idmap\b[^>]*?\bdata=")([0-9, ]*)("))");
  return re;
}

std::vector<int> IdBlocks(const std::string& vml) {
  std::vector<int> out;
  for (std::sregex_iterator it(vml.begin(), vml.end(), IdMapPattern()), end; it != end; ++it) {
    const std::string list = (*it)[2];
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t next = std::min(list.find(',', at), list.size());
      const std::string item = list.substr(at, next - at);
      // Items without a digit are skipped, as std::stoi would throw on them, and the limit of
      // eight characters keeps the number within an int.
      if (item.find_first_of("0123456789") != std::string::npos && item.size() < 9) out.push_back(std::stoi(item));
      at = next + 1;
    }
  }
  return out;
}

// Shape ids are unique across a workbook: each legacy drawing owns blocks of
// 1024 ids, and the sheet's controls name their shape by id.  A copied
// legacy drawing moves to blocks nobody holds, with its shapes' ids and the
// copied sheet's references to them.  The drawing is changed as text, since
// legacy drawings are often not well-formed XML.
void MakeVmlIdsUnique(TWorkbook::TImpl& d, const std::string& sheetPart, const std::vector<std::string>& copies) {
  if (copies.empty()) return;
  // The highest block claimed by a drawing that is not among the new copies; new blocks are
  // numbered from the one after it. The original of a copy within the same workbook counts here.
  int top = 0;
  for (const std::string& other : d.Package.Names())
    if (std::find(copies.begin(), copies.end(), other) == copies.end() && d.ContentType(other) == kVmlType)
      for (int b : IdBlocks(d.Package.Get(other))) top = std::max(top, b);
  std::map<int, int> blocks;  // old block -> new block
  for (const std::string& vmlPart : copies) {
    std::string vml = d.Package.Get(vmlPart);
    // A new block of 0 marks one not yet assigned. The map is kept across the copies, so a block
    // already assigned keeps its number and top only grows.
    for (int b : IdBlocks(vml)) blocks.emplace(b, 0);
    for (auto& [from, to] : blocks)
      if (to == 0) to = ++top;
    std::string out;
    std::sregex_iterator it(vml.begin(), vml.end(), IdMapPattern()), end;
    std::size_t last = 0;
    for (; it != end; ++it) {
      out.append(vml, last, static_cast<std::size_t>(it->position()) - last);
      std::string list;
      // Every block listed here was entered in the map above from the same text, so at() finds it.
      for (int b : IdBlocks(it->str())) list += (list.empty() ? "" : ",") + std::to_string(blocks.at(b));
      out += (*it)[1].str() + list + (*it)[3].str();
      last = static_cast<std::size_t>(it->position() + it->length());
    }
    out.append(vml, last, std::string::npos);
    static const std::regex shapeId("_x0000_s([0-9]{1,9})");
    vml.clear();
    last = 0;
    // Moves a shape id to its new block and keeps its offset within the block. If block 1 becomes
    // 3, _x0000_s1025 is block 1, offset 1, and turns into 3 * 1024 + 1 = 3073. Ids outside the
    // drawing's claimed blocks stay as written.
    for (std::sregex_iterator s(out.begin(), out.end(), shapeId); s != end; ++s) {
      vml.append(out, last, static_cast<std::size_t>(s->position()) - last);
      const long long n = std::stoll((*s)[1]);
      const auto b = blocks.find(static_cast<int>(n / kVmlBlock));
      vml += "_x0000_s" + std::to_string(b == blocks.end() ? n : static_cast<long long>(b->second) * kVmlBlock + n % kVmlBlock);
      last = static_cast<std::size_t>(s->position() + s->length());
    }
    vml.append(out, last, std::string::npos);
    d.Package.Put(vmlPart, vml);
  }
  pugi::xml_node root = d.Doc(sheetPart).document_element();
  // The same arithmetic for the sheet's side, so that a control with shapeId 1025 follows its
  // shape to 3073.
  for (pugi::xpath_node n : root.select_nodes("//*[@shapeId]")) {
    pugi::xml_attribute a = n.node().attribute("shapeId");
    const long long id = a.as_llong();
    if (const auto b = blocks.find(static_cast<int>(id / kVmlBlock)); b != blocks.end())
      a.set_value(static_cast<long long>(b->second) * kVmlBlock + id % kVmlBlock);
  }
  d.Touch(sheetPart);
}

}  // namespace

// position must lie within 0 and the number of sheets, as the callers ensure by clamping. The
// <sheet> entries, Sheets and the localSheetId values all count tabs, so the three are changed
// together.
void TWorkbook::TImpl::InsertSheetEntry(const std::string& part, const std::string& nameUtf8, int position) {
  const std::string rid = AddRelation(WorkbookPart, rel::kWorksheet, part);
  pugi::xml_node root = WorkbookRoot();
  pugi::xml_node list = SheetsList(root);
  long long maxId = 0;
  // Takes over the attribute name, prefix included, that the existing entries use for their
  // relation id; a file may bind another prefix than r. Only the default needs a declaration of
  // its own on the root.
  std::string idAttr = "r:id";
  for (pugi::xml_node s : list.children()) {
    maxId = std::max(maxId, s.attribute("sheetId").as_llong());
    for (pugi::xml_attribute a : s.attributes())
      if (LocalName(a.name()) == "id") idAttr = a.name();
  }
  if (idAttr == "r:id" && !root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = rel::kRelNs;
  pugi::xml_node at;
  int i = 0;
  // If position equals the number of sheets, at stays empty and the entry is appended.
  for (pugi::xml_node s : list.children())
    if (LocalName(s.name()) == "sheet" && i++ == position) at = s;
  const std::string entryName = PrefixOf(root) + "sheet";
  pugi::xml_node entry = at ? list.insert_child_before(entryName.c_str(), at) : list.append_child(entryName.c_str());
  entry.append_attribute("name") = nameUtf8.c_str();
  // Sheet ids need not follow the tab order, so one above the highest is free wherever the tab
  // goes.
  entry.append_attribute("sheetId") = maxId + 1;
  entry.append_attribute(idAttr.c_str()) = rid.c_str();
  TSheetState st;
  st.Part = part;
  Sheets.insert(Sheets.begin() + position, std::move(st));
  ShiftLocalNames(position, 1);
  Touch(WorkbookPart);
}

int TWorkbook::CopySheet(int sheet, int position, std::string_view name) { return CopySheetFrom(*this, sheet, position, name); }

// Copies the sheet's parts first, then enters the sheet, then repairs what must differ in the
// copy. Both workbooks may be the same one. A wished name that is taken is adapted by
// UniqueSheetName, where AddSheet refuses it. Returns the position after clamping.
int TWorkbook::CopySheetFrom(TWorkbook& source, int sheet, int position, std::string_view name) {
  TImpl& src = *source.d_;
  src.CheckSheet(sheet);
  position = std::clamp(position, 0, SheetCount());
  const std::string srcName = source.SheetName(sheet);
  const std::string newName = UniqueSheetName(name.empty() ? std::string_view(srcName) : name, SheetNames());
  const std::string srcNameUtf8 = Text1252ToPart(srcName), newNameUtf8 = Text1252ToPart(newName);

  // The names local to the source sheet, taken before any index moves.
  std::vector<std::pair<pugi::xml_node, std::string>> localNames;
  for (pugi::xml_node n : Child(src.WorkbookRoot(), "definedNames").children())
    if (n.attribute("localSheetId") && n.attribute("localSheetId").as_int(-1) == sheet) localNames.emplace_back(n, n.text().get());
  // The names are held as copies in a document of their own, because inserting the tab renumbers
  // the originals when source and target are the same workbook.
  pugi::xml_document heldNames;
  for (auto& [node, text] : localNames) node = heldNames.append_copy(node);

  std::map<std::string, std::string> copied;
  const std::string part = d_->CopyPartTree(src.Sheets.at(static_cast<std::size_t>(sheet)).Part, src, copied);
  d_->SetContentType(part, kSheetType);
  // Within one workbook, sheet may no longer be the source's index after this: copying sheet 1 to
  // position 0 moves the source to 2. The steps below use only position and what was read before.
  d_->InsertSheetEntry(part, newNameUtf8, position);
  pugi::xml_node names = Child(d_->WorkbookRoot(), "definedNames");
  for (auto& [node, text] : localNames) {
    if (!names) names = d_->WorkbookChild("definedNames");
    // The copy of a local name belongs to the new tab and refers to the new sheet wherever the
    // original named the source sheet.
    pugi::xml_node n = names.append_copy(node);
    n.attribute("localSheetId").set_value(position);
    n.text().set(RewriteSheetRefs(n.text().get(), srcNameUtf8, &newNameUtf8).c_str());
  }
  d_->Touch(d_->WorkbookPart);

  // The copy is not selected, and what it owns gets names of its own.
  if (pugi::xml_node v = Child(Child(d_->SheetRoot(position), "sheetViews"), "sheetView")) v.remove_attribute("tabSelected");
  std::vector<std::string> vmlCopies;
  for (const auto& [from, to] : copied) {
    if (d_->ContentType(to) == kVmlType) vmlCopies.push_back(to);
    if (d_->ContentType(to) == kTableType) MakeTableUnique(*d_, to);
    // A copied chart shows the copy's cells, as in the spreadsheet program.
    if (d_->ContentType(to) == kChartType) {
      ForEachFormula(d_->Doc(to).document_element(), [&](pugi::xml_node f) {
        f.text().set(RewriteSheetRefs(f.text().get(), srcNameUtf8, &newNameUtf8).c_str());
      });
      d_->Touch(to);
    }
  }
  // Called once with all legacy drawings of the copy, so that their new blocks are counted on from
  // one another.
  MakeVmlIdsUnique(*d_, part, vmlCopies);
  // Style and shared string indexes in the cells refer to the source's tables and mean nothing in
  // another workbook; within the same workbook they still hold.
  if (&src != d_.get()) {
    std::vector<std::string> owned;
    for (const auto& [from, to] : copied) owned.push_back(to);
    d_->ImportCells(position, src, owned);
  }
  d_->TouchSheet(position);
  return position;
}

int TWorkbook::AddSheet(std::string_view name, int position) {
  // Checked before anything is written, so a refused name leaves the workbook unchanged.
  std::string problem = SheetNameProblem(name, SheetNames());
  if (!problem.empty()) throw EExcelError("sheet name \"" + std::string(name) + "\" refused: " + problem);
  position = std::clamp(position, 0, SheetCount());
  const std::string part = d_->FreePartName("xl/worksheets/sheet", ".xml");
  d_->Package.Put(part, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                        "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
                        "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                        "footer=\"0.3\"/></worksheet>");
  d_->SetContentType(part, kSheetType);
  d_->InsertSheetEntry(part, Text1252ToPart(name), position);
  TWorkbook::TImpl& d = *d_;
  d.Touch(part);
  d.Doc(part);
  return position;
}

void TWorkbook::RenameSheet(int sheet, std::string_view name) {
  d_->CheckSheet(sheet);
  const std::string problem = SheetNameProblem(name, SheetNames(), sheet);
  if (!problem.empty()) throw EExcelError("sheet name \"" + std::string(name) + "\" refused: " + problem);
  pugi::xml_node entry = d_->SheetEntry(sheet);
  // Copied into a string, since setting the attribute below replaces the text it came from.
  const std::string oldName = entry.attribute("name").value();
  const std::string newName = Text1252ToPart(name);
  // An unchanged name returns before anything is marked as changed.
  if (oldName == newName) return;
  entry.attribute("name").set_value(newName.c_str());
  d_->Touch(d_->WorkbookPart);
  d_->RewriteReferences(oldName, &newName);
  d_->CellsChanged = true;
}

void TWorkbook::DeleteSheet(int sheet) {
  d_->CheckSheet(sheet);
  if (SheetCount() == 1) throw EExcelError("a workbook keeps at least one sheet");
  pugi::xml_node entry = d_->SheetEntry(sheet);
  const std::string oldName = entry.attribute("name").value();
  std::string rid;
  for (pugi::xml_attribute a : entry.attributes())
    if (LocalName(a.name()) == "id") rid = a.value();
  // Read while the tab positions still include the sheet; the last line derives the new active tab
  // from it.
  const int active = ActiveSheet();
  // What the sheet owns goes with it; pictures may be shared and stay.
  std::vector<std::string> doomed{d_->Sheets[static_cast<std::size_t>(sheet)].Part};
  // The list grows while it is walked, which reaches indirectly owned parts such as the charts of
  // a drawing. It goes by index because push_back may move the elements, and the search for
  // duplicates ends circular relations.
  for (std::size_t i = 0; i < doomed.size(); ++i)
    for (const TRelation& r : d_->Relations(doomed[i]))
      if (!r.External && r.Type != rel::kImage && d_->Package.Has(r.Target) &&
          std::find(doomed.begin(), doomed.end(), r.Target) == doomed.end())
        doomed.push_back(r.Target);
  SheetsList(d_->WorkbookRoot()).remove_child(entry);
  d_->RemoveRelation(d_->WorkbookPart, rid);
  for (const std::string& part : doomed) d_->ForgetPart(part);
  d_->Sheets.erase(d_->Sheets.begin() + sheet);
  pugi::xml_node names = Child(d_->WorkbookRoot(), "definedNames");
  // The sheet's local names must go before the shift below: afterwards the next sheet's names
  // would carry this index and be removed instead. The sibling is fetched first, as a removed node
  // has none.
  for (pugi::xml_node n = names.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    if (n.attribute("localSheetId") && n.attribute("localSheetId").as_int() == sheet) names.remove_child(n);
    n = next;
  }
  d_->ShiftLocalNames(sheet + 1, -1);
  d_->RewriteReferences(oldName, nullptr);
  d_->Touch(d_->WorkbookPart);
  d_->CellsChanged = true;
  // A tab behind the deleted one moves down: active 3 with sheet 1 deleted gives 2. If the active
  // tab itself goes, its right neighbour takes over, or the new last tab: deleting active tab 2 of
  // three gives min(2, 1) = 1.
  ActivateSheet(std::min(active > sheet ? active - 1 : active, SheetCount() - 1));
}

}  // namespace rv
