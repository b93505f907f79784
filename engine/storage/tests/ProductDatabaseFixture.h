// A product database on a temporary folder, opened on a small set of
// master-table definitions: Master_General (the standard fields and a few
// more), the dynamic Master_Assortments and the static Master_Packing.
#pragma once

#include "StorageFixture.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"

namespace rv {

// Tests derive from this class, open the tables with OpenMaster, or call MasterDefs themselves
// when they need other versions or fields. Columns, Cell and CellOf then prepare and read product
// grids by table and field name instead of by index.
class ProductDatabaseFixture : public StorageFixture {
protected:
  static std::unique_ptr<TRVFieldDefList> NewList(const std::string& table, std::uint16_t major, std::uint16_t minor,
                                                  bool dynamic) {
    auto l = std::make_unique<TRVFieldDefList>();
    l->Caption = "Test: " + table;
    l->VersionDate = major;
    l->VersionTime = minor;
    // The key fields are also the first fields defined, so ModelNumber has index 0 and DashCode
    // index 1. Tests write by these numbers, and a field put in front would shift them.
    l->KeyFields = {"ModelNumber", "DashCode"};
    l->AddFieldDef(table, "", "ModelNumber", "", dtString, 16, "");
    l->AddFieldDef(table, "", "DashCode", "", dtString, 16, "");
    if (dynamic) {
      // Several rows of a dynamic table may belong to one product, so the position joins the key
      // to tell them apart.
      l->KeyFields.push_back("Dyn_Position");
      l->AddFieldDef(table, "", "Dyn_Position", "", dtInteger, 0, "");
    }
    return l;
  }

  static void MasterDefs(TRVFieldDefListObjectList& lists, std::uint16_t minor = 1, bool allStd = true) {
    lists.Clear();
    auto general = NewList("Master_General", 40000, minor, false);
    // NewList has already defined the two key fields, so they are skipped here to avoid defining
    // them twice. With allStd false, stdNotes is left out as well, which gives a table that lacks
    // a standard field.
    for (const TRVStdField& f : RVStdFieldNames) {
      std::string name(f.Name);
      if (name == "ModelNumber" || name == "DashCode") continue;
      if (!allStd && name == "stdNotes") continue;
      general->AddFieldDef("Master_General", "", name, "", f.DataType, f.Size, "");
    }
    general->AddFieldDef("Master_General", "", "BrandName", "", dtString, 40, "");
    general->AddFieldDef("Master_General", "", "RVCategory", "", dtGUID, 16, "");
    general->AddFieldDef("Master_General", "", "Cost", "", dtCurrency, 0, "-1");
    // The list takes over ownership and the local pointer is empty afterwards, so fields have to
    // be added before this.
    lists.Add(std::move(general));
    auto assortments = NewList("Master_Assortments", 40000, 1, true);
    assortments->AddFieldDef("Master_Assortments", "", "Item", "", dtString, 40, "");
    assortments->AddFieldDef("Master_Assortments", "", "Qty", "", dtInteger, 0, "");
    lists.Add(std::move(assortments));
    auto packing = NewList("Master_Packing", 40000, 1, false);
    packing->AddFieldDef("Master_Packing", "", "Carton", "", dtString, 20, "");
    lists.Add(std::move(packing));
  }

  void OpenMaster(TRVDBISAMDataInterface& data, std::uint16_t minor = 1) {
    // Both folders have to be set before OpenTables, which creates its files there.
    data.SetPrivateDir(folder_);
    data.SetDirectory(folder_);
    TRVFieldDefListObjectList lists;
    MasterDefs(lists, minor);
    ASSERT_TRUE(IsResultCode(data.OpenTables(&lists, "Master_General")));
  }

  // A product grid with the revised-date column and the given columns
  // (table, field, type).
  static void Columns(TRVProductDataGrid& grid,
                      const std::vector<std::tuple<std::string, std::string, TRVDataType>>& cols) {
    grid.Clear();
    // The revised date comes ahead of the given columns, so their indexes start at 1.
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    for (const auto& [t, f, type] : cols) grid.AddColumn(t, f, type);
  }

  static void Cell(TRVProductDataGrid& grid, int row, const std::string& table, const std::string& field,
                   const std::string& text) {
    int c = grid.IndexOfColumn(table, field);
    // A column not in the grid ends the helper before SetCell could be given a negative index.
    ASSERT_GE(c, 0) << table << "." << field;
    grid.SetCell(c, row, text);
  }

  static std::string CellOf(TRVProductDataGrid& grid, int row, const std::string& table, const std::string& field) {
    int c = grid.IndexOfColumn(table, field);
    // The marker text lets a test tell an absent column from an empty cell.
    return c < 0 ? std::string("<no column>") : grid.GetCell(c, row);
  }
};

}  // namespace rv
