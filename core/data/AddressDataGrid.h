// The address grid: companies with their contacts.  Three GUID key columns
// (Master_Companies.CompanyID, Master_Contacts.ContactID and
// Master_Companies.CompanyType, the company type as its company-type GUID),
// then the company's and the contact's text fields.  GUIDs are stored in the
// braced upper-case text form.
#pragma once

#include <string>

#include "core/base/Guid.h"
#include "core/data/DataGrid.h"

namespace rv {

class TRVAddressDataGrid : public TRVDataGrid {
public:
  TRVAddressDataGrid();
  std::unique_ptr<TRVDataGrid> NewInstance() const override;
  void Clear() override;

  // The row of the company (and contact), found or added.
  int AddAddress(std::uint8_t companyType, const TGUID& companyID, const TGUID& contactID, bool forceNew);

  // The all-zero GUID when the cell is not one.
  TGUID GetCompanyID(int row) { return GUIDCell(0, row); }
  TGUID GetContactID(int row) { return GUIDCell(1, row); }
  // 0 for a null cell, else the type inside the company-type GUID.
  std::uint8_t GetCompanyType(int row);
  void SetCompanyID(int row, const TGUID& id) { SetCell(0, row, GUIDToString(id)); }
  void SetContactID(int row, const TGUID& id) { SetCell(1, row, GUIDToString(id)); }

private:
  TGUID GUIDCell(int col, int row);
};

}  // namespace rv
