/*
 * Checks the dialog that edits a filename template with date fields in braces and previews the
 * result. The first part uses Prepare and reads the widgets directly; the second runs Execute,
 * which is modal, so the edits and the button press are queued before each call.
 */
#include "output/output_widgets/FilenameFormatterDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

class FilenameFormatterDlgTest : public ::testing::Test, public test::TAppFirst {};

TEST_F(FilenameFormatterDlgTest, DefaultInGreyResetAndPreview) {
  TdlgFilenameFormatter dialog{TFormatSettings{}};
  // Fixes the date at 30 January 2008, so the previews do not depend on the day of the run.
  dialog.Now = [] { return EncodeDate(2008, 1, 30); };
  // With an empty current template the default is taken, and the text is grey as long as it equals
  // the default.
  dialog.Prepare("Acme - {yyyy-mm-dd}", "");
  const auto textColour = [&] { return dialog.edTemplate->palette().color(QPalette::Text); };
  EXPECT_EQ(dialog.CurrentFilename(), "Acme - {yyyy-mm-dd}");
  EXPECT_EQ(dialog.lblPreview->text(), "Acme - 2008-01-30");
  EXPECT_EQ(textColour(), QColor(Qt::gray));
  // Compared with regard to case: the "D" alone turns the text black.
  dialog.edTemplate->setText("Acme - {yyyy-mm-dD}");
  EXPECT_EQ(textColour(), QColor(Qt::black)) << "one letter's case differs";
  dialog.edTemplate->setText("Acme {mm/dd/yy}");
  // The slashes of the template come out as dashes in the filename.
  EXPECT_EQ(dialog.lblPreview->text(), "Acme 01-30-08");
  dialog.btnReset->click();
  EXPECT_EQ(dialog.CurrentFilename(), "Acme - {yyyy-mm-dd}");
  EXPECT_EQ(textColour(), QColor(Qt::gray));

  QTimer::singleShot(0, [&dialog] {
    dialog.edTemplate->setText("Acme {yyyy}");
    test::SaveScreenshot(dialog, "filename-formatter");
    dialog.btnOK->click();
  });
  // Returns true for OK, and the template typed in the queued step is then the current one.
  EXPECT_TRUE(dialog.Execute("Acme - {yyyy-mm-dd}", "Acme {d}"));
  EXPECT_EQ(dialog.CurrentFilename(), "Acme {yyyy}");
  QTimer::singleShot(0, [&dialog] {
    EXPECT_EQ(dialog.edTemplate->text(), "Acme {d}") << "the current template over the default";
    dialog.btnCancel->click();
  });
  EXPECT_FALSE(dialog.Execute("Acme - {yyyy-mm-dd}", "Acme {d}"));
}

}  // namespace
}  // namespace rv
