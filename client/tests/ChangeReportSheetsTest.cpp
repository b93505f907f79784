/*
 * Tests which sheets a change report offers: those named by a "table=sheet" entry, ignoring case,
 * except the master. Bolt has no table and Gone no sheet, so only Acme and Crane remain.
 */
#include "client/ChangeReportSheets.h"

#include <gtest/gtest.h>

#include "core/data/SheetList.h"

namespace rv {
namespace {

TEST(ChangeReportSheetsTest, OnlySheetsWithTablesAreOfferedAndNeverTheMaster) {
  TRVQuoteInfoList retailer;
  for (const char* name : {"RVMaster", "Acme", "Bolt", "Crane"}) {
    TRVQuoteInfo sheet;
    sheet.FileName = name;
    retailer.AddCopy(sheet);
  }
  TRVQuoteInfoList offered;
  ChangeReportSheets({"Master_General=RVMaster", "Acme_General=acme", "Crane_General=Crane", "Gone_General=Gone"},
                     retailer, "RVMaster", offered);
  ASSERT_EQ(offered.Count(), 2);
  EXPECT_EQ(offered.GetItem(0).FileName, "Acme");
  EXPECT_EQ(offered.GetItem(1).FileName, "Crane");
}

}  // namespace
}  // namespace rv
