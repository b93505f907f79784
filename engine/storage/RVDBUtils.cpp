/*
 * Translates between column types and field types, and opens, posts, repairs and rebuilds tables
 * on top of the database layer. The small open, post, edit and close helpers look at the table's
 * state first, so callers need not track it. For a rebuild, TableDescFromDefs produces the wanted
 * structure, SameStructure decides whether the records must move at all, and the database then
 * copies them by a map from new to old fields.
 */
#include "engine/storage/RVDBUtils.h"

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"

#include <stdexcept>

namespace rv {

using db::FieldType;

// The map is not reversible everywhere: dtXML and dtMemo both become ftMemo, which
// FieldTypeToRVDataType reads back as dtMemo.
FieldType RVDataTypeToFieldType(TRVDataType dataType) {
  switch (dataType) {
    case dtString:
      return FieldType::ftString;
    case dtInteger:
      return FieldType::ftInteger;
    case dtBoolean:
      return FieldType::ftBoolean;
    case dtFloat:
      return FieldType::ftFloat;
    case dtCurrency:
      return FieldType::ftCurrency;
    case dtDateTime:
      return FieldType::ftDateTime;
    case dtPicture:
      return FieldType::ftGraphic;
    case dtMemo:
    case dtXML:
      return FieldType::ftMemo;
    case dtAutoInc:
      return FieldType::ftAutoInc;
    case dtGUID:
      return FieldType::ftBytes;
    case dtBlob:
      return FieldType::ftBlob;
    case dtInt64:
      return FieldType::ftLargeInt;
    default:
      return FieldType::ftUnknown;
  }
}

// Several field types share one column type: ftSmallInt and ftWord come back as dtInteger, ftBCD
// as dtFloat. ftBytes is read as a GUID, the one column type stored that way.
TRVDataType FieldTypeToRVDataType(FieldType fieldType) {
  switch (fieldType) {
    case FieldType::ftString:
    case FieldType::ftWideString:
      return dtString;
    case FieldType::ftSmallInt:
    case FieldType::ftInteger:
    case FieldType::ftWord:
      return dtInteger;
    case FieldType::ftBoolean:
      return dtBoolean;
    case FieldType::ftFloat:
    case FieldType::ftBCD:
      return dtFloat;
    case FieldType::ftCurrency:
      return dtCurrency;
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
      return dtDateTime;
    case FieldType::ftBytes:
      return dtGUID;
    case FieldType::ftAutoInc:
      return dtAutoInc;
    case FieldType::ftBlob:
      return dtBlob;
    case FieldType::ftMemo:
      return dtMemo;
    case FieldType::ftLargeInt:
      return dtInt64;
    default:
      return dtUnknown;
  }
}

db::TableDesc TableDescFromDefs(const TRVFieldDefList& defs) {
  db::TableDesc d;
  d.name = defs.TableName();
  for (int i = 0; i < defs.GetCount(); ++i) {
    const TRVFieldDef& f = defs.GetFieldDef(i);
    db::FieldDesc fd;
    fd.name = f.FieldName;
    fd.type = RVDataTypeToFieldType(f.DataType);
    fd.size = db::HasSize(fd.type) ? f.Size : 0;
    fd.defaultValue = f.DefaultValue;
    d.fields.push_back(std::move(fd));
  }
  d.keyFields = defs.KeyFields;
  d.description = defs.Caption;
  d.major = defs.VersionDate;
  d.minor = defs.VersionTime;
  return d;
}

void OpenTable(db::Table& table) {
  if (table.Active()) {
    table.Refresh();
    return;
  }
  // Only the older form is handled here, and only once: the second Open stands outside the try
  // block, so its failure goes to the caller.
  try {
    table.Open();
  } catch (const db::EDbNeedsUpgrade&) {
    table.Owner().UpgradeTable(table.TableName());
    table.Open();
  }
}

// Does nothing outside edit and insert state, which lets CloseAll call it for every table.
void PostTable(db::Table& table, bool flush) {
  if (table.State() == db::TableState::dsEdit || table.State() == db::TableState::dsInsert) table.Post(flush);
}

// A record being inserted is already writable, so it is left in that state.
void EditTable(db::Table& table) {
  if (table.State() != db::TableState::dsEdit && table.State() != db::TableState::dsInsert) table.Edit();
}

void CloseTable(db::Table& table) {
  if (table.Active()) table.Close();
}

void RepairFolderTables(const std::string& folder, std::vector<std::string>* log) {
  if (!db::Database::FileExistsIn(folder)) return;
  db::Database database(folder);
  for (const std::string& name : database.TableNames()) {
    try {
      // The inner block catches only the need for an upgrade. A failure of the upgrade itself
      // leaves the handler, reaches the outer catch and is logged under the table's name, and the
      // loop goes on.
      try {
        database.Describe(name);
      } catch (const db::EDbNeedsUpgrade&) {
        database.UpgradeTable(name);
      }
      db::RepairResult r = database.RepairTable(name);
      if (log) log->push_back(name + (r == db::RepairResult::kOkay ? ": okay." : ": repaired."));
    } catch (const std::exception& e) {
      if (log) log->push_back(name + ": " + e.what());
    }
  }
  // One file holds every table, so it is compacted once for all of them.
  try {
    // A failure here is only traced, since the repairs before it stand without the compaction.
    database.Optimize();
  } catch (const std::exception& e) {
    Norv_DebugStr("Error Optimizing " + database.FilePath() + ".  " + e.what());
  }
}

namespace {

// Compares position by position, so the same fields in another order count as a different
// structure. Key fields and defaults are not compared; a change in those alone does not lead to a
// rebuild.
bool SameStructure(const db::TableDesc& old, const db::TableDesc& wanted) {
  if (old.fields.size() != wanted.fields.size()) return false;
  for (std::size_t i = 0; i < old.fields.size(); ++i) {
    const db::FieldDesc& a = old.fields[i];
    const db::FieldDesc& b = wanted.fields[i];
    if (!SameText(a.name, b.name) || a.type != b.type) return false;
    // Sizes only mean something where the layer keeps them.
    if (db::HasSize(a.type) && a.size != b.size) return false;
  }
  return true;
}

bool IsBlank(const db::Value& v) { return v.IsNull() || Trim(v.Str()).empty(); }

}  // namespace

// Note the order of the last two arguments: minor comes before major.
void RestructureTable(db::Table& table, const TRVFieldDefList& definitions, const std::string& tempFolder,
                      const std::string& description, std::uint16_t minor, std::uint16_t major) {
  (void)tempFolder;
  if (table.Active()) throw std::runtime_error("Cannot Restructure an Active Table.");
  db::Database& database = table.Owner();
  // Opening brings a table of an older form up to date before its description is read; closing it
  // again leaves it inactive for the rebuild.
  OpenTable(table);
  db::TableDesc old = table.Desc();
  CloseTable(table);
  db::TableDesc wanted = TableDescFromDefs(definitions);
  // The stored name is kept, whatever spelling the definitions use, so the result replaces the
  // same table.
  wanted.name = old.name;
  wanted.description = description;
  wanted.major = major;
  wanted.minor = minor;
  if (SameStructure(old, wanted)) {
    database.SetTableInfo(old.name, description, major, minor);
    return;
  }
  // Indexed by new field, with the old field's position or -1 for none. Old fields A, B and new
  // fields B, C (formerly A), D give 1, 0, -1.
  std::vector<int> source;
  for (int i = 0; i < definitions.GetCount(); ++i) {
    const TRVFieldDef& d = definitions.GetFieldDef(i);
    // The present name goes first; the old name counts only when no stored field bears the present
    // one.
    int from = old.IndexOfField(d.FieldName);
    if (from < 0 && !d.OldName.empty()) from = old.IndexOfField(d.OldName);
    source.push_back(from);
  }
  db::Database::RecordHook hook;
  // Older master tables kept the master carton's code in UPC_MasterCtn; the
  // field became UPC_MasterCtn14, which takes the old code where it is blank.
  int oldCtn = old.IndexOfField("UPC_MasterCtn");
  int oldCtn14 = old.IndexOfField("UPC_MasterCtn14");
  int newCtn14 = wanted.IndexOfField("UPC_MasterCtn14");
  if (SameText(old.name, "Master_General") && old.major <= 38164 && oldCtn >= 0 && oldCtn14 >= 0 &&
      newCtn14 >= 0 && wanted.IndexOfField("UPC_MasterCtn") < 0) {
    db::FieldDesc target = wanted.fields[static_cast<std::size_t>(newCtn14)];
    db::FieldType fromType = old.fields[static_cast<std::size_t>(oldCtn)].type;
    // Captures copies of the field descriptions and indexes. By the time it runs, the slot should
    // hold what the source map supplied, so a code already there is kept.
    hook = [=](const std::vector<db::Value>& oldRow, std::vector<db::Value>& newRow) {
      db::Value& slot = newRow[static_cast<std::size_t>(newCtn14)];
      if (!IsBlank(slot)) return;
      // A code the new field cannot take leaves the slot blank instead of failing the whole
      // rebuild.
      try {
        slot = db::ValueFromText(target, db::ValueToText(fromType, oldRow[static_cast<std::size_t>(oldCtn)]));
      } catch (const db::EDbConvertError&) {
      }
    };
  }
  database.RestructureTable(old.name, wanted, source, hook);
}

}  // namespace rv
