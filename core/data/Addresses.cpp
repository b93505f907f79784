/*
 * Keeps companies and contacts as shared entries in a locked list and moves them to and from
 * streams and XML. An entry owns a field list whose first two positions are the title and the
 * name. List methods take the lock themselves, while the helpers ending in Locked expect the
 * caller to hold it. Loading decodes into temporaries first and replaces the old contents only
 * once everything was read.
 */
#include "core/data/Addresses.h"

#include <algorithm>

#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "core/data/GridXml.h"
#include "core/data/RVConstants.h"
#include "core/xml/XmlEntities.h"
#include "platform/text/AsciiCase.h"

namespace rv {

TGUID NoAddressGUID() {
  TGUID guid;
  guid.D1 = 0x99999999;
  guid.D2 = guid.D3 = 0x9999;
  guid.D4.fill(0x99);
  return guid;
}

namespace {

constexpr std::int32_t kFormVersion = 1;
// Four empty word strings (two bytes each) and the maximum length.
constexpr std::size_t kMinFieldBytes = 4 * 2 + 4;
// Two GUIDs, the time stamp, two bytes and an empty field list.
constexpr std::size_t kMinAddressBytes = 16 + 16 + 8 + 1 + 1 + 8;
// The list's stream form counts the names in one byte.
constexpr std::size_t kMaxFieldNames = 255;

struct TFieldDefinition {
  const char* Caption;
  const char* FieldName;
  std::int32_t MaxLength;
  const char* EditMask;
};

// Order matters: GetDisplayName and GetName read fields 0 and 1 by position, so the title and the
// name must stay first here and in kContactFields.
constexpr TFieldDefinition kCompanyFields[] = {
    {"Display Name", "CompanyTitle", 40, ""},     {"Company", "CompanyName", 120, ""},
    {"Address", "CompanyAddr01", 120, ""},        {"", "CompanyAddr02", 120, ""},
    {"City", "CompanyCity", 120, ""},             {"State", "CompanyState", 120, ""},
    {"Country", "CompanyCountry", 120, ""},       {"Postal Code\\Zip", "CompanyZip", 120, ""},
    {"WebPage", "CompanyWebPage", 120, ""},       {"GLN", "CompanyGLN", 13, "999999999999-9;0; "},
};

constexpr TFieldDefinition kContactFields[] = {
    {"Display Name", "ContactTitle", 40, ""}, {"Contact", "ContactName", 40, ""},
    {"Telephone", "ContactPhone", 20, ""},    {"Fax", "ContactFax", 20, ""},
    {"Email", "ContactEmail", 40, ""},
};

}  // namespace

// ---- TRVAddressFieldList -----------------------------------------------------

int TRVAddressFieldList::AddField(const std::string& caption, const std::string& fieldName, std::int32_t maxLength,
                                  const std::string& value, const std::string& editMask) {
  return AddRecord({caption, fieldName, maxLength, value, editMask});
}

void TRVAddressFieldList::Assign(const TRVAddressFieldList& source) {
  // Without this test, Clear would empty the source before it was copied.
  if (&source == this) return;
  Clear();
  for (const auto& field : source.records_) AddField(field.Caption, field.FieldName, field.MaxLength, field.Value, "");
}

TRVAddressField TRVAddressFieldList::FindField(const std::string& fieldName) const {
  for (const auto& field : records_)
    if (SameText(field.FieldName, fieldName)) return field;
  return {};
}

void TRVAddressFieldList::SaveToStream(TStream& stream) const {
  stream.WriteI32(kFormVersion);
  stream.WriteI32(Count());
  for (const auto& field : records_) {
    Norv_WriteWordStr(field.Caption, stream);
    Norv_WriteWordStr(field.FieldName, stream);
    stream.WriteI32(field.MaxLength);
    Norv_WriteWordStr(field.Value, stream);
    Norv_WriteWordStr(field.EditMask, stream);
  }
}

void TRVAddressFieldList::LoadFromStream(TStream& stream) {
  stream.ReadI32();  // the version; there has only ever been one
  // Each field takes at least 12 bytes, so a count of 1000 needs 12000 bytes left in the stream.
  // The assignment happens after the last field was read, so an error on the way keeps the old
  // records.
  records_ = ReadCountedItems(stream, kMinFieldBytes, [](TStream& s) {
    TRVAddressField field;
    field.Caption = Norv_ReadWordStr(s);
    field.FieldName = Norv_ReadWordStr(s);
    field.MaxLength = s.ReadI32();
    field.Value = Norv_ReadWordStr(s);
    // Skipping this read would make the next field start in the middle of the mask.
    Norv_ReadWordStr(s);  // the edit mask travels but is not kept
    return field;
  });
}

// ---- TRVAddressInfo ----------------------------------------------------------

TRVAddressInfo TRVAddressInfo::CreateWith(const TGUID& id, const TGUID& typeOrCompanyID, TRVAddressKind kind) {
  TRVAddressInfo info;
  info.ID = id;
  info.TypeOrCompanyID = typeOrCompanyID;
  info.Kind = kind;
  if (kind == akCompany)
    for (const auto& f : kCompanyFields) info.Fields.AddField(f.Caption, f.FieldName, f.MaxLength, "", f.EditMask);
  else
    for (const auto& f : kContactFields) info.Fields.AddField(f.Caption, f.FieldName, f.MaxLength, "", f.EditMask);
  return info;
}

// CompanyContactID is not copied, so the target keeps its own; AddOrUpdate builds on that.
void TRVAddressInfo::Assign(const TRVAddressInfo& source) {
  if (&source == this) return;
  TypeOrCompanyID = source.TypeOrCompanyID;
  ID = source.ID;
  TimeStamp = source.TimeStamp;
  Active = source.Active;
  Kind = source.Kind;
  Fields.Assign(source.Fields);
}

std::uint8_t TRVAddressInfo::GetCompanyType() const {
  // For a contact, TypeOrCompanyID holds the owning company's ID, from which no type can be taken.
  if (Kind != akCompany) throw ERVAddressException("Can only get CompanyType for Company Address Info.");
  return CompanyTypeOfGUID(TypeOrCompanyID);
}

const TGUID& TRVAddressInfo::GetCompanyTypeGUID() const {
  if (Kind != akCompany) throw ERVAddressException("Can only get CompanyTypeGUID for Company Address Info.");
  return TypeOrCompanyID;
}

std::string TRVAddressInfo::GetFieldValue(int index) const {
  // The range test lets GetDisplayName and GetName give an empty string for an entry without
  // fields, where Fields.GetValue alone would raise EListError.
  return index >= 0 && index < Fields.Count() ? Fields.GetValue(index) : std::string();
}

std::string TRVAddressInfo::GetFieldValueByName(const std::string& fieldName) const {
  return Fields.FindField(fieldName).Value;
}

std::string TRVAddressInfo::GetDisplayName() const {
  std::string title = GetFieldValue(0);
  return title.empty() ? GetFieldValue(1) : title;
}

void TRVAddressInfo::SaveToStream(TStream& stream) const {
  WriteGUID(stream, ID);
  WriteGUID(stream, TypeOrCompanyID);
  stream.WriteDouble(TimeStamp);
  stream.WriteU8(Active ? 1 : 0);
  stream.WriteU8(Kind);
  Fields.SaveToStream(stream);
}

void TRVAddressInfo::LoadFromStream(TStream& stream) {
  // Everything is read into locals in the order SaveToStream writes it, and the members change
  // only after the last read, so a stream that breaks off leaves the entry whole.
  const TGUID id = ReadGUID(stream);
  const TGUID parent = ReadGUID(stream);
  const TDateTime stamp = stream.ReadDouble();
  const bool active = stream.ReadBool();
  // Any byte other than 1 is taken as a company.
  const TRVAddressKind kind = stream.ReadU8() == akContact ? akContact : akCompany;
  TRVAddressFieldList fields;
  fields.LoadFromStream(stream);
  ID = id;
  TypeOrCompanyID = parent;
  TimeStamp = stamp;
  Active = active;
  Kind = kind;
  Fields = std::move(fields);
}

// ---- TRVAddressList ----------------------------------------------------------

std::vector<std::string> TRVAddressList::FieldNames() const {
  TReadLock lock(Sync());
  return fieldNames_;
}

void TRVAddressList::AddFieldName(const std::string& name) {
  TWriteLock lock(Sync());
  fieldNames_.push_back(name);
}

void TRVAddressList::ClearFieldNames() {
  TWriteLock lock(Sync());
  fieldNames_.clear();
}

std::shared_ptr<TRVAddressInfo> TRVAddressList::AddNew(TRVAddressKind kind) {
  auto entry = std::make_shared<TRVAddressInfo>(TRVAddressInfo::CreateWith({}, {}, kind));
  Add(entry);
  return entry;
}

// The caller must hold the list's lock; methods that already hold it for writing search through
// this instead of IndexOfID, which would lock again. The all-zero ID never matches, because
// several new entries may carry it at once.
int TRVAddressList::IndexOfIDLocked(const TGUID& id) const {
  if (id.IsNull()) return -1;
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->ID == id) return static_cast<int>(i);
  return -1;
}

