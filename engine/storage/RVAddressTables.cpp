// The operations of TRVDBISAMDataInterface on the address tables
// Master_Companies and Master_Contacts.
#include "core/base/Guid.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/data/DataGridBytes.h"
#include "engine/storage/RVGlobalTableNames.h"
#include "engine/storage/RVDBUtils.h"
#include "engine/storage/RVFieldText.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr int kFirstAddressTextColumn = 3;  // after the two IDs and the company type

bool IsNullMark(const std::string& cell) { return TrimControl(cell) == kNullText; }

bool IsCompanyColumn(const TRVDataColumn& column) { return SameText(column.TableName(), kCompaniesTable); }

// Moves to the first record whose GUID field holds the id; false when none.
bool LocateGuid(db::Table& t, int field, const TGUID& id) {
  for (t.First(); !t.Eof(); t.Next())
    if (GuidOfValue(t.Get(field)) == id) return true;
  return false;
}

// Calls visit (column, cell) for each text cell of the row's side
// (companies or contacts) that is not the null mark, until it answers
// false; false when it did.
template <typename Visit>
bool ForEachSideCell(TRVAddressDataGrid& grid, int row, bool companySide, Visit visit) {
  for (int c = kFirstAddressTextColumn; c < grid.ColumnCount(); ++c) {
    const TRVDataColumn& column = grid.GetColumn(c);
    if (IsCompanyColumn(column) != companySide) continue;
    const std::string cell = grid.GetCell(c, row);
    if (!IsNullMark(cell) && !visit(column, cell)) return false;
  }
  return true;
}

// True when every such cell equals, ignoring case, the current record.
bool SameTexts(TRVAddressDataGrid& grid, int row, db::Table& t, bool companySide) {
  return ForEachSideCell(grid, row, companySide, [&](const TRVDataColumn& column, const std::string& cell) {
    const int f = t.FieldIndex(column.FieldName());
    return f >= 0 && SameText(FieldText(t, f), cell);
  });
}

// Moves to a record whose parent GUID (field 1) is parent and whose texts
// equal the row's; false when none.
bool LocateIdentical(TRVAddressDataGrid& grid, int row, db::Table& t, const TGUID& parent, bool companySide) {
  for (t.First(); !t.Eof(); t.Next())
    if (GuidOfValue(t.Get(1)) == parent && SameTexts(grid, row, t, companySide)) return true;
  return false;
}

bool HasContactText(TRVAddressDataGrid& grid, int row) {
  return !ForEachSideCell(grid, row, false,
                          [](const TRVDataColumn&, const std::string& cell) { return TrimControl(cell).empty(); });
}

// One side of an address row: the company or the contact.
struct TAddressSide {
  db::Table& table;
  int statusField;
  const char* kindName;  // "Company" or "Contact", for the traces
  bool changed = false;
};

// The ID a new (all-zero) address of this side gets: an identical stored
// one, reactivated when it was deleted, or a newly appended record.
TGUID FindOrAddAddress(TRVAddressDataGrid& grid, int row, TAddressSide& side, const TGUID& parent, bool companySide,
                       std::int32_t& result) {
  db::Table& t = side.table;
  if (LocateIdentical(grid, row, t, parent, companySide)) {
    const TGUID id = GuidOfValue(t.Get(0));
    if (t.Get(side.statusField).AsInteger() != kStatusActive) {
      t.Edit();
      t.Set(side.statusField, db::Value::Integer(kStatusActive));
      t.Post(true);
    }
    Norv_DebugStr(std::string("Found Identical ") + side.kindName);
    return id;
  }
  const TGUID id = CreateGUID();
  t.Append();
  t.Set(0, GuidValue(id));
  t.Set(side.statusField, db::Value::Integer(kStatusActive));
  t.Post(true);
  result = RESULT_DATA_ADDED;
  Norv_DebugStr(std::string("Added ") + side.kindName + " index: " + GUIDToString(id));
  side.changed = true;
  return id;
}

// Writes the row's texts of one side into the side's record (located
// by id), with its parent GUID, and posts it.
void WriteAddress(TRVAddressDataGrid& grid, int row, TAddressSide& side, const TGUID& id, bool companySide,
                  const db::Value* parent) {
  db::Table& t = side.table;
  if (!LocateGuid(t, 0, id)) return;
  t.Edit();
  ForEachSideCell(grid, row, companySide, [&](const TRVDataColumn& column, const std::string& cell) {
    const int f = t.FieldIndex(column.FieldName());
    if (f >= 0) SetFieldFromText(t, f, column.DataType, cell);
    return true;
  });
  if (parent) t.Set(1, *parent);
  t.Post(true);
}

void SaveAddressRow(TRVAddressDataGrid& grid, int row, TAddressSide& company, TAddressSide& contact,
                    std::int32_t& result) {
  const TGUID none = NoAddressGUID();
  company.changed = contact.changed = false;
  TGUID companyID = grid.GetCompanyID(row);
  const std::uint8_t type = grid.GetCompanyType(row);
  if (companyID != none && type != 0) {
    if (companyID.IsNull()) {
      companyID = FindOrAddAddress(grid, row, company, MakeCompanyTypeGUID(type), true, result);
      grid.SetCompanyID(row, companyID);
    } else if (LocateGuid(company.table, 0, companyID)) {
      company.changed = true;
      result = RESULT_DATA_UPDATED;
    }
  }
  TGUID contactID = grid.GetContactID(row);
  if (contactID != none) {
    if (contactID.IsNull()) {
      if (HasContactText(grid, row)) {
        contactID = FindOrAddAddress(grid, row, contact, companyID, false, result);
        grid.SetContactID(row, contactID);
      }
    } else if (LocateGuid(contact.table, 0, contactID)) {
      contact.changed = true;
      result = RESULT_DATA_UPDATED;
    }
  }
  if (company.changed) {
    const db::Value typeGuid = GuidValue(MakeCompanyTypeGUID(type));
    WriteAddress(grid, row, company, companyID, true, &typeGuid);
  }
  if (contact.changed) {
    const db::Value parent = GuidValue(companyID);
    WriteAddress(grid, row, contact, contactID, false, companyID != none ? &parent : nullptr);
  }
}

}  // namespace

