/*
 * Runs a grid whose cells are links and whose column headers own the editor controls. A column's
 * editor gives its cells their field name and type. Showing an editor loads the selected cell into
 * it, and a change in the editor goes back through the grid to that cell and on to the grid's
 * OnChangeData. Tests that store through an editor call PrepareColumns first. Row counts the
 * header as row 0 while GetCellLink counts data rows from 0, so Row 2 means cell row 1. Other
 * tests write the grid as component text and read it back.
 */
#include "sheets/controls/RVLinkedGrid.h"

#include <gtest/gtest.h>

#include "core/base/NorvError.h"
#include "core/xml/ComponentText.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVXmlFragmentEdits.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVURLLabel.h"

namespace rv {
namespace {

class LinkedGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Reading a grid from text creates the column editors by class name, so the classes must be
    // registered before a test does that.
    RegisterSheetControlClasses();
    grid_.Name = "grdCosts";
    grid_.RVColumnHdrs().GetColumnControl(0)->Name = "";
    // A new grid already has one edit column, and the cells of column 0 take their field name from
    // this link.
    static_cast<TRvcEdit*>(grid_.RVColumnHdrs().GetColumnControl(0))->RVLink().SetDataName("Qty");
  }
  // The grid takes ownership of the mark. The raw pointer is fetched before the move and is good
  // for as long as the column exists.
  TRvcDraw* AddMark(const std::string& field) {
    auto mark = std::make_unique<TRvcDraw>();
    mark->RVLink().SetDataName(field);
    TRvcDraw* raw = mark.get();
    grid_.RVColumnHdrs().AddColumn(std::move(mark));
    return raw;
  }
  // Hands the component read back to the caller, who owns it, and returns the text so that a
  // second writing can be compared with the first.
  static std::string Roundtrip(const TrvcGrid& grid, std::unique_ptr<TComponent>& back) {
    const std::string text = ComponentToDFMText(grid);
    back = ReadComponentText(text);
    return text;
  }
  TrvcGrid grid_;
};

TEST_F(LinkedGridTest, LinkNamesAndPositionsBothWays) {
  grid_.SetNumRows(3);
  grid_.DataTable = "Costs";
  // With a start row of 5 the three rows get positions 5, 6 and 7.
  grid_.SetDataStartRow(5);
  for (int r = 0; r < 3; ++r) {
    TRVLink* cell = grid_.GetCellLink(0, r);
    EXPECT_EQ(cell->DataName(), "Qty");
    EXPECT_EQ(cell->DataPosition(), 5 + r);
    EXPECT_EQ(cell->DataTable(), "Costs");
    // A cell's link belongs to the grid itself, not to the column's editor.
    EXPECT_EQ(cell->Control(), &grid_);
  }
  grid_.GetCellLink(0, 0)->SetData("7");
  // Without dynamic links the row moves into the field name as three digits and the position
  // becomes 0. The numbering starts at 001 even though the data start row is 5.
  grid_.SetDynamicLinks(false);
  const char* names[] = {"Qty001", "Qty002", "Qty003"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(grid_.GetCellLink(0, r)->DataName(), names[r]);
    EXPECT_EQ(grid_.GetCellLink(0, r)->DataPosition(), 0);
  }
  EXPECT_EQ(grid_.GetCellLink(0, 0)->GetDataString(), "") << "toggling DynamicLinks makes links anew";
  // Start rows below 1 are raised to 1 rather than refused.
  for (int v : {0, -5}) {
    grid_.SetDataStartRow(v);
    EXPECT_EQ(grid_.DataStartRow(), 1);
  }
  // A row or column past the end gives null, so callers have to test the result.
  EXPECT_EQ(grid_.GetCellLink(0, 3), nullptr);
  EXPECT_EQ(grid_.GetCellLink(1, 0), nullptr);
}

