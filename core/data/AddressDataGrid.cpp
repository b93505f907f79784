/*
 * Lays out the address grid and converts between GUIDs and the text its cells hold. Clear defines
 * the columns, and the accessors address the key columns by fixed position: 0 company, 1 contact,
 * 2 company type.
 */
#include "core/data/AddressDataGrid.h"

namespace rv {

// Virtual dispatch does not reach derived classes from a constructor; the qualified name makes
// that plain.
TRVAddressDataGrid::TRVAddressDataGrid() { TRVAddressDataGrid::Clear(); }

std::unique_ptr<TRVDataGrid> TRVAddressDataGrid::NewInstance() const {
  return std::make_unique<TRVAddressDataGrid>();
}

void TRVAddressDataGrid::Clear() {
  TRVDataGrid::Clear();
  // The order of these three calls fixes the indexes that the accessors and AddAddress use.
  AddColumn("Master_Companies", "CompanyID", dtGUID);
  AddColumn("Master_Contacts", "ContactID", dtGUID);
  AddColumn("Master_Companies", "CompanyType", dtGUID);
  SetKeyCount(3);
  for (const char* f : {"CompanyTitle", "CompanyName", "CompanyAddr01", "CompanyAddr02", "CompanyCity", "CompanyState",
                        "CompanyCountry", "CompanyZip", "CompanyWebPage", "CompanyGLN"})
    AddColumn("Master_Companies", f, dtString);
  for (const char* f : {"ContactTitle", "ContactName", "ContactPhone", "ContactFax", "ContactEmail"})
    AddColumn("Master_Contacts", f, dtString);
}

int TRVAddressDataGrid::AddAddress(std::uint8_t companyType, const TGUID& companyID, const TGUID& contactID,
                                   bool forceNew) {
  // The values follow the order of the key columns; the text columns get none here.
  return AddRow({GUIDToString(companyID), GUIDToString(contactID), GUIDToString(MakeCompanyTypeGUID(companyType))},
                forceNew);
}

TGUID TRVAddressDataGrid::GUIDCell(int col, int row) {
  TGUID g;
  return TryStringToGUID(TrimControl(GetCell(col, row)), g) ? g : TGUID{};
}

std::uint8_t TRVAddressDataGrid::GetCompanyType(int row) {
  const std::string cell = GetCell(2, row);
  // Both a null cell and text that is not a GUID end as 0.
  if (IsNullText(cell)) return 0;
  TGUID g;
  return TryStringToGUID(TrimControl(cell), g) ? CompanyTypeOfGUID(g) : 0;
}

}  // namespace rv
