/*
 * Checks how names for exported files, their folders and custom reports are built from captions,
 * user settings and the time. Text that could act as a path is reduced to one plain name, so the
 * result stays in the intended folder.
 */
#include "client/OutputFileNames.h"

#include <gtest/gtest.h>

#include "platform/text/DateTime.h"
#include "platform/win/IniFile.h"

namespace rv {
namespace {

TEST(OutputFileNames, ExportFileNameComesFromTheOptionsAndStaysOneName) {
  TMemIniFile ini("");
  ini.WriteString(kExportFileNamesSection, "Acme", "Acme {yyyy-mm-dd}");
  ini.WriteString(kExportFileNamesSection, "Up", "../../etc/passwd");
  ini.WriteString(kExportFileNamesSection, "Drive", "C:\\Windows\\x");
  ini.WriteString(kExportFileNamesSection, "Dots", "..");
  const TDateTime when = EncodeDateTime(2026, 3, 4, 17, 5, 6, 0);
  // Separators and the drive colon each become an underscore: C:\Windows\x turns into
  // C__Windows_x. Dots within a longer name remain, but a name of just two dots would mean the
  // parent folder, so the sheet's default is used.
  const struct {
    const char* sheet;
    const char* expected;
  } cases[] = {
      {"Acme", "Acme 2026-03-04"}, {"Other", "Sheet Default"},     {"Up", ".._.._etc_passwd"},
      {"Drive", "C__Windows_x"},   {"Dots", "Sheet Default"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportFileName("Sheet Default", &ini, c.sheet, when), c.expected) << c.sheet;
  EXPECT_EQ(ExportFileName("Master", nullptr, "Acme", when), "Master");
}

TEST(OutputFileNames, ExtensionHasOneLeadingDot) {
  for (const char* ext : {"xls", ".xls", "..xls"}) EXPECT_EQ(NormalizeExtension(ext), ".xls") << ext;
  EXPECT_EQ(NormalizeExtension(".xlsm"), ".xlsm");
  EXPECT_EQ(NormalizeExtension(""), ".xls");
  EXPECT_EQ("Master" + NormalizeExtension("xls"), "Master.xls");
}

TEST(OutputFileNames, MultipleFilesFolderCarriesTheTimeStamp) {
  // The folder and the last extension are dropped, and the hour is on a twelve-hour clock, so
  // 17:05:06 becomes 05-05-06-pm.
  EXPECT_EQ(MultipleFilesFolderName("/tmp/out/Acme Quote.pdf", EncodeDateTime(2026, 3, 4, 17, 5, 6, 0)),
            "Acme Quote_2026-03-04_05-05-06-pm");
  EXPECT_EQ(MultipleFilesFolderName("C:\\out\\Acme.xls", EncodeDateTime(2026, 12, 31, 9, 0, 0, 0)),
            "Acme_2026-12-31_09-00-00-am");
}

TEST(OutputFileNames, CustomReportFileStaysInTheUserReportsFolder) {
  // Each character other than a letter or digit is replaced singly here, so the space, ampersand
  // and space give three underscores. The six characters of ../../ likewise give six.
  EXPECT_EQ(CustomReportFileName("/r", "RetailerA", "Q1 Costs & Rates"), "/r/Admin/UserReports/RetailerA_Q1_Costs___Rates.scrx");
  EXPECT_EQ(CustomReportFileName("/r", "../../x", "T"), "/r/Admin/UserReports/______x_T.scrx");
}

}  // namespace
}  // namespace rv
