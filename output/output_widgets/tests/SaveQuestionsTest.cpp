/*
 * Runs the questions asked on saving a report, and the notice about several output files, as real
 * modal dialogs and checks which result each button gives. exec() blocks, so a timer queued before
 * it presses the button from within the dialog's own loop.
 */
#include "output/output_widgets/SaveQuestions.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/widgets/tests/WidgetTestApp.h"
#include "output/output_widgets/OutputMultipleFilesDlg.h"

namespace rv {
namespace {

class SaveQuestionsTest : public ::testing::Test, public test::TAppFirst {};

TEST_F(SaveQuestionsTest, EachButtonAnswersItsResult) {
  struct TCase {
    bool customForm;
    std::size_t button;
    const char* caption;
    int result;
  } const cases[] = {
      {false, 0, "Save changes", mrOk},
      {false, 1, "Save as a new report", mrYes},
      {false, 2, "Do not save changes", mrCancel},
      {true, 0, "Save it for all sheets based on template", mrOk},
      {true, 1, "Save it just for this quote sheet", mrYes},
      {true, 2, "Don't save it.", mrCancel},
  };
  for (const TCase& c : cases) {
    // Both dialogs are handled through their common base, with the buttons in the same order:
    // save, save separately, do not save.
    std::unique_ptr<TSaveQuestion> dialog;
    if (c.customForm)
      dialog = std::make_unique<TdlgCustomFormReportSave>();
    else
      dialog = std::make_unique<TdlgReportSave>();
    ASSERT_EQ(dialog->Buttons.size(), 3u);
    EXPECT_EQ(dialog->Buttons[c.button]->text().toStdString(), c.caption);
    QTimer::singleShot(0, [&] {
      // One picture per kind of dialog is enough, so it is taken with the first button only.
      if (c.button == 0) test::SaveScreenshot(*dialog, c.customForm ? "custom-form-report-save" : "report-save");
      dialog->Buttons[c.button]->click();
    });
    EXPECT_EQ(dialog->exec(), c.result) << c.caption;
  }
  TdlgReportSave closed;
  // Rejecting without a button must answer like the third one. Qt's own code for a rejected dialog
  // is 0, so the test makes sure that callers get mrCancel.
  QTimer::singleShot(0, [&closed] { closed.reject(); });
  EXPECT_EQ(closed.exec(), mrCancel) << "the close box";
}

TEST_F(SaveQuestionsTest, MultipleFilesNoticeNamesTheFolder) {
  TDlgOutputMultipleExcels dialog;
  QTimer::singleShot(0, [&dialog] {
    EXPECT_EQ(dialog.LblFoldername->text(), "Price List_2026-12-28_10-15-00-am");
    test::SaveScreenshot(dialog, "output-multiple-files");
    dialog.btnOK->click();
  });
  EXPECT_EQ(dialog.Execute("Price List_2026-12-28_10-15-00-am"), mrOk);
  // The same dialog object is run again, so a former OK must not linger in the result.
  QTimer::singleShot(0, [&dialog] { dialog.btnCancel->click(); });
  EXPECT_EQ(dialog.Execute("x"), mrCancel);
}

}  // namespace
}  // namespace rv
