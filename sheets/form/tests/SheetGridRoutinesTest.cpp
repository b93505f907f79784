// The routines between sheets and product grids, and the version of a
// sheet file.
#include "sheets/form/SheetGridRoutines.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data/AddressDataGrid.h"
#include "core/data/FileList.h"
#include "core/data/Addresses.h"
#include "core/data/PictureInfo.h"
#include "platform/stream/AtomicFile.h"
#include "platform/win/TraceSink.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::kTable;

// Moves values between a prepared sheet and product grids and checks which columns, rows and cells
// come out. Most tests share one sheet showing product M-1 (A), on which only Notes is marked as
// changed, because the modes of FormToProductGrid differ in how they treat unchanged fields.
// Column indexes cached in the sheet's links stay valid only while the target grid keeps its
// columns, and two tests rest on that. The rest covers defaults, column types, picture columns,
// address rows, the main table behind a link and the version stored in a sheet file.
const std::string kSep(1, kItemSep);

// A sheet with a plain field, a positional one, a standard field, the
// category and a picture, prepared, showing product M-1 (A).
void DesignGridSheet(TRVForm& sheet) {
  sheet.QuoteInfo().MainTable = kTable;
  TRVPage& page = sheet.AddPage("Main");
  // The default differs from the 12.5 that SetUp enters, so a test can tell a default from a value
  // taken off the sheet.
  test::AddControl<TRvcEdit>(page, "edPrice", "Price", 10).RVLink().SetDefaultString("9.99");
  test::AddControl<TRvcEdit>(page, "edNotes", "Notes", 40);
  test::AddControl<TRvcEdit>(page, "edColor2", "Colors", 70).RVLink().SetDataPosition(2);
  test::AddControl<TRvcEdit>(page, "edCategory", "RVCategory", 100);
  auto& picture = test::AddControl<TrvcPicture>(page, "picFront", "FrontView", 130);
  // The link's table becomes Picture, which is also the table of its grid column. The product
  // table the picture belongs to is kept inside its data, as TableName.
  picture.RVLink().SetDataTable("Picture");
  picture.RVLink().SetDataType(dtPicture);
}

class SheetGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    sheet = test::LoadedSheet(nullptr, DesignGridSheet);
    TRVControlLinkList& l = sheet->GetLinks();
    l.SetData("M-1", "ModelNumber", 0);
    l.SetData("A", "DashCode", 0);
    l.SetData("12.5", "Price", 0);
    l.SetData("changed", "Notes", 0);
    l.SetData("Red", "Colors", 2);
    l.SetData("Toys", "RVCategory", 0);
    // DesignGridSheet adds no control for this field or for the two keys; the sheet offers them as
    // standard fields once it is loaded.
    l.SetData("46000", "stdLastRevised", 0);
    TRVPictureInfo info;
    info.TableName = kTable;
    l.SetData(info.SaveToString(), "FrontView", 0);
    // Clearing comes after all the values and before the mark on Notes. In another order either
    // more fields would count as changed or Notes would lose its mark.
    l.ClearModified();
    l.FindLink("Notes", 0)->SetModified(true);
  }

  // The cell of the product's row, or "<none>" without such a column or row.
  std::string Cell(TRVProductDataGrid& grid, const std::string& table, const std::string& field) {
    // A missing column or row gives a text of its own, so the tests can tell "not written" from
    // "written empty".
    const int col = grid.IndexOfColumn(table, field);
    const int row = grid.FindProduct("M-1", "A");
    return col < 0 || row < 0 ? "<none>" : grid.GetCell(col, row);
  }

  std::unique_ptr<TRVForm> sheet;
};

