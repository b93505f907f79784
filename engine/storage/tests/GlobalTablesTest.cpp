// The global tables of a database folder, looked at from outside with the
// sqlite3 shell: their definitions, the edit-version counter and check-outs,
// address saves, rates, categories and the quoted history (inflated by
// Python's zlib).
#include "StorageFixture.h"
#include "core/base/DebugTrace.h"
#include "core/base/LocalTime.h"
#include "engine/storage/RVDBISAMGlobalDataInterface.h"
#include "engine/storage/RVFieldText.h"
#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// A malformed text fails the test and is shown in the message, but the test goes on with whatever
// g then holds.
TGUID Guid(const char* text) {
  TGUID g;
  EXPECT_TRUE(TryStringToGUID(text, g)) << text;
  return g;
}

// The stored bytes of a GUID in the shell's hex form.
std::string Hex(const TGUID& g) {
  std::string out;
  const db::Value bytes = GuidValue(g);
  // The bytes must be unsigned: a signed char above 0x7F would be negative and give a negative
  // index after the shift.
  for (unsigned char c : bytes.Str()) {
    // Capital digits, because the result is compared with the output of SQLite's hex().
    static const char* digits = "0123456789ABCDEF";
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Each test starts from freshly created global tables in its own folder. Saves go through data_,
// while Shell reads the same file from outside, so the tests check what was stored and not what
// the object remembers.
class GlobalTables : public StorageFixture {
protected:
  void SetUp() override {
    StorageFixture::SetUp();
    data_.SetDirectory(folder_);
    ASSERT_EQ(data_.CreateTables(), RESULT_OK);
  }

  // One row of an address grid; the cells are given by field name.
  static int AddressRow(TRVAddressDataGrid& grid, std::uint8_t type, const TGUID& company, const TGUID& contact,
                        const std::vector<std::pair<std::string, std::string>>& cells) {
    // Null company and contact IDs mean that the save has to find or create the address. It then
    // writes the IDs into the row, which is why the tests keep the row number.
    const int row = grid.AddAddress(type, company, contact, true);
    for (const auto& [field, text] : cells) {
      int c = grid.IndexOfColumn("", field);
      EXPECT_GE(c, 0) << field;
      grid.SetCell(c, row, text);
    }
    return row;
  }

  TRVDBISAMGlobalDataInterface data_;
};

TEST_F(GlobalTables, DefinitionsAreTheStoredTables) {
  EXPECT_EQ(Shell("SELECT name, description, major, minor, keyfields FROM _rvtables ORDER BY name;"),
            "Master_Categories|Global Category Table|1|2|ID;CategoryName\n"
            "Master_Companies|Global Company Address Table|1|6|CompanyIDNum\n"
            "Master_Contacts|Global Contact Information Table|1|4|ContactCompanyIDNum;ContactIDNum\n"
            "Master_Rates|Global Rates Table|1|3|RateSheetName;RateFieldName\n"
            "RVCheckouts|Check out Table|1|0|\n"
            "RVVersions|Version Table|1|1|VersionType\n"
            "Sheet_History|Quoted History|2|2|SheetName;ModelNumber;DashCode;QuoteTime\n");
  // Prints each column as name, type and default. A column without a default leaves a blank behind
  // its type, hence the space before the commas in the expected texts. The internal _rvkey column
  // is left out.
  auto columns = [&](const std::string& table) {
    return Shell("SELECT group_concat(name || ' ' || type || ' ' || ifnull(dflt_value, ''), ', ') FROM "
                 "pragma_table_info('" + table + "') WHERE name <> '_rvkey';");
  };
  EXPECT_EQ(columns("Master_Rates"),
            "RateSheetName VARCHAR(20) , RateFieldName VARCHAR(40) , RateFriendlyName VARCHAR(40) , "
            "RateValue FLOAT , RateDate DATETIME , stdDBStatusCode INTEGER \n");
  EXPECT_EQ(columns("Master_Companies"),
            "CompanyIDNum BYTES_BLOB(16) , CompanyType BYTES_BLOB(16) , CompanyTitle VARCHAR(120) , "
            "CompanyName VARCHAR(120) , CompanyAddr01 VARCHAR(120) , CompanyAddr02 VARCHAR(120) , "
            "CompanyCity VARCHAR(120) , CompanyState VARCHAR(120) , CompanyCountry VARCHAR(120) , "
            "CompanyZip VARCHAR(120) , CompanyWebPage VARCHAR(120) , CompanyContactID INTEGER , "
            "CompanyGLN VARCHAR(13) , stdDBStatusCode INTEGER \n");
  EXPECT_EQ(columns("Master_Contacts"),
            "ContactIDNum BYTES_BLOB(16) , ContactCompanyIDNum BYTES_BLOB(16) , ContactTitle VARCHAR(80) , "
            "ContactName VARCHAR(80) , ContactPhone VARCHAR(40) , ContactFax VARCHAR(40) , "
            "ContactEmail VARCHAR(80) , stdDBStatusCode INTEGER \n");
  EXPECT_EQ(columns("Master_Categories"), "ID BYTES_BLOB(16) , CategoryName VARCHAR(40) , stdDBStatusCode INTEGER \n");
  // The three cost columns have the default -1, which the history test relies on for costs that
  // are missing or no number.
  EXPECT_EQ(columns("Sheet_History"),
            "SheetName VARCHAR(16) , ModelNumber VARCHAR(16) , DashCode VARCHAR(16) , QuoteTime DATETIME , "
            "SheetTitle VARCHAR(80) , stdProductName VARCHAR(80) , stdLastAuthor VARCHAR(16) , "
            "Cost_FOB CURRENCY -1, Cost_Domestic CURRENCY -1, Cost_ELC CURRENCY -1, data BLOB \n");
  EXPECT_EQ(columns("RVVersions"), "VersionType INTEGER , LastEditNum BIGINT \n");
  EXPECT_EQ(columns("RVCheckouts"), "CheckoutID BYTES_BLOB(16) , LastVersion BIGINT \n");

  std::vector<std::string> names;
  TRVDBISAMGlobalDataInterface::GetTableNames(names);
  EXPECT_EQ(names.size(), 7u);
  EXPECT_EQ(data_.GetDataVersion(), 6080);

  // Opening again changes nothing; an older table is brought to its version.
  EXPECT_EQ(data_.CreateTables(), RESULT_OK);
  data_.Close();
  // Makes the stored table look older, with another description and minor version 2 where the
  // program defines 3. CreateTables must notice this, answer RESULT_TABLE_RESTRUCTURED and put
  // both entries right.
  data_.Database().SetTableInfo("Master_Rates", "old", 1, 2);
  EXPECT_EQ(data_.CreateTables(), RESULT_TABLE_RESTRUCTURED);
  EXPECT_EQ(Shell("SELECT description, minor FROM _rvtables WHERE name = 'Master_Rates';"), "Global Rates Table|3\n");
}

TEST_F(GlobalTables, EditVersionCounterAndCheckouts) {
  // GetNextEditVersion returns the number from before the increment, so a caller that asks for n
  // numbers gets the first of its block. The first call also creates the counter row, even with an
  // increment of 0.
  EXPECT_EQ(data_.GetNextEditVersion(0), 0);
  EXPECT_EQ(Shell("SELECT VersionType, LastEditNum FROM RVVersions;"), "1|0\n");
  // The steps are 0 + 5 = 5, then 5 + 2 = 7, and the two calls return 0 and 5.
  EXPECT_EQ(data_.GetNextEditVersion(5), 0);
  EXPECT_EQ(data_.GetNextEditVersion(2), 5);
  EXPECT_EQ(Shell("SELECT LastEditNum FROM RVVersions;"), "7\n");
  data_.RaiseEditVersion(3);  // never lowers
  EXPECT_EQ(Shell("SELECT LastEditNum FROM RVVersions;"), "7\n");
  // The value doesn't fit into 32 bits, so this also shows that the counter is handled as a 64-bit
  // number.
  data_.RaiseEditVersion(10000000000LL);
  EXPECT_EQ(Shell("SELECT LastEditNum FROM RVVersions;"), "10000000000\n");
  try {
    // A negative increment would hand out numbers already used, so it is refused with an
    // exception.
    data_.GetNextEditVersion(-1);
    ADD_FAILURE() << "a negative increment was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "GetNextEditVersion:  CountInc must be >= 0 : -1");
  }

  // In the expected bytes 01020304 becomes 04030201, 0506 becomes 0605 and 0708 becomes 0807,
  // while the last eight bytes keep their order.
  data_.AddCheckout(Guid("{01020304-0506-0708-090A-0B0C0D0E0F10}"));
  // The GUID is its memory layout: the first three parts little-endian.
  EXPECT_EQ(Shell("SELECT hex(CheckoutID), LastVersion FROM RVCheckouts;"),
            "0403020106050807090A0B0C0D0E0F10|9999999999\n");
  // The check-out goes into its own table and adds no second row to the version counter.
  EXPECT_EQ(Shell("SELECT count(*) FROM RVVersions;"), "1\n");
}

// With no counter row stored yet, an UPDATE alone would change nothing, so the value has to be
// inserted.
TEST_F(GlobalTables, RaiseEditVersionOnAFreshDatabaseStoresTheValue) {
  data_.RaiseEditVersion(42);
  EXPECT_EQ(Shell("SELECT VersionType, LastEditNum FROM RVVersions;"), "1|42\n");
  EXPECT_EQ(data_.GetNextEditVersion(1), 42);
}

TEST_F(GlobalTables, AddressSavesReuseADeletedIdenticalCompany) {
  TRVAddressDataGrid grid;
  int row = AddressRow(grid, ctBank, {}, {}, {{"CompanyName", "Acme Bank"}, {"CompanyCity", "Paris"}});
  EXPECT_EQ(data_.SaveAddresses(grid), RESULT_DATA_ADDED);
  // The save has written the new company's ID into the grid row.
  const TGUID acme = grid.GetCompanyID(row);
  ASSERT_FALSE(acme.IsNull());
  // The company type is stored as a GUID too: for ctBank the first byte is 05 and the others are
  // zero.
  EXPECT_EQ(Shell("SELECT hex(CompanyType), CompanyName, CompanyCity, stdDBStatusCode FROM Master_Companies;"),
            "05000000000000000000000000000000|Acme Bank|Paris|1\n");
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Contacts;"), "0\n") << "a contact without text was created";

  // Deleting only sets the status to 2. The row stays, so that the same company can take its ID
  // back later.
  EXPECT_EQ(data_.DeleteAddresses(grid), RESULT_OK);
  EXPECT_EQ(Shell("SELECT stdDBStatusCode FROM Master_Companies;"), "2\n");

  // The same company entered again (other case) takes the stored ID back.
  TRVAddressDataGrid again;
  row = AddressRow(again, ctBank, {}, {}, {{"CompanyName", "ACME BANK"}, {"CompanyCity", "paris"}});
  // The answer is RESULT_OK and not RESULT_DATA_ADDED. The status returns to 1, and the stored
  // spelling stays as it was first entered.
  EXPECT_EQ(data_.SaveAddresses(again), RESULT_OK);
  EXPECT_EQ(again.GetCompanyID(row), acme);
  EXPECT_EQ(Shell("SELECT count(*), CompanyName, stdDBStatusCode FROM Master_Companies;"), "1|Acme Bank|1\n");

  // Another type or another city is another company.
  TRVAddressDataGrid other;
  AddressRow(other, ctFactory, {}, {}, {{"CompanyName", "Acme Bank"}, {"CompanyCity", "Paris"}});
  AddressRow(other, ctBank, {}, {}, {{"CompanyName", "Acme Bank"}, {"CompanyCity", "Lyon"}});
  EXPECT_EQ(data_.SaveAddresses(other), RESULT_DATA_ADDED);
  // The first company plus the two new ones, since type and city are compared as well as the name.
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Companies;"), "3\n");

  // A known company is updated; a null-mark cell leaves its field alone.
  TRVAddressDataGrid update;
  // The row carries a known ID, so it changes that company: the city becomes Nice, and the name is
  // kept because of its null mark.
  AddressRow(update, ctBank, acme, {}, {{"CompanyCity", "Nice"}, {"CompanyName", kNullText}});
  EXPECT_EQ(data_.SaveAddresses(update), RESULT_DATA_UPDATED);
  EXPECT_EQ(Shell("SELECT CompanyName, CompanyCity FROM Master_Companies WHERE hex(CompanyIDNum) = '" + Hex(acme) +
                  "';"),
            "Acme Bank|Nice\n");
}

TEST_F(GlobalTables, ContactsOfAddressRows) {
  TRVAddressDataGrid grid;
  // A contact under a new company gets that company.
  int row = AddressRow(grid, ctVendorLC, {}, {}, {{"CompanyName", "Vendor"}, {"ContactName", "Ann"}});
  // The none GUID leaves companies alone: the contact has no company.
  int lone = AddressRow(grid, ctVendorLC, NoAddressGUID(), {}, {{"CompanyName", "Ignored"}, {"ContactName", "Bob"}});
  EXPECT_EQ(data_.SaveAddresses(grid), RESULT_DATA_ADDED);
  EXPECT_EQ(Shell("SELECT CompanyName FROM Master_Companies;"), "Vendor\n");
  // The shell's answer ends with a line break, which is why the expected text below has none of
  // its own between Ann's company and "Bob".
  const std::string vendorHex = Shell("SELECT hex(CompanyIDNum) FROM Master_Companies;");
  EXPECT_EQ(Shell("SELECT ContactName, hex(ContactCompanyIDNum) FROM Master_Contacts ORDER BY ContactName;"),
            "Ann|" + vendorHex + "Bob|\n");
  // The none GUID must stay in the row and not be replaced by the ID of a new company.
  EXPECT_EQ(grid.GetCompanyID(lone), NoAddressGUID());
  EXPECT_FALSE(grid.GetContactID(row).IsNull());

  // The same contact of the same company is found, not added.
  TRVAddressDataGrid again;
  // The row gives the company by its ID and the contact by name only, in another case, so the save
  // has to look the contact up within that company.
  int r2 = AddressRow(again, 0, grid.GetCompanyID(row), {}, {{"ContactName", "ann"}});
  EXPECT_EQ(data_.SaveAddresses(again), RESULT_OK);
  EXPECT_EQ(again.GetContactID(r2), grid.GetContactID(row));
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Contacts;"), "2\n");

  // Loaded into address lists: fields by name, the active flag, the kind.
  TRVAddressList companies, contacts;
  // The stamp is set before loading because the loaded entries take it over, as the check of
  // vendor->TimeStamp shows.
  companies.SetTimeStamp(100);
  EXPECT_EQ(data_.LoadCompanies(companies), 0);
  EXPECT_EQ(data_.LoadContacts(contacts), 0);
  ASSERT_EQ(companies.Count(), 1);
  auto vendor = companies.GetItem(0);
  EXPECT_EQ(vendor->GetFieldValueByName("CompanyName"), "Vendor");
  EXPECT_EQ(vendor->GetCompanyType(), ctVendorLC);
  EXPECT_EQ(vendor->TimeStamp, 100);
  EXPECT_TRUE(vendor->Active);
  const std::vector<std::string> names = companies.FieldNames();
  // Of the 14 columns of Master_Companies, the ID, the type and the status are not in this list,
  // which leaves 11, in table order.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names.front(), "CompanyTitle");
  EXPECT_EQ(names.back(), "CompanyGLN");
  ASSERT_EQ(contacts.Count(), 2);
  EXPECT_EQ(contacts.GetItem(0)->Kind, akContact);

  // The row in again received the ID of the stored contact from the save above, so this deletes
  // Ann. She is loaded again afterwards, but as inactive.
  data_.DeleteAddresses(again);
  data_.LoadContacts(contacts);
  int ann = contacts.IndexOfID(grid.GetContactID(row));
  ASSERT_GE(ann, 0);
  EXPECT_FALSE(contacts.GetItem(ann)->Active);

  try {
    // Only the company and contact tables can fill an address list, so another table must raise an
    // error instead of giving entries without meaning.
    data_.FillAddressList("Master_Rates", contacts);
    ADD_FAILURE() << "a rate table was read as addresses";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "FillAddressList: Incorrect Address Type");
  }
}

TEST_F(GlobalTables, AFailedAddressSaveKeepsNothing) {
  // Every contact insert fails, after the row's company was stored.
  Shell("CREATE TRIGGER refuse BEFORE INSERT ON Master_Contacts BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  TRVAddressDataGrid grid;
  const int row = AddressRow(grid, ctFactory, {}, {}, {{"CompanyName", "Mill"}, {"ContactName", "Dora"}});
  EXPECT_THROW(data_.SaveAddresses(grid), std::exception);
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Companies;"), "0\n");
  // The grid must be taken back along with the database. An ID left in the row would make the next
  // save treat the company as known, although no such row exists.
  EXPECT_TRUE(grid.GetCompanyID(row).IsNull()) << "the row names a company that was rolled back";
  EXPECT_TRUE(grid.GetContactID(row).IsNull());

  Shell("DROP TRIGGER refuse;");
  // The same grid can be saved once the obstacle is gone, which shows that the failure left
  // nothing behind in the grid or the connection.
  EXPECT_EQ(data_.SaveAddresses(grid), RESULT_DATA_ADDED);
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Companies;"), "1\n");
  EXPECT_EQ(Shell("SELECT ContactName FROM Master_Contacts;"), "Dora\n");
}

TEST_F(GlobalTables, RatesAreStampedReplacedAndRolledBack) {
  TRVRateDataGrid grid;
  // The rates go in with 100 as their date, and the save must replace it by its own time.
  grid.AddRate("Duty", "HTS1", "Duty one", 0.125, 100, 0);
  grid.AddRate("Duty", "HTS2", "Duty two", 0.25, 100, 0);
  grid.AddRate("Freight", "Sea", "By sea", 1200, 100, 0);
  const double before = Norv_NowUTC();
  EXPECT_EQ(data_.SaveRates(grid), RESULT_OK);
  const double after = Norv_NowUTC();
  // The small margin on both sides allows for rounding when the times pass through text. If a rate
  // kept the 100 it was given, it would fall outside the range and the count would be below 3.
  const std::string stamps = Shell("SELECT count(*) FROM Master_Rates WHERE RateDate BETWEEN " + FloatToStr(before - 1e-6) +
                                   " AND " + FloatToStr(after + 1e-6) + " AND stdDBStatusCode = 1;");
  EXPECT_EQ(stamps, "3\n") << "every rate carries the save's UTC time";

  TRVRateDataGrid duty;
  duty.AddRate("Duty", "HTS3", "Duty three", 0.5, 0, 0);
  // Saving a rate sheet replaces that whole sheet: HTS1 and HTS2 disappear because the new grid
  // lacks them. The Freight sheet, not in the grid, is untouched.
  EXPECT_EQ(data_.SaveRates(duty), RESULT_OK);
  EXPECT_EQ(Shell("SELECT RateSheetName, RateFieldName, RateValue FROM Master_Rates ORDER BY _rvkey;"),
            "Duty|HTS3|0.5\nFreight|Sea|1200.0\n");

  TRVRateDataGrid load;
  // A row with only a sheet name asks for that sheet, ignoring case. The load puts the rates found
  // in the place of the request, so the grid ends with one row and not two.
  load.AddRate("freight", "", "", 0, 0, 0);
  EXPECT_EQ(data_.LoadRates(load), RESULT_OK);
  ASSERT_EQ(load.RowCount(), 1);
  EXPECT_EQ(load.GetRateName(0), "Sea");
  EXPECT_EQ(load.GetRateValue(0), 1200);
  TRVRateDataGrid all;
  // A grid without rows asks for the rates of every sheet.
  data_.LoadRates(all);
  EXPECT_EQ(all.RowCount(), 2);

  // A value that is no number fails the save and keeps the stored rates.
  TRVRateDataGrid bad;
  bad.AddRate("Duty", "HTS4", "", 0, 0, 0);
  // Column 3 holds the rate's value. It is set as text to bring in something that can't be
  // converted.
  bad.SetCell(3, 0, "lots");
  EXPECT_THROW(data_.SaveRates(bad), std::exception);
  // A successful save would have replaced HTS3, so finding it here shows that the old Duty rates
  // survived the failure.
  EXPECT_EQ(Shell("SELECT RateFieldName FROM Master_Rates ORDER BY _rvkey;"), "HTS3\nSea\n");
  all.Clear();
  // Reads through the same object that failed, since the shell can only tell what is in the file
  // and not what this connection still sees.
  data_.LoadRates(all);
  EXPECT_EQ(all.RowCount(), 2) << "the cursor kept rows of the rolled-back save";
}

TEST_F(GlobalTables, CategoriesWithTheirChanges) {
  TRVCategoryDataGrid grid;
  // A grid without rows is answered with an error, not with success.
  EXPECT_EQ(data_.UpdateCategories(grid, nullptr), ERROR_GENERICERROR);

  grid.AddCategory({}, "Toys", 1);
  grid.AddCategory({}, "Kid's", 1);
  EXPECT_EQ(data_.UpdateCategories(grid, nullptr), RESULT_DATA_UPDATED);
  EXPECT_EQ(Shell("SELECT CategoryName, stdDBStatusCode FROM Master_Categories ORDER BY CategoryName;"),
            "Kid's|1\nToys|1\n");

  // A name is matched as a value: quotes and SQL in it are just text.
  TRVCategoryDataGrid byName;
  // The row has no ID, so the category is looked up by name and the stored "Kid's" is used. Only
  // the second name is new, which makes three categories.
  byName.AddCategory({}, "Kid's", 1);
  // Pasted into the statement, this text would turn the condition into one that is true for every
  // row.
  byName.AddCategory({}, "x' OR '1'='1", 1);
  EXPECT_EQ(data_.UpdateCategories(byName, nullptr), RESULT_DATA_UPDATED);
  EXPECT_EQ(Shell("SELECT count(*) FROM Master_Categories;"), "3\n");
  TRVCategoryList list;
  data_.LoadCategories(list);
  const int kids = list.IndexOfName("Kid's", true);
  ASSERT_GE(kids, 0);
  // The update has written the stored ID into the row that gave only a name, so the grid can now
  // be searched by that ID.
  EXPECT_GE(byName.FindCategory(list.GetItem(kids)->ID), 0) << "the stored category was not found by its name";

  // Renames and deletions are recorded with the stored names.
  const TGUID toysID = list.GetItem(list.IndexOfName("Toys", true))->ID;
  TRVCategoryDataGrid rename;
  // A known ID with another name is a rename, and the change list gets the old name as well as the
  // new one.
  rename.AddCategory(toysID, "Games", 1);
  TCategoryChangeList changes;
  EXPECT_EQ(data_.UpdateCategories(rename, &changes), RESULT_DATA_UPDATED);
  ASSERT_EQ(changes.Count(), 1);
  EXPECT_EQ(changes.GetItem(0).ChangeType, ccRename);
  EXPECT_EQ(changes.GetItem(0).OldName, "Toys");
  EXPECT_EQ(changes.GetItem(0).NewName, "Games");
  TRVCategoryDataGrid remove;
  // Status 2 asks for deletion. The name is left blank on purpose, so the "Games" recorded as the
  // old name must come from the table.
  remove.AddCategory(toysID, "", 2);
  TCategoryChangeList removed;
  EXPECT_EQ(data_.UpdateCategories(remove, &removed), RESULT_DATA_UPDATED);
  ASSERT_EQ(removed.Count(), 1);
  EXPECT_EQ(removed.GetItem(0).ChangeType, ccDelete);
  EXPECT_EQ(removed.GetItem(0).OldName, "Games");
  // The same row again without a change list: stored, answer 2000.
  EXPECT_EQ(data_.UpdateCategories(remove, nullptr), RESULT_OK);
  // A deleted category is still loaded, marked inactive, and the blank name in the deleting row
  // has not replaced its own.
  data_.LoadCategories(list);
  const int games = list.IndexOfID(toysID);
  ASSERT_GE(games, 0);
  EXPECT_EQ(list.GetItem(games)->Name, "Games");
  EXPECT_FALSE(list.GetItem(games)->Active);
}

// Saves three products of which two count as quoted, checks the plain columns with the shell, then
// unpacks the stored block with Python and compares it with the XML the grid itself writes for the
// row.
TEST_F(GlobalTables, QuotedHistoryHoldsTheRowsProductXml) {
  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
  grid.AddColumn("Master_General", "stdRVStatus", dtInteger);
  grid.AddColumn("Master_General", "stdLastAuthor", dtString);
  grid.AddColumn("Master_General", "stdProductName", dtString);
  grid.AddColumn("Master_General", "Cost_FOB", dtCurrency);
  grid.AddColumn("Master_General", "BrandName", dtString);
  auto add = [&](const std::string& model, const std::string& status, const std::string& cost) {
    int r = grid.AddKeyRow(model, "", true);
    grid.SetCell(grid.IndexOfColumn("*", "stdLastRevised"), r, "45000.5");
    grid.SetCell(grid.IndexOfColumn("*", "stdRVStatus"), r, status);
    grid.SetCell(grid.IndexOfColumn("*", "stdLastAuthor"), r, "ann");
    grid.SetCell(grid.IndexOfColumn("*", "stdProductName"), r, "Kite " + model);
    grid.SetCell(grid.IndexOfColumn("*", "Cost_FOB"), r, cost);
    grid.SetCell(grid.IndexOfColumn("*", "BrandName"), r, "Sky & Sea");
  };
  add("K1", "2", "12.3456");
  add("K2", "1", "5");       // not quoted
  // 258 is 0x102: its low byte is 2, the same as for K1, so the upper byte must not hide that the
  // product is quoted. The cost "n/a" is stored as -1.
  add("K3", "258", "n/a");  // quoted, with a high status byte; no number
  EXPECT_EQ(data_.AddQuoteHistory(grid, "Spring Quote"), RESULT_OK);
  // Cost_Domestic and Cost_ELC have no column in the grid and so show -1. The quote time is the
  // product's stdLastRevised, and the sheet name is the main table of the grid.
  EXPECT_EQ(Shell("SELECT SheetName, ModelNumber, QuoteTime, SheetTitle, stdProductName, stdLastAuthor, Cost_FOB, "
                  "Cost_Domestic, Cost_ELC FROM Sheet_History ORDER BY ModelNumber;"),
            "Master_General|K1|45000.5|Spring Quote|Kite K1|ann|12.3456|-1|-1\n"
            "Master_General|K3|45000.5|Spring Quote|Kite K3|ann|-1|-1|-1\n");

  // The blob is a quick-compressed block with a deflated body.
  const std::string hex = Shell("SELECT hex(data) FROM Sheet_History WHERE ModelNumber = 'K1';");
  // The header is 24 bytes long: a tag of 4, a flag of 4 and two sizes of 8 each, all
  // little-endian. The first size must equal the length of the inflated body that follows the
  // header.
  const std::string xml = Python(
      "import sys, struct, zlib\n"
      "raw = bytes.fromhex(open(sys.argv[1]).read().strip())\n"
      "tag, flag, size, size2 = struct.unpack('<4siqq', raw[:24])\n"
      "assert tag == b'QCMP' and flag == -1, (tag, flag)\n"
      "body = zlib.decompress(raw[24:])\n"
      "assert len(body) == size, (len(body), size)\n"
      "sys.stdout.write(body.decode('latin-1'))\n",
      hex);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
  ASSERT_EQ(xml.substr(0, declaration.size()), declaration);
  std::vector<std::string> lines;
  grid.WriteRowXML(lines, grid.FindProduct("K1", ""), false);
  std::string expected = declaration;
  // Each line ends with "\r\n". The trimming below takes off only the final "\n", so the last "\r"
  // must still be in the stored text.
  for (const std::string& line : lines) expected += line + "\r\n";
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();  // Python output trimmed
  EXPECT_EQ(xml, expected);
  EXPECT_NE(xml.find("<Product modelNumber=\"K1\" dashCode=\"\">"), std::string::npos);
  // The ampersand in the brand name has to be escaped, or the stored text would not be valid XML.
  EXPECT_NE(xml.find("Sky &amp; Sea"), std::string::npos);

  // The same quote again collides on the key: traced and skipped.
  EXPECT_EQ(data_.AddQuoteHistory(grid, "Spring Quote"), RESULT_OK);
  EXPECT_EQ(Shell("SELECT count(*) FROM Sheet_History;"), "2\n");
}

TEST_F(GlobalTables, ExtractGridAddressesFindsTheRowsAddresses) {
  TRVProductDataGrid products;
  products.AddColumn("Master_General", "AddrBankCompany", dtGUID);
  products.AddColumn("Master_General", "AddrBankContact", dtGUID);
  products.AddColumn("Master_General", "AddrManuCompany", dtGUID);
  // The column name is in lower case on purpose: address columns must be recognised in any case.
  products.AddColumn("Master_General", "addrmanucontact", dtGUID);
  const int row = products.AddKeyRow("M", "", true);
  const TGUID bank = Guid("{11111111-2222-3333-4444-555555555555}");
  const TGUID manuContact = Guid("{AAAAAAAA-2222-3333-4444-555555555555}");
  // The bank gets only a company and the manufacturer only a contact, so either of the two IDs
  // alone must be enough for a row in the result.
  products.SetCell(products.IndexOfColumn("*", "AddrBankCompany"), row, GUIDToString(bank));
  products.SetCell(products.IndexOfColumn("*", "addrmanucontact"), row, GUIDToString(manuContact));
  TRVAddressDataGrid addresses;
  ASSERT_TRUE(ExtractGridAddresses(addresses, products, row));
  ASSERT_EQ(addresses.RowCount(), 2);
  int b = -1, m = -1;
  // The order of the extracted rows is not taken for granted: the bank's row number goes to b and
  // the other one to m, whose type is checked below.
  for (int r = 0; r < addresses.RowCount(); ++r) (addresses.GetCompanyType(r) == ctBank ? b : m) = r;
  ASSERT_GE(b, 0);
  ASSERT_GE(m, 0);
  EXPECT_EQ(addresses.GetCompanyID(b), bank);
  EXPECT_TRUE(addresses.GetContactID(b).IsNull());
  EXPECT_EQ(addresses.GetCompanyType(m), ctManufacturer);
  EXPECT_EQ(addresses.GetContactID(m), manuContact);

  TRVProductDataGrid none;
  none.AddKeyRow("M", "", true);
  // A product grid without any address columns yields false, so a caller can tell that there is
  // nothing to save.
  EXPECT_FALSE(ExtractGridAddresses(addresses, none, 0));
}

TEST_F(GlobalTables, MissingGlobalTableRaisesTheTableError) {
  TRVDBISAMDataInterface sheet;
  // SetUp has stored the global tables in this folder, but none of them has been opened through
  // this object. Both calls must then throw and not return an empty grid or a version of 0.
  sheet.SetDirectory(folder_);
  TRVRateDataGrid grid;
  EXPECT_THROW(sheet.LoadRates(grid), std::runtime_error);
  EXPECT_THROW(sheet.GetNextEditVersion(0), std::runtime_error);
}

}  // namespace
}  // namespace rv
