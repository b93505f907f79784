// The address book of a database: companies (vendors, manufacturers,
// factories, agents, banks and the like) and their contacts.  Products point
// to them by identifier.  The engine holds one company list and one contact
// list per database, and a client asks for the entries changed since its time
// stamp.
//
// Binary forms (little-endian; a GUID is its 16-byte memory layout):
//   field list  int32 version 1 | int32 count | per field: Caption,
//               FieldName (word strings) | int32 MaxLength | Value,
//               EditMask (word strings)
//   address     ID | TypeOrCompanyID | TimeStamp double | Active byte
//               | Kind byte | field list
//   list        int32 version 1 | TimeStamp double | byte count of field
//               names | the names as packed strings | int32 count
//               | the addresses
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/Guid.h"
#include "core/base/RecordLists.h"
#include "core/data/TimeStampedList.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {

// {99999999-9999-9999-9999-999999999999}: the identifier that means "no
// address" (the all-zero GUID names a new one).
TGUID NoAddressGUID();

class ERVAddressException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum TRVAddressKind : std::uint8_t { akCompany = 0, akContact = 1 };

// One editable text field of an address.
struct TRVAddressField {
  std::string Caption;    // label in the address editor; may be empty
  std::string FieldName;  // the column of the address table
  std::int32_t MaxLength = 0;
  std::string Value;
  std::string EditMask;   // input mask of the editor; mostly empty
};

class TRVAddressFieldList : public TvknRecordList<TRVAddressField> {
public:
  int AddField(const std::string& caption, const std::string& fieldName, std::int32_t maxLength,
               const std::string& value, const std::string& editMask);
  // Caption, field name, maximum length and value of each source field; the
  // edit masks stay empty.
  void Assign(const TRVAddressFieldList& source);
  // A copy of the first field of that name (ignoring ASCII case); an empty
  // record when there is none.
  TRVAddressField FindField(const std::string& fieldName) const;

  // Each raises EListError outside the list.
  const std::string& GetCaption(int index) const { return At(index).Caption; }
  const std::string& GetFieldName(int index) const { return At(index).FieldName; }
  std::int32_t GetMaxLength(int index) const { return At(index).MaxLength; }
  const std::string& GetEditMask(int index) const { return At(index).EditMask; }
  const std::string& GetValue(int index) const { return At(index).Value; }
  void SetValue(int index, const std::string& text) { At(index).Value = text; }

  void SaveToStream(TStream& stream) const;
  // Clears, then reads the form; the edit masks read are not kept.  Counts
  // and lengths are checked against the bytes left (EStreamError).
  void LoadFromStream(TStream& stream);
};

// One company or one contact.
class TRVAddressInfo {
public:
  // Company: the company-type GUID; contact: the owning company's ID.
  TGUID TypeOrCompanyID;
  TGUID ID;  // the entry's own identifier
  TRVAddressFieldList Fields;
  bool Active = true;  // false once deleted or deactivated
  TDateTime TimeStamp = 0;
  TRVAddressKind Kind = akCompany;
  // Company only: its main contact, set by the database loader.
  TGUID CompanyContactID;

  // An entry of that kind with the kind's fields defined and empty:
  // field 0 the display title, field 1 the name.
  static TRVAddressInfo CreateWith(const TGUID& id, const TGUID& typeOrCompanyID, TRVAddressKind kind);

  // Identifiers, time stamp, Active, Kind and the fields (edit masks
  // empty); CompanyContactID stays.
  void Assign(const TRVAddressInfo& source);

  // A company's ID, or a contact's owning company.
  const TGUID& GetCompanyID() const { return Kind == akCompany ? ID : TypeOrCompanyID; }
  // The same as GetCompanyID: the identifier address rows are keyed by.
  const TGUID& GetID() const { return GetCompanyID(); }
  // A contact's ID, or a company's main contact.
  const TGUID& GetContactID() const { return Kind == akContact ? ID : CompanyContactID; }
  // Raise ERVAddressException for a contact.
  std::uint8_t GetCompanyType() const;
  const TGUID& GetCompanyTypeGUID() const;

  int FieldCount() const { return Fields.Count(); }
  // Empty past the last field.
  std::string GetFieldValue(int index) const;
  std::string GetFieldValueByName(const std::string& fieldName) const;
  // Field 0 unless it is empty, else field 1.
  std::string GetDisplayName() const;
  // Sets field 0 (EListError without fields).
  void SetDisplayName(const std::string& text) { Fields.SetValue(0, text); }
  std::string GetName() const { return GetFieldValue(1); }

  void SaveToStream(TStream& stream) const;
  // Replaces identifiers, time stamp, flags, kind and fields;
  // CompanyContactID stays.  A damaged stream raises EStreamError and
  // leaves the entry as it was.
  void LoadFromStream(TStream& stream);
};

class TRVAddressList : public TRVTimeStampedList<TRVAddressInfo> {
public:
  // The column names of the database's address table after the two
  // identifiers.
  std::vector<std::string> FieldNames() const;
  void AddFieldName(const std::string& name);
  void ClearFieldNames();

  // Appends an entry of that kind with zero identifiers and answers it.
  std::shared_ptr<TRVAddressInfo> AddNew(TRVAddressKind kind);
  // The entry at index; it stays valid after the list changes (AddOrUpdate
  // replaces an entry rather than changing it).  EListError outside the
  // list.
  std::shared_ptr<TRVAddressInfo> GetItem(int index) const { return Get(index); }
  // -1 when absent or for the all-zero ID.
  int IndexOfID(const TGUID& id) const;
  // The first active entry whose TypeOrCompanyID is parentID: the first
  // active company of a type, or the first active contact of a company.
  int IndexOfActiveByParentID(const TGUID& parentID) const;
  // Deletes the entry of that ID if there is one; 0 in every case.
  int DeleteByID(const TGUID& id);
  // Copies the address into the entry of its ID (or a new one), then sorts
  // by time stamp; true.
  bool AddOrUpdate(const TRVAddressInfo& address);
  // Becomes copies of the source's entries stamped later than since, with
  // the source's field names and time stamp, sorted by time stamp.
  void AssignChangedSince(const TRVAddressList& source, TDateTime since);

  // By display name ignoring ASCII case.
  void SortByName();
  // By ascending time stamp.
  void SortByTimeStamp();

  // Raises ERVAddressException, writing nothing, for more than 255 field
  // names (the form counts them in one byte).
  void SaveToStream(TStream& stream) const;
  // Clears, reads every entry and sorts by time stamp.  A damaged stream
  // raises EStreamError and leaves the list as it was.
  void LoadFromStream(TStream& stream);

  // One line per field of the entry at index, in field order: the field as
  // an element holding its escaped value when the trimmed value is not
  // empty; else, with includeEmpty, an empty-element tag (never for
  // CompanyContactID).
  void AddressToXML(std::vector<std::string>& lines, int index, bool includeEmpty) const;

private:
  int IndexOfIDLocked(const TGUID& id) const;
  void SortByTimeStampLocked();

  std::vector<std::string> fieldNames_;
};

}  // namespace rv
