// Every control class a sheet page may hold, on one page, each published
// property given a value other than its default: saved, loaded (which
// prepares the sheet) and saved again, the page reads back the same as the
// designed page once prepared.
#include <gtest/gtest.h>

#include <set>

#include "core/xml/Properties.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVNumberEdits.h"

namespace rv {
namespace {

// Properties whose value another one decides (a check mark's ReadOnly
// follows its Options, TurnedOn its field's value), or that name fields,
// tables and blocks (set apart below so that the fields stay apart and the
// blocks exist).
const std::set<std::string> kSkipped = {"DataName", "DataTable", "DataType", "DataSize", "DataOldName",
                                        "Formatting", "ParentFont", "ParentShowHint", "ParentColor",
                                        "Name", "MatchText", "Options", "URL", "ReadOnly", "TurnedOn",
                                        "CalcProc"};

// A value other than the property's default, of its kind.
void GiveOtherValue(TPersistent& object, const TPropInfo& p, int seed) {
  if (kSkipped.count(p.Name)) return;
  try {
    switch (p.Kind) {
      case TPropKind::pkInteger:
      case TPropKind::pkInt64:
        if (p.Idents) return;  // colours and charsets by name
        p.SetOrd(object, p.OrdDefault.value_or(0) + 3 + seed % 5);
        break;
      case TPropKind::pkEnum:
        if (p.Enum && p.Enum->Names.size() > 1)
          p.SetOrd(object, (p.OrdDefault.value_or(0) + 1) % static_cast<std::int64_t>(p.Enum->Names.size()));
        break;
      case TPropKind::pkFloat:
        p.SetFloat(object, p.FloatDefault.value_or(0.0) + 1.25);
        break;
      case TPropKind::pkString:
        p.SetStr(object, p.Name + " " + std::to_string(seed));
        break;
      case TPropKind::pkStringList:
        p.SetList(object, {p.Name + " one", p.Name + " two"});
        break;
      case TPropKind::pkObject:
        if (p.Name == "RVLink" || p.Name == "CompanyLink" || p.Name == "ContactLink")
          if (TPersistent* sub = p.GetObject(object))
            for (const TPropInfo* q : sub->GetClassInfo().Properties()) GiveOtherValue(*sub, *q, seed);
        break;
      default:
        break;
    }
  } catch (const std::exception&) {
    // A value the class refuses: its default stays.
  }
}

void LinkControl(TComponent& control, int index) {
  const std::string field = "Field" + std::to_string(index);
  if (TRVLink* link = GetRvcControlInterface(&control) ? GetRvcControlInterface(&control)->GetLink(0, 0) : nullptr) {
    link->SetDataName(field);
    link->SetDataTable("Products");
    link->CalcProc = index % 2 ? "ForwardCalcs" : "ReverseCalcs";
  }
  if (auto* grid = dynamic_cast<TrvcGrid*>(&control)) {
    grid->DataTable = "Products";
    auto editor = std::make_unique<TRvcFloatEdit>();
    editor->RVLink().SetDataName(field);
    editor->RndData = 4;
    grid->RVColumnHdrs().AddColumn(std::move(editor));
    grid->RVColumnHdrs().SetColumnCaption(0, "Line Price");
  }
}

std::string Saved(TRVForm& sheet) { return sheet.SaveToBytes(false); }

TEST(SheetControlsRoundTrip, EveryClassKeepsItsValues) {
  RegisterSheetControlClasses();
  TRVForm designed;
  designed.QuoteInfo().MainTable = "Products";
  TRVPage& page = designed.AddPage("All");
  int index = 0;
  for (std::string_view name : kSheetControlClassNames) {
    std::unique_ptr<TComponent> control = CreateSheetControl(name);
    ASSERT_NE(control, nullptr) << name;
    const TClassInfo& info = control->GetClassInfo();
    for (const TPropInfo* p : info.Properties()) GiveOtherValue(*control, *p, index);
    control->Name = "c" + std::to_string(index);
    LinkControl(*control, index);
    if (auto* edit = dynamic_cast<TRvcControl*>(control.get())) edit->Top = 30 * index;
    page.AddControl(std::move(control));
    ++index;
  }
  TMemoryStream first(Saved(designed));
  TRVForm loaded;
  loaded.LoadFromStream(first);
  ASSERT_EQ(loaded.GetPage(0).RVControlCount(), 26);
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(loaded.GetPage(0).GetRVControl(i)->GetClassInfo().Name, kSheetControlClassNames[i]);
  const std::string once = Saved(loaded);
  TMemoryStream second(once);
  TRVForm again;
  again.LoadFromStream(second);
  EXPECT_EQ(Saved(again), once);
  // What the designer gave comes back, as the preparation leaves it (the
  // hand cursors, the parked grid editors).
  designed.PrepareAfterLoad(false, false);
  EXPECT_EQ(Saved(designed), once);
}

}  // namespace
}  // namespace rv
