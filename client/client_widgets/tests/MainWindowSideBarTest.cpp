// The side bar's Required Info page in the main window: clicking an entry
// brings its page forward and gives its control the focus; an entry whose
// field is no longer missing brings only its page forward.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/MainWindowSideBar.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

class MainWindowSideBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_ / "root/Admin");
    prefs_.Dirs.SetRootDir(temp_ / "root");
    // Supplier is required and stays empty; Price is required and filled.
    TRVProductDataGrid grid;
    test::ProductRow(grid, {{"Price", "12.5"}});
    sheet_->SetQuoteData(grid, nullptr, nullptr, 0);
    sheet_->CollectMissingRequired();
  }
  // Clicks the Required Info entry with that text.
  void ClickEntry(TClientMainWindow& window, const QString& text) {
    QListWidget* list = window.SideBar().MissingInfo();
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchContains);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
  }

  test::TAppFirst app_;
  test::TempFolder temp_{"rv_sidebar_"};
  TRVPrefs prefs_;
  TDialogPrompts prompts_;
  std::unique_ptr<TRVForm> sheet_ = test::LoadedSheet();
};

TEST_F(MainWindowSideBarTest, ARequiredInfoEntryFocusesItsControlOnItsPage) {
  TClientSession session(prefs_);
  TClientMainWindow window(session, prompts_);
  TMainWindowSideBarHost host(window);
  window.ShowSheet(sheet_.get());
  window.resize(900, 600);
  window.show();
  window.SideBar().SetMissingInfo({"Sizes|Supplier", "Costs|Price"});
  QApplication::processEvents();
  TRVFormView* view = window.SheetView();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(sheet_->MissingEntries().empty());
  view->setCurrentIndex(0);

  ClickEntry(window, "Supplier");
  EXPECT_EQ(view->currentIndex(), 1);
  QWidget* supplier = view->ViewOf(test::Control<TRvcEdit>(*sheet_, "edSupplier"));
  ASSERT_NE(supplier, nullptr);
  QWidget* focused = window.focusWidget();
  EXPECT_TRUE(focused == supplier || supplier->isAncestorOf(focused))
      << (focused ? focused->metaObject()->className() : "no focus");

  // Price was filled since the list was made: its page comes forward only.
  ClickEntry(window, "Price");
  EXPECT_EQ(view->currentIndex(), 0);
}

}  // namespace
}  // namespace rv
