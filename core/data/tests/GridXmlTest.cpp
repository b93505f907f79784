/*
 * Compares the XML written by the plain grid and the product grid line by line with the expected
 * text. The plain grid turns each cell into an element named after its table and field, while the
 * product grid groups fields into static tables with one row and dynamic tables with a row per
 * item position. Lines are built in the grid's single-byte text and converted to UTF-8 only for
 * the file that xmllint then reads. The cases centre on what is left out: null cells, empty items
 * and rows that do not exist.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/data/DataGrid.h"
#include "core/data/GridXml.h"
#include "core/data/ProductDataGrid.h"

namespace rv {
namespace {

using Lines = std::vector<std::string>;
// Single characters held as strings, so that cell texts can be put together with plus signs.
const std::string B6(1, kItemSep);
const std::string AC(1, kNullChar);

// True when xmllint accepts the document (written as its UTF-8 file).
bool XmllintAccepts(const Lines& lines) {
  // The process id keeps test programs running side by side from sharing a file. Calls within one
  // process reuse the name, which works because the file is removed each time.
  const auto file = std::filesystem::temp_directory_path() / ("rv_grid_xml_" + std::to_string(::getpid()) + ".xml");
  std::ofstream(file, std::ios::binary) << GridXMLToUtf8(lines);
  // Only exit code 0 counts as accepted, so a machine without xmllint fails these checks instead
  // of skipping them.
  const int rc = std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str());
  std::filesystem::remove(file);
  return rc == 0;
}

std::string Joined(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(DataGridXML, LinesEscapingAndEmptyCells) {
  TRVDataGrid g;
  g.SetNullValue(AC);
  g.AddColumn("", "ModelNumber", dtString);
  g.AddColumn("Master_General", "Notes", dtString);
  g.AddColumn("Master_General", "Empty", dtString);
  g.AddColumn("1 odd table", "f\xE9ld", dtString);
  g.SetKeyCount(1);
  g.AddRow({"A&B", "12\"X <b>", AC, "\xE9t\xE9"});
  Lines lines;
  g.WriteXML(lines, false, -1);
  // Elements follow the order of table names rather than the order in which columns were added.
  // Characters that cannot stand in an element name become underscores, and a name starting with a
  // digit gets one in front. The cell equal to the null value is left out. Quotes may stay as they
  // are in element text, unlike in attributes.
  EXPECT_EQ(Joined(lines),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<RVDataGrid>\n"
            "<RVDataRow>\n"
            "<_ModelNumber>A&amp;B</_ModelNumber>\n"
            "<_1_odd_table_f_ld>\xE9t\xE9</_1_odd_table_f_ld>\n"
            "<Master_General_Notes>12\"X &lt;b&gt;</Master_General_Notes>\n"
            "</RVDataRow>\n"
            "</RVDataGrid>\n");
  EXPECT_TRUE(XmllintAccepts(lines));

  Lines all;
  // Row 0 alone is written this time, where -1 meant all rows. With empty cells included, the null
  // character itself is written as the content.
  g.WriteXML(all, true, 0);
  EXPECT_NE(Joined(all).find("<Master_General_Empty>\xAC</Master_General_Empty>"), std::string::npos);
  EXPECT_TRUE(XmllintAccepts(all));
  Lines none;
  g.WriteXML(none, false, 5);
  // The three lines are the declaration and the opening and closing root tags.
  EXPECT_EQ(none.size(), 3u) << "a row that does not exist writes no row";
}

// A product grid with a static main table, a dynamic table, a picture column
// and the given null text.
void FillProduct(TRVProductDataGrid& g) {
  g.SetNullValue(AC);
  const struct {
    const char* table;
    const char* field;
    TRVDataType type;
    std::uint8_t kind;
  } columns[] = {
      {"Master_General", "stdNotes", dtMemo, 1},          {"Master_General", "CategoryID", dtGUID, 1},
      {"Master_General", "stdLastRevised", dtDateTime, 1}, {"Master_General", "Extra", dtXML, 1},
      {"Master_Assortments", "Qty", dtInteger, 2},         {"Master_Assortments", "Desc", dtString, 2},
  };
  // TableKind decides the form of the output: 1 gives a static table and 2 a dynamic one.
  // AddColumn returns the index that GetColumn needs.
  for (const auto& c : columns) g.GetColumn(g.AddColumn(c.table, c.field, c.type)).TableKind = c.kind;
  g.AddPictureColumn("MainPicture");
}

TEST(ProductXML, StaticAndDynamicTablesPicturesAndEscaping) {
  TRVProductDataGrid g;
  FillProduct(g);
  const int row = g.AddKeyRow("A&B", "12\"X", true);
  // Looks the column up by name, because the product grid has key columns of its own in front of
  // those added here.
  const auto set = [&](const char* table, const char* field, const std::string& v) {
    g.SetCell(g.IndexOfColumn(table, field), row, v);
  };
  set("Master_General", "stdNotes", "two" + B6 + "items" + B6 + B6 + B6);
  set("Master_General", "CategoryID", "{00000000-0000-0000-0000-000000000000}");
  set("Master_General", "stdLastRevised", "45602.5");
  set("Master_General", "Extra", "<x a=\"1\"/>");
  set("Master_Assortments", "Qty", "1" + B6 + AC + B6 + "3" + B6);
  set("Master_Assortments", "Desc", "one" + B6 + AC + B6 + "<3>" + B6);
  set("Picture", "MainPicture", "pic.jpg");
  Lines lines;
  g.WriteXML(lines, false, -1);
  // Position 2 is null in both Qty and Desc, so it gets no row, yet the third item keeps position
  // 3. Fields are sorted by name, so Desc precedes Qty. The run of separators after the notes
  // shrinks to one, the all-zero GUID is dropped from the static table, and 45602.5 becomes noon
  // on 2024-11-06. The xml field is copied unescaped, so its cell has to hold well-formed markup.
  // The picture column is not written.
  EXPECT_EQ(Joined(lines),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<Products Version=\"3\">\n"
            "<Product modelNumber=\"A&amp;B\" dashCode=\"12&quot;X\">\n"
            "<Table name=\"Assortments\" type=\"dynamic\">\n"
            "<Row position=\"1\" >\n"
            "<Field name=\"Desc\" type=\"string\">one</Field>\n"
            "<Field name=\"Qty\" type=\"integer\">1</Field>\n"
            "</Row>\n"
            "<Row position=\"3\" >\n"
            "<Field name=\"Desc\" type=\"string\">&lt;3&gt;</Field>\n"
            "<Field name=\"Qty\" type=\"integer\">3</Field>\n"
            "</Row>\n"
            "</Table>\n"
            "<Table name=\"Main\" type=\"static\">\n"
            "<Row>\n"
            "<Field name=\"Extra\" type=\"xml\"><x a=\"1\"/></Field>\n"
            "<Field name=\"stdLastRevised\" type=\"datetime\">2024-11-06 12:00:00</Field>\n"
            "<Field name=\"stdNotes\" type=\"text\">two\xB6items\xB6</Field>\n"
            "</Row>\n"
            "</Table>\n"
            "</Product>\n"
            "</Products>\n");
  EXPECT_TRUE(XmllintAccepts(lines)) << Joined(lines);
}

TEST(ProductXML, EmptyTablesAndIncludeEmpty) {
  TRVProductDataGrid g;
  FillProduct(g);
  const int row = g.AddKeyRow("M", "D", true);
  // A cell made only of separators counts as empty, and so does a dynamic column whose items are
  // all null.
  g.SetCell(g.IndexOfColumn("Master_General", "stdNotes"), row, B6 + B6);
  g.SetCell(g.IndexOfColumn("Master_Assortments", "Qty"), row, AC + B6);
  Lines lines;
  g.WriteRowXML(lines, row, false);
  // WriteRowXML gives the product element without declaration or root. The static table stays with
  // an empty row, while the dynamic table disappears altogether.
  EXPECT_EQ(Joined(lines),
            "<Product modelNumber=\"M\" dashCode=\"D\">\n"
            "<Table name=\"Main\" type=\"static\">\n"
            "<Row>\n"
            "</Row>\n"
            "</Table>\n"
            "</Product>\n");
  Lines withEmpty;
  g.WriteXML(withEmpty, true, row);
  const std::string all = Joined(withEmpty);
  // With empty fields included, an empty static field becomes a self-closing element; picture
  // columns stay out even then.
  EXPECT_NE(all.find("<Field name=\"stdNotes\" type=\"text\"/>"), std::string::npos) << all;
  EXPECT_NE(all.find("<Field name=\"CategoryID\" type=\"guid\"/>"), std::string::npos) << all;
  EXPECT_EQ(all.find("MainPicture"), std::string::npos);
  EXPECT_TRUE(XmllintAccepts(withEmpty)) << all;
}

TEST(ProductXML, ZeroGUIDIsWrittenInDynamicTables) {
  TRVProductDataGrid g;
  g.AddColumn("Master_Batteries", "BatteryID", dtGUID);
  // Index 2 is the column just added, since the model number and dash code hold 0 and 1.
  g.GetColumn(2).TableKind = 2;
  const int row = g.AddKeyRow("M", "", true);
  g.SetCell(2, row, "{00000000-0000-0000-0000-000000000000}" + B6);
  Lines lines;
  g.WriteRowXML(lines, row, false);
  // In a dynamic table the zero GUID is written as a value, unlike in the static table above.
  EXPECT_NE(Joined(lines).find(">{00000000-0000-0000-0000-000000000000}</Field>"), std::string::npos) << Joined(lines);
  EXPECT_NE(Joined(lines).find("<Table name=\"Batteries\" type=\"dynamic\">"), std::string::npos);
}

}  // namespace
}  // namespace rv
