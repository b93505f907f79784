// The grids a product XML import makes, cell for cell: every section and
// rule of the import in one generated document, imported into one grid and
// in chunks, compared with the grids the import made when each product was
// first read into a DOM of its own (their digests are recorded below).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {
namespace {

void Leaf(std::string& out, const std::string& name, const std::string& value, const std::string& attrs = {}) {
  out += "<" + name + attrs + ">" + value + "</" + name + ">";
}

// Product p of a document that uses every rule: translated and adjusted
// general fields (bar codes, gender, yes/no flags, weights, currencies,
// categories), names in other cases, char references, items with and without
// positions, the three component regions, measurements, addresses, both
// factory forms, packed pictures with captions, statuses, refused names and
// products that come twice or out of key order.
std::string Product(int p) {
  const std::string n = std::to_string(p);
  const int model = p % 3 == 0 ? p : (p * 7919) % 100000;  // out of key order
  const std::string status[] = {"", " status=\"Closeout\"", " status=\"inactive\"", " status=\"DELETE\""};
  std::string x = "<Product ModelNumber=\"MD-" + std::to_string(model) + "\" DashCode=\"" + std::to_string(p % 4) +
                  "\"" + status[p % 4] + ">";
  x += "<GeneralInfo>";
  Leaf(x, p % 2 ? "ProductName" : "productname", "Product " + n + " Caf&#233; &amp; more");
  Leaf(x, "EAN", "40 06-381 " + n);
  Leaf(x, p % 5 ? "Gender" : "GENDER", p % 3 ? "UniSex" : "Female");
  Leaf(x, "AgeOnBox", p % 2 ? "true" : "no");
  Leaf(x, "PowerAC", p % 3 ? "1" : "False");
  Leaf(x, "GlassWeight", "0." + n, p % 2 ? " UOM=\"lb\"" : " UOM=\"kg\"");
  Leaf(x, "Cost_Internal", n + ".25", p % 3 ? " currency=\"gbp\"" : "");
  Leaf(x, "Cost_FOB", n, " Currency=\"EUR\"");
  Leaf(x, "RVCategory", p % 2 ? "Plush" : "Games &amp; Toys");
  Leaf(x, "Color", "  red " + n + "  ");
  if (p % 1000 == 0) Leaf(x, "bad-name", "refused");
  Leaf(x, "Feature0" + std::to_string(p % 4), "feature " + n);
  x += "</GeneralInfo>";
  if (p % 2 == 0) {
    x += "<DollSpecificInfo>";
    Leaf(x, "HairColor", "brown");
    x += "</DollSpecificInfo>";
  }
  x += "<AdditionalFields>";
  Leaf(x, "Remark", "remark " + n);
  Leaf(x, "remark", "again " + n);
  x += "</AdditionalFields>";
  for (int a = 0; a < p % 4; ++a) {
    x += a == 1 ? "<Assortment>" : "<Assortment Position=\"" + std::to_string(a * 2) + "\">";
    Leaf(x, "Asst_Color", "color " + std::to_string(a));
    Leaf(x, "Asst_Quantity", std::to_string(a + p % 10));
    x += "</Assortment>";
  }
  x += "<Battery Position=\"1\">";
  Leaf(x, "Batt_Type", "AA");
  x += "</Battery><Material>";
  Leaf(x, "Mat_Description", "cotton");
  x += "</Material>";
  for (const char* region : {"NorthAmerica", "Europe", "OtherRegions"}) {
    x += std::string("<ComponentBreakdown_") + region + "><Component Position=\"" + std::to_string(p % 2) + "\">";
    Leaf(x, "Comp_HTS", "1234" + n);
    Leaf(x, "Comp_Description", "part");
    x += "</Component></ComponentBreakdown_" + std::string(region) + ">";
  }
  x += "<Measurements><ItemDimensions UOM=\"in\">";
  Leaf(x, "Depth", "10");
  Leaf(x, "Height", "2" + n);
  x += "</ItemDimensions><MasterCube UOM=\"cft\">";
  Leaf(x, "Cube", "1.5");
  x += "</MasterCube><ItemWeight UOM=\"lb\">";
  Leaf(x, "NetWeight", "1.2", p % 2 ? " UOM=\"kg\"" : "");
  Leaf(x, "GrossWeight", "lb");
  x += "</ItemWeight>";
  Leaf(x, "InnerQuantity", std::to_string(p % 12));
  x += "</Measurements><AddressInfo>";
  Leaf(x, "Manufacturer", " Acme " + std::to_string(p % 3) + " ");
  x += "</AddressInfo>";
  if (p % 2) {
    x += "<AdditionalFactory>";
    Leaf(x, "Factory", "F1");
    Leaf(x, "Factory", "F2");
    x += "</AdditionalFactory>";
  } else {
    x += "<AdditionalFactory>Plant " + n + "</AdditionalFactory><AdditionalFactory>Plant B</AdditionalFactory>";
  }
  Leaf(x, "PictureData", "QUJD" + n, p % 2 ? " Name=\"Picture_01\" Caption=\"Side view\"" : "");
  if (p % 1000 == 0) Leaf(x, "PictureData", "x", " Name=\"../../etc\"");
  return x + "</Product>\n";
}

std::string Document(int products) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RVDatabase DBName=\"Grids\">\n";
  for (int p = 0; p < products; ++p) doc += Product(p);
  doc += Product(3);  // a product that comes twice updates its row
  return Win1252ToUtf8(doc) + "</RVDatabase>\n";
}