TEST_F(LinkedGridTest, NumRowsKeepsValuesAndIsBounded) {
  grid_.SetNumRows(2);
  grid_.GetCellLink(0, 0)->SetData("a");
  grid_.GetCellLink(0, 1)->SetData("b");
  // Growing keeps the existing cells and their values. The new cell row 3 gets position 4, since
  // positions start at 1 here.
  grid_.SetNumRows(4);
  EXPECT_EQ(grid_.GetCellLink(0, 0)->GetDataString(), "a");
  EXPECT_EQ(grid_.GetCellLink(0, 1)->GetDataString(), "b");
  EXPECT_EQ(grid_.GetCellLink(0, 3)->DataPosition(), 4);
  grid_.SetNumRows(0);
  // The header row remains when there are no data rows.
  EXPECT_EQ(grid_.RowCount(), 1);
  EXPECT_EQ(grid_.GetCellLink(0, 0), nullptr);
  grid_.SetNumRows(kMaxGridRows);
  EXPECT_NE(grid_.GetCellLink(0, kMaxGridRows - 1), nullptr);
  EXPECT_THROW(grid_.SetNumRows(kMaxGridRows + 1), ENorvError);
  EXPECT_THROW(grid_.SetNumRows(-1), ENorvError);
  // A refused count leaves the grid as it was, here still at the maximum set before.
  EXPECT_EQ(grid_.NumRows(), kMaxGridRows);
  // The same limit holds for a count that comes from page text, where it is reported as
  // EPropertyError.
  const std::string text = "object g: TrvcGrid\r\n  NumRows = 40000\r\nend\r\n";
  EXPECT_THROW(ReadComponentText(text), EPropertyError);
}

TEST_F(LinkedGridTest, ClearCopyAndRowData) {
  AddMark("Gift");
  grid_.SetNumRows(3);
  // Row 0 has a value in Qty, row 2 in Gift, and row 1 has none.
  grid_.GetCellLink(0, 0)->SetData("1");
  grid_.GetCellLink(1, 2)->SetData("T");
  EXPECT_TRUE(grid_.RowHasData(0));
  EXPECT_FALSE(grid_.RowHasData(1));
  // With true, the copy goes to rows that hold data in any column. Row 2 therefore gets 9 in Qty
  // although only its Gift cell was filled.
  grid_.CopyToColumn(0, "9", true);
  EXPECT_EQ(grid_.GetCellLink(0, 0)->GetDataString(), "9");
  EXPECT_EQ(grid_.GetCellLink(0, 1)->GetDataString(), "") << "an empty row stays untouched";
  EXPECT_EQ(grid_.GetCellLink(0, 2)->GetDataString(), "9");
  EXPECT_EQ(grid_.FormatCellText(1, 2), "Checked");
  // A check-mark cell without a value reads as Unchecked and not as empty text.
  EXPECT_EQ(grid_.FormatCellText(1, 1), "Unchecked");
  // Clears cell rows 1 and 2 and leaves row 0 alone.
  grid_.ClearRowsFrom(1);
  EXPECT_FALSE(grid_.RowHasData(2));
  EXPECT_TRUE(grid_.RowHasData(0));
  // With false, the copy also fills row 1, which was empty. Clearing column 0 afterwards must not
  // touch these marks.
  grid_.CopyToColumn(1, "T", false);
  grid_.ClearColumn(0);
  EXPECT_EQ(grid_.GetCellLink(1, 1)->GetDataString(), "T");
  grid_.ClearAll();
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(grid_.RowHasData(r));
}

TEST_F(LinkedGridTest, CellMenuIsForTheSelectedCellAndOffersCopyOnlyOfAValue) {
  AddMark("Gift");
  grid_.SetNumRows(3);
  grid_.PrepareColumns();
  grid_.GetCellLink(0, 1)->SetData("7");
  // True when the menu has both the grid options entry and the copy entry.
  auto copyItems = [](const TRVPopupMenu& menu) {
    const TRVPopupMenuItem* options = menu.FindItem("puiGridOptions");
    return options && menu.FindItem("puiGridCopyData") != nullptr;
  };
  // Row 2 is the second data row, so the menu must carry the link of cell row 1, the one holding
  // 7.
  grid_.Col = 0, grid_.Row = 2;
  ASSERT_TRUE(grid_.BuildCellPopup());
  EXPECT_EQ(grid_.PopupMenu().Link(), grid_.GetCellLink(0, 1));
  EXPECT_EQ(grid_.PopupMenu().GridRow(), 1);
  EXPECT_TRUE(copyItems(grid_.PopupMenu()));
  grid_.Col = 0, grid_.Row = 3;
  ASSERT_TRUE(grid_.BuildCellPopup());
  EXPECT_FALSE(copyItems(grid_.PopupMenu())) << "an empty cell offers nothing to copy";
  // An edit editor's own menu is the selected cell's too.
  auto* edit = static_cast<TRvcEdit*>(grid_.RVColumnHdrs().GetColumnControl(0));
  grid_.Col = 0, grid_.Row = 2;
  edit->PopupMenuPopup();
  EXPECT_EQ(edit->PopupMenu().Link(), grid_.GetCellLink(0, 1));
  EXPECT_NE(edit->PopupMenu().FindItem("puiGridOptions"), nullptr);
  for (bool locked : {true, false}) {
    if (locked) grid_.SetLocked(true);
    else grid_.SetReadOnly(true);
    EXPECT_FALSE(grid_.BuildCellPopup()) << (locked ? "locked" : "read-only");
    // The lock is taken off again so that the next round tests read-only by itself.
    if (locked) grid_.SetLocked(false);
  }
}

