// A loaded quote sheet (TRVForm) as the input of the XML output and of the
// text-file export: its XML template, its text-file definitions, its
// fields and rates for the scripts, and its filling from a product row.
#pragma once

#include "output/export/TextFileExport.h"
#include "output/export/XMLOutput.h"

namespace rv {

class TRVForm;
class TRVDataGrid;
class TRVRateDataGrid;

class TRVFormExportSheet : public xmloutput::IXMLOutputSheet, public ITextExportSheet {
public:
  // altGrid (the master grid whose translations apply) and rates are those
  // SetQuoteData passes on; either may be null.
  explicit TRVFormExportSheet(TRVForm& form, TRVDataGrid* altGrid = nullptr, TRVRateDataGrid* rates = nullptr);

  std::string XMLScript() const override;
  TRVTextFileDefs2009& TextFileDefs2009() override;
  ICalculationHost& CalculationHost() override;
  void SetQuoteData(TRVProductDataGrid& grid, int row) override;

private:
  TRVForm& form_;
  TRVDataGrid* altGrid_;
  TRVRateDataGrid* rates_;
};

}  // namespace rv
