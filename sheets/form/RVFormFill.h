// Filling a prepared sheet from product grids, translating master data,
// recalculating, and reading status, rates and the product's identity back:
// the work behind TRVForm's operations of the same names, which hand it
// here.  It reaches into the sheet's own state (a friend of TRVForm) and
// keeps none of its own: one is made for each operation.
#pragma once

#include <cstdint>
#include <string>

namespace rv {

class TRVDataGrid;
class TRVForm;
class TRVRateDataGrid;
struct TFormProductInfo;

class TRVFormFilling {
public:
  explicit TRVFormFilling(TRVForm& form) : form_(form) {}

  void SetQuoteData(TRVDataGrid& dataGrid, TRVDataGrid* altDataGrid, TRVRateDataGrid* rates, int row);
  void SetCompareData(TRVDataGrid& dataGrid, TRVDataGrid& masterGrid, int row);
  bool InitNewProduct(const std::string& modelNumber, const std::string& dashCode, TRVDataGrid* altGrid,
                      bool useAltData);
  void ApplyTranslations(TRVDataGrid* grid, bool useAltData);
  void Recalculate(bool useAltData);
  void RunCalcBlock(const std::string& name, bool useAltData);

  static std::string GetModelNumber(const TRVForm& form);
  static std::string GetDashCode(const TRVForm& form);
  static TFormProductInfo GetProductInfo(const TRVForm& form);
  static std::uint8_t GetStatus(const TRVForm& form);
  void SetStatus(std::uint8_t status);
  TRVRateDataGrid& GetRates();

private:
  void FillRates(TRVRateDataGrid& values, TRVRateDataGrid* masters);
  void FillFromGrid(TRVDataGrid& grid, int row, bool master);
  void ApplyBatchOverrides();
  void FillAddressGrids(TRVDataGrid& grid, int row);
  void FillDefaultOptions();
  void ApplyDecimalPlaces(TRVDataGrid& grid, int row);
  // The pictures the fill left empty ask OnNeedPicture.
  void NeedPictures();
  void ScanModified();

  TRVForm& form_;
};

}  // namespace rv