TEST_F(LinkedGridTest, EditorsLoadCellsAndStoreValues) {
  grid_.SetNumRows(2);
  grid_.PrepareColumns();
  auto* edit = static_cast<TRvcEdit*>(grid_.RVColumnHdrs().GetColumnControl(0));
  grid_.GetCellLink(0, 1)->SetData("42");
  grid_.Col = 0, grid_.Row = 2;
  ASSERT_TRUE(grid_.ShowEditor());
  EXPECT_EQ(edit->RVLink().GetDataString(), "42");
  EXPECT_EQ(TrvcGrid::EditorColumn(*edit), 0);
  EXPECT_EQ(TrvcGrid::EditorRow(*edit), 2);
  EXPECT_EQ(edit->Top, 20 + 1 + 25 + 2);
  std::vector<std::string> changes;
  grid_.OnChangeData = [&](TPersistent*, const std::string& n, int p, const std::string& v) {
    changes.push_back(n + "@" + std::to_string(p) + "=" + v);
  };
  // Calls the handler the grid has put on the editor, as a commit would. The editor passes
  // position 0, but the grid reports the position of the selected cell, 2.
  edit->OnChangeData(edit, "Qty", 0, "43");
  EXPECT_EQ(grid_.GetCellLink(0, 1)->GetDataString(), "43");
  EXPECT_EQ(changes, std::vector<std::string>{"Qty@2=43"});
  grid_.ParkEditors();
  // Parking moves the editor to -34, above the top edge of the grid, where it is out of sight.
  EXPECT_EQ(edit->Top, -24 - 10);

  // A column whose editor has no link cannot be loaded.
  grid_.RVColumnHdrs().AddColumn(std::make_unique<TNorvURLLabel>());
  try {
    grid_.LoadEditorFromCell(1, 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    // The number in the message is the index of the column whose editor has no link.
    EXPECT_STREQ(e.what(), "TrvcGrid - Could not get CtrlLink[1]");
  }
}

TEST_F(LinkedGridTest, EditorPlacement) {
  AddMark("Gift");
  grid_.RVColumnHdrs().SetColumnWidth(0, 80);
  grid_.SetNumRows(3);
  const TGridRect edit = grid_.PlaceEditor(0, 2, true);
  // Of the column's 80 the edit takes 76. Its top is 48, as for the editor shown in row 2 above.
  EXPECT_EQ(edit, (TGridRect{3, 20 + 1 + 25 + 2, 76, 21}));
  const TGridRect mark = grid_.PlaceEditor(1, 1, true);
  // The cell of column 1 starts at 81, is 120 wide and 24 high; shrunk by
  // one: 118 x 22, so the mark is (118 - 22) / 2 = 48 wide at 82 + 48.
  EXPECT_EQ(mark, (TGridRect{82 + 48, 22, 48, 22}));
}

TEST_F(LinkedGridTest, CellMovesAtEveryEdge) {
  AddMark("Gift");
  grid_.SetNumRows(3);
  struct Case {
    int col, row;
    const char* key;  // "tab", "shift", "up", "down"
    int toCol, toRow;
  };
  // The grid has columns 0 and 1 and data rows 1 to 3. Tab goes right, then to the start of the
  // next row, and from the last cell 1,3 back to 0,1; with shift the same path runs backwards. The
  // arrows stop at the first and last data row, so no move reaches the header row.
  const Case cases[] = {
      {0, 1, "tab", 1, 1},   {1, 1, "tab", 0, 2},  {1, 3, "tab", 0, 1},   {0, 1, "shift", 1, 3},
      {1, 2, "shift", 0, 2}, {0, 2, "shift", 1, 1}, {0, 1, "up", 0, 1},   {1, 3, "down", 1, 3},
      {1, 2, "up", 1, 1},    {0, 2, "down", 0, 3},
  };
  for (const Case& c : cases) {
    grid_.Col = c.col, grid_.Row = c.row;
    const std::string key = c.key;
    if (key == "tab" || key == "shift") grid_.TabMove(key == "shift");
    else grid_.ArrowMove(key == "up");
    EXPECT_EQ(grid_.Col, c.toCol) << c.col << "," << c.row << " " << key;
    EXPECT_EQ(grid_.Row, c.toRow) << c.col << "," << c.row << " " << key;
  }
}

TEST_F(LinkedGridTest, LockedAndReadOnlyGrids) {
  TRvcDraw* mark = AddMark("Gift");
  grid_.SetNumRows(1);
  // Locking the grid refuses the editor, locks the column controls and turns the cell background
  // grey.
  grid_.SetLocked(true);
  EXPECT_FALSE(grid_.ShowEditor());
  EXPECT_TRUE(mark->Locked());
  EXPECT_EQ(grid_.CellBackground(0), 0x00ECECECu);
  grid_.SetLocked(false);
  auto* edit = static_cast<TRvcEdit*>(grid_.RVColumnHdrs().GetColumnControl(0));
  // This option belongs to the edit itself, so it has to survive the grid being switched to
  // read-only and back, while the mark follows the grid both ways.
  edit->SetOptions(soVisible | soReadOnly);
  grid_.SetReadOnly(true);
  EXPECT_TRUE(mark->ReadOnly);
  grid_.SetReadOnly(false);
  EXPECT_TRUE(edit->ReadOnly) << "soReadOnly keeps the edit read-only";
  EXPECT_FALSE(mark->ReadOnly);
  EXPECT_TRUE(grid_.ShowEditor());
}

TEST_F(LinkedGridTest, HeadersRoundTripForEachEditorKind) {
  auto* edit = static_cast<TRvcEdit*>(grid_.RVColumnHdrs().GetColumnControl(0));
  edit->RVLink().SetDataType(dtFloat);
  edit->RVLink().Required = true;
  edit->SetFormatting("X,XXX");
  edit->SetOptions(soVisible | soReadOnly);
  // The caption holds a backslash followed by the letter n, not a line break, and must come back
  // in that form.
  grid_.RVColumnHdrs().SetColumnCaption(0, "Unit\\nCost");
  grid_.RVColumnHdrs().SetColumnWidth(0, 77);
  TRvcDraw* mark = AddMark("Gift");
  mark->PenWidth = 1;
  mark->CheckType = ctStrikethrough;
  // This label keeps its field in CompanyLink instead of RVLink, so its header lines and its cells
  // have to use that link.
  auto label = std::make_unique<TrvcEnterpriseAddressLabel>();
  label->CompanyLink().SetDataName("AddrFactoryCompany");
  grid_.RVColumnHdrs().AddColumn(std::move(label));
  grid_.FixedColor = clBtnFace;
  grid_.SetNumRows(4);

  const TDefinedValue headers = grid_.RVColumnHdrs().WriteHeaders();
  ASSERT_EQ(headers.size(), 3u);
  // An entry starts with the class name, the column width and the caption, in that order. The
  // property lines after them are looked up without regard to their place.
  EXPECT_EQ(headers[0][0], "TRvcEdit");
  EXPECT_EQ(headers[0][1], "ColumnWidth = 77");
  EXPECT_EQ(headers[0][2], "ColumnCaption = Unit\\nCost");
  auto has = [](const std::vector<std::string>& list, const std::string& line) {
    return std::find(list.begin(), list.end(), line) != list.end();
  };
  EXPECT_TRUE(has(headers[0], "RVLink.DataName = Qty"));
  EXPECT_TRUE(has(headers[0], "RVLink.DataType = dtFloat"));
  EXPECT_TRUE(has(headers[0], "RVLink.Required = True"));
  EXPECT_TRUE(has(headers[0], "Options = [soVisible,soReadOnly]"));
  EXPECT_EQ(headers[1][0], "TRvcDraw");
  EXPECT_TRUE(has(headers[1], "PenWidth = 1"));
  EXPECT_TRUE(has(headers[1], "CheckType = ctStrikethrough"));
  EXPECT_EQ(headers[2][0], "TrvcEnterpriseAddressLabel");
  EXPECT_TRUE(has(headers[2], "CompanyLink.DataName = AddrFactoryCompany"));

  std::unique_ptr<TComponent> read;
  const std::string text = Roundtrip(grid_, read);
  // The colour is written by its name and not as a number.
  EXPECT_NE(text.find("FixedColor = clBtnFace"), std::string::npos) << text;
  auto* back = dynamic_cast<TrvcGrid*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->FixedColor, clBtnFace);
  EXPECT_EQ(back->NumRows(), 4);
  EXPECT_EQ(back->RVColumnHdrs().WriteHeaders(), headers);
  // Writing the grid that was read must give the same text again, so nothing is lost or added on
  // the way.
  EXPECT_EQ(ComponentToDFMText(*back), text);
  // The cell links are not part of the column entries; they take type and field name from the
  // columns that were read.
  EXPECT_EQ(back->GetCellLink(0, 3)->DataType(), dtFloat);
  EXPECT_EQ(back->GetCellLink(2, 0)->DataName(), "AddrFactoryCompany");
  EXPECT_EQ(back->RVColumnHdrs().GetColumnCaption(0), "Unit\\nCost");
  EXPECT_EQ(back->RVColumnHdrs().GetColumnWidth(0), 77);
}