int TRVAddressList::IndexOfID(const TGUID& id) const {
  TReadLock lock(Sync());
  return IndexOfIDLocked(id);
}

int TRVAddressList::IndexOfActiveByParentID(const TGUID& parentID) const {
  TReadLock lock(Sync());
  const auto& items = Items();
  // Finds the first match in the current order, which is the oldest stamp after a sort by time
  // stamp. Unlike the search by ID, an all-zero parentID is compared like any other value.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->Active && items[i]->TypeOrCompanyID == parentID) return static_cast<int>(i);
  return -1;
}

int TRVAddressList::DeleteByID(const TGUID& id) {
  TWriteLock lock(Sync());
  const int index = IndexOfIDLocked(id);
  // An all-zero ID gives index -1, so entries without an identifier are not removed here.
  if (index >= 0) Items().erase(Items().begin() + index);
  return 0;
}

bool TRVAddressList::AddOrUpdate(const TRVAddressInfo& address) {
  // Search and replacement share one write lock, so two calls with the same new ID cannot both
  // append an entry. An address with the all-zero ID is appended each time.
  TWriteLock lock(Sync());
  const int index = IndexOfIDLocked(address.ID);
  // A changed copy replaces the entry, so one a reader holds stays as it was.
  auto entry = index >= 0 ? std::make_shared<TRVAddressInfo>(*Items()[static_cast<std::size_t>(index)])
                          : std::make_shared<TRVAddressInfo>();
  // Assign leaves CompanyContactID alone, so a replaced entry carries over the one copied from its
  // predecessor.
  entry->Assign(address);
  if (index >= 0)
    Items()[static_cast<std::size_t>(index)] = std::move(entry);
  else
    Items().push_back(std::move(entry));
  // Sorting can move entries, so an index obtained before this call may now name another entry.
  SortByTimeStampLocked();
  return true;
}

