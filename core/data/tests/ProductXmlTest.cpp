/*
 * Checks product XML in both directions: grid rows written out as product elements, and product
 * files read into a grid. In the export tests, Set fills a row, Export turns it into lines, and
 * Joined or Document makes them one string to search or to give to xmllint. In the import tests,
 * Document wraps hand-written products in a root element and the feeder reads them into a grid,
 * which Cell inspects. The feeder, substitution lists and grid of ImportFixture last for a whole
 * test, so callbacks stay set and rows stay in place between imports unless the test clears the
 * grid. The last test joins both directions and expects the cells it started with.
 */
#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "core/data/Categories.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXml.h"
#include "core/data/ProductXmlImport.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/CodePage.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
// Ends each item of a multi-item cell, the last one included, so "Red" + B6 + "Green" + B6 +
// "Blue" + B6 holds three items.
const std::string B6(1, kItemSep);

// Every line gets its own newline, so the expected texts below must have "\n" between neighbouring
// elements.
std::string Joined(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Leaves out empty fields and pictures by default. Without a category list the category cell is
// written as it stands; with one, its GUID is replaced by the category's name.
Lines Export(TRVProductDataGrid& g, int row, bool includeEmpty = false, bool pictures = false,
             const TRVCategoryList* categories = nullptr) {
  Lines lines;
  TRVXMLExporter().ExportProduct(g, categories, row, lines, includeEmpty, pictures);
  return lines;
}

// A database export document around product lines, as UTF-8 bytes.
std::string Document(const Lines& products, const std::string& dbName = "Toys &amp; Co") {
  // dbName goes into the attribute as given, so callers must pass it already escaped, as the
  // default does. The two lines put in front here make the first product line number 3 of the
  // file, which the expected error lines count on.
  Lines all = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<RVDatabase DBName=\"" + dbName + "\">"};
  all.insert(all.end(), products.begin(), products.end());
  all.push_back("</RVDatabase>");
  // The tests write Windows-1252 bytes such as "\xE9"; converting the joined text once, at the
  // end, makes it match the UTF-8 declaration.
  const std::string document = Win1252ToUtf8(Joined(all));
  test::AddFuzzSeed("productxml", document);
  return document;
}

// Needs xmllint on the path: if the command cannot run, its exit code is not zero and the result
// is false, as for a malformed document.
bool XmllintAccepts(const std::string& bytes) {
  // The process id in the name keeps test processes that run side by side from overwriting each
  // other's file.
  const auto file = fs::temp_directory_path() / ("rv_product_xml_" + std::to_string(::getpid()) + ".xml");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // xmllint opens it. Binary mode keeps the bytes as they were passed.
  std::ofstream(file, std::ios::binary) << bytes;
  const int rc = std::system(("xmllint --noout '" + file.string() + "'").c_str());
  fs::remove(file);
  return rc == 0;
}

// Returns "<missing>" when the grid has no such column, so that a test can tell a column that was
// not made from a cell that is empty.
std::string Cell(TRVProductDataGrid& g, int row, const char* table, const char* field) {
  const int col = g.IndexOfColumn(table, field);
  return col < 0 ? "<missing>" : g.GetCell(col, row);
}

// Makes the column, then writes the cell through an index looked up by name. The type matters
// where the export depends on it, as for GUID, picture and date columns; the others are plain
// strings.
int Set(TRVProductDataGrid& g, int row, const char* table, const char* field, const std::string& v,
        TRVDataType type = dtString) {
  const int col = g.AddColumn(table, field, type);
  g.SetCell(g.IndexOfColumn(table, field), row, v);
  return col;
}