TEST_F(LinkedGridTest, HostileAndBrokenHeaders) {
  // The entry tries to set a name, an event, a parent, an unknown link property and a width that
  // is no number. These lines are passed over, and the valid field name after them must still be
  // applied.
  const std::string hostile =
      "object g: TrvcGrid\r\n"
      "  Headers = (\r\n"
      "    (\r\n"
      "      'TRvcEdit'\r\n"
      "      'Name = evil'\r\n"
      "      'OnChangeData = TRvcOnChangeData'\r\n"
      "      'Parent = Form1'\r\n"
      "      'RVLink.NoSuchThing = 1'\r\n"
      "      'Width = not a number'\r\n"
      "      'RVLink.DataName = Price'))\r\n"
      "end\r\n";
  auto read = ReadComponentText(hostile);
  auto* grid = dynamic_cast<TrvcGrid*>(read.get());
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->RVColumnHdrs().GetCount(), 1);
  TRvcControl* editor = grid->RVColumnHdrs().GetColumnControl(0);
  EXPECT_EQ(editor->Name, "");
  // The unreadable width leaves the editor at 120.
  EXPECT_EQ(editor->Width, 120);
  EXPECT_EQ(grid->RVColumnHdrs().GetColumnLink(0)->DataName(), "Price");

  // Unlike the lines above, these entries stop the reading: an unknown class, a column width that
  // is no number, a link the editor does not have, and a class that is no sheet control. The
  // second string is what the message has to mention.
  const std::pair<std::string, std::string> broken[] = {
      {"'TNoSuchEdit'", "TNoSuchEdit"},
      {"'TRvcEdit'\r\n      'ColumnWidth = wide'", "ColumnWidth"},
      {"'TRvcEdit'\r\n      'Nothing.DataName = x'", "Nothing"},
      {"'TComponent'", "TComponent"},
  };
  for (const auto& [entry, named] : broken) {
    const std::string text =
        "object grdBad: TrvcGrid\r\n  Headers = (\r\n    (\r\n      " + entry + "))\r\nend\r\n";
    try {
      ReadComponentText(text);
      // Records the failure and carries on with the remaining entries, where FAIL would leave the
      // test.
      ADD_FAILURE() << entry;
    } catch (const EPropertyError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(named), std::string::npos) << what;
      // The message also names the grid and the column index, so the bad entry can be found on a
      // large sheet.
      EXPECT_NE(what.find("grdBad column 0"), std::string::npos) << what;
    }
  }
}

