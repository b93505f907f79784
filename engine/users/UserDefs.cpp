/*
 * Keeps user and group definitions, turns them into tagged binary records and back, and answers
 * what a user may do. A saved list holds one chunk per definition, a definition may hold a chunk
 * of rights, and that one holds a chunk per database with its sheet lists; loading unpacks the
 * same nesting from the outside in. Permission questions go through GetEffectiveDef, which builds
 * a separate copy of the user's definition and narrows it by the group's. The methods that walk or
 * change the list take Sync(), so a check and the change that depends on it must sit under one
 * lock.
 */
#include "engine/users/UserDefs.h"
#include "core/codes/RequestCodes.h"

#include <algorithm>
#include <tuple>

#include "core/base/DebugTrace.h"
#include "core/base/ListError.h"
#include "core/base/PackedStrings.h"
#include "core/base/PathText.h"
#include "core/base/ProcessUtils.h"
#include "core/base/TextTrim.h"
#include "core/codec/QuickCompress.h"
#include "engine/users/PasswordHash.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr int kCurrentVersion = 5;

bool ContainsIgnoringCase(const std::vector<std::string>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, name); });
}

// ---- chunks -------------------------------------------------------------------

void WriteChunk(TStream& stream, const char* tag, const TMemoryStream& body) {
  // A chunk is four tag bytes, an int32 length and the body. The length counts the body alone, not
  // these eight bytes, and tag must point to at least four characters.
  stream.WriteBuffer(tag, 4);
  stream.WriteI32(static_cast<std::int32_t>(body.Bytes().size()));
  body.SaveToStream(stream);
}

// One tagged piece of a record; the payload is raw bytes that the caller wraps in a stream of its
// own.
struct TChunk {
  std::string tag;
  std::string payload;
};

// The next chunk of an area; a length running past the area's end yields
// the bytes that are there.
bool ReadChunk(TStream& area, TChunk& chunk) {
  // Tag and length take eight bytes, so a shorter rest ends the reading loop quietly instead of
  // raising an error.
  if (area.Remaining() < 8) return false;
  chunk.tag = area.ReadBytes(4);
  const std::int32_t length = area.ReadI32();
  if (length < 0) throw EStreamError("Stream read error: negative chunk length");
  // With a length of 100 and 20 bytes left, the payload is those 20 bytes.
  chunk.payload = area.ReadBytes(std::min<std::int64_t>(length, area.Remaining()));
  return true;
}

// Reads four bytes; when they are not tag, steps back.
bool NextTagIs(TStream& stream, const char* tag) {
  // Used for optional blocks: on false the position is where it was, so the caller can go on
  // reading the next mandatory field.
  if (stream.Remaining() < 4) return false;
  const std::string t = stream.ReadBytes(4);
  if (t == tag) return true;
  stream.Seek(-4, TSeekOrigin::soCurrent);
  return false;
}

}  // namespace

// ---- TIncludeExcludeList -------------------------------------------------------

bool TIncludeExcludeList::Contains(std::string_view name) const { return ContainsIgnoringCase(Items, name); }

// Mode 0 makes Items an include list and mode 1 an exclude list, so an empty list allows nothing
// in mode 0 and everything in mode 1. Any other mode allows nothing.
bool TIncludeExcludeList::IsAllowed(std::string_view name) const {
  if (Mode == 0) return Contains(name);
  if (Mode == 1) return !Contains(name);
  return false;
}

void TIncludeExcludeList::SaveToStream(TStream& stream) const {
  stream.WriteU8(Mode);
  stream.WriteI32(static_cast<std::int32_t>(Items.size()));
  for (const auto& item : Items) {
    // The length goes into a single byte: 256 would be stored as 0 and the reader would take the
    // name's text for the following items.
    if (item.size() > 255) throw EStreamError("Sheet name longer than 255 bytes: " + item.substr(0, 40) + "...");
    stream.WriteU8(static_cast<std::uint8_t>(item.size()));
    stream.WriteBytes(item);
  }
}

void TIncludeExcludeList::LoadFromStream(TStream& stream) {
  Items.clear();
  Mode = stream.ReadU8();
  // The 1 is the smallest size of an item, its length byte alone, against which the count from the
  // stream is checked before memory is reserved.
  const std::size_t count = stream.CheckCount(stream.ReadI32(), 1);
  Items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) Items.push_back(stream.ReadBytes(stream.ReadU8()));
}

