/*
 * Describes the global tables as data and loads their address, category and rate records into the
 * caller's lists. CreateTables turns the specifications into definition lists and hands them to
 * the base class's OpenTables, which creates or restructures each table and leaves it in the
 * shared table list. The loaders find their tables in that list, so the tables must have been
 * listed first; each loader empties its target before filling it. Apart from that,
 * ExtractGridAddresses uses the address field pairs to turn one row of a grid into address rows.
 */
#include "engine/storage/RVDBISAMGlobalDataInterface.h"

#include "engine/storage/RVDBUtils.h"
#include "engine/storage/RVFieldText.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

// Each entry pairs a company field and a contact field with the company type that
// ExtractGridAddresses passes to AddAddress. The order of the entries is also the order of the
// rows it adds.
const std::array<TRVEAddressDef, 9> RVEAddressDefs = {{
    {"AddrVendorLCCompany", "AddrVendorLCContact", 1},
    {"AddrVendorDomCompany", "AddrVendorDomContact", 2},
    {"AddrUSRepCompany", "AddrUSRepContact", 3},
    {"AddrOverseasAgentCompany", "AddrOverseasAgentContact", 4},
    {"AddrBankCompany", "AddrBankContact", 5},
    {"AddrManuCompany", "AddrManuContact", 6},
    {"AddrFactoryCompany", "AddrFactoryContact", 7},
    {"AddrCustomsCompany", "AddrCustomsContact", 8},
    {"AddrBeneficiaryCompany", "AddrBeneficiaryContact", 9},
}};

namespace {

// Size reaches the stored table only for field types that keep one; TableDescFromDefs writes 0 for
// the others.
struct TFieldSpec {
  const char* Name;
  TRVDataType Type;
  std::int32_t Size;
  const char* Default;
};

// A change to Fields reaches an existing table only when Major or Minor rises with it, because
// OpenTables restructures these tables by version alone.
struct TTableSpec {
  const char* Name;
  const char* Caption;
  std::uint16_t Major, Minor;
  std::vector<std::string> Keys;
  std::vector<TFieldSpec> Fields;
};

std::vector<TTableSpec> GlobalTableSpecs() {
  // The order matters to FillAddressList: it reads fields 0 and 1 as the two GUIDs and lists the
  // fields from 2 up to, but not including, the last. These 14 fields therefore give 11 listed
  // ones, 2 to 12.
  std::vector<TFieldSpec> companies = {{"CompanyIDNum", dtGUID, 16, ""}, {"CompanyType", dtGUID, 16, ""}};
  for (const char* f : {"CompanyTitle", "CompanyName", "CompanyAddr01", "CompanyAddr02", "CompanyCity", "CompanyState",
                        "CompanyCountry", "CompanyZip", "CompanyWebPage"})
    companies.push_back({f, dtString, 120, ""});
  companies.push_back({"CompanyContactID", dtInteger, 0, ""});
  companies.push_back({"CompanyGLN", dtString, 13, ""});
  // The status code must stay last, or FillAddressList would list it as address text and leave out
  // the field that took its place.
  companies.push_back({"stdDBStatusCode", dtInteger, 0, ""});
  return {
      {kRatesTable, "Global Rates Table", 1, 3, {"RateSheetName", "RateFieldName"},
       {{"RateSheetName", dtString, 20, ""}, {"RateFieldName", dtString, 40, ""}, {"RateFriendlyName", dtString, 40, ""},
        {"RateValue", dtFloat, 0, ""}, {"RateDate", dtDateTime, 0, ""}, {"stdDBStatusCode", dtInteger, 0, ""}}},
      {kCompaniesTable, "Global Company Address Table", 1, 6, {"CompanyIDNum"}, companies},
      {kContactsTable, "Global Contact Information Table", 1, 4, {"ContactCompanyIDNum", "ContactIDNum"},
       {{"ContactIDNum", dtGUID, 16, ""}, {"ContactCompanyIDNum", dtGUID, 16, ""}, {"ContactTitle", dtString, 80, ""},
        {"ContactName", dtString, 80, ""}, {"ContactPhone", dtString, 40, ""}, {"ContactFax", dtString, 40, ""},
        {"ContactEmail", dtString, 80, ""}, {"stdDBStatusCode", dtInteger, 0, ""}}},
      {kCategoriesTable, "Global Category Table", 1, 2, {"ID", "CategoryName"},
       {{"ID", dtGUID, 16, ""}, {"CategoryName", dtString, 40, ""}, {"stdDBStatusCode", dtInteger, 0, ""}}},
      {kHistoryTable, "Quoted History", 2, 2, {"SheetName", "ModelNumber", "DashCode", "QuoteTime"},
       {{"SheetName", dtString, 16, ""}, {"ModelNumber", dtString, 16, ""}, {"DashCode", dtString, 16, ""},
        {"QuoteTime", dtDateTime, 0, ""}, {"SheetTitle", dtString, 80, ""}, {"stdProductName", dtString, 80, ""},
        {"stdLastAuthor", dtString, 16, ""}, {"Cost_FOB", dtCurrency, 0, "-1"}, {"Cost_Domestic", dtCurrency, 0, "-1"},
        {"Cost_ELC", dtCurrency, 0, "-1"}, {"data", dtBlob, 0, ""}}},
      {kVersionsTable, "Version Table", 1, 1, {"VersionType"},
       {{"VersionType", dtInteger, 0, ""}, {"LastEditNum", dtInt64, 0, ""}}},
      {kCheckoutsTable, "Check out Table", 1, 0, {}, {{"CheckoutID", dtGUID, 16, ""}, {"LastVersion", dtInt64, 0, ""}}},
  };
}

}  // namespace