TEST_F(SheetGridTest, TheThreeModes) {
  // The count of 2 stands for Notes, which is changed, and Colors, which is positional. Price, the
  // category and the standard fields are written in mode 1 without being counted.
  struct Case {
    int mode;
    bool pictures;
    const char* existingNotes;  // the product's Notes before, "" for a new row
    int count;
    const char* notes;
    const char* price;
    const char* category;
    const char* revised;
    bool pictureColumn;
  } cases[] = {
      // Mode 0 adds the columns only.
      {0, false, "", 0, "<none>", "<none>", "<none>", "<none>", false},
      {0, true, "", 0, "<none>", "<none>", "<none>", "<none>", true},
      // Mode 1 writes every field; the changed one and the positional one count.
      {1, false, "", 2, "changed", "12.5", "Toys", "46000", false},
      {1, false, "old", 2, "changed", "12.5", "Toys", "46000", false},
      {1, true, "old", 2, "changed", "12.5", "Toys", "46000", true},
      // Mode 2: standard fields and the category always, the rest only when
      // changed on the sheet.
      {2, false, "old", 2, "changed", "", "Toys", "46000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.pictures ? " with pictures" : ""));
    TRVProductDataGrid grid;
    // A case with earlier Notes starts from a grid that already holds the product, so the routine
    // has to find that row and not add a second one.
    if (*c.existingNotes) {
      const int col = grid.AddColumn(kTable, "Notes", dtString);
      grid.SetCell(col, grid.AddKeyRow("M-1", "A", true), c.existingNotes);
    }
    EXPECT_EQ(FormToProductGrid(grid, *sheet, {.Mode = c.mode, .IncludePictures = c.pictures}), c.count);
    EXPECT_EQ(grid.RowCount(), c.mode == 0 && !*c.existingNotes ? 0 : 1);
    // The first two columns are the keys. They take the sheet's main table as their table name in
    // every mode, even when no row is written.
    EXPECT_EQ(grid.GetColumn(0).TableName(), kTable);
    EXPECT_EQ(grid.GetColumn(1).TableName(), kTable);
    // Colors gets its column in mode 2 as well, although its changed mark was cleared in SetUp.
    EXPECT_NE(grid.IndexOfColumn(kTable, "Colors"), -1);
    if (c.mode != 2) {
      EXPECT_NE(grid.IndexOfColumn(kTable, "Price"), -1);
    }
    EXPECT_EQ(Cell(grid, kTable, "Notes"), c.notes);
    EXPECT_EQ(Cell(grid, kTable, "RVCategory"), c.category);
    EXPECT_EQ(Cell(grid, kTable, "stdLastRevised"), c.revised);
    if (c.mode == 2) {
      // Price holds 12.5 but is unchanged, so mode 2 does not even add its column. The price given
      // in that case is not compared.
      EXPECT_EQ(grid.IndexOfColumn(kTable, "Price"), -1);
    } else {
      EXPECT_EQ(Cell(grid, kTable, "Price"), c.price);
    }
    EXPECT_EQ(grid.IndexOfColumn("Picture", "FrontView") != -1, c.pictureColumn);
  }
}

TEST_F(SheetGridTest, ChangedPicturesOfMode2OnlyForTheMainTable) {
  TRVLink* picture = sheet->GetLinks().FindLink("FrontView", 0);
  // SetUp cleared this mark, and mode 2 passes over a picture that is not marked.
  picture->SetModified(true);
  TRVProductDataGrid grid;
  FormToProductGrid(grid, *sheet, {.Mode = 2, .IncludePictures = true});
  EXPECT_NE(Cell(grid, "Picture", "FrontView"), "<none>");
  TRVProductDataGrid without;
  FormToProductGrid(without, *sheet, {.Mode = 2, .IncludePictures = false});
  EXPECT_EQ(without.IndexOfColumn("Picture", "FrontView"), -1);

  TRVPictureInfo other;
  // The picture now names a table other than the sheet's main table. It is marked as changed and
  // pictures are asked for, yet no column may appear.
  other.TableName = "Retail_Other";
  picture->SetData(other.SaveToString());
  picture->SetModified(true);
  TRVProductDataGrid grid2;
  FormToProductGrid(grid2, *sheet, {.Mode = 2, .IncludePictures = true});
  EXPECT_EQ(grid2.IndexOfColumn("Picture", "FrontView"), -1);
}

TEST_F(SheetGridTest, PositionalItemsReplaceTheirItemOfTheCell) {
  // The sheet's Red belongs to position 2. Items on either side of it stay, a cell with one item
  // grows to two, and an empty cell gets an empty first item so that Red still lands second.
  struct Case {
    std::string before, after;
  } cases[] = {
      {"Blue" + kSep + "Green" + kSep, "Blue" + kSep + "Red" + kSep},
      {"Blue" + kSep + "Green" + kSep + "Pink" + kSep, "Blue" + kSep + "Red" + kSep + "Pink" + kSep},
      {"Blue" + kSep, "Blue" + kSep + "Red" + kSep},
      {"", kSep + "Red" + kSep},
  };
  for (const Case& c : cases) {
    TRVProductDataGrid grid;
    const int col = grid.AddColumn(kTable, "Colors", dtString);
    grid.SetCell(col, grid.AddKeyRow("M-1", "A", true), c.before);
    FormToProductGrid(grid, *sheet, {.Mode = 1});
    EXPECT_EQ(Cell(grid, kTable, "Colors"), c.after) << c.before;
  }
}

TEST_F(SheetGridTest, CachedColumnsWriteWhatTheLookUpWrites) {
  TRVProductDataGrid looked, cached;
  FormToProductGrid(looked, *sheet, {.Mode = 0});
  // Both grids start with the same columns, so any difference in the end comes from how the
  // columns were found.
  FormToProductGrid(cached, *sheet, {.Mode = 0});
  // A column the cache does not know stays unwritten.
  cached.DeleteColumn(cached.IndexOfColumn(kTable, "Price"));
  CacheLinkColumns(sheet->GetLinks(), cached);
  EXPECT_EQ(sheet->GetLinks().GetLinkList(sheet->GetLinks().IndexOf("Price", 0))->ColumnIndex, -1);
  // Only the model changes between the rounds, so each grid ends with two rows that carry the same
  // field values.
  for (const char* model : {"M-1", "M-2"}) {
    sheet->GetLinks().SetData(model, "ModelNumber", 0);
    FormToProductGrid(looked, *sheet, {.Mode = 1});
    FormToProductGrid(cached, *sheet, {.Mode = 1, .UseCachedColumns = true});
  }
  ASSERT_EQ(cached.RowCount(), 2);
  EXPECT_EQ(Cell(cached, kTable, "Notes"), Cell(looked, kTable, "Notes"));
  EXPECT_EQ(Cell(cached, kTable, "Colors"), Cell(looked, kTable, "Colors"));
  EXPECT_EQ(cached.IndexOfColumn(kTable, "Price"), -1);
  // The one column less is Price, which the cached writes did not bring back.
  EXPECT_EQ(cached.ColumnCount(), looked.ColumnCount() - 1);

  // A new grid replaces what the grid held.
  FormToNewProductGrid(looked, *sheet, {.Mode = 1});
  EXPECT_EQ(looked.RowCount(), 1);
}

// Filling the sheet from another grid (an import's work row, whose column
// of a field the sheet lacks sorts before the sheet's fields) leaves the
// columns cached for the collecting grid as they were.
TEST_F(SheetGridTest, FillingTheSheetKeepsTheCachedColumns) {
  TRVProductDataGrid collection, work;
  FormToProductGrid(collection, *sheet, {.Mode = 0});
  // From here on the links hold column indexes of the collection, and its columns must not move
  // until the cached write below.
  CacheLinkColumns(sheet->GetLinks(), collection);
  FormToProductGrid(work, *sheet, {.Mode = 0});
  // Columns are kept sorted, so Cost moves Notes and Price one place along in the work grid. If
  // the fill stored these indexes in the links, the cached write would put values one column off
  // in the collection.
  work.AddColumn(kTable, "Cost", dtCurrency);
  const int row = work.AddKeyRow("M-1", "A", true);
  // The index is looked up after Cost was added, since one taken earlier would point at a
  // neighbour.
  work.SetCell(work.IndexOfColumn(kTable, "Notes"), row, "filled");
  work.SetCell(work.IndexOfColumn(kTable, "Price"), row, "3.5");
  sheet->SetQuoteData(work, nullptr, nullptr, row);
  FormToProductGrid(collection, *sheet, {.Mode = 1, .UseCachedColumns = true});
  EXPECT_EQ(Cell(collection, kTable, "Notes"), "filled");
  EXPECT_EQ(Cell(collection, kTable, "Price"), "3.5");
  EXPECT_EQ(collection.IndexOfColumn(kTable, "Cost"), -1);
}

TEST_F(SheetGridTest, DefaultsWithAndWithoutOnlyEmpty) {
  TRVProductDataGrid grid;
  grid.AddColumn(kTable, "Price", dtString);
  grid.AddColumn(kTable, "Notes", dtString);
  // Column indexes are sorted ones: taken once both columns exist.
  const int price = grid.IndexOfColumn(kTable, "Price"), notes = grid.IndexOfColumn(kTable, "Notes");
  grid.SetCell(notes, grid.AddKeyRow("M-1", "A", true), "mine");
  grid.SetCell(price, grid.AddKeyRow("M-2", "A", true), "5");
  // A row with nothing but its keys, beside one whose Price is empty and one whose Price is set.
  grid.AddKeyRow("M-3", "A", true);
  // With true an empty cell takes the default and a filled one is left: M-1 gets 9.99 and M-2
  // keeps its 5. The second call passes false and the 5 is replaced too.
  ApplyFormDefaultsToGrid(grid, *sheet, true);
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn(kTable, "Price"), grid.FindProduct("M-1", "A")), "9.99");
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn(kTable, "Price"), grid.FindProduct("M-2", "A")), "5");
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn(kTable, "Notes"), grid.FindProduct("M-1", "A")), "mine");
  ApplyFormDefaultsToGrid(grid, *sheet, false);
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn(kTable, "Price"), grid.FindProduct("M-2", "A")), "9.99");
  // Fields without a default and the keys keep their values.
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn(kTable, "Notes"), grid.FindProduct("M-1", "A")), "mine");
  EXPECT_EQ(grid.GetModelNumber(0), "M-1");
}