// ---- TRVUserDatabaseRights ------------------------------------------------------

namespace {

// The one rule of a sheet's rights; allowed(list) tells whether an include
// or exclude list lets the sheet through, listed(names) whether it is named.
template <class TAllowed, class TListed>
int SheetRightsBits(TAllowed&& allowed, TListed&& listed) {
  // The indexes passed to the callbacks are fixed: 0 view, 1 edit, 2 pictures for allowed; 0
  // obsolete, 1 deleted for listed. View and edit are decided separately, so a sheet let through
  // by the edit and picture lists but not the view list gets srEdit | srPictures without srView.
  int rights = 0;
  if (allowed(0)) rights |= srView;
  if (allowed(1)) {
    rights |= srEdit;
    // Pictures count only where editing is allowed.
    if (allowed(2)) rights |= srPictures;
  }
  // These two bits only report that the sheet is named; they take away none of the rights above.
  if (listed(0)) rights |= srObsolete;
  if (listed(1)) rights |= srDeleted;
  return rights;
}

// The same rule as TIncludeExcludeList::IsAllowed, for a lookup whose result is already known. The
// two must change together, or the index and the plain rights would give different answers.
bool ModeAllows(std::uint8_t mode, bool contained) { return mode == 0 ? contained : mode == 1 && !contained; }

}  // namespace

int TRVUserDatabaseRights::GetSheetRights(std::string_view sheetName) const {
  // The order of both arrays must match the indexes that SheetRightsBits uses.
  const TIncludeExcludeList* lists[] = {&ViewList, &EditList, &PictureList};
  const std::vector<std::string>* names[] = {&ObsoleteSheets, &DeletedSheets};
  return SheetRightsBits([&](int i) { return lists[i]->IsAllowed(sheetName); },
                         [&](int i) { return ContainsIgnoringCase(*names[i], sheetName); });
}

// Copies the names in lower case, so the index does not follow later changes to rights and has to
// be built again after them.
TRVSheetRightsIndex::TRVSheetRightsIndex(const TRVUserDatabaseRights& rights) {
  const auto fold = [](TNames& into, std::uint8_t mode, const std::vector<std::string>& items) {
    into.Mode = mode;
    for (const std::string& item : items) into.Folded.insert(LowerCase(item));
  };
  fold(view_, rights.ViewList.Mode, rights.ViewList.Items);
  fold(edit_, rights.EditList.Mode, rights.EditList.Items);
  fold(pictures_, rights.PictureList.Mode, rights.PictureList.Items);
  // The mode is a filler here: for the obsolete and deleted names only membership is asked.
  fold(obsolete_, 0, rights.ObsoleteSheets);
  fold(deleted_, 0, rights.DeletedSheets);
}

int TRVSheetRightsIndex::GetSheetRights(std::string_view sheetName) const {
  // Folded once per question; each list is then a set lookup instead of a walk through its names
  // as in TRVUserDatabaseRights::GetSheetRights.
  const std::string folded = LowerCase(sheetName);
  const TNames* lists[] = {&view_, &edit_, &pictures_};
  const TNames* names[] = {&obsolete_, &deleted_};
  return SheetRightsBits([&](int i) { return ModeAllows(lists[i]->Mode, lists[i]->Folded.contains(folded)); },
                         [&](int i) { return names[i]->Folded.contains(folded); });
}

void TRVUserDatabaseRights::SaveToStream(TStream& stream, bool withObsolete) const {
  Norv_WritePackedStr(DatabaseName, stream);
  stream.WriteU8(Access);
  // The block is written even when the list is empty, and its tag tells the reader that it is
  // there. Without the block the view list's mode byte follows, and a mode of 0 or 1 cannot be
  // taken for the tag's "O".
  if (withObsolete) {
    stream.WriteBuffer("OBRV", 4);
    Norv_WritePackedStrings(ObsoleteSheets, stream);
  }
  ViewList.SaveToStream(stream);
  EditList.SaveToStream(stream);
  PictureList.SaveToStream(stream);
  // Optional and last, so a record without deleted sheets simply ends after the picture list.
  if (!DeletedSheets.empty()) {
    stream.WriteBuffer("DELS", 4);
    Norv_WritePackedStrings(DeletedSheets, stream);
  }
}