// Covers how single values are rewritten: yes/no flags and codes become words, columns get their
// XML names (ChokeYN becomes ChokingHazardYN), and markup characters are escaped. The row has an
// empty dash code, so the expected start tag has no DashCode attribute.
TEST(ProductXmlExport, StartTagValueEncodingAndEscaping) {
  TRVProductDataGrid g;
  const int r = g.AddKeyRow("A&B <1>", "", true);
  // "yes" is not taken as a yes: it is exported as false, while "y" and "Y" in the fields below
  // become true.
  Set(g, r, "Master_General", "SingleUPC", "yes");
  Set(g, r, "Master_General", "MultipleUPC", "y");
  // The blanks around the code are ignored, so " b " still becomes Unisex.
  Set(g, r, "Master_General", "Gender", " b ");
  Set(g, r, "Master_General", "ShippedAssembled", "p");
  Set(g, r, "Master_General", "stdProductName", "Bear \"Big\"");
  Set(g, r, "Master_General", "ChokeYN", "Y");
  Set(g, r, "Master_General", "AddrBankCompany", "{00000000-0000-0000-0000-000000000000}", dtGUID);
  // The two item units differ only in case and so count as one: the section carries kg and
  // GrossWeight needs no unit of its own. The inner weight has only a gross unit, so its section
  // falls back to lbs and GrossWeight names oz itself.
  Set(g, r, "Master_General", "ItemNetWeightUOM", "kg");
  Set(g, r, "Master_General", "ItemWeightUOM", "KG");
  Set(g, r, "Master_General", "ItemGrossWeight", "3");
  Set(g, r, "Master_General", "InnerGrossWeight", "4");
  Set(g, r, "Master_General", "InnerWeightUOM", "oz");
  const std::string xml = Joined(Export(g, r));
  EXPECT_NE(xml.find("<Product ModelNumber=\"A&amp;B &lt;1&gt;\">\n"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<SingleUPC>false</SingleUPC>"), std::string::npos);
  EXPECT_NE(xml.find("<MultipleUPC>true</MultipleUPC>"), std::string::npos);
  EXPECT_NE(xml.find("<Gender>Unisex</Gender>"), std::string::npos);
  EXPECT_NE(xml.find("<ShippedAssembled>Partially</ShippedAssembled>"), std::string::npos);
  EXPECT_NE(xml.find("<ProductName>Bear &quot;Big&quot;</ProductName>"), std::string::npos);
  EXPECT_NE(xml.find("<ChokingHazardYN>true</ChokingHazardYN>"), std::string::npos);
  EXPECT_EQ(xml.find("AddressInfo"), std::string::npos);  // the null GUID is empty
  EXPECT_NE(xml.find("<ItemWeight UOM=\"kg\">\n<GrossWeight>3</GrossWeight>\n</ItemWeight>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<InnerWeight UOM=\"lbs\">\n<GrossWeight UOM=\"oz\">4</GrossWeight>"), std::string::npos);
  EXPECT_TRUE(XmllintAccepts(Document(Export(g, r))));
}

// Exports one row twice, first plain and then with pictures and a category list, to show what
// those two arguments change.
TEST(ProductXmlExport, ItemSectionsPicturesAndCategories) {
  TRVProductDataGrid g;
  const int r = g.AddKeyRow("M1", "01", true);
  // Three colours but only one size: the export writes one Assortment for each position up to the
  // longest list and leaves out fields that have no item there, so position 1 has a colour and no
  // size.
  Set(g, r, "Master_Assortments", "Asst_Color", "Red" + B6 + "Green" + B6 + "Blue" + B6);
  Set(g, r, "Master_Assortments", "Asst_Size", "S" + B6);
  // The region is part of the column name but not of the element name: Comp_EUR_HTS is written as
  // Comp_HTS inside ComponentBreakdown_Europe.
  Set(g, r, "Master_Component_EUR", "Comp_EUR_HTS", "1234" + B6);
  Set(g, r, "Picture", "MainPicture", "AAAA", dtPicture);
  Set(g, r, "Picture", "Picture_01", "xxxL", dtPicture);
  // The caption lives in a general column with the same number as the picture; the export moves it
  // into the caption attribute of Picture_01.
  Set(g, r, "Master_General", "PictureCaption_01", "Side view");
  Set(g, r, "Master_General", "RVCategory", "{11111111-2222-3333-4444-555555555555}");
  // Date cells count days from 30 December 1899, so 45602 is 6 November 2024. The half day, noon,
  // does not appear in the exported text.
  Set(g, r, "Master_Extras", "FirstShipped", "45602.5", dtDateTime);
  Set(g, r, "Master_Extras", "Remark", "y");  // no value encoding here
  TRVCategoryList cats;
  TGUID id;
  ASSERT_TRUE(TryStringToGUID("{11111111-2222-3333-4444-555555555555}", id));
  cats.Add(id, "Plush & Soft", true);

  const std::string plain = Joined(Export(g, r));
  EXPECT_EQ(plain.find("PictureData"), std::string::npos);
  EXPECT_NE(plain.find("<RVCategory>{11111111-2222-3333-4444-555555555555}</RVCategory>"), std::string::npos);
  const std::string xml = Joined(Export(g, r, false, true, &cats));
  EXPECT_NE(xml.find("<Product ModelNumber=\"M1\" DashCode=\"01\">"), std::string::npos);
  EXPECT_NE(xml.find("<Assortment Position=\"0\">\n<Asst_Color>Red</Asst_Color>\n<Asst_Size>S</Asst_Size>\n"
                     "</Assortment>\n<Assortment Position=\"1\">\n<Asst_Color>Green</Asst_Color>\n</Assortment>\n"
                     "<Assortment Position=\"2\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<ComponentBreakdown_Europe>\n<Component Position=\"0\">\n<Comp_HTS>1234</Comp_HTS>"),
            std::string::npos);
  EXPECT_NE(xml.find("<PictureData name=\"MainPicture\">AAAA</PictureData>"), std::string::npos);
  EXPECT_NE(xml.find("<PictureData name=\"Picture_01\" caption=\"Side view\"></PictureData>"), std::string::npos);
  EXPECT_NE(xml.find("<RVCategory>Plush &amp; Soft</RVCategory>"), std::string::npos);
  EXPECT_NE(xml.find("<AdditionalFields>\n<FirstShipped>06-Nov-2024</FirstShipped>\n<Remark>y</Remark>\n"
                     "</AdditionalFields>"),
            std::string::npos)
      << xml;
  // Also asks for empty fields, so that the elements written for them are checked for
  // well-formedness too.
  EXPECT_TRUE(XmllintAccepts(Document(Export(g, r, true, true, &cats))));
}

// ---- Import ------------------------------------------------------------------------

class ImportFixture : public ::testing::Test {
protected:
  // Adds to whatever the grid already holds and returns the number of products imported, which can
  // differ from the number of new rows. Each call reads its own stream from the start; the
  // fixture's substitution lists are empty unless a test fills them.
  int Import(const std::string& xml, int skip = 0, int maxRows = 1000, const std::string& folder = {}) {
    TMemoryStream s(xml);
    return feeder.ImportProducts(s, addrs, cats, grid, skip, maxRows, folder);
  }
  // Callbacks and the picture handler set on it remain for later Import calls in the same test, so
  // whatever they refer to must live until the last of those calls.
  TRVXmlFeeder feeder;
  TRVXmlFeedSubList addrs, cats;
  TRVProductDataGrid grid;
};

TEST_F(ImportFixture, TextAdjustmentsAndStatus) {
  grid.AddColumn("Master_General", "stdRVStatus", dtInteger);
  // P1 exists before the import, so its product updates this row: three products are read and the
  // grid ends with three rows, not four.
  const int pre = grid.AddKeyRow("P1", "", true);
  grid.SetStatus(pre, 0x0002);
  const int n = Import(Document({
      "<Product ModelNumber=\"P1\" status=\"Closeout\"><GeneralInfo>",
      "<EAN>12 34-56 78 9012</EAN><Gender>UniSex</Gender><AgeOnBox>true</AgeOnBox><PowerAC>Y</PowerAC>",
      "<ProductName>Caf&#233; &amp; more</ProductName><GlassWeight UOM=\"lb\">2</GlassWeight>",
      "<Cost_Internal currency=\"gbp\">5</Cost_Internal>",
      "</GeneralInfo></Product>",
      "<Product ModelNumber=\"P2\" DashCode=\"X\"><GeneralInfo><Gender>Male</Gender></GeneralInfo></Product>",
      "<Product ModelNumber=\"P3\"/>"}));
  EXPECT_EQ(n, 3);
  ASSERT_EQ(grid.RowCount(), 3);
  const int r = grid.FindProduct("P1", "");
  // Spaces and hyphens are dropped from the bar code. The other values are turned into the grid's
  // own codes: "UniSex" becomes "both", "true" becomes "y", "lb" becomes "lbs" and "gbp" the
  // grid's name for the pound. A value outside a field's rule can pass unchanged, as "Male" does
  // below.
  EXPECT_EQ(Cell(grid, r, "Master_General", "EAN"), "123456789012");
  EXPECT_EQ(Cell(grid, r, "Master_General", "Gender"), "both");
  EXPECT_EQ(Cell(grid, r, "Master_General", "AgeOnBox"), "y");
  // Only the word forms count here: "Y" is not read as a yes and is stored as "n".
  EXPECT_EQ(Cell(grid, r, "Master_General", "PowerAC"), "n");
  EXPECT_EQ(Cell(grid, r, "Master_General", "stdProductName"), "Caf\xE9 & more");
  EXPECT_EQ(Cell(grid, r, "Master_General", "GlassUOM"), "lbs");
  EXPECT_EQ(Cell(grid, r, "Master_General", "Cost_Internal_Currency"), "Brit\xA3");
  // The Closeout status adds 0x0100 and leaves the 0x0002 set before the import: 0x0002 | 0x0100 =
  // 0x0102.
  EXPECT_EQ(grid.GetStatus(r), 0x0102);
  const int r2 = grid.FindProduct("P2", "X");
  EXPECT_EQ(Cell(grid, r2, "Master_General", "Gender"), "Male");
  EXPECT_EQ(grid.GetStatus(r2), 0);  // no status attribute: left alone
  EXPECT_GE(grid.FindProduct("P3", ""), 0);
}

TEST_F(ImportFixture, SkipAndMaxRowsAndProgress) {
  Lines products;
  for (int i = 1; i <= 10; ++i) products.push_back("<Product ModelNumber=\"M" + std::to_string(i) + "\"></Product>");
  int progress = 0;
  std::string last;
  feeder.OnReadProgress = [&](const std::string& text, std::int64_t, std::int64_t size) {
    ++progress;
    last = text;
    EXPECT_GT(size, 0);
  };
  // Skips M1 to M3 and imports M4 and M5. Skipped products report progress as well, hence 3 + 2 =
  // 5 calls, and reading stops before M6.
  EXPECT_EQ(Import(Document(products), 3, 2), 2);
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.GetModelNumber(0), "M4");
  EXPECT_EQ(grid.GetModelNumber(1), "M5");
  EXPECT_EQ(progress, 5);
  EXPECT_EQ(last, "Product M5");
  grid.Clear();
  EXPECT_EQ(Import(Document(products), 0, 0), 1);  // at least one product

  // Chunks in one pass give the same products, the last chunk smaller.
  TMemoryStream s(Document(products));
  std::vector<int> sizes;
  std::vector<std::string> models;
  // The same grid is handed over for every chunk and then filled again, so the callback has to
  // copy what it wants to keep.
  const int total = feeder.ImportProductChunks(s, addrs, cats, grid, 4, {}, [&](TRVProductDataGrid& chunk) {
    sizes.push_back(chunk.RowCount());
    for (int i = 0; i < chunk.RowCount(); ++i) models.push_back(chunk.GetModelNumber(i));
  });
  EXPECT_EQ(total, 10);
  EXPECT_EQ(sizes, (std::vector<int>{4, 4, 2}));
  EXPECT_EQ(models.front(), "M1");
  EXPECT_EQ(models.size(), 10u);

  TMemoryStream again(Document(products));
  int chunks = 0;
  // Ten products in chunks of three make 3 + 3 + 3 + 1, four calls. The counter is read only after
  // get(), which waits for the import to finish; the stream and the callback's captures must live
  // until then.
  auto future = ImportProductChunksAsync(feeder, again, addrs, cats, grid, 3, {}, [&](TRVProductDataGrid&) { ++chunks; });
  EXPECT_EQ(future.get(), 10);
  EXPECT_EQ(chunks, 4);
}

TEST_F(ImportFixture, CancelEndsTheImportAfterTheCurrentProduct) {
  Lines products;
  for (int i = 1; i <= 50; ++i) products.push_back("<Product ModelNumber=\"C" + std::to_string(i) + "\"></Product>");
  int seen = 0;
  feeder.OnReadProgress = [&](const std::string&, std::int64_t, std::int64_t) {
    // Cancels at exactly the fifth call. The count goes on during the second import, so the test
    // for equality does not cancel that one too.
    if (++seen == 5) feeder.Cancel();
  };
  TMemoryStream s(Document(products));
  int rows = 0;
  const int n = feeder.ImportProductChunks(s, addrs, cats, grid, 10, {}, [&](TRVProductDataGrid& chunk) {
    rows += chunk.RowCount();
  });
  EXPECT_TRUE(feeder.Cancelled());
  EXPECT_EQ(n, 5);
  EXPECT_EQ(rows, 5);  // the partial chunk is still handed over
  EXPECT_EQ(Import(Document(products)), 50);  // the next call starts afresh
}

TEST_F(ImportFixture, ElementNamesBecomeColumnsOnlyWhenPlainIdentifiers) {
  // A refused name costs only its own field: Good_1 and Fine, beside refused elements, still
  // arrive. The picture name counts as a column name as well, so it goes through the same check.
  Import(Document({"<Product ModelNumber=\"M\"><GeneralInfo><Good_1>a</Good_1><bad-name>b</bad-name>"
                   "<x:y>c</x:y><\xE9t\xE9>d</\xE9t\xE9></GeneralInfo>",
                   "<AdditionalFields><Extra.Dot>e</Extra.Dot><Fine>f</Fine></AdditionalFields>",
                   "<PictureData Name=\"../../etc\">x</PictureData></Product>"}));
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(Cell(grid, 0, "Master_General", "Good_1"), "a");
  EXPECT_EQ(Cell(grid, 0, "Master_Extras", "Fine"), "f");
  for (int c = 0; c < grid.ColumnCount(); ++c) EXPECT_TRUE(IsSafeColumnName(grid.GetColumn(c).FieldName()));
  // Two keys, Good_1, Fine and "y" (the local name of x:y).
  EXPECT_EQ(grid.ColumnCount(), 5);
  EXPECT_EQ(Cell(grid, 0, "Master_General", "y"), "c");
}

// A file cut short or with a wrong end tag must fail as a whole, not import
// the products before the fault and pass for complete.  (A cut inside a
// text or a tag is the lexer's error already.)
TEST_F(ImportFixture, CutShortOrMisnestedFilesAreRefusedWithTheirLine) {
  const std::string good = Document({"<Product ModelNumber=\"A\"><GeneralInfo><Price>1</Price></GeneralInfo></Product>",
                                     "<product ModelNumber=\"B\"><GeneralInfo><Price>2</Price></GeneralInfo></product>"});
  // Stops right after a complete Price element, which leaves GeneralInfo as the innermost open
  // element, the one the message must name.
  const std::string cutAt = "<Product ModelNumber=\"B\"><GeneralInfo><Price>2</Price>";
  const std::string head = good.substr(0, good.find("<product"));  // the declaration, the root and A
  struct Case {
    const char* what;
    std::string xml;
    std::string message;  // the start of the error
  };
  const Case cases[] = {
      {"cut after a tag inside a product", head + cutAt,
       "Unexpected end of the file: the element \"GeneralInfo\" is not closed; the file may be cut short.\r\nLine: 4"},
      {"cut between products", head + "\n", "Unexpected end of the file: the element \"RVDatabase\" is not closed"},
      {"cut inside a group", head + "\n<Product ModelNumber=\"C\"><GeneralInfo>",
       "Unexpected end of the file: the element \"GeneralInfo\" is not closed"},
      {"product closed by another name", head + "<Product ModelNumber=\"B\"></Products>\n</RVDatabase>",
       "Bad End Element Name.  Expected \"Product\" found \"Products\".\r\nLine: 4"},
      {"end tag of another case", head + "<Product ModelNumber=\"B\"><Price>2</price></Product>\n</RVDatabase>",
       "Bad End Element Name.  Expected \"Price\" found \"price\""},
      {"root closed by another name", head + "</RVDatabse>", "Bad End Element Name.  Expected \"RVDatabase\""},
  };
  // Turns the outcome into text. Another exception type or no exception at all gives a marker that
  // matches no expected message, so the comparison fails and shows what happened.
  const auto refused = [](const std::function<void()>& read) -> std::string {
    try {
      read();
    } catch (const ENorvXMLParserException& e) {
      return e.what();
    } catch (const std::exception& e) {
      return std::string("(another error) ") + e.what();
    }
    return "(accepted)";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::AddFuzzSeed("productxml", c.xml);
    grid.Clear();
    // rfind(message, 0) can match only at position 0, so this tests how the error begins and
    // leaves its remainder open. The import after << runs only when the check fails.
    EXPECT_EQ(refused([&] { Import(c.xml); }).rfind(c.message, 0), 0u) << refused([&] { Import(c.xml); });
    int handedOver = 0;
    EXPECT_EQ(refused([&] {
                TMemoryStream s(c.xml);
                // A chunk of 1000 can't fill up before the fault, so any call of the callback
                // would mean that a partial chunk was passed on despite the error.
                feeder.ImportProductChunks(s, addrs, cats, grid, 1000, {}, [&](TRVProductDataGrid&) { ++handedOver; });
              }).rfind(c.message, 0),
              0u);
    EXPECT_EQ(handedOver, 0) << "nothing of a faulty file is handed over as a finished chunk";
    EXPECT_EQ(refused([&] {
                TMemoryStream s(c.xml);
                TNorvXMLDom addresses;
                std::vector<std::string> names;
                feeder.ReadAddressesAndCategories(s, addresses, names);
              }).rfind(c.message, 0),
              0u);
  }

  // The whole file, a product element in either case, still imports; an
  // import that stops before the fault (a full chunk) is not refused.
  grid.Clear();
  EXPECT_EQ(Import(good), 2);
  grid.Clear();
  // With a limit of one product the import ends after A and does not reach the cut in B.
  EXPECT_EQ(Import(cases[0].xml, 0, 1), 1);
  // Products skipped on the way to a later chunk are checked all the same.
  grid.Clear();
  // Here A is skipped, so B is the product wanted and the cut is met. In the next check both
  // products are skipped and nothing is left to import, yet the Price left open in B still raises
  // the error.
  EXPECT_THROW(Import(cases[0].xml, 1, 1), ENorvXMLParserException);
  EXPECT_THROW(Import(head + "<Product ModelNumber=\"B\"><Price>2</Product>", 2, 1), ENorvXMLParserException);
}

TEST(ProductXmlImport, DatabaseNameIsResetAndAddressesAndCategoriesRead) {
  TRVXmlFeeder feeder;
  TMemoryStream first(Document({}, "First"));
  EXPECT_EQ(feeder.ReadDatabaseName(first), "First");
  // The same feeder read "First" just before; a file with another root must give an empty name and
  // not the earlier one.
  TMemoryStream none("<?xml version=\"1.0\"?><Other/>");
  EXPECT_EQ(feeder.ReadDatabaseName(none), "");

  TMemoryStream s(Document({
      "<Address CompanyType=\"2\" CompanyName=\"Zeta\" CompanyID=\"z\"><City>Oslo</City>"
      "<Contact ContactName=\"Bob\" ContactID=\"b\"/><Contact ContactName=\"al\" ContactID=\"a\"></Contact></Address>",
      "<Address CompanyType=\"1\" CompanyName=\"Acme\" CompanyID=\"a\"/>",
      "<Product ModelNumber=\"1\"><GeneralInfo><RVCategory> Plush </RVCategory><RVCategory>Second</RVCategory>"
      "</GeneralInfo></Product>",
      "<Product ModelNumber=\"2\"><GeneralInfo><RVCategory>PLUSH</RVCategory></GeneralInfo></Product>",
      "<Product ModelNumber=\"3\"><GeneralInfo><RVCategory>  </RVCategory><RVCategory>Games</RVCategory>"
      "</GeneralInfo></Product>"}));
  TNorvXMLDom addresses;
  std::vector<std::string> names;
  feeder.ReadAddressesAndCategories(s, addresses, names);
  // Each product gives its first category that is not blank, trimmed: "Second" is passed over, and
  // product 3 gives "Games" after a blank one. "PLUSH" repeats "Plush" ignoring case and the first
  // spelling stays. The names come back sorted.
  EXPECT_EQ(names, (std::vector<std::string>{"Games", "Plush"}));
  TNorvXMLNode* root = addresses.FindChild("Addresses");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->ChildCount(), 2);
  // Acme stands second in the file but comes first here, as the addresses are sorted.
  EXPECT_EQ(root->GetChildNode(0)->GetAttribute("CompanyName"), "Acme");
  TNorvXMLNode* zeta = root->GetChildNode(1);
  EXPECT_EQ(zeta->FindChild("City")->GetText(), "Oslo");
  std::vector<std::string> contacts;
  for (int i = 0; i < zeta->ChildCount(); ++i)
    if (zeta->GetChildNode(i)->IsNamed("Contact")) contacts.push_back(zeta->GetChildNode(i)->GetAttribute("ContactName"));
  // The contacts are sorted ignoring case; by byte value "Bob" would come before "al".
  EXPECT_EQ(contacts, (std::vector<std::string>{"al", "Bob"}));
}