TEST_F(SheetGridTest, ColumnTypesFromTheSheet) {
  // Changed on the link itself, so the column's type must come from the sheet and not from the
  // dtString it is added with.
  sheet->GetLinks().FindLink("Price", 0)->SetDataType(dtCurrency);
  TRVProductDataGrid grid;
  grid.GetColumn(0).DataType = dtInteger;  // the keys are left as they are
  grid.AddColumn(kTable, "Price", dtString);
  // A deliberately different type, to be set back to string. The only control for Colors sits at
  // position 2, so its type has to be found without a link at position 0.
  grid.AddColumn(kTable, "Colors", dtInteger);
  // The sheet has no such field. The column keeps its type and the routine reports it in one trace
  // line that names it.
  grid.AddColumn(kTable, "Unknown", dtFloat);
  std::vector<std::string> traces;
  {
    // The capture lasts for this block, so only lines traced by the routine are collected.
    TTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
    SetGridColumnTypesFromForm(grid, *sheet);
  }
  EXPECT_EQ(grid.GetColumn(0).DataType, dtInteger);
  EXPECT_EQ(grid.GetColumn(1).DataType, dtString);
  EXPECT_EQ(grid.GetColumn(grid.IndexOfColumn(kTable, "Price")).DataType, dtCurrency);
  EXPECT_EQ(grid.GetColumn(grid.IndexOfColumn(kTable, "Colors")).DataType, dtString);
  EXPECT_EQ(grid.GetColumn(grid.IndexOfColumn(kTable, "Unknown")).DataType, dtFloat);
  // A fatal check, because the lines after it read the first element. Exactly one line also means
  // that the known fields and the keys report nothing.
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_TRUE(traces[0].starts_with("ERROR (PDFQuote): ")) << traces[0];
  EXPECT_NE(traces[0].find("Unknown"), std::string::npos) << traces[0];
}

