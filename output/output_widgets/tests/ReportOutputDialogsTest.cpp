// Report output on screen: the save dialog built from a report's request,
// and the wait cursor.
#include "output/output_widgets/ReportOutputDialogs.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "core/widgets/FormattedLabel.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// A filter string alternates descriptions and patterns, split at bars. A description that already
// shows its pattern is not given it twice, while "Workbooks" gets "(*.xlsx *.xls)" with the
// semicolon turned into a space. "*.*" becomes "*", and an empty string gives no filters at all.
TEST(ReportOutputDialogs, FiltersBecomeTheDialogsNameFilters) {
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Excel Files (*.xlsx)|*.xlsx|Excel 97-2003 Files (*.xls)|*.xls|All Files (*.*)|*.*",
       {"Excel Files (*.xlsx)", "Excel 97-2003 Files (*.xls)", "All Files (*)"}},
      {"PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*", {"PDF Files (*.pdf)", "All Files (*)"}},
      {"Workbooks|*.xlsx;*.xls", {"Workbooks (*.xlsx *.xls)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveDialogFilters(c.filter), c.expected) << c.filter;
}

TEST(ReportOutputDialogs, TheSaveDialogOffersTheRequestsFileKinds) {
  test::TAppFirst app;
  QFileDialog dialog;
  // Qt's own dialog is needed: a native one would have no child widgets for the file name check
  // below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  ConfigureSaveDialog(dialog, {".xlsx", "Excel Files (*.xlsx)|*.xlsx|Excel 97-2003 Files (*.xls)|*.xls|All Files (*.*)|*.*",
                               "Prices 2026-01-02 03-04-05.xlsx"});
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  // Without this option set, Qt asks before it replaces an existing file.
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog.selectedNameFilter(), "Excel Files (*.xlsx)");
  EXPECT_EQ(dialog.defaultSuffix(), "xlsx");
  // This is the object name inside Qt's own file dialog, not one set by this program, hence the
  // null check.
  const QLineEdit* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Prices 2026-01-02 03-04-05.xlsx");
  // A name typed under the .xls filter gets .xls; "All Files" keeps the last.
  emit dialog.filterSelected("Excel 97-2003 Files (*.xls)");
  EXPECT_EQ(dialog.defaultSuffix(), "xls");
  emit dialog.filterSelected("All Files (*)");
  EXPECT_EQ(dialog.defaultSuffix(), "xls");
}

// "Export completed." comes in the system's message box with its OK button.
TEST(ReportOutputDialogs, MessagesHaveAnOkButton) {
  test::TAppFirst app;
  TWidgetReportOutputUI ui;
  QStringList buttons;
  std::string text;
  // ShowMessage blocks in a modal loop, so the timer is queued first and fires inside it. The
  // captured locals stay valid because the call returns only after the box has closed.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    for (const QAbstractButton* b : box->findChildren<QAbstractButton*>()) buttons << b->text();
    if (auto* dialog = qobject_cast<TdlgCustom*>(box)) text = dialog->TextLabel()->Caption();
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) b->click();
    if (box->isVisible()) box->close();  // a box without buttons would wait for ever
  });
  ui.ShowMessage("Export completed.");
  EXPECT_EQ(buttons, QStringList{"OK"});
  EXPECT_EQ(text, "Export completed.");
}

TEST(ReportOutputDialogs, BusyShowsTheWaitCursorUntilDone) {
  test::TAppFirst app;
  TWidgetReportOutputUI ui;
  // Override cursors form a stack for the whole application. A null cursor after the second call
  // shows that nothing was left on it, which would otherwise carry over into later tests.
  ui.SetBusy(true);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.SetBusy(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace rv