void BuildGlobalTableDefs(TRVFieldDefListObjectList& lists) {
  lists.Clear();
  for (const TTableSpec& spec : GlobalTableSpecs()) {
    auto list = std::make_unique<TRVFieldDefList>();
    list->Caption = spec.Caption;
    list->VersionDate = spec.Major;
    list->VersionTime = spec.Minor;
    list->KeyFields = spec.Keys;
    // Every definition carries the table name because a list takes its own name from its first
    // definition.
    for (const TFieldSpec& f : spec.Fields) list->AddFieldDef(spec.Name, "", f.Name, "", f.Type, f.Size, f.Default);
    lists.Add(std::move(list));
  }
}

// The empty main table name switches off the checks OpenTables makes for a product's main table.
// The lists are needed only during the call.
std::int32_t TRVDBISAMGlobalDataInterface::CreateTables() {
  TRVFieldDefListObjectList lists;
  BuildGlobalTableDefs(lists);
  return OpenTables(&lists, "");
}

std::int32_t TRVDBISAMGlobalDataInterface::LoadCompanies(TRVAddressList& addressList) {
  return FillAddressList(kCompaniesTable, addressList);
}

std::int32_t TRVDBISAMGlobalDataInterface::LoadContacts(TRVAddressList& addressList) {
  return FillAddressList(kContactsTable, addressList);
}

std::int32_t TRVDBISAMGlobalDataInterface::LoadCategories(TRVCategoryList& categories) {
  categories.Clear();
  db::Table& t = Tables().FindTable(kCategoriesTable);
  OpenTable(t);
  const int id = t.FieldIndex("ID"), name = t.FieldIndex("CategoryName"), status = t.FieldIndex("stdDBStatusCode");
  // Inactive categories are loaded too, with their flag, so that a product's category ID is still
  // found; LoadProductList then leaves the name blank.
  for (t.First(); !t.Eof(); t.Next())
    categories.Add(GuidOfValue(t.Get(id)), t.Text(name), t.Get(status).AsInteger() == kStatusActive);
  return 0;
}

std::int32_t TRVDBISAMGlobalDataInterface::LoadExchangeRates(TRVExchangeRateList& exchangeRates) {
  exchangeRates.Clear();
  // This table is not among the global definitions, so its absence is normal and gives an empty
  // list.
  if (Tables().IndexOfTable(kExchangeRatesTable) < 0) return 0;
  db::Table& t = Tables().FindTable(kExchangeRatesTable);
  OpenTable(t);
  // The columns are read by position, two key texts and then the rate, so a table with fewer than
  // three is passed over.
  if (t.FieldCount() < 3) return 0;
  for (t.First(); !t.Eof(); t.Next()) {
    double rate = 0;
    // Text that is no number counts as rate 0 instead of ending the load.
    if (!TryStrToFloatTolerant(t.Text(2), rate)) rate = 0;
    exchangeRates.SetRate(t.Text(0), t.Text(1), rate);
  }
  return 0;
}

// Must name the same tables as GlobalTableSpecs; names already in the vector are kept.
void TRVDBISAMGlobalDataInterface::GetTableNames(std::vector<std::string>& names) {
  for (const char* name : {kRatesTable, kCompaniesTable, kContactsTable, kCategoriesTable, kHistoryTable,
                           kVersionsTable, kCheckoutsTable})
    names.emplace_back(name);
}

bool ExtractGridAddresses(TRVAddressDataGrid& addressGrid, TRVDataGrid& sourceGrid, int row) {
  addressGrid.ClearRows();
  addressGrid.BeginUpdate();
  try {
    // One slot per address definition holds the grid column found for it, or -1 when the grid
    // lacks the field.
    std::array<int, RVEAddressDefs.size()> companyCol, contactCol;
    companyCol.fill(-1);
    contactCol.fill(-1);
    for (int c = 0; c < sourceGrid.ColumnCount(); ++c) {
      const std::string& field = sourceGrid.GetColumn(c).FieldName();
      // A column fills at most one slot. With AddrBankContact in column 7, contactCol[4] becomes 7
      // and the address gets type 5. If a field occurs twice, the later column wins.
      for (std::size_t d = 0; d < RVEAddressDefs.size(); ++d) {
        if (SameText(field, RVEAddressDefs[d].CompanyField)) {
          companyCol[d] = c;
          break;
        }
        if (SameText(field, RVEAddressDefs[d].ContactField)) {
          contactCol[d] = c;
          break;
        }
      }
    }
    auto guidIn = [&](int col) { return col < 0 ? TGUID{} : GuidOfText(sourceGrid.GetCell(col, row)); };
    for (std::size_t d = 0; d < RVEAddressDefs.size(); ++d) {
      const TGUID company = guidIn(companyCol[d]), contact = guidIn(contactCol[d]);
      // One ID is enough to keep the pair; the other then stays all-zero. A pair without either
      // adds no row.
      if (!company.IsNull() || !contact.IsNull())
        addressGrid.AddAddress(RVEAddressDefs[d].CompanyType, company, contact, false);
    }
  } catch (...) {
    addressGrid.EndUpdate();
    throw;
  }
  addressGrid.EndUpdate();
  return addressGrid.RowCount() > 0;
}

}  // namespace rv
