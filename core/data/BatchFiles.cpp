/*
 * Loads, holds, saves and applies a batch: a product list plus override values kept in grids.
 * Loading parses the XML into a DOM, fills a local TRVBatch from it and copies that over the
 * members at the end, so a failure while reading leaves the batch as it was. Saving walks the
 * product list and looks up each product's rows in the master grid and the sheet grids.
 * ApplyOverrides starts from the rows of a target grid instead and looks each up in the master
 * grid.
 */
#include "core/data/BatchFiles.h"

#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/data/ProductXml.h"
#include "core/data/ProductXmlImport.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Tests the node itself before its children, depth first, so the first match in document order
// wins. Nodes at depth MaxXMLDepth are still tested but not entered, which bounds the recursion.
const TNorvXMLNode* FindElement(const TNorvXMLNode& node, std::string_view name, int depth = 0) {
  if (node.NodeType == ntElement && node.IsNamed(name)) return &node;
  if (depth >= MaxXMLDepth) return nullptr;
  for (int i = 0; i < node.ChildCount(); ++i)
    if (const TNorvXMLNode* c = node.GetChildNode(i))
      if (const TNorvXMLNode* found = FindElement(*c, name, depth + 1)) return found;
  return nullptr;
}

// Texts of product XML are stored as the import stores them (yes/no flags
// as "y"/"n" and so on), whichever way the override arrived.
void AdjustTexts(TNorvXMLNode& node, int depth = 0) {
  if (depth >= MaxXMLDepth) return;
  for (int i = 0; i < node.ChildCount(); ++i) {
    TNorvXMLNode* c = node.GetChildNode(i);
    if (!c || c->NodeType != ntElement) continue;
    // Only an element without child nodes has its text converted; one with children is just
    // descended into, and the node passed in at the top keeps its own text.
    if (c->ChildCount() == 0) c->Text = AdjustProductXmlText(c->Name, c->Text);
    AdjustTexts(*c, depth + 1);
  }
}

// Trims both keys before the lookup; callers read a negative result as no row for that product.
int FindRow(TRVProductDataGrid& grid, const std::string& model, const std::string& dash) {
  return grid.FindProduct(Trim(model), Trim(dash));
}

}  // namespace

TRVBatchSheetOverride& TRVBatchSheetOverrideList::GetItem(int index) const {
  CheckListIndex(index, items_.size());
  return *items_[static_cast<std::size_t>(index)];
}

int TRVBatchSheetOverrideList::IndexOfTemplate(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i]->TemplateName, name)) return static_cast<int>(i);
  return -1;
}

// The list holds pointers, so a returned reference stays valid when later additions grow the
// vector. Names that differ only in ASCII case share one override under the spelling that came
// first: after "Sheet A", asking for "SHEET A" returns the same entry.
TRVBatchSheetOverride& TRVBatchSheetOverrideList::FindOrAdd(const std::string& name) {
  const int index = IndexOfTemplate(name);
  if (index >= 0) return GetItem(index);
  items_.push_back(std::make_unique<TRVBatchSheetOverride>());
  items_.back()->TemplateName = name;
  return *items_.back();
}

TRVBatch::TRVBatch() { MasterOverrides.SetNullValue(kNullText); }

void TRVBatch::Clear() {
  Products.Clear();
  MasterOverrides.Clear();
  MasterOverrides.SetNullValue(kNullText);
  SheetOverrides.Clear();
  BatchID.clear();
}

void TRVBatch::LoadFromFile(const std::string& path) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.DomOptions = roIncludeEmptyTags;
  reader.ParseFile(path);
  const TNorvXMLNode* batch = FindElement(reader.Dom(), "RVBatch");
  if (!batch) throw ERVBatchException("This is not a Ravlen Batch File.");

  TRVBatch loaded;
  loaded.BatchID = batch->GetAttribute("BatchID");
  TRVXmlFeeder feeder;
  for (int i = 0; i < batch->ChildCount(); ++i) {
    const TNorvXMLNode* product = batch->GetChildNode(i);
    if (!product || product->NodeType != ntElement) continue;
    const std::string model = product->GetAttribute("ModelNumber");
    const std::string dash = product->GetAttribute("DashCode");
    loaded.Products.Add(model, dash);
    for (int j = 0; j < product->ChildCount(); ++j) {
      TNorvXMLNode* child = product->GetChildNode(j);
      if (!child || child->NodeType != ntElement) continue;
      if (child->IsNamed("MasterOverride")) {
        AdjustTexts(*child);
        feeder.ImportProductNode(*child, loaded.MasterOverrides, model, dash);
      } else if (child->IsNamed("RetailOverride")) {
        TRVBatchSheetOverride& sheet = loaded.SheetOverrides.FindOrAdd(child->GetAttribute("TemplateName"));
        // The key row goes in before the fields, because each SetCell below needs a row that
        // FindProduct can find.
        sheet.Grid.AddKeyRow(model, dash, true);
        for (int k = 0; k < child->ChildCount(); ++k) {
          const TNorvXMLNode* field = child->GetChildNode(k);
          // Field names come from the file and become column names, so those that fail the check
          // are left out while the rest of the override still loads.
          if (!field || field->NodeType != ntElement || !IsSafeColumnName(field->Name)) continue;
          int col = sheet.Grid.IndexOfColumn(sheet.TemplateName, field->Name);
          if (col < 0) col = sheet.Grid.AddColumn(sheet.TemplateName, field->Name, dtUnknown);
          sheet.Grid.SetCell(col, sheet.Grid.FindProduct(Trim(model), Trim(dash)), Trim(field->GetText()));
        }
      }
    }
  }
  Products = loaded.Products;
  MasterOverrides.Assign(loaded.MasterOverrides);
  SheetOverrides = std::move(loaded.SheetOverrides);
  BatchID = loaded.BatchID;
}

