// Writes the product grids a client sends to save master products, one file
// per model number, for the server's wire tests:
//   rv_fixture_product_grid <folder> <model> ...
// Each <folder>/<model>.grid holds one row (the model, no dash code) of
// Master_General with its revision time, its product name "Name <model>"
// and price 1.25; "<a>+<b>+..." names one grid of those rows in that order.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/data/ProductDataGrid.h"
#include "platform/stream/Stream.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rv_fixture_product_grid <folder> <model> ...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string models = argv[i];
    rv::TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "stdLastRevised", rv::dtString);
    grid.AddColumn("Master_General", "stdProductName", rv::dtString);
    grid.AddColumn("Master_General", "Price", rv::dtCurrency);
    // Adding a column sorts the columns: indices are taken once all exist.
    const int revised = grid.IndexOfColumn("Master_General", "stdLastRevised");
    const int name = grid.IndexOfColumn("Master_General", "stdProductName");
    const int price = grid.IndexOfColumn("Master_General", "Price");
    for (std::size_t from = 0; from <= models.size();) {
      const std::size_t plus = std::min(models.find('+', from), models.size());
      const std::string model = models.substr(from, plus - from);
      const int row = grid.AddKeyRow(model, "", false);
      grid.SetCell(revised, row, "46000.25");
      grid.SetCell(name, row, "Name " + model);
      grid.SetCell(price, row, "1.25");
      from = plus + 1;
    }
    rv::TMemoryStream out;
    grid.SaveToStream(out);
    std::ofstream file(std::string(argv[1]) + "/" + models + ".grid", std::ios::binary);
    file.write(out.Bytes().data(), static_cast<std::streamsize>(out.Bytes().size()));
    if (!file) return 1;
  }
  return 0;
}