TEST(ProductXmlImport, SubstitutionListStream) {
  TRVXmlFeedSubList list;
  TGUID a, b;
  TryStringToGUID("{11111111-2222-3333-4444-555555555555}", a);
  TryStringToGUID("{AAAAAAAA-2222-3333-4444-555555555555}", b);
  list.Add("Key", a);
  // Adding a key again replaces its GUID and returns the index of the existing entry, so the list
  // has two entries after the next Add.
  EXPECT_EQ(list.Add("KEY", b), 0);  // same key ignoring case
  list.Add("Other", a);
  EXPECT_EQ(list.Lookup("key"), b);
  EXPECT_TRUE(list.Lookup("none").IsNull());
  TMemoryStream s;
  list.SaveToStream(s);
  // Writing leaves the position at the end of the stream, so it must go back to the start before
  // loading.
  s.SetPosition(0);
  TRVXmlFeedSubList back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetItem(1).Key, "Other");
  TMemoryStream hostile;
  hostile.WriteI32(50000000);
  EXPECT_THROW(back.LoadFromStream(hostile), EStreamError);
}

// A picture handler that records what it was asked for.
struct FakePictures : TRVImportPictureHandler {
  std::vector<std::string> files, urls;
  // The result includes the field name, so a cell shows which picture it was packed for.
  std::string PackPictureFile(const std::string& path, const TRVPictureInfo& info) override {
    files.push_back(path);
    return "packed:" + info.FieldName;
  }
  std::optional<std::string> FetchPicture(const std::string& url, const TRVPictureInfo&) override {
    urls.push_back(url);
    // An address containing "fail" stands for a download that did not work; any other gives the
    // content "web".
    if (url.find("fail") != std::string::npos) return std::nullopt;
    return "web";
  }
};