void TRVAddressList::AssignChangedSince(const TRVAddressList& source, TDateTime since) {
  // Besides sparing the list from being cleared, this avoids locking the same object twice.
  if (&source == this) return;
  TWriteLock lock(Sync());
  TReadLock sourceLock(source.Sync());
  Items().clear();
  fieldNames_ = source.fieldNames_;
  timeStamp_ = source.timeStamp_;
  for (const auto& entry : source.Items())
    if (entry->TimeStamp > since) {
      auto copy = std::make_shared<TRVAddressInfo>();
      copy->Assign(*entry);
      Items().push_back(std::move(copy));
    }
  SortByTimeStampLocked();
}

void TRVAddressList::SortByName() {
  TWriteLock lock(Sync());
  // Entries with equal names keep their relative order. The name order lasts only until the next
  // call that sorts by time stamp, such as AddOrUpdate.
  std::stable_sort(Items().begin(), Items().end(), [](const TItem& a, const TItem& b) {
    return CompareText(a->GetDisplayName(), b->GetDisplayName()) < 0;
  });
}

// The caller must hold the write lock. The sort is stable, so entries with equal stamps keep their
// order.
void TRVAddressList::SortByTimeStampLocked() {
  std::stable_sort(Items().begin(), Items().end(),
                   [](const TItem& a, const TItem& b) { return a->TimeStamp < b->TimeStamp; });
}

void TRVAddressList::SortByTimeStamp() {
  TWriteLock lock(Sync());
  SortByTimeStampLocked();
}

void TRVAddressList::SaveToStream(TStream& stream) const {
  // Held to the end, so the counts written agree with the names and entries that follow them.
  TReadLock lock(Sync());
  if (fieldNames_.size() > kMaxFieldNames)
    throw ERVAddressException("The address list has " + std::to_string(fieldNames_.size()) +
                              " field names; its stream form holds at most 255.");
  stream.WriteI32(kFormVersion);
  stream.WriteDouble(timeStamp_);
  stream.WriteU8(static_cast<std::uint8_t>(fieldNames_.size()));
  for (const auto& name : fieldNames_) Norv_WritePackedStr(name, stream);
  stream.WriteI32(static_cast<std::int32_t>(Items().size()));
  for (const auto& entry : Items()) entry->SaveToStream(stream);
}

void TRVAddressList::LoadFromStream(TStream& stream) {
  stream.ReadI32();  // the version, read and not checked
  const TDateTime stamp = stream.ReadDouble();
  const std::size_t nameCount = stream.ReadU8();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < nameCount; ++i) names.push_back(Norv_ReadPackedStr(stream));
  // An address takes at least 50 bytes, so a count of 3 needs 150 bytes left.
  std::vector<TItem> loaded = ReadCountedItems(stream, kMinAddressBytes, [](TStream& s) {
    auto entry = std::make_shared<TRVAddressInfo>();
    entry->LoadFromStream(s);
    return entry;
  });
  // Locked only now, so readers can use the old list while the stream is decoded, and a read error
  // leaves it untouched.
  TWriteLock lock(Sync());
  Items() = std::move(loaded);
  fieldNames_ = std::move(names);
  timeStamp_ = stamp;
  SortByTimeStampLocked();
}

void TRVAddressList::AddressToXML(std::vector<std::string>& lines, int index, bool includeEmpty) const {
  const auto entry = Get(index);
  for (int i = 0; i < entry->Fields.Count(); ++i) {
    const std::string& fieldName = entry->Fields.GetFieldName(i);
    const std::string& value = entry->Fields.GetValue(i);
    const std::string element = GridXMLElementName(fieldName);
    // Trimming only decides whether there is a value; the text is written with its outer blanks. A
    // value of blanks alone counts as empty.
    if (!Trim(value).empty()) {
      std::string line = "<" + element + ">";
      AppendXMLEscapeText(line, value);
      lines.push_back(line + "</" + element + ">");
    } else if (includeEmpty && !SameText(fieldName, "CompanyContactID")) {
      lines.push_back("<" + element + "/>");
    }
  }
}

}  // namespace rv