// FNV-1a over every column's name and type and every cell, in the grid's
// order, with the counts.
std::uint64_t Digest(TRVProductDataGrid& g, std::uint64_t h = 14695981039346656037ull) {
  const auto add = [&h](std::string_view text) {
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;
  };
  add(std::to_string(g.ColumnCount()) + "x" + std::to_string(g.RowCount()));
  for (int c = 0; c < g.ColumnCount(); ++c)
    add(g.GetColumn(c).TableName() + "." + g.GetColumn(c).FieldName() + ":" +
        std::to_string(static_cast<int>(g.GetColumn(c).DataType)));
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColumnCount(); ++c) add(g.GetCell(c, r));
  return h;
}

struct TDigestCase {
  int products;
  std::uint64_t oneGrid;  // every product into one grid
  std::uint64_t chunks;   // chunks of 97 products, digested in turn
};

TEST(ProductImportGrids, SameCellsAsWhenEveryProductWasADom) {
  const TDigestCase cases[] = {
      {40, 0xed4dd66dab7427adull, 0xed4dd66dab7427adull},
      {20000, 0x407a5df08efc84e7ull, 0x4a914c3a5305c41dull},
  };
  for (const auto& c : cases) {
    const std::string doc = Document(c.products);
    TRVXmlFeedSubList none;
    TRVXmlFeeder feeder;
    TRVProductDataGrid grid;
    TMemoryStream one(doc);
    EXPECT_EQ(feeder.ImportProducts(one, none, none, grid, 0, c.products + 10, {}), c.products + 1);
    EXPECT_FALSE(grid.Updating());
    EXPECT_GT(grid.ColumnCount(), 40) << "every section brought its columns";
    EXPECT_EQ(Digest(grid), c.oneGrid) << c.products << " products into one grid";

    TMemoryStream chunked(doc);
    std::uint64_t h = 14695981039346656037ull;
    feeder.ImportProductChunks(chunked, none, none, grid, 97, {}, [&](TRVProductDataGrid& g) { h = Digest(g, h); });
    EXPECT_EQ(h, c.chunks) << c.products << " products in chunks";
  }
}

TEST(ProductImportGrids, CancelledOneGridImportKeepsWhatItRead) {
  // Cancelled during the sixth product, the import ends after it: the
  // grid holds the six products, sorted, and is no longer updating.
  const std::string doc = Document(50);
  TRVXmlFeedSubList none;
  TRVXmlFeeder feeder;
  int seen = 0;
  feeder.OnReadProgress = [&](const std::string&, std::int64_t, std::int64_t) {
    if (++seen == 6) feeder.Cancel();
  };
  TRVProductDataGrid grid;
  TMemoryStream s(doc);
  EXPECT_EQ(feeder.ImportProducts(s, none, none, grid, 0, 1000, {}), 6);
  EXPECT_EQ(grid.RowCount(), 6);
  EXPECT_FALSE(grid.Updating());
  for (int r = 1; r < grid.RowCount(); ++r)
    EXPECT_LT(CompareText(grid.GetModelNumber(r - 1) + "\x1F" + grid.GetDashCode(r - 1),
                          grid.GetModelNumber(r) + "\x1F" + grid.GetDashCode(r)),
              0);
}

}  // namespace
}  // namespace rv
