// Sessions opening sheets and changing databases on several threads at once:
// the open sheets, their shared rates and each session's tables stay
// consistent (also run under ThreadSanitizer, scripts/checks/tsan.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/tests/EngineFixture.h"
#include "core/codes/RequestCodes.h"

namespace rv {
namespace {

TEST_F(EngineFixture, SessionsOpenSheetsOnManyThreads) {
  WriteSheet("Quote1", 0x0001000100000000ull, "Quote1_Data");
  WriteSheet("Quote2", 0x0001000100000000ull, "Quote2_Data");
  sheetRates_["RVMASTER"] = {{"RVMaster", "Markup", "Mark-up", 1}};
  sheetRates_["QUOTE1"] = {{"Quote1", "Duty", "Duty", 5}};
  sheetRates_["QUOTE2"] = {{"Quote2", "Freight", "Freight", 2}};
  TRVEngine& e = Start();
  constexpr int kSessions = 6, kRounds = 15;
  std::vector<TRVUserID> ids;
  for (int s = 0; s < kSessions; ++s) {
    ids.push_back(Caller(kServerAccountName, static_cast<std::uint64_t>(s + 1), "i" + std::to_string(s)));
    ASSERT_EQ(LogOn(ids.back(), "ZIRK_4158"), RESULT_OK);
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int s = 0; s < kSessions; ++s)
    threads.emplace_back([&, s] {
      for (int r = 0; r < kRounds; ++r) {
        const std::string database = (s + r) % 3 == 0 ? "Beta" : "Alpha";
        if (r % 5 == 0 && e.ChangeDatabase(ids[s], database) != RESULT_OK) ++failures;
        // 2000, or 2015 when the sheet's tables were restructured.
        const int opened = e.OpenQuoteSheet(ids[s], (s + r) % 2 ? "Quote1" : "Quote2");
        if (opened < 2000 || opened > 2999) ++failures;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);

  // Every session is on the sheet it asked for last; each open sheet is
  // open once; the databases hold the sheets' rates.
  for (int s = 0; s < kSessions; ++s) {
    const TRVUserPtr user = e.Users().FindUser(ids[s], ids[s].Origin());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->SheetName, (s + kRounds - 1) % 2 ? "Quote1" : "Quote2");
  }
  EXPECT_EQ(e.OpenForms().IndexOfForm(RVVersionInfo().MasterSheetName), 0);
  EXPECT_LE(e.OpenForms().Count(), 3);
  const std::string rates = Shell("Alpha", "SELECT RateFieldName FROM Master_Rates ORDER BY 1;");
  EXPECT_EQ(rates, "Duty\nFreight\nMarkup\n");
}

}  // namespace
}  // namespace rv