TEST_F(ImportFixture, LocalPicturesOnlyInsideThePictureFolder) {
  const test::TempFolder folder("rv_import_pics_");
  const fs::path dir = folder.path();
  fs::create_directories(dir / "pics" / "sub");
  std::ofstream(dir / "pics" / "sub" / "a.jpg") << "x";
  std::ofstream(dir / "secret.jpg") << "x";
  FakePictures pics;
  // The feeder keeps a pointer to the handler, so pics must outlive the import below.
  feeder.Pictures = &pics;
  // Only Picture_01 names a file inside the folder; it is found although it is written with a
  // backslash and in another case. Pictures 02 and 03 lead outside, by a relative and an absolute
  // path, and 04 and 05 use schemes that are not accepted. The last one has no Name and goes to
  // MainPicture.
  Import(Document({"<Product ModelNumber=\"M\">",
                   "<Picture Name=\"Picture_01\" Caption=\"Front\">sub\\A.JPG</Picture>",
                   "<Picture Name=\"Picture_02\">../secret.jpg</Picture>",
                   "<Picture Name=\"Picture_03\">" + (dir / "secret.jpg").string() + "</Picture>",
                   "<Picture Name=\"Picture_04\">file:///etc/passwd</Picture>",
                   "<Picture Name=\"Picture_05\">ftp://host/a.jpg</Picture>",
                   "<Picture Name=\"Picture_06\" Caption=\"Lost\">http://host/fail.jpg</Picture>",
                   "<Picture Caption=\"Main\">HTTPS://host/ok.jpg</Picture>",
                   "</Product>"}),
         0, 100, (dir / "pics").string() + "/");
  ASSERT_EQ(pics.files.size(), 1u);
  EXPECT_NE(pics.files[0].find("sub/a.jpg"), std::string::npos);
  EXPECT_EQ(pics.urls, (std::vector<std::string>{"http://host/fail.jpg", "HTTPS://host/ok.jpg"}));
  EXPECT_EQ(Cell(grid, 0, "Picture", "Picture_01"), "packed:Picture_01");
  EXPECT_EQ(Cell(grid, 0, "Master_General", "PictureCaption_01"), "Front");
  EXPECT_EQ(Cell(grid, 0, "Picture", "MainPicture"), "web");
  for (const char* refused : {"Picture_02", "Picture_03", "Picture_04", "Picture_05", "Picture_06"})
    EXPECT_EQ(Cell(grid, 0, "Picture", refused), "<missing>") << refused;
  // The caption of a picture that could not be fetched is dropped with it, so no caption column is
  // made.
  EXPECT_EQ(Cell(grid, 0, "Master_General", "PictureCaption_06"), "<missing>");
  // Counts pictures 02 to 05. Picture_06 was handed to the handler and failed there, which is not
  // a refusal.
  EXPECT_EQ(feeder.RefusedPictures(), 4);
}

