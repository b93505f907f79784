/*
 * Holds the steps behind creating, duplicating and deleting products, finding assortments and
 * building a transfer script. The functions keep no state between calls: they work on the lists,
 * the sheet and the host or port passed in. Questions and results come back as TClientMessage
 * values, where an empty one means there is nothing to show. For a bulk deletion,
 * DeleteCheckedProducts produces the summary that DeleteSummaryMessage then words.
 * DuplicateMasterProduct is the one that changes a sheet, and its steps depend on their order.
 */
#include "client/ProductMaintenance.h"

#include "client/ClientError.h"
#include "core/data/ProductDataGrid.h"
#include "core/xml/Component.h"
#include "engine/clientport/ClientPort.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "sheets/form/SheetGridRoutines.h"
#include "core/base/MessageMarkup.h"
#include "core/base/TextTrim.h"
#include "core/treemodel/ProductTexts.h"
#include "platform/db/FieldTypes.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr std::uint8_t kWarning = 1;
constexpr std::uint8_t kError = 0;
constexpr std::uint8_t kInformation = 3;

std::string Esc(const std::string& text) { return EscapeMessageMarkup(text); }

// Walks the component tree depth first, so pictures nested in other components are reached too.
// The loop goes by index, so f must not add or remove components.
void ForEachPicture(TComponent& parent, const std::function<void(TrvcPicture&)>& f) {
  for (int i = 0; i < parent.ComponentCount(); ++i) {
    TComponent* child = parent.GetComponent(i);
    if (auto* picture = dynamic_cast<TrvcPicture*>(child)) f(*picture);
    ForEachPicture(*child, f);
  }
}

bool HasField(TRVForm& sheet, const char* field) { return sheet.GetLinks().IndexOf(field, -1) >= 0; }

}  // namespace

// The whole list is scanned and each hit replaces the one before, which is why the last match is
// named. An empty dash code matches just products whose dash code is empty: "A1" without a dash
// code conflicts with "a1" without one, but not with "a1" and dash code "B".
TClientMessage ModelDashConflict(const TRVProductList& master, const std::string& verb, const std::string& modelNumber,
                                 const std::string& dashCode) {
  std::shared_ptr<TRVProduct> last;
  for (int i = 0; i < master.Count(); ++i) {
    const std::shared_ptr<TRVProduct> product = master.GetItem(i);
    if (SameText(product->ModelNumber, modelNumber) && SameText(product->DashCode, dashCode)) last = product;
  }
  if (!last) return {};
  const std::string text = Esc(ProductNodeText(*last));
  if (dashCode.empty())
    return {kWarning, "Model Number Conflict",
            "<fs9>Unable to " + verb + " a product using model number<><Bfs8>" + Esc(modelNumber) +
                "<><fs9>A product with this model number already exists:<><Bfs8>" + text,
            {"OK"}};
  return {kWarning, "Dash Code Conflict",
          "<fs9>Unable to " + verb + " a product using model number/dash code<><Bfs8>" + Esc(modelNumber) + " (" +
              Esc(dashCode) + ")<><fs9>A product with this model number and dash code already exists:<><Bfs8>" + text,
          {"OK"}};
}

std::string DeleteWarningHtml(bool masterMode, const std::string& appType, bool selected) {
  if (!masterMode || appType == "RVDataEntry") return {};
  return selected ? "<B>Selected products will be deleted from ALL retailer quote sheets!</B>"
                  : "<B>This product will be deleted from ALL retailer quote sheets!</B>";
}

TDeleteSummary DeleteCheckedProducts(const TRVProductList& selection, bool retailerMode, const TRVProduct* selected,
                                     TDeleteProductsHost& host) {
  TDeleteSummary summary;
  int checked = 0;
  for (int i = 0; i < selection.Count(); ++i) checked += selection.GetItem(i)->Checked ? 1 : 0;
  // Cancelled is asked before each product, so a cancel takes effect between two deletions and the
  // summary still covers what was done until then.
  for (int i = 0; i < selection.Count() && !host.Cancelled(); ++i) {
    const std::shared_ptr<TRVProduct> product = selection.GetItem(i);
    // A product never created on the retailer sheet has nothing to delete.
    if (!product->Checked || (retailerMode && !product->InList)) continue;
    // Counted before the deletion, so failures are included: five attempts with two failures give
    // Tried 5 and two entries in each error list.
    ++summary.Tried;
    const std::string text = ProductNodeText(*product);
    host.ShowDeleting("Deleting " + text, summary.Tried, checked);
    try {
      host.DeleteProduct(product->ModelNumber, product->DashCode);
      // Reached after DeleteProduct has returned without raising, so a failed deletion of the
      // tree's product leaves SelectedDeleted false.
      if (selected && SameText(selected->ModelNumber, product->ModelNumber) &&
          SameText(selected->DashCode, product->DashCode))
        summary.SelectedDeleted = true;
    } catch (const std::exception& e) {
      // Both lists grow together so that one index serves a product and its message. An exception
      // not derived from std::exception is not caught here and ends the whole run.
      summary.ErrorProducts.push_back(text);
      summary.ErrorMessages.push_back(e.what());
      host.DeleteFailed();
    }
  }
  return summary;
}

