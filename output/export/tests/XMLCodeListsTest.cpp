#include <gtest/gtest.h>

#include <string>

#include "output/export/XMLCodeLists.h"

namespace rv {
namespace {

// The lists the build makes into System/bin.
TEST(XMLCodeLists, BuiltListsServeTheLookups) {
  LoadXMLCodeLists(RV_SYSTEM_BIN_DIR);
  const TCSVGrid& countries = CountryCodes();
  EXPECT_GT(countries.RowCount(), 240);
  std::string code;
  struct Case {
    const char *name, *code;
  } cases[] = {
      {"United States", "840"},
      {"Germany", "276"},
      {"C\xF4te d'Ivoire", "384"},  // UTF-8 in the file, 1252 here
      {"Bolivia, Plurinational State of", "068"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(countries.Lookup("RVName", c.name, code, "Code")) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  // The GPC list ships with its header only.
  const TCSVGrid& gpc = GPCCodes();
  EXPECT_EQ(gpc.RowCount(), 0);
  EXPECT_EQ(gpc.IndexOfColumn("definition"), 2);
}

}  // namespace
}  // namespace rv