void TRVUserDatabaseRights::LoadFromStream(TStream& stream) {
  DatabaseName = Norv_ReadPackedStr(stream);
  Access = stream.ReadU8();
  if (NextTagIs(stream, "OBRV")) Norv_ReadPackedStrings(ObsoleteSheets, stream);
  ViewList.LoadFromStream(stream);
  EditList.LoadFromStream(stream);
  PictureList.LoadFromStream(stream);
  // Looks at whatever follows the picture list, so the stream should hold this one entry only;
  // TRVUserRights::LoadFromStream gives each entry its own.
  if (NextTagIs(stream, "DELS")) Norv_ReadPackedStrings(DeletedSheets, stream);
}

// ---- TRVUserRights ------------------------------------------------------------------

TRVUserDatabaseRights& TRVUserRights::GetItem(int index) {
  // Checked as an int before the cast, which would turn -1 into a huge index.
  CheckListIndex(index, items_.size());
  return items_[static_cast<std::size_t>(index)];
}

const TRVUserDatabaseRights& TRVUserRights::GetItem(int index) const {
  CheckListIndex(index, items_.size());
  return items_[static_cast<std::size_t>(index)];
}

// Returns -2 for a blank name, -1 when IndexOfDatabase already finds it, else the index of the new
// entry. The entry gets nothing but its name; its access and lists keep their defaults.
int TRVUserRights::AddDatabase(std::string_view name) {
  const std::string n = Trim(name);
  if (n.empty()) return -2;
  if (IndexOfDatabase(n) >= 0) return -1;
  TRVUserDatabaseRights entry;
  entry.DatabaseName = n;
  items_.push_back(std::move(entry));
  return static_cast<int>(items_.size()) - 1;
}

// The extension is removed from the stored name, not from the argument: " main " finds a stored
// "Main.RV5". The result is -1 when there is no match.
int TRVUserRights::IndexOfDatabase(std::string_view name) const {
  const std::string n = Trim(name);
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameText(Norv_RemoveFileExt(items_[i].DatabaseName), n)) return static_cast<int>(i);
  return -1;
}

void TRVUserRights::Delete(int index) {
  CheckListIndex(index, items_.size());
  items_.erase(items_.begin() + index);
}

// Sorts by name and keeps one entry per name, ignoring case. std::unique compares neighbours only,
// so the sort must come first; because it is stable, the entry that stood earlier survives: B, a,
// b becomes a, B. Indexes taken before the call no longer hold.
void TRVUserRights::Collapse() {
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
    return CompareText(a.DatabaseName, b.DatabaseName) < 0;
  });
  items_.erase(std::unique(items_.begin(), items_.end(),
                           [](const auto& a, const auto& b) { return SameText(a.DatabaseName, b.DatabaseName); }),
               items_.end());
}

void TRVUserRights::SaveToStream(TStream& stream, bool withObsolete) const {
  for (const auto& entry : items_) {
    // Each entry is built in memory first, because its length has to be written ahead of it.
    TMemoryStream body;
    entry.SaveToStream(body, withObsolete);
    WriteChunk(stream, "UDBR", body);
  }
}

// Does not clear the list first: an entry that IndexOfDatabase finds is replaced by the one read,
// others are appended, and one with a blank name is dropped. Chunks with another tag are skipped.
void TRVUserRights::LoadFromStream(TStream& payload) {
  TChunk chunk;
  while (ReadChunk(payload, chunk)) {
    if (chunk.tag != "UDBR") continue;
    TMemoryStream body(chunk.payload);
    TRVUserDatabaseRights entry;
    entry.LoadFromStream(body);
    const int index = IndexOfDatabase(entry.DatabaseName);
    if (index >= 0) items_[static_cast<std::size_t>(index)] = std::move(entry);
    else if (!Trim(entry.DatabaseName).empty()) items_.push_back(std::move(entry));
  }
}

// ---- TRVUserDef ---------------------------------------------------------------------