TEST_F(SheetGridTest, PictureColumns) {
  TRVProductDataGrid grid;
  grid.AddColumn(kTable, "Price", dtString);
  AddPictureColumns(*sheet, grid);
  const int col = grid.IndexOfColumn("Picture", "FrontView");
  ASSERT_NE(col, -1);
  EXPECT_EQ(grid.GetColumn(col).DataType, dtPicture);
  grid.AddColumn("picture", "Other", dtString);  // another table: the name is compared exactly
  // The names are appended: what the caller's list already holds stays in front.
  std::vector<std::string> names{"kept"};
  GetPictureFieldNames(*sheet, names);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "FrontView"}));
  DeletePictureColumns(grid);
  EXPECT_EQ(grid.IndexOfColumn("Picture", "FrontView"), -1);
  EXPECT_NE(grid.IndexOfColumn("picture", "Other"), -1);
  EXPECT_NE(grid.IndexOfColumn(kTable, "Price"), -1);
}

TEST(SheetGridRoutines, AddressInfoFindsOrAddsTheRow) {
  TGUID companyID, contactID, typeID;
  ASSERT_TRUE(TryStringToGUID("{11111111-0000-0000-0000-000000000001}", companyID));
  ASSERT_TRUE(TryStringToGUID("{22222222-0000-0000-0000-000000000002}", contactID));
  TRVAddressInfo company = TRVAddressInfo::CreateWith(companyID, typeID, akCompany);
  company.Fields.AddField("City", "CompanyCity", 40, "Lyon", "");
  // The company's id is passed as the second argument, which ties the contact to the company.
  TRVAddressInfo contact = TRVAddressInfo::CreateWith(contactID, companyID, akContact);
  contact.Fields.AddField("Phone", "ContactPhone", 20, "555", "");
  TRVAddressDataGrid grid;
  // The columns are named after the second name of each address field, CompanyCity and not City.
  grid.AddColumn("Master_Companies", "CompanyCity", dtString);
  grid.AddColumn("Master_Contacts", "ContactPhone", dtString);
  AddressInfoToGrid(grid, company, nullptr);
  AddressInfoToGrid(grid, company, &contact);
  // The same company and contact again: their row is found and reused, so two rows remain after
  // three calls.
  AddressInfoToGrid(grid, company, &contact);
  ASSERT_EQ(grid.RowCount(), 2);
  // The star matches a column of any table, so the two address tables need not be named.
  const int city = grid.IndexOfColumn("*", "CompanyCity"), phone = grid.IndexOfColumn("*", "ContactPhone");
  EXPECT_EQ(grid.GetCell(city, 0), "Lyon");
  // The company's fields are repeated in the contact's row, so each row can be read without the
  // other.
  EXPECT_EQ(grid.GetCell(city, 1), "Lyon");
  // The row without a contact keys on the null contact and sorts first.
  EXPECT_EQ(grid.GetCell(phone, 0), "");
  EXPECT_EQ(grid.GetCell(phone, 1), "555");
}

