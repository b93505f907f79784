/*
 * Joins the product, retailer and find tree models to the Qt tree view; each constructor creates
 * its model and hands it to the base. Only the product tree adds behaviour: its model calls back
 * before deleting products, the question is built from the product list, and the dialog's answer
 * returns to the model as a bool.
 */
#include "core/datawidgets/ProductTree.h"

#include <QApplication>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"

namespace rv {

// Model() casts to TRVProductTreeModel without a check, so the model created here must be of that
// type.
TRVProductTree::TRVProductTree(QWidget* parent) : TRVTreeView(std::make_unique<TRVProductTreeModel>(), parent) {
  Model().OnConfirmDeleteProducts = [this](const std::vector<TRVModelDash>& products) {
    return ConfirmDelete(products);
  };
}

std::string DeleteSheetProductsQuestion(const std::vector<TRVModelDash>& products) {
  constexpr std::size_t kNamed = 10;
  std::string text = "<Bfs9>The master database no longer has " + std::to_string(products.size()) +
                     " products of this quote sheet:<>";
  // Names at most ten products to keep the dialog short: 12 products give ten names and "... and 2
  // more", exactly ten give no such line.
  for (std::size_t i = 0; i < products.size() && i < kNamed; ++i) {
    const auto& p = products[i];
    // Product names are data, so they are escaped lest their characters be read as markup; the
    // tags around them must stay unescaped.
    text += "<>" + EscapeMarkupText(p.DashCode.empty() ? p.ModelNumber : p.ModelNumber + " (" + p.DashCode + ")");
  }
  if (products.size() > kNamed) text += "<>... and " + std::to_string(products.size() - kNamed) + " more";
  return text + "<><>Do you wish to delete them from the quote sheet?";
}

bool TRVProductTree::ConfirmDelete(const std::vector<TRVModelDash>& products) {
  TMessageDlgOptions options;
  options.Msg = DeleteSheetProductsQuestion(products);
  options.Captions = {"Yes", "No"};
  options.Results = {mrYes, mrNo};
  options.Kind = mkConfirmation;
  options.Caption = "Delete Products";
  // The rebuild's hourglass gives way to the question.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::restoreOverrideCursor();
  const int answer = (prompts_ ? *prompts_ : UserPrompts()).Message(options);
  // Puts back the one cursor level taken off above, so the code that set the hourglass can still
  // restore it in balance.
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  // Every answer but mrYes keeps the products.
  return answer == mrYes;
}

// No callbacks are set here; TRVRetailerCombo installs its own on the model when it is given this
// tree.
TRVRetailerTree::TRVRetailerTree(QWidget* parent) : TRVTreeView(std::make_unique<TRVRetailerTreeModel>(), parent) {}

TRVFindTree::TRVFindTree(QWidget* parent) : TRVTreeView(std::make_unique<TRVFindTreeModel>(), parent) {}

}  // namespace rv