// ---- Export and import agree ------------------------------------------------------------

TEST(ProductXmlRoundTrip, EverySectionComesBack) {
  // Fills one row with fields from every table, exports it, imports the document into a second
  // grid and compares cell by cell. A field added to the list below is checked both ways without
  // further code.
  TRVProductDataGrid g;
  const int r = g.AddKeyRow("RT-1", "A", true);
  const std::string addrId = "{11111111-0000-0000-0000-000000000001}";
  const std::string factoryA = "{22222222-0000-0000-0000-000000000001}";
  const std::string factoryB = "{22222222-0000-0000-0000-000000000002}";
  const std::string catId = "{33333333-0000-0000-0000-000000000001}";
  const std::vector<std::tuple<const char*, const char*, std::string>> cells = {
      {"Master_General", "stdProductName", "Bear & Friends"},
      {"Master_General", "ShortDescription", "Soft <toy>"},
      {"Master_General", "RVCategory", catId},
      {"Master_General", "EAN", "4006381333931"},
      {"Master_General", "SingleUPC", "y"},
      {"Master_General", "ChemMassPer", "12.5"},
      {"Master_General", "Cost_Internal", "3.20"},
      {"Master_General", "Cost_Internal_Currency", "Euro"},
      {"Master_General", "GlassWeight", "1.5"},
      {"Master_General", "GlassUOM", "kg"},
      {"Master_General", "ItemDimUOM", "cm"},
      {"Master_General", "ItemDepth", "10"},
      {"Master_General", "ItemHeight", "20"},
      {"Master_General", "ItemWidth", "30"},
      {"Master_General", "ItemCubeUOM", "cbm"},
      {"Master_General", "ItemCube", "0.006"},
      {"Master_General", "ItemNetWeightUOM", "kg"},
      {"Master_General", "ItemWeightUOM", "g"},
      {"Master_General", "ItemNetWeight", "1"},
      {"Master_General", "ItemGrossWeight", "1100"},
      {"Master_General", "InnerQuantity", "6"},
      {"Master_General", "Pallet_Hi", "5"},
      {"Master_General", "Pallet_Ti", "8"},
      {"Master_General", "AddrBankCompany", addrId},
      {"Master_Dolls", "Doll_Name", "Anna"},
      {"Master_Dolls", "Doll_TalkYN", "true"},
      {"Master_Extras", "CustomText", "free & easy"},
      {"Master_Assortments", "Asst_Color", "Red" + B6 + B6 + "Blue" + B6},
      {"Master_Assortments", "Asst_Quantity", "1" + B6 + B6 + "3" + B6},
      {"Master_Battery", "BatteryType", "AA" + B6},
      {"Master_Materials", "Mat_Description", "Cotton" + B6 + "Wool" + B6},
      {"Master_Component", "Comp_HTS", "9503" + B6},
      {"Master_Component_EUR", "Comp_EUR_HTS", "9504" + B6},
      {"Master_Component_Other", "Comp_Other_Percentage", "40" + B6},
      {"Master_Extras_Factories", "ExtraFactoryCompanyID", factoryA + B6 + factoryB + B6},
      {"Picture", "Picture_01", "UE5GTw=="},
      {"Master_General", "PictureCaption_01", "Back"},
  };
  for (const auto& [table, field, value] : cells) Set(g, r, table, field, value);

  TRVCategoryList categories;
  TGUID cat;
  TryStringToGUID(catId, cat);
  categories.Add(cat, "Plush", true);
  // With the category list given, the file holds the name "Plush" instead of the GUID; the cats
  // list below must turn it back for the RVCategory cell to match.
  const std::string doc = Document(Export(g, r, false, true, &categories));
  ASSERT_TRUE(XmllintAccepts(doc));

  // The engine's substitution lists map the file's identifiers and names to
  // this database's; here they map to themselves.
  TRVXmlFeedSubList addrs, cats;
  // Every company identifier used in the cells has to be listed, because a key that is not in the
  // list gives the null GUID.
  for (const auto& id : {addrId, factoryA, factoryB}) {
    TGUID guid;
    TryStringToGUID(id, guid);
    addrs.Add(id, guid);
  }
  cats.Add("Plush", cat);
  TRVXmlFeeder feeder;
  TRVProductDataGrid back;
  TMemoryStream s(doc);
  ASSERT_EQ(feeder.ImportProducts(s, addrs, cats, back, 0, 10, {}), 1);
  ASSERT_EQ(back.RowCount(), 1);
  EXPECT_EQ(back.GetModelNumber(0), "RT-1");
  EXPECT_EQ(back.GetDashCode(0), "A");
  for (const auto& [table, field, value] : cells) {
    std::string expected = value;
    if (std::string(field) == "Doll_TalkYN") expected = "true";
    // The empty second item comes back in its place as the grid's null
    // item, and the third stays third.
    if (std::string(field) == "Asst_Color") expected = "Red" + B6 + "\xAC" + B6 + "Blue" + B6;
    if (std::string(field) == "Asst_Quantity") expected = "1" + B6 + "\xAC" + B6 + "3" + B6;
    EXPECT_EQ(Cell(back, 0, table, field), expected) << table << "." << field;
  }
}

}  // namespace
}  // namespace rv