std::int32_t TRVDBISAMDataInterface::SaveAddresses(TRVAddressDataGrid& grid) {
  db::Table& companies = tables_.FindTable(kCompaniesTable);
  db::Table& contacts = tables_.FindTable(kContactsTable);
  std::int32_t result = RESULT_OK;
  // The rows get the IDs of new addresses as they are stored; a rolled-back
  // save must not leave them naming addresses that do not exist.
  std::vector<std::pair<TGUID, TGUID>> ids;
  for (int r = 0; r < grid.RowCount(); ++r) ids.emplace_back(grid.GetCompanyID(r), grid.GetContactID(r));
  try {
    WriteAtomically([&] {
      OpenTable(companies);
      OpenTable(contacts);
      TAddressSide company{companies, companies.FieldIndex("stdDBStatusCode"), "Company"};
      TAddressSide contact{contacts, contacts.FieldIndex("stdDBStatusCode"), "Contact"};
      if (company.statusField < 0 || contact.statusField < 0)
        throw std::runtime_error("The address tables lack the field stdDBStatusCode");
      for (int r = 0; r < grid.RowCount(); ++r) SaveAddressRow(grid, r, company, contact, result);
    });
  } catch (...) {
    for (int r = 0; r < grid.RowCount(); ++r) {
      const auto& [companyID, contactID] = ids[static_cast<std::size_t>(r)];
      if (grid.GetCompanyID(r) != companyID) grid.SetCompanyID(r, companyID);
      if (grid.GetContactID(r) != contactID) grid.SetContactID(r, contactID);
    }
    throw;
  }
  return result;
}

std::int32_t TRVDBISAMDataInterface::SetAddressesStatus(TRVAddressDataGrid& grid, std::int32_t statusCode) {
  db::Table& companies = tables_.FindTable(kCompaniesTable);
  db::Table& contacts = tables_.FindTable(kContactsTable);
  OpenTable(companies);
  OpenTable(contacts);
  auto mark = [&](db::Table& t, const TGUID& id) {
    if (id.IsNull() || !LocateGuid(t, 0, id)) return;
    t.Edit();
    t.Set(t.FieldIndex("stdDBStatusCode"), db::Value::Integer(statusCode));
    t.Post(true);
  };
  for (int r = 0; r < grid.RowCount(); ++r) {
    mark(companies, grid.GetCompanyID(r));
    mark(contacts, grid.GetContactID(r));
  }
  return RESULT_OK;
}

std::int32_t TRVDBISAMDataInterface::DeleteAddresses(TRVAddressDataGrid& grid) {
  return SetAddressesStatus(grid, kStatusDeleted);
}

std::int32_t TRVDBISAMDataInterface::ReactivateAddresses(TRVAddressDataGrid& grid) {
  return SetAddressesStatus(grid, kStatusActive);
}

std::int32_t TRVDBISAMDataInterface::FillAddressList(const std::string& tableName, TRVAddressList& addressList) {
  addressList.Clear();
  addressList.ClearFieldNames();
  db::Table& t = tables_.FindTable(tableName);
  OpenTable(t);
  std::vector<int> listed;
  for (int f = 2; f < t.FieldCount() - 1; ++f) {
    addressList.AddFieldName(t.Field(f).name);
    listed.push_back(f);
  }
  TRVAddressKind kind;
  if (SameText(tableName, kCompaniesTable))
    kind = akCompany;
  else if (SameText(tableName, kContactsTable))
    kind = akContact;
  else
    throw std::runtime_error("FillAddressList: Incorrect Address Type");
  const int status = t.FieldIndex("stdDBStatusCode");
  const int contactRef = kind == akCompany ? t.FieldIndex("CompanyContactID") : -1;
  const TDateTime stamp = addressList.TimeStamp();
  for (t.First(); !t.Eof(); t.Next()) {
    TRVAddressInfo info = TRVAddressInfo::CreateWith(GuidOfValue(t.Get(0)), GuidOfValue(t.Get(1)), kind);
    for (int f : listed) {
      const std::string& name = t.Field(f).name;
      int at = -1;
      for (int i = 0; i < info.Fields.Count() && at < 0; ++i)
        if (SameText(info.Fields.GetFieldName(i), name)) at = i;
      if (at >= 0)
        info.Fields.SetValue(at, FieldText(t, f));
      else
        info.Fields.AddField("", name, t.Field(f).size, FieldText(t, f), "");
    }
    // The stored contact number fills the first four bytes of the reference.
    if (contactRef >= 0) info.CompanyContactID.D1 = static_cast<std::uint32_t>(t.Get(contactRef).AsInteger());
    info.TimeStamp = stamp;
    info.Active = status >= 0 && t.Get(status).AsInteger() == kStatusActive;
    addressList.Add(std::make_shared<TRVAddressInfo>(std::move(info)));
  }
  addressList.SortByTimeStamp();
  return 0;
}

}  // namespace rv