void TRVBatch::SaveToFile(const std::string& path) {
  TNorvXMLWriter writer;
  writer.Indent = 1;
  writer.StartElementAttrs("RVBatch", {XMLFormatAttribute("BatchID", BatchID)});
  TRVXMLExporter exporter;
  // The product list drives the output: override rows of a product that is not in it are not
  // written.
  for (int i = 0; i < Products.Count(); ++i) {
    const TRVModelDash& p = Products.GetItem(i);
    const std::vector<std::string> keys = {XMLFormatAttribute("ModelNumber", p.ModelNumber),
                                           XMLFormatAttribute("DashCode", p.DashCode)};
    const int master = FindRow(MasterOverrides, p.ModelNumber, p.DashCode);
    // Collected before any tag is written, because a product without overrides becomes one empty
    // element while the others need a start tag with children inside. The pointers hold because
    // the list does not change during the save.
    std::vector<std::pair<TRVBatchSheetOverride*, int>> sheets;
    for (int s = 0; s < SheetOverrides.Count(); ++s) {
      TRVBatchSheetOverride& o = SheetOverrides.GetItem(s);
      const int row = FindRow(o.Grid, p.ModelNumber, p.DashCode);
      if (row >= 0) sheets.emplace_back(&o, row);
    }
    if (master < 0 && sheets.empty()) {
      writer.WriteElementAttrs("Product", keys, "");
      continue;
    }
    writer.StartElementAttrs("Product", keys);
    if (master >= 0) {
      std::vector<std::string> lines;
      exporter.ExportProduct(MasterOverrides, nullptr, master, lines, false, true);
      writer.StartElement("MasterOverride");
      // The product's children, without its own start and end tag.
      for (std::size_t l = 1; l + 1 < lines.size(); ++l) writer.WriteLine(lines[l]);
      writer.EndElement();
    }
    for (auto& [o, row] : sheets) {
      writer.StartElementAttrs("RetailOverride", {XMLFormatAttribute("TemplateName", o->TemplateName)});
      // Starts behind the key columns, whose values already stand in the Product element's
      // attributes.
      for (int c = o->Grid.KeyCount(); c < o->Grid.ColumnCount(); ++c) {
        const std::string value = o->Grid.GetCell(c, row);
        if (value.empty() || value == kNullText) continue;
        writer.WriteElement(o->Grid.GetColumn(c).FieldName(), value);
      }
      writer.EndElement();
    }
    writer.EndElement();
  }
  writer.EndAllElements();
  writer.SaveToFile(path);
}

void TRVBatch::ApplyOverrides(TRVProductDataGrid& grid) {
  for (int row = 0; row < grid.RowCount(); ++row) {
    const int source = FindRow(MasterOverrides, grid.GetModelNumber(row), grid.GetDashCode(row));
    if (source < 0) continue;
    for (int c = 0; c < MasterOverrides.ColumnCount(); ++c) {
      const std::string value = MasterOverrides.GetCell(c, source);
      // Null text means no override and leaves the target cell alone; an empty value is not null
      // and goes on to SetCell.
      if (value == kNullText) continue;
      const TRVDataColumn& column = MasterOverrides.GetColumn(c);
      int target = grid.IndexOfColumn("*", column.FieldName());
      if (target < 0) target = grid.AddColumn("*", column.FieldName(), dtUnknown);
      if (value.find(kItemSep) != std::string::npos) {
        const std::string whole = Trim(value);
        std::size_t start = 0;
        // The item number advances past blank pieces too, so positions are kept: the pieces A,
        // blank and C set items 1 and 3 and leave item 2 as it was.
        for (int item = 1; start < whole.size(); ++item) {
          std::size_t end = whole.find(kItemSep, start);
          if (end == std::string::npos) end = whole.size();
          const std::string piece = Trim(std::string_view(whole).substr(start, end - start));
          if (!piece.empty()) grid.SetDataInCol(target, row, piece, item);
          start = end + 1;
        }
      } else {
        grid.SetCell(target, row, Trim(value));
      }
    }
  }
}

// Built on the first call, so the initialisation of other statics can use it too.
TRVBatch& GlobalBatch() {
  static TRVBatch batch;
  return batch;
}

void GridToModelDashList(TRVProductDataGrid& grid, TRVModelDashList& list) {
  list.Clear();
  for (int row = 0; row < grid.RowCount(); ++row) list.Add(grid.GetModelNumber(row), grid.GetDashCode(row));
}

}  // namespace rv
