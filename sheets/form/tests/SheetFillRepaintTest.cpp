// What the views of a sheet's edits are told while a product fills the
// sheet: each edit repaints once, after its last change, however often
// clearing, filling and recalculating touched it; outside a fill a change
// repaints at once.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sheets/form/tests/SheetFormFixture.h"

namespace rv {
namespace {

using test::Control;
using test::LoadedSheet;
using test::ProductRow;

// The text each edit showed at each of its repaints.
using TRepaintLog = std::map<std::string, std::vector<std::string>>;

void WatchEdits(TRVForm& sheet, TRepaintLog& log) {
  for (int p = 0; p < sheet.PageCount(); ++p)
    for (int i = 0; i < sheet.GetPage(p).RVControlCount(); ++i)
      if (auto* edit = dynamic_cast<TRvcEdit*>(sheet.GetPage(p).GetRVControl(i)))
        edit->OnRepaint = [&log](TRvcEdit* e) { log[e->Name].push_back(e->Text()); };
}

TEST(SheetFillRepaints, EachEditRepaintsOnceWithWhatItFinallyShows) {
  struct Case {
    const char* name;
    std::function<void(TRVForm&)> fill;
    const char* editThatChanged;
  };
  const Case cases[] = {
      {"a product",
       [](TRVForm& s) {
         TRVProductDataGrid grid;
         ProductRow(grid, {{"Price", "12.5"}, {"Cost", "4"}, {"Supplier", "Acme"}});
         s.SetQuoteData(grid, nullptr, nullptr, 0);
       },
       "edTotal"},
      {"a product compared with its master",
       [](TRVForm& s) {
         TRVProductDataGrid grid, master;
         ProductRow(grid, {{"Price", "12.5"}});
         ProductRow(master, {{"Price", "11"}});
         s.SetCompareData(grid, master, 0);
       },
       "edPrice"},
      {"a new product", [](TRVForm& s) { s.InitNewProduct("N-1", "", nullptr, false); }, "edPrice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = LoadedSheet();
    // A product shown before, so that the fill clears and sets every field.
    TRVProductDataGrid before;
    ProductRow(before, {{"Price", "1"}, {"Cost", "2"}, {"Supplier", "Old"}}, "M-1", "");
    sheet->SetQuoteData(before, nullptr, nullptr, 0);
    TRepaintLog log;
    WatchEdits(*sheet, log);
    c.fill(*sheet);
    EXPECT_TRUE(log.count(c.editThatChanged));
    for (const auto& [name, shown] : log) {
      SCOPED_TRACE(name);
      EXPECT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown.back(), Control<TRvcEdit>(*sheet, name).Text());
    }
    log.clear();
    sheet->GetLinks().SetData("7", "Price", 0);
    ASSERT_FALSE(log["edPrice"].empty());
    EXPECT_EQ(log["edPrice"].back(), Control<TRvcEdit>(*sheet, "edPrice").Text());
  }
}

}  // namespace
}  // namespace rv
