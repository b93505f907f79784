// The Edit commands of the main window that create, duplicate, delete and
// find products: the model-number dialog with its conflict check, the
// deletion questions (rich text whose outside parts are escaped), the bulk
// deletion with its progress window and errors, the find dialog into the
// product tree or the side bar, the assortments of the selected product,
// and the developer commands.  The rules are client/ProductMaintenance's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/Products.h"

namespace rv {

class TClientMainWindow;
class TDlgFindProduct;
class TSheetProductBinding;
class TRVForm;
class TWindowProductSelection;
struct TMessageDlgOptions;

// The deletion questions' HTML; caption and product text are escaped.
std::string DeleteProductQuestion(const std::string& sheetCaption, const std::string& productText,
                                  const std::string& warning);
std::string DeleteSelectedQuestion(const std::string& sheetCaption, const std::string& warning);
// The questions' colour and size names as the rich-text label reads them.
std::string RichTextForLabel(const std::string& html);

class TProductMaintenanceCommands {
public:
  TProductMaintenanceCommands(TClientMainWindow& window, TSheetProductBinding& products,
                              std::function<TRVForm*()> master, TWindowProductSelection& selection);
  ~TProductMaintenanceCommands();

  void Bind();

  // 1 go ahead, 4 conflict (shown), else the dialog's answer.
  int RequestProductModelDash(const std::string& caption, std::string& modelNumber, std::string& dashCode);
  void CreateNewProduct();
  void DuplicateProduct();
  void DeleteProduct();
  void DeleteMultipleProducts();
  // refine: the side bar's "Refine Search" keeps the last criteria.
  void FindProduct(bool refine);
  void FindAssortments();
  // "Fill Data" (debug mode only).
  void FillData();
  // "Transfer Data" on the sheet IMP_003 (its action stays hidden and disabled).
  void TransferData();

  // Test hooks; the real dialogs when unset.
  // The create-product dialog with its caption and prefilled edits.
  std::function<bool(const std::string& caption, std::string& modelNumber, std::string& dashCode)> AskModelDash;
  // The rich-text question; answers the modal result.
  std::function<int(const TMessageDlgOptions& options)> AskHtml;
  std::function<void(const std::string& caption, const std::string& instruction,
                     const std::vector<std::string>& products, const std::vector<std::string>& errors)>
      ShowErrors;
  // The find dialog, prepared; true when it closed with products found.
  std::function<bool(TDlgFindProduct& dialog)> RunFind;

private:
  void LogEvent(const std::string& text);
  void RefreshLists();
  void ShowFound(const std::vector<TRVProduct>& found, bool withDatabase);
  bool CreateOnce();
  bool DuplicateOnce();

  TClientMainWindow& window_;
  TSheetProductBinding& products_;
  std::function<TRVForm*()> master_;
  TWindowProductSelection& selection_;
  std::unique_ptr<TDlgFindProduct> find_;
};

}  // namespace rv