void TRVUserDef::SaveToStream(TStream& stream, bool withObsolete, int version, bool withHeader,
                              bool withPassword) const {
  // A negative version stands for the current one.
  if (version < 0) version = kCurrentVersion;
  if (version != 4 && version != 5) throw EStreamError("User records are written in version 4 or 5");
  TMemoryStream r;
  r.WriteI32(version);
  Norv_WritePackedStr(Name, r);
  // The field is written even when the password is withheld, as an empty text, so the fields after
  // it keep their places.
  Norv_WritePackedStr(withPassword ? Password : std::string(), r);
  r.WriteBool(Administrator);
  r.WriteBool(Enabled);
  r.WriteBool(AllowCustomQuoteCreation);
  r.WriteBool(AllowDatabaseFuncs);
  r.WriteBool(AllowPrefChanges);
  r.WriteBool(AllowMultiItemEdit);
  // Only version 5 has this flag. The condition must match the one in LoadFromStream, or the texts
  // that follow would be read one byte off.
  if (version >= 5) r.WriteBool(AllowAltDefaults);
  Norv_WritePackedStr(FullName, r);
  Norv_WritePackedStr(CompanyName, r);
  Norv_WritePackedStr(Telephone, r);
  Norv_WritePackedStr(Email, r);
  // A definition without rights has no "URGT" chunk; the reader tells the two cases apart by
  // looking for the tag.
  if (Rights.Count() > 0) {
    TMemoryStream rights;
    Rights.SaveToStream(rights, withObsolete);
    WriteChunk(r, "URGT", rights);
  }
  r.WriteBool(IsGroup);
  // A group belongs to no group itself, so its Group is stored empty.
  Norv_WritePackedStr(IsGroup ? std::string() : Group, r);
  if (withHeader) WriteChunk(stream, "USR1", r);
  else r.SaveToStream(stream);
}

// Reads versions older than SaveToStream writes; an unversioned record counts as version 0. A flag
// that the record's version lacks is not touched, so the caller sets its default beforehand, as
// the list loader does with Enabled.
void TRVUserDef::LoadFromStream(TStream& stream, bool versioned) {
  const std::int32_t v = versioned ? stream.ReadI32() : 0;
  Name = Norv_ReadPackedStr(stream);
  Password = Norv_ReadPackedStr(stream);
  auto readGroup = [&] {
    IsGroup = stream.ReadBool();
    // Read for groups too, to move past the field, and cleared afterwards.
    Group = Norv_ReadPackedStr(stream);
    if (IsGroup) Group.clear();
  };
  // Version 3 has the group fields here; from version 4 on they stand at the end of the record.
  if (v == 3) readGroup();
  Administrator = stream.ReadBool();
  if (v >= 1) {
    Enabled = stream.ReadBool();
    AllowCustomQuoteCreation = stream.ReadBool();
    AllowDatabaseFuncs = stream.ReadBool();
    AllowPrefChanges = stream.ReadBool();
  }
  if (v >= 2) AllowMultiItemEdit = stream.ReadBool();
  if (v >= 5) AllowAltDefaults = stream.ReadBool();
  FullName = Norv_ReadPackedStr(stream);
  CompanyName = Norv_ReadPackedStr(stream);
  Telephone = Norv_ReadPackedStr(stream);
  Email = Norv_ReadPackedStr(stream);
  // Eight bytes are a tag and a length. Without a rights chunk these bytes may already be the
  // group fields, for example with a ten-letter group name, so the position is put back when the
  // tag differs.
  if (stream.Remaining() >= 8) {
    const std::int64_t at = stream.Position();
    if (stream.ReadBytes(4) == "URGT") {
      const std::int32_t length = stream.ReadI32();
      TMemoryStream payload(stream.ReadBytes(length));
      Rights.LoadFromStream(payload);
      Rights.Collapse();
    } else {
      stream.SetPosition(at);
    }
  }
  if (v >= 4) readGroup();
  // Not part of the record: every load sets it, whatever it was before.
  AllowMasterEdit = true;
}