TEST_F(LinkedGridTest, AddressLabelColumnStoresTheChosenCompany) {
  auto owned = std::make_unique<TrvcEnterpriseAddressLabel>();
  TrvcEnterpriseAddressLabel* label = owned.get();
  label->CompanyLink().SetDataName("AddrVendorCompany");
  grid_.RVColumnHdrs().AddColumn(std::move(owned));
  grid_.SetNumRows(2);
  grid_.PrepareColumns();
  grid_.Col = 1, grid_.Row = 2;
  ASSERT_TRUE(grid_.ShowEditor());
  TRVAddressInfo company = TRVAddressInfo::CreateWith(CreateGUID(), MakeCompanyTypeGUID(ctVendorLC), akCompany);
  // The choice is stored as GUID text in the selected cell. Row 2 is cell row 1, so the cell in
  // row 0 must stay empty.
  label->AddressChosen(company);
  EXPECT_EQ(grid_.GetCellLink(1, 1)->GetDataString(), GUIDToString(company.ID));
  EXPECT_EQ(label->CompanyLink().GetDataString(), "") << "the label's own link is left alone";
  EXPECT_EQ(grid_.GetCellLink(1, 0)->GetDataString(), "");
}

TEST_F(LinkedGridTest, ValueEditorsInColumns) {
  // Removes the Qty column from the fixture, so UPC, Price, Gift and Points become columns 0 to 3.
  grid_.RVColumnHdrs().Clear();
  auto barcode = std::make_unique<TRvcBarcodeEdit>();
  barcode->RVLink().SetDataName("UPC");
  barcode->RVLink().SetDataSize(20);
  grid_.RVColumnHdrs().AddColumn(std::move(barcode));
  auto price = std::make_unique<TRvcFloatEdit>();
  price->RVLink().SetDataName("Price");
  price->RVLink().SetDataType(dtFloat);
  grid_.RVColumnHdrs().AddColumn(std::move(price));
  TRvcDraw* mark = AddMark("Gift");
  auto points = std::make_unique<TRvcPointFormEdit>();
  points->RVLink().SetDataName("Points");
  TRvcPointFormEdit* pointEdit = points.get();
  grid_.RVColumnHdrs().AddColumn(std::move(points));
  grid_.SetNumRows(2);
  grid_.PrepareColumns();

  std::vector<std::string> changes;
  grid_.OnChangeData = [&](TPersistent*, const std::string& n, int p, const std::string& v) {
    changes.push_back(n + "@" + std::to_string(p) + "=" + v);
  };
  // A click on a check-mark cell toggles it through the cell.
  ASSERT_TRUE(grid_.ClickCell(2, 2, 0, 0));
  // The click was on grid row 2, which is cell row 1 and position 2 in the report.
  EXPECT_EQ(grid_.GetCellLink(2, 1)->GetDataString(), "T");
  EXPECT_EQ(changes, std::vector<std::string>{"Gift@2=T"});
  EXPECT_TRUE(mark->TurnedOn()) << "the editor is reloaded from its cell";
  // A point-form cell opens its dialog.
  std::vector<TRvcPopupKind> popups;
  pointEdit->OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) { popups.push_back(r.Kind); };
  ASSERT_TRUE(grid_.ClickCell(3, 1, 0, 0));
  EXPECT_EQ(popups, std::vector<TRvcPopupKind>{TRvcPopupKind::PointForm});
  // Closing the dialog through CancelMode still stores its lines: Soft ends up in the cell wrapped
  // in a CDATA section.
  pointEdit->Dialog().Lines = {"Soft"};
  pointEdit->CancelMode();
  EXPECT_EQ(grid_.GetCellLink(3, 0)->GetDataString(), "<![CDATA[Soft]]>");

  grid_.GetCellLink(0, 0)->SetData("012345678905");
  grid_.Col = 0, grid_.Row = 1;
  EXPECT_EQ(grid_.CopyCellText(), "012345678905");
  grid_.Col = 2;
  // The Gift cell of this row has no value, so the copied text is empty and not the word
  // Unchecked.
  EXPECT_EQ(grid_.CopyCellText(), "");

  std::unique_ptr<TComponent> read;
  const std::string text = Roundtrip(grid_, read);
  auto* back = dynamic_cast<TrvcGrid*>(read.get());
  ASSERT_NE(back, nullptr);
  // Each column must come back as its own editor class, since the class decides how the cell is
  // edited.
  EXPECT_NE(dynamic_cast<TRvcBarcodeEdit*>(back->RVColumnHdrs().GetColumnControl(0)), nullptr);
  EXPECT_NE(dynamic_cast<TRvcFloatEdit*>(back->RVColumnHdrs().GetColumnControl(1)), nullptr);
  EXPECT_EQ(back->RVColumnHdrs().WriteHeaders(), grid_.RVColumnHdrs().WriteHeaders());
  EXPECT_EQ(ComponentToDFMText(*back), text);
}

}  // namespace
}  // namespace rv
