/*
 * Checks that the report options dialog loads a parameter, stores it on OK and leaves it alone on
 * Cancel. The call that shows the dialog blocks, so PressWhenShown queues the user's part
 * beforehand.
 */
#include "output/output_widgets/DlgRVReport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "core/widgets/tests/WidgetTestApp.h"
#include "output/dialogs/tests/ParamPages.h"
#include "output/reports/RVReportLibrary.h"

namespace rv {
namespace {

class ReportOptionsDialog : public ::testing::Test, public test::TAppFirst {};

// Presses a button of the modal dialog once it is shown, after changing
// the row count.
void PressWhenShown(const char* button, int rows) {
  QTimer::singleShot(0, [button, rows] {
    // The dialog is created inside the call under test, so it has to be found as the active modal
    // window.
    auto* dialog = qobject_cast<TdlgRVReport*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Options");
    EXPECT_EQ(dialog->size(), QSize(500, 320));
    auto* spin = dialog->findChild<QSpinBox*>("seChunkRows");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 500) << "the parameter's value is loaded";
    spin->setValue(rows);
    dialog->findChild<QPushButton*>(button)->click();
  });
}

TEST_F(ReportOptionsDialog, OkStoresTheValuesCancelKeepsThem) {
  TTaskParamList params = test::XmlImportPage();
  InstallReportOptionsDialog();
  PressWhenShown("btnCancel", 900);
  // The 500 and 320 are the window's size, not related to the 500 rows. Cancel returns 2 and drops
  // the 900, so the second dialog loads 500 again.
  EXPECT_EQ(ShowReportOptionsDialog(params, 500, 320), 2);
  EXPECT_EQ(params.GetInt("MaxRowsPerChunk", 0), 500);
  PressWhenShown("btnOK", 750);
  EXPECT_EQ(ShowReportOptionsDialog(params, 500, 320), 1);
  EXPECT_EQ(params.GetInt("MaxRowsPerChunk", 0), 750);

  // Without GUI lines nothing is shown.
  TTaskParamList none;
  EXPECT_EQ(ShowReportOptionsDialog(none, 500, 320), 0);
  // Takes the installed dialog out again, so that it does not stay in place for later tests.
  SetReportOptionsDialog(nullptr);
}

}  // namespace
}  // namespace rv
