/*
 * Turns a sheet's link lists into one field definition list per table, in two passes. The first
 * pass checks the names, gathers the first link of each list into one flat list and remembers
 * which tables hold positions. The second walks that list in its normalized order and starts a new
 * table list wherever the table name changes. The output is cleared only between the passes, so a
 * refused name raises while it is still untouched.
 */
#include "sheets/form/SheetFieldDefs.h"

#include <set>

#include "core/data/QuoteInfo.h"
#include "platform/db/FieldTypes.h"
#include "platform/text/AsciiCase.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {

namespace {

constexpr const char* kPictureTable = "Picture";
constexpr const char* kPositionField = "Dyn_Position";

// One list per table; the keys and the table's fixed fields lead.
std::unique_ptr<TRVFieldDefList> NewTableList(const std::string& table, bool positional,
                                              const TRVQuoteInfo& header) {
  auto list = std::make_unique<TRVFieldDefList>();
  list->SetVersionDate(header.GetVersionMajor());
  list->SetVersionTime(header.GetVersionMinor());
  list->Caption = header.Company + ": " + header.Description;
  for (const char* key : {"ModelNumber", "DashCode"}) {
    list->AddFieldDef(table, "", key, "", dtString, 16, "");
    list->KeyFields.push_back(key);
  }
  if (positional) {
    list->AddFieldDef(table, "", kPositionField, "", dtInteger, 0, "");
    list->KeyFields.push_back(kPositionField);
  }
  return list;
}

}  // namespace

int BuildFieldDefListsFromLinks(TRVFieldDefListObjectList& lists, const TRVControlLinkList& links,
                                const TRVQuoteInfo& header) {
  TRVFieldDefList all;
  std::set<std::string, TextLess> positionalTables;
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLinkList& list = *links.GetLinkList(i);
    if (list.Count() == 0) continue;
    const TRVLink& first = *list.GetLink(0);
    // A field without a name is no column (a merged list never has one).
    if (SameText(first.DataTable(), kPictureTable) || first.DataName().empty()) continue;
    // Refused here, before anything changes, rather than half-way through
    // creating the tables.
    db::CheckIdentifier(first.DataTable(), "table name");
    db::CheckIdentifier(first.DataName(), "field name");
    all.AddFieldDef(first.DataTable(), header.OldTable, first.DataName(), first.DataOldName(), first.DataType(),
                    first.DataSize(), first.DefaultString());
    if (list.ContainsPositions()) positionalTables.insert(first.DataTable());
  }
  // The split below compares each definition only with the table of the one before, so it gives
  // one list per table only while equal table names stand together in this order.
  all.Normalize();

  lists.Clear();
  TRVFieldDefList* current = nullptr;
  for (int i = 0; i < all.GetCount(); ++i) {
    const TRVFieldDef& def = all.GetFieldDef(i);
    if (!current || !SameText(current->TableName(), def.TableName)) {
      auto list = NewTableList(def.TableName, positionalTables.count(def.TableName) > 0, header);
      // The raw pointer outlives the move below: the list object stays where it is and only its
      // ownership passes to lists.
      current = list.get();
      lists.Add(std::move(list));
    }
    current->AddFieldDef(def.TableName, def.SourceTable, def.FieldName, def.OldName, def.DataType, def.Size,
                         def.DefaultValue);
  }
  // A link to ModelNumber adds that field again after the key definition NewTableList put first,
  // so normalizing waits until every field is in.
  for (int i = 0; i < lists.GetCount(); ++i) lists.GetList(i).Normalize();
  return 0;
}

int BuildFieldDefListsFromForm(TRVFieldDefListObjectList& lists, TRVForm& form) {
  return BuildFieldDefListsFromLinks(lists, form.GetLinks(), form.QuoteInfo());
}

}  // namespace rv
