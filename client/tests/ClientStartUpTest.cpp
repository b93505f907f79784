// The client's start-up order: which failing unit stops the start and with
// which message, the run-once guards, and the real units on an install
// without code lists under a German locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "client/ClientStartUp.h"
#include "core/data/ProgramSettings.h"
#include "core/pagemodel/NgTextState.h"
#include "core/settings/Prefs.h"
#include "output/export/XMLCodeLists.h"
#include "sheets/controls/RVControlRegistry.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

TEST(ClientStartUpTest, AFailingUnitStopsOrGoesOnWithItsMessage) {
  struct TCase {
    const char* Name;
    bool Stops;
    const char* Thrown;
    const char* Message;
  } cases[] = {
      {"NorvUtils", true, "no month names", "NorvUtils.initialization Error: no month names"},
      {"RVReg", false, "RVReg.initialization Error: no root", "RVReg.initialization Error: no root"},
      {"RVConstants", false, "no screen", "RVConstants.initialization Error: no screen"},
      {"RVBatch", false, "no batch", "RVBatch.initialization Error: no batch"},
      {"RVControls", true, "RVControls.initialization Error: dup", "RVControls.initialization Error: dup"},
      {"RVXMLOutput", true, "bad list", "RVXMLOutput.initialization Error: bad list"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool ranFailing = false, ranBefore = false, ranAfter = false;
    int before = 0, after = 0;
    const std::string thrown = c.Thrown;
    const std::vector<TClientStartUnit> units = {
        {"Before", true, [&] { ++before; }, &ranBefore},
        {c.Name, c.Stops, [thrown] { throw std::runtime_error(thrown); }, &ranFailing},
        {"After", true, [&] { ++after; }, &ranAfter},
    };
    std::vector<std::string> messages;
    const bool started = RunClientStartUnits(units, [&](const std::string& m) { messages.push_back(m); });
    EXPECT_EQ(started, !c.Stops);
    EXPECT_EQ(messages, std::vector<std::string>{c.Message});
    EXPECT_EQ(after, c.Stops ? 0 : 1);
    // A second pass runs nothing again, the failed unit included.
    messages.clear();
    EXPECT_TRUE(RunClientStartUnits(units, [&](const std::string& m) { messages.push_back(m); }) || c.Stops);
    EXPECT_EQ(before, 1);
    EXPECT_LE(after, 1);
  }
}

TEST(ClientStartUpTest, TheUnitsComeInTheirOrder) {
  std::vector<std::string> names;
  for (const TClientStartUnit& unit : ClientStartUnits({})) names.push_back(unit.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"NorvUtils", "RVReg", "RVConstants", "NGUtils", "NorvGraphics",
                                             "RVInternalCalculator", "RVControls", "RVBatch", "TaskControls",
                                             "NorvDlgScript", "RVXMLOutput"}));
}

// The whole start-up once in this process, as the program runs it after
// its application object set the locale from a German environment.
TEST(ClientStartUpTest, TheRealUnitsUnderAGermanLocaleWithoutCodeLists) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  char german[16];
  std::snprintf(german, sizeof german, "%.1f", 1.5);
  ASSERT_STREQ(german, "1,5");

  test::TempFolder temp("rv_clientstart_");
  for (const char* folder : {"root/Admin/Settings", "root/System/bin"})
    std::filesystem::create_directories(temp / folder);
  ::setenv("RAVLEN_REGISTRY", (temp / "registry.ini").c_str(), 1);
  TClientStartEnvironment environment;
  environment.Root = temp / "root/";
  environment.PixelsPerInchX = 144;
  environment.PixelsPerInchY = 120;
  environment.Regional.ShortDateFormat = "M/d/yyyy";
  environment.Regional.DateSeparator = '/';
  std::vector<std::string> messages;
  ASSERT_TRUE(RunClientStartUnits(ClientStartUnits(environment),
                                  [&](const std::string& m) { messages.push_back(m); }));
  EXPECT_TRUE(messages.empty()) << messages.front();

  // Numbers of library code: "." written and read.
  char written[16];
  std::snprintf(written, sizeof written, "%.1f", 1.5);
  EXPECT_STREQ(written, "1.5");
  EXPECT_DOUBLE_EQ(std::strtod("2.25", nullptr), 2.25);
  EXPECT_EQ(std::to_string(0.5), "0.500000");

  const TRVProgramSettings& settings = ProgramSettings();
  EXPECT_EQ(settings.RVDateFormat, "dd-MMM-yy");
  EXPECT_EQ(settings.ClientDateFormat, "M/d/yyyy");
  EXPECT_FALSE(settings.RVUseClientDateFormat);
  EXPECT_EQ(settings.ScreenDPI.PixelsPerInchX, 144);
  EXPECT_DOUBLE_EQ(settings.ScreenDPI.RatioY, 1.25);
  EXPECT_EQ(DefaultTextRenderingHint.load(), 5);
  ASSERT_NE(RVPrefs(), nullptr);
  EXPECT_EQ(RVPrefs()->Dirs.RootDir(), temp / "root/");
  EXPECT_NE(FindSheetControlClass("TRvcEdit"), nullptr);

  // Without the code-list files the lookups answer nothing.
  std::string found = "x";
  EXPECT_EQ(GPCCodes().RowCount(), 0);
  EXPECT_FALSE(CountryCodes().Lookup("RVName", "Germany", found, "Code"));
  EXPECT_EQ(found, "");

  // Run once: a second pass changes nothing (the settings would assert).
  EXPECT_TRUE(RunClientStartUnits(ClientStartUnits(environment), {}));
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