TClientMessage DeleteSummaryMessage(const TDeleteSummary& summary, int listCount) {
  const int errors = static_cast<int>(summary.ErrorProducts.size());
  if (errors == 0)
    return {kInformation, "Finished Deleting", "<Bfs9>" + std::to_string(summary.Tried) + " products deleted.", {"OK"}};
  // With three listed products, three errors give this message, while one error falls through to
  // the empty one. The test for zero errors comes first, so an empty list reports 0 products
  // deleted.
  if (errors == listCount)
    return {kError, "Error Deleting",
            "<Bfs9>Errors were encountered while deleting products.<><fs9>No products were deleted!<><fs8>Try "
            "\"Delete Multiple Products\" again, or contact<fs8>Norvane Software for assistance.",
            {"OK"}};
  return {};
}

// The selected product is put first, so the result is never empty and a size of 1 means that no
// style number matched. The matches follow style by style, in master order within each. Dash codes
// are not compared: style "100" brings in both 100/A and 100/B.
std::vector<TRVProduct> AssortmentProducts(const TRVProduct& selected, const std::vector<std::string>& styleNumbers,
                                           const TRVProductList& master) {
  std::vector<TRVProduct> found{selected};
  for (const std::string& style : styleNumbers) {
    const std::string number = Trim(style);
    if (number.empty()) continue;
    for (int i = 0; i < master.Count(); ++i)
      if (const std::shared_ptr<TRVProduct> product = master.GetItem(i); SameText(product->ModelNumber, number))
        found.push_back(*product);
  }
  return found;
}

TClientMessage NoAssortmentMatchesMessage() {
  return {kInformation, "No Matches", "<Bfs9>No products that matched the assortment Style Numbers could be found!",
          {"OK"}};
}

std::string TransferDataScript(const std::vector<std::string>& fieldNames) {
  std::string script;
  for (const std::string& field : fieldNames) {
    // Checked before the name is joined into the script, where it stands unquoted. One bad name
    // raises and discards the lines built so far, so the caller gets no partial script. The field
    // "Cost" gives the line "Q.Cost = S.Cost".
    if (!db::IsValidIdentifier(field))
      throw ERVClientError(0, "The field name \"" + field + "\" cannot be transferred: it is not an identifier.");
    script += "Q." + field + " = S." + field + "\n";
  }
  return script;
}

// The new keys go into the links first, because the grid sent to the engine is later filled from
// this same sheet. Pictures follow, then the grid, and the modified flags are cleared last, once
// SetProducts has returned.
void DuplicateMasterProduct(TRVForm& master, TRVClientPort& port, const std::string& modelNumber,
                            const std::string& dashCode) {
  TRVControlLinkList& links = master.GetLinks();
  links.SetData(modelNumber, "ModelNumber", 0);
  links.SetData(dashCode, "DashCode", 0);
  master.SetStatus(3);
  for (int i = 0; i < master.PageCount(); ++i)
    ForEachPicture(master.GetPage(i).ScrollBox(), [&](TrvcPicture& picture) {
      // Taken by reference, so the new table, key and field name are set on the picture's own info
      // before the upload uses it.
      TRVPictureInfo& info = picture.GetPictureInfo();
      info.TableName = master.QuoteInfo().MainTable;
      info.ModelNumber = modelNumber;
      info.DashCode = dashCode;
      info.FieldName = picture.RVLink().DataName();
      const std::string image = picture.SaveImageBytes();
      // A picture without image bytes is not uploaded, but it is still re-keyed and its link data
      // renewed. GetPackedData is read after both steps, so the link receives the picture's state
      // as they left it.
      if (!image.empty()) port.SetPicture(info, image);
      picture.RVLink().SetData(picture.GetPackedData());
    });
  TRVProductDataGrid grid;
  FormToNewProductGrid(grid, master, {.Mode = 1});
  const int revised = grid.IndexOfColumn("*", "stdLastRevised");
  // The original's revision date is blanked in every row before sending, so it doesn't travel with
  // the duplicate. A negative index means the grid has no such column, and then the copy back
  // below is skipped too.
  if (revised >= 0)
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetCell(revised, row, "");
  port.SetProducts(true, grid, 0, 1);
  // Read from the grid that SetProducts was given, after the call, as the engine's date arrives
  // there.
  if (revised >= 0 && grid.RowCount() > 0 && HasField(master, "stdLastRevised"))
    links.SetData(grid.GetCell(revised, 0), "stdLastRevised", 0);
  master.SetModified(false);
  links.ClearModified();
}

}  // namespace rv