// Copies by writing source to a record and reading it back, so a field that is missing from the
// record is not copied. A new field has to be added to SaveToStream and LoadFromStream to be
// carried over here.
void TRVUserDef::Assign(const TRVUserDef& source, bool copyAll) {
  // The identity and contact fields, which a definition keeps when it takes
  // only another's flags and rights.
  const auto identity = [](TRVUserDef& d) {
    return std::tie(d.Name, d.Password, d.FullName, d.CompanyName, d.Telephone, d.Email, d.Group, d.IsGroup);
  };
  // make_tuple copies the values behind the references of identity; references alone would show
  // the loaded fields by the time they are put back.
  const auto kept = std::apply([](const auto&... field) { return std::make_tuple(field...); }, identity(*this));
  TMemoryStream m;
  // Written with obsolete sheets and password, since what is left out here would be lost in the
  // copy. There is no header, because LoadFromStream starts at the version.
  source.SaveToStream(m, true, kCurrentVersion, false, true);
  m.SetPosition(0);
  LoadFromStream(m, true);
  Collapse();
  // Assigning to the tuple of references writes the kept values back into this definition's own
  // fields.
  if (!copyAll) identity(*this) = kept;
}

// Brings the rights in line with the databases that exist: with rights for A and B and the names b
// and C, A is deleted, B stays with its settings and C is added with defaults.
void TRVUserDef::CompareAgainstList(const std::vector<std::string>& names) {
  Collapse();
  // Runs from the end, because Delete moves the later entries down and a forward loop would skip
  // one.
  for (int i = Rights.Count() - 1; i >= 0; --i)
    if (!ContainsIgnoringCase(names, Rights.GetItem(i).DatabaseName)) Rights.Delete(i);
  for (const auto& n : names)
    if (Rights.IndexOfDatabase(n) < 0) Rights.AddDatabase(n);
}

// Appends to list without clearing it; databases with Access 0 are left out.
void TRVUserDef::GetAvailableDatabases(std::vector<std::string>& list) const {
  for (int i = 0; i < Rights.Count(); ++i)
    if (Rights.GetItem(i).Access != 0) list.push_back(Rights.GetItem(i).DatabaseName);
}

// Password may hold a hash or a legacy clear value, and VerifyPassword tells them apart. A
// definition with an empty Password matches no password.
bool TRVUserDef::CheckPassword(std::string_view password) const { return VerifyPassword(password, Password); }

// Each call uses a new salt, so the same password gives a different text every time; compare with
// CheckPassword, not with ==.
void TRVUserDef::SetPassword(std::string_view password) { Password = HashPassword(password); }

// ---- TRVUserDefList ----------------------------------------------------------------------

int TRVUserDefList::AddUser(std::string_view name, std::string_view password) {
  // The trimmed text is what gets hashed. The lambda may hold p by reference because
  // AddUserWithHash calls it before returning.
  const std::string p = Trim(password);
  if (p.empty()) return -2;
  return AddUserWithHash(name, [&p] { return HashPassword(p); });
}

// The hash is made (or fetched) only for a new name: a hash costs tens of
// milliseconds by design.
int TRVUserDefList::AddUserWithHash(std::string_view name, const std::function<std::string()>& hash) {
  const std::string n = Trim(name);
  if (n.empty()) return -2;
  // Held from the name check to Add, so that two callers cannot both find the name free. hash()
  // runs under it too and must not wait for another thread that needs this list.
  TWriteLock lock(Sync());
  if (IndexOfName(n) >= 0) return -1;
  auto def = std::make_shared<TRVUserDef>();
  def->Name = n;
  def->Password = hash();
  def->Enabled = true;
  return Add(std::move(def));
}

// Appends to list, with groups among the names.
void TRVUserDefList::GetNames(std::vector<std::string>& list) const {
  TReadLock lock(Sync());
  for (const auto& d : Items()) list.push_back(d->Name);
}