TEST_F(SheetGridTest, LinkMainTable) {
  // A link without a control, and below it a control without a sheet: both answer an empty name
  // and do not throw.
  TRVLink loose;
  EXPECT_EQ(GetLinkMainTable(loose), "");
  TRvcEdit offSheet;
  EXPECT_EQ(GetLinkMainTable(offSheet.RVLink()), "");
  // A control the sheet owns answers the sheet's main table.
  auto* owned = static_cast<TRvcEdit*>(sheet->AddComponent(std::make_unique<TRvcEdit>()));
  EXPECT_EQ(GetLinkMainTable(owned->RVLink()), kTable);
}

TEST(SheetGridRoutines, LinkMainTableOfControlsOnPages) {
  auto design = [](TRVForm& s) {
    DesignGridSheet(s);
    auto grid = std::make_unique<TrvcGrid>();
    grid->Name = "grLines";
    grid->DataTable = kTable;
    auto editor = std::make_unique<TRvcEdit>();
    editor->RVLink().SetDataName("LineNote");
    // The header's editor carries the field name, and the grid's rows become its positions:
    // LineNote at 2 is the cell in the second row.
    grid->RVColumnHdrs().AddColumn(std::move(editor));
    grid->SetNumRows(2);
    s.GetPage(0).AddControl(std::move(grid));
  };
  // Loaded and designed in code: the page's controls reach the sheet.
  auto loaded = test::LoadedSheet(nullptr, design);
  // Changed after loading, so the expected answers show that the table is read from the sheet at
  // the time of the call and not kept from the load.
  loaded->QuoteInfo().MainTable = "Retail_B";
  TRVControlLinkList& links = loaded->GetLinks();
  EXPECT_EQ(GetLinkMainTable(*links.FindLink("Notes", 0)), "Retail_B");
  EXPECT_EQ(GetLinkMainTable(*links.FindLink("LineNote", 2)), "Retail_B") << "a grid's cell";
  // This sheet is not saved and loaded, so the link is reached through its control and the way to
  // the sheet must exist from the moment the control is added.
  TRVForm designed;
  design(designed);
  EXPECT_EQ(GetLinkMainTable(test::Control<TRvcEdit>(designed, "edNotes").RVLink()), kTable);
  // A page of no sheet leads nowhere.
  TRVPage alone;
  auto* edit = static_cast<TRvcEdit*>(alone.AddControl(std::make_unique<TRvcEdit>()));
  EXPECT_EQ(GetLinkMainTable(edit->RVLink()), "");
}

