// Products and sheets for the tree tests, written as short literals.
#pragma once

#include <string>
#include <vector>

#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "core/data/VersionInfo.h"
#include "core/treemodel/TreeModel.h"

namespace rv::test {

// Builds product and sheet lists from short literals, renders a tree model as lines of text, and
// overrides the edition's tree options for the length of a scope. Each literal row becomes a
// product in MakeProduct, and Fill puts the results into a list. Status values are plain ints here
// and are narrowed to bytes on the way in, so they must lie between 0 and 255.
struct P {
  std::string Model, Dash, Name, Category;
  int ProductStatus = 0;
  int QuoteStatus = 0;
  std::string Author = {};
  double Revised = 100;
};

inline TRVProduct MakeProduct(const P& p) {
  TRVProduct product(p.Model, p.Dash, p.Name);
  product.Category = p.Category;
  product.SetProductStatus(static_cast<std::uint8_t>(p.ProductStatus));
  product.SetQuoteStatus(static_cast<std::uint8_t>(p.QuoteStatus));
  product.LastAuthor = p.Author;
  product.LastRevised = p.Revised;
  return product;
}

inline void Fill(TRVProductList& list, const std::vector<P>& products) {
  // Clearing first makes a second call replace the earlier products, whereas AddSheet appends.
  list.Clear();
  for (const auto& p : products) list.AddCopy(MakeProduct(p));
}

inline void AddSheet(TRVQuoteInfoList& list, const std::string& company, const std::string& name,
                     const std::string& fileName, bool visible = true) {
  TRVQuoteInfo sheet;
  sheet.Company = company;
  sheet.Name = name;
  sheet.FileName = fileName;
  sheet.Visible = visible;
  list.AddCopy(sheet);
}

// The tree as lines: a top-level node's text, a child's text indented.
inline std::vector<std::string> Outline(const TRVTreeModel& model) {
  std::vector<std::string> lines;
  // Only the presence of a parent is tested, so a node gets the same two-space indent at whatever
  // depth it lies.
  for (const TRVTreeNode* node = model.Nodes().First(); node; node = model.Nodes().Next(node))
    lines.push_back((node->Parent ? "  " : "") + model.GetNodeText(node));
  return lines;
}

// Sets the edition's tree options for one test and puts them back.
class EditionOptions {
public:
  // Member initialisers run before the body, so the old values are saved before they are
  // overwritten. Nested instances unwind in reverse order and so restore the right values.
  EditionOptions(std::uint8_t productTree, std::uint8_t retailerTree)
      : product_(RVVersionInfo().ProductTreeOption), retailer_(RVVersionInfo().RetailerTreeOption) {
    RVVersionInfo().ProductTreeOption = productTree;
    RVVersionInfo().RetailerTreeOption = retailerTree;
  }
  ~EditionOptions() {
    RVVersionInfo().ProductTreeOption = product_;
    RVVersionInfo().RetailerTreeOption = retailer_;
  }

private:
  std::uint8_t product_, retailer_;
};

}  // namespace rv::test