// The index is sure to fit only while the caller holds Sync() itself; after the return another
// thread may add, remove or sort entries.
int TRVUserDefList::IndexOfName(std::string_view name) const {
  TReadLock lock(Sync());
  for (std::size_t i = 0; i < Items().size(); ++i)
    if (SameText(Items()[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

// Looks for the very object, not for its name: false means that old has been replaced or removed
// since the caller fetched it, and nothing is changed. The new definition takes the same position.
bool TRVUserDefList::Replace(const TRVUserDefPtr& old, TRVUserDefPtr replacement) {
  TWriteLock lock(Sync());
  const auto slot = std::find(Items().begin(), Items().end(), old);
  if (slot == Items().end()) return false;
  *slot = std::move(replacement);
  return true;
}

TRVUserDefPtr TRVUserDefList::FindName(std::string_view name) const {
  return Find([&](const TRVUserDef& d) { return SameText(d.Name, name); });
}

std::unique_ptr<TRVUserDef> TRVUserDefList::GetEffectiveDef(std::string_view name) const {
  // Held to the end, so user and group come from the same state of the list.
  TReadLock lock(Sync());
  const TRVUserDefPtr def = FindName(name);
  if (!def) return nullptr;
  auto effective = std::make_unique<TRVUserDef>();
  // A copy, so narrowing it below does not alter the stored definition.
  effective->Assign(*def, true);
  // One level only: a group has no group applied to it, and the group's own Group is not followed.
  // A blank or unknown group leaves the user's own flags and rights in force.
  const TRVUserDefPtr group = def->IsGroup || Trim(def->Group).empty() ? nullptr : FindName(def->Group);
  if (group && group != def) {
    // A flag holds only when both user and group have it: an administrator in a group without that
    // flag is not one.
    effective->Enabled = def->Enabled && group->Enabled;
    effective->Administrator = def->Administrator && group->Administrator;
    effective->AllowCustomQuoteCreation = def->AllowCustomQuoteCreation && group->AllowCustomQuoteCreation;
    effective->AllowDatabaseFuncs = def->AllowDatabaseFuncs && group->AllowDatabaseFuncs;
    effective->AllowPrefChanges = def->AllowPrefChanges && group->AllowPrefChanges;
    effective->AllowMultiItemEdit = def->AllowMultiItemEdit && group->AllowMultiItemEdit;
    effective->AllowAltDefaults = def->AllowAltDefaults && group->AllowAltDefaults;
    // The group's rights replace the user's own entirely; they are not merged.
    effective->Rights = group->Rights;
  }
  return effective;
}

// The answers differ by the first check that fails: user unknown, database not among the rights,
// database listed but with Access 0.
int TRVUserDefList::CheckDatabaseAccess(std::string_view userName, std::string_view databaseName) const {
  const auto def = GetEffectiveDef(userName);
  if (!def) return ERROR_INVALIDUSER;
  const int index = def->Rights.IndexOfDatabase(databaseName);
  if (index < 0) return ERROR_INVALID_DATABASE;
  return def->Rights.GetItem(index).Access != 0 ? RESULT_OK : ERROR_DATABASE_INACCESSIBLE;
}

int TRVUserDefList::CheckAdministrator(std::string_view userName) const {
  const auto def = GetEffectiveDef(userName);
  if (!def) return ERROR_INVALIDUSER;
  return def->Administrator ? RESULT_OK : ERROR_NOADMINRIGHTS;
}

// Returns 0, no rights at all, for an unknown user or a database that is unlisted or has Access 0,
// before any sheet list is read. Each call copies the whole definition; for many sheets of one
// database, build one TRVSheetRightsIndex from the effective rights instead.
int TRVUserDefList::GetSheetRights(std::string_view userName, std::string_view databaseName,
                                   std::string_view sheetName) const {
  const auto def = GetEffectiveDef(userName);
  if (!def) return 0;
  const int index = def->Rights.IndexOfDatabase(databaseName);
  if (index < 0 || def->Rights.GetItem(index).Access == 0) return 0;
  return def->Rights.GetItem(index).GetSheetRights(sheetName);
}

bool TRVUserDefList::CheckLogOn(std::string_view userName, std::string_view password) const {
  const TRVUserDefPtr def = FindName(userName);
  const auto effective = GetEffectiveDef(userName);
  // Enabled comes from the effective definition, so a disabled group locks out its members, while
  // the password is the user's own. Groups themselves cannot log on.
  return def && effective && effective->Enabled && !def->IsGroup && def->CheckPassword(password);
}

// Puts groups before users, each sorted by name, and keeps the first of equal names. A group and a
// user may share a name. Earlier indexes no longer hold afterwards.
void TRVUserDefList::Normalize() {
  TWriteLock lock(Sync());
  auto& items = Items();
  std::stable_sort(items.begin(), items.end(), [](const TRVUserDefPtr& a, const TRVUserDefPtr& b) {
    if (a->IsGroup != b->IsGroup) return a->IsGroup;
    return CompareText(a->Name, b->Name) < 0;
  });
  // Runs i from size - 1 down to 1, so i - 1 is valid and an erase does not disturb the pairs
  // still to come; lists of 0 or 1 entries skip the loop.
  for (std::size_t i = items.size(); i-- > 1;)
    if (SameText(items[i]->Name, items[i - 1]->Name) && items[i]->IsGroup == items[i - 1]->IsGroup)
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  for (auto& d : items) d->Collapse();
}

// For definitions that arrived without passwords: an empty one is filled from the entry of the
// same name in stored, a given one stays. A name that stored lacks keeps its empty password and
// cannot log on with it.
void TRVUserDefList::KeepStoredPasswords(const TRVUserDefList& stored) {
  TWriteLock lock(Sync());
  for (auto& d : Items()) {
    if (!d->Password.empty()) continue;
    if (const TRVUserDefPtr old = stored.FindName(d->Name)) d->Password = old->Password;
  }
}

void TRVUserDefList::HashClearPasswords() {
  TWriteLock lock(Sync());
  // Values that already are hashes are skipped, so a second run changes nothing. Passing the field
  // to its own setter works because the new hash is complete before it is assigned.
  for (auto& d : Items())
    if (!d->Password.empty() && !IsPasswordHash(d->Password)) d->SetPassword(d->Password);
}

void TRVUserDefList::SaveToStream(TStream& stream, bool withObsolete, int version, bool compressed,
                                  bool withPasswords) {
  // Saving sorts and cleans up this list itself, not a copy.
  Normalize();
  TWriteLock lock(Sync());
  if (Items().empty()) return;
  TMemoryStream body;
  for (const auto& d : Items()) {
    // The hidden user is left out of the output but still counts as an entry: a list with that
    // user alone is written as a header with length 0, not as nothing.
    if (!HiddenUserName.empty() && SameText(d->Name, HiddenUserName)) continue;
    d->SaveToStream(body, withObsolete, version, true, withPasswords);
  }
  TMemoryStream whole;
  whole.WriteBuffer("ULST", 4);
  whole.WriteI32(static_cast<std::int32_t>(body.Bytes().size()));
  body.SaveToStream(whole);
  if (compressed) QuickCompressStream(whole, stream, true, kQuickCompressDefaultMinimum);
  else whole.SaveToStream(stream);
}

void TRVUserDefList::LoadFromStream(TStream& stream, bool compressed) {
  const std::int64_t start = Norv_PerfCounter();
  // An empty list is written as nothing at all (compressed or not), so a
  // reply with no bytes is an empty list, not a damaged one.
  if (stream.Remaining() == 0) {
    TWriteLock lock(Sync());
    Clear();
    return;
  }
  TMemoryStream inflated;
  TStream* source = &stream;
  if (compressed) {
    QuickDecompressStream(stream, inflated);
    inflated.SetPosition(0);
    source = &inflated;
  }
  if (source->Remaining() < 4 || source->ReadBytes(4) != "ULST") throw EStreamError("Stream is not TRVUserList.");
  // Cuts out exactly the list's own bytes, so the chunk loop cannot run into data that follows it
  // in the stream.
  TMemoryStream area(source->ReadBytes(source->ReadI32()));
  // Every definition is read whole into a list of its own; the list is
  // replaced only when the whole stream was read.
  std::vector<TRVUserDefPtr> loaded;
  int chunks = 0;
  TChunk chunk;
  while (ReadChunk(area, chunk)) {
    ++chunks;
    if (chunk.tag != "USER" && chunk.tag != "USR1") continue;
    auto def = std::make_shared<TRVUserDef>();
    // Set before loading, because a "USER" record has no version and therefore no Enabled field;
    // it would otherwise depend on the default.
    def->Enabled = true;
    TMemoryStream payload(chunk.payload);
    def->LoadFromStream(payload, chunk.tag == "USR1");
    loaded.push_back(std::move(def));
  }
  {
    // Clearing and refilling share one write lock, so a reader under Sync() sees the old list or
    // the new one, not a half-filled one.
    TWriteLock lock(Sync());
    Clear();
    for (auto& d : loaded) Add(std::move(d));
  }
  Norv_DebugFmt(true, "%d => %f", chunks, Norv_PerfElapsedMs(start, 0));
}

}  // namespace rv