// Puts the minor number in the top 16 bits and the major one in the 16 below, with the low 32 bits
// zero. The casts come before the shifts because shifting a 32-bit int by 48 is undefined.
constexpr std::uint64_t Version(std::uint16_t major, std::uint16_t minor) {
  return (static_cast<std::uint64_t>(minor) << 48) | (static_cast<std::uint64_t>(major) << 32);
}

TEST(QuoteFileVersion, PlainCompressedDerivedAndMissingFiles) {
  test::TempFolder temp("rvquoteversion");
  auto save = [&](const std::string& name, bool compressed, std::uint64_t version, const std::string& templ,
                  std::uint64_t templateVersion) {
    TRVForm form;
    form.QuoteInfo().Company = "Acme";
    form.QuoteInfo().MainTable = "Retail_A";
    form.QuoteInfo().FileVersion = version;
    form.QuoteInfo().Template = templ;
    form.QuoteInfo().TemplateVersion = templateVersion;
    form.SaveToFile(temp / name, compressed, false);
  };
  save("base.rvx", false, Version(45000, 7), "", 0);
  save("packed.rvx", true, Version(45001, 9), "", 0);
  // The three versions differ in the file, the template and the other files, so the result tells
  // which one was read back: 45002 and not the 44999 given for the template.
  save("derived.rvx", false, Version(45002, 1), "Base", Version(44999, 3));

  struct Case {
    const char* file;
    std::uint64_t version;
  } cases[] = {
      {"base.rvx", Version(45000, 7)},
      {"packed.rvx", Version(45001, 9)},
      // A derived sheet's file keeps one version word: its own stamp, read
      // as its template version (its file version is its template's).
      {"derived.rvx", Version(45002, 1)},
      {"missing.rvx", 0},
  };
  // The missing file answers 0 and does not throw.
  for (const Case& c : cases) EXPECT_EQ(GetQuoteFileVersion(temp / c.file), c.version) << c.file;
  // The engine's version text of a sheet file names the same version.
  for (const char* file : {"base.rvx", "packed.rvx", "derived.rvx"})
    EXPECT_EQ(GetFileVersionText(temp / file), SheetVersionText(GetQuoteFileVersion(temp / file))) << file;

  // Content of neither known form gives 0, like a missing file.
  WriteFileAtomic(temp / "other.rvx", "neither a sheet nor XML");
  EXPECT_EQ(GetQuoteFileVersion(temp / "other.rvx"), 0u);
  // This one starts as a sheet's XML but its element is never closed, and that throws. A caller
  // has to allow for both outcomes, 0 and an exception.
  WriteFileAtomic(temp / "cut.rvx", "<?xml version=\"1.0\"?><TRVQuoteInfo Company=\"A\">");
  EXPECT_ANY_THROW(GetQuoteFileVersion(temp / "cut.rvx"));
}

}  // namespace
}  // namespace rv
