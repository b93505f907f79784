// A loaded quote sheet (TRVForm) as the Excel output's input: its mapping,
// its template, its fields for the mapping's program and its filling.
#pragma once

#include <string>

#include "output/excel/ExcelExporter.h"

namespace rv {

class TRVForm;
class TRVDataGrid;
class TRVRateDataGrid;

class TRVFormExcelSheet : public IExcelOutputSheet {
public:
  // altGrid (the master grid whose translations apply) and rates are those
  // SetQuoteData passes on; either may be null.
  TRVFormExcelSheet(TRVForm& form, std::string sheetFileName, TRVDataGrid* altGrid = nullptr,
                    TRVRateDataGrid* rates = nullptr);

  TRVXLDefinitions& ExcelDefinitions() override;
  const std::string& ExcelTemplate() override;
  std::string SheetFileName() override { return fileName_; }
  ICalculationHost& CalculationHost() override;
  void SetQuoteData(TRVProductDataGrid& grid, int row) override;
  std::string PictureRoot() override;
  std::string PictureFolder() override;

private:
  TRVForm& form_;
  std::string fileName_;
  TRVDataGrid* altGrid_;
  TRVRateDataGrid* rates_;
};

}  // namespace rv
