// A change report from the side bar against the real server: products
// saved on a retailer sheet, master values changed by another user, the
// report run behind the progress window, and the Changes page listing the
// changed products under their sheet with the groups of their fields.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <filesystem>

#include "client/ChangeReporter.h"
#include "client/client_widgets/ChangeReportListBox.h"
#include "client/client_widgets/ChangeReportRun.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/tests/ChangeReportServer.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

class ChangeReportJourneyTest : public ::testing::Test {
protected:
  test::TAppFirst app;
};

TEST_F(ChangeReportJourneyTest, TheChangesPageListsWhatTheMasterChanged) {
  test::TChangeReportServer server;
  const std::string definitions =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests/fixtures" /
      "ChangeReportTwoGroups.xml";
  TRVChangeReporter reporter(server.Port(), test::TChangeReportServer::kPassword, "Alpha",
                             TChangeReportDefinitions(), {"RVMaster", "Retail"}, server.FormsFolder());
  reporter.LoadDefinitions(definitions);
  reporter.OnError = [](TRVChangeReporter&, const std::string& where, const std::string& message) {
    ADD_FAILURE() << where << ": " << message;
  };
  TFrmFindResults bar(383);
  bar.resize(383, 420);
  TdlgClientProgress progress;
  int second = 0;
  reporter.OnSheetStart = [&](TRVChangeReporter&, const std::string&, const std::string&, int, int) {
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.windowModality(), Qt::ApplicationModal);
    second = bar.RunChangeReport([] { return 0; });
  };
  EXPECT_EQ(RunChangeReport(bar, reporter, progress), 0);
  EXPECT_EQ(second, -2);
  EXPECT_FALSE(progress.isVisible());
  EXPECT_TRUE(bar.PageShown(TFrmFindResults::pgChanges));

  TChangeReportListBox& list = *bar.ChangeList();
  QAbstractItemModel& model = *list.model();
  ASSERT_EQ(model.rowCount(), 1);
  const QModelIndex sheet = model.index(0, 0);
  EXPECT_EQ(sheet.data().toString(), QStringLiteral("(2/2) Retail"));
  ASSERT_EQ(model.rowCount(sheet), 2);
  // Columns: text, Pricing, Costs, Packaging.
  const auto row = [&](int r) {
    QString text = model.index(r, 0, sheet).data().toString();
    for (int c = 1; c < model.columnCount(); ++c) text += "|" + model.index(r, c, sheet).data().toString();
    return text;
  };
  EXPECT_EQ(row(0), QStringLiteral("P1 - |X|X|"));
  EXPECT_EQ(row(1), QStringLiteral("P2 - |||X"));

  // A click on Packaging's header puts its changes first.
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  QHeaderView& header = *list.header();
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(header.sectionViewportPosition(3) + 10, 5));
  EXPECT_EQ(row(0), QStringLiteral("P2 - |||X"));
}

}  // namespace
}  // namespace rv
