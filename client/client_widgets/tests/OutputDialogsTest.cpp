// The export and print dialogs offscreen: the tabs a sheet allows, the
// save loop with its overwrite question, the Quoted question, the file
// name from the user's options and the paper labels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <fstream>

#include "client/client_widgets/DlgExportProducts.h"
#include "client/client_widgets/DlgPrintProducts.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/text/DateText.h"
#include "platform/win/IniFile.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Answers the dialogs' questions in order and keeps their captions.
class TQueuedPrompts : public TDialogPrompts {
public:
  // Used up from the front, one for each question. When none is left the reply is mrCancel, so an
  // unplanned question counts as declined and front() is never called on an empty queue.
  std::deque<int> answers;
  // Filled before the answer is chosen, so questions without a queued answer are recorded too.
  std::vector<std::string> captions;
  int Message(const TMessageDlgOptions& options) override {
    captions.push_back(options.Caption);
    if (answers.empty()) return mrCancel;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Holds an export dialog whose surroundings are all under the test's control: questions go to the
// queue, the clock is fixed and the export folder is temporary.
class OutputDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dialog_.Prompts = &prompts_;
    dialog_.RetailerCaption = "ACME :  Retail";
    // A fixed clock makes dated file names predictable: this one gives 2026-03-04.
    dialog_.Now = [] { return EncodeDateTime(2026, 3, 4, 17, 5, 6, 0); };
    // This is a static member shared by all dialogs, so it is set again for each test to keep one
    // test's folder out of the next.
    TDlgExportProducts::LastExportFolder = dir_.path() + "/";
  }
  void ShowOnly(std::initializer_list<TDlgExportProducts::TTab> tabs) {
    // All four tabs are hidden first, so the result doesn't depend on which ones were visible
    // before.
    for (int tab = 0; tab < 4; ++tab) dialog_.SetTabVisible(static_cast<TDlgExportProducts::TTab>(tab), false);
    for (auto tab : tabs) dialog_.SetTabVisible(tab, true);
  }
  test::TAppFirst app_;
  test::TempFolder dir_;
  TQueuedPrompts prompts_;
  TDlgExportProducts dialog_;
};

// The active page is the first visible one: with PDF and text shown it is page 1, whatever their
// order in the list. The instructions depend on two things, whether the quote goes to a buyer and
// whether one tab or several are visible, which gives the four texts.
TEST_F(OutputDialogsTest, TabsButtonAndInstructionsFollowTheVisibleFormats) {
  const struct {
    const char* name;
    std::vector<TDlgExportProducts::TTab> tabs;
    bool forBuyer;
    int active;
    const char* button;
    const char* instructions;
  } cases[] = {
      {"pdf only", {TDlgExportProducts::tabPDF}, true, 1, "Export to Adobe PDF",
       "ACME :  Retail will only accept electronic quotes submitted in the format below:"},
      {"excel and xml", {TDlgExportProducts::tabExcel, TDlgExportProducts::tabXML}, true, 0, "Export to Microsoft Excel",
       "Click on a tab below to select one of the submission formats accepted by ACME :  Retail"},
      {"internal xml", {TDlgExportProducts::tabXML}, false, 2, "Export to XML",
       "Select options for export by checking the boxes below:"},
      {"internal text and pdf", {TDlgExportProducts::tabPDF, TDlgExportProducts::tabText}, false, 1,
       "Export to Adobe PDF", "Click on a tab below to select the export format:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Done inline because ShowOnly takes an initializer list and a case holds a vector.
    for (int tab = 0; tab < 4; ++tab) dialog_.SetTabVisible(static_cast<TDlgExportProducts::TTab>(tab), false);
    for (auto tab : c.tabs) dialog_.SetTabVisible(tab, true);
    dialog_.SetQuotedDefault = c.forBuyer;
    dialog_.SetStatusChangeAllowed(c.forBuyer);
    dialog_.show();
    EXPECT_EQ(dialog_.PagesExport->currentIndex(), c.active);
    EXPECT_EQ(dialog_.BtnExport->text().toStdString(), c.button);
    EXPECT_EQ(dialog_.LblInstructions->text().toStdString(), c.instructions);
    EXPECT_EQ(dialog_.ExportKind, kExportNone);
    EXPECT_EQ(dialog_.ChkPDFStatus->isChecked(), c.forBuyer);
    // The same dialog serves each case, so it is hidden here to make the next show() a real one
    // that applies the new settings.
    dialog_.hide();
  }
}

TEST_F(OutputDialogsTest, ExistingFileAndCancelAskAgainAndClosingLeavesNoChoice) {
  ShowOnly({TDlgExportProducts::tabPDF});
  const std::string existing = dir_.path() + "/Acme.pdf";
  std::ofstream(existing) << "old";
  std::vector<std::string> offered;
  // The first entry picks the existing file and the empty one stands for closing the save dialog.
  // Each request uses up one entry, so there must be as many as the dialog will ask for.
  std::deque<std::string> chosen{existing, ""};
  dialog_.AskFile = [&](const TExportSaveRequest& request) {
    offered.push_back(request.FileName);
    const std::string next = chosen.front();
    chosen.pop_front();
    return next;
  };
  prompts_.answers = {mrCancel};
  dialog_.show();
  // One click runs the whole loop: Acme.pdf is chosen, it exists, the overwrite question gets
  // Cancel, the save dialog is asked again, and the empty name ends it with nothing exported.
  dialog_.ExportClick();
  EXPECT_EQ(offered.size(), 2u) << "Cancel on the overwrite question opens the save dialog again";
  EXPECT_EQ(prompts_.captions, (std::vector<std::string>{"Overwrite PDF File?"}));
  EXPECT_EQ(dialog_.ExportKind, kExportNone);
  EXPECT_TRUE(dialog_.isVisible()) << "closing the save dialog keeps the export dialog open";

  // The dialog is still open, so a second click is enough. This time the overwrite is confirmed,
  // and the dialog closes as accepted with the kind and file name set.
  chosen = {existing};
  prompts_.answers = {mrOk};
  dialog_.ExportClick();
  EXPECT_EQ(dialog_.ExportKind, kExportPDF);
  EXPECT_EQ(dialog_.FileName, existing);
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
}

TEST_F(OutputDialogsTest, ExcelNameComesFromTheOptionsWithOneDot) {
  ShowOnly({TDlgExportProducts::tabExcel});
  TMemIniFile ini("");
  // The key matches SheetFile below. In the value the braces hold a date pattern filled from the
  // fixed clock, and the slash, which can't stand in a file name, becomes an underscore:
  // Acme_2026-03-04.
  ini.WriteString("EXPORT_FILENAMES", "Acme", "Acme/{yyyy-mm-dd}");
  dialog_.OptionsIni = &ini;
  dialog_.SheetFile = "Acme";
  dialog_.ExcelExtension = "xlsx";
  std::string offered;
  dialog_.AskFile = [&](const TExportSaveRequest& request) {
    offered = request.FileName;
    // An empty name counts as cancelled, so the dialog stays open for the second export.
    return std::string();
  };
  dialog_.show();
  dialog_.ExportClick();
  EXPECT_EQ(offered, dir_.path() + "/Acme_2026-03-04.xlsx");

  // With no options to read, the name falls back to Master, although SheetFile is still Acme.
  dialog_.OptionsIni = nullptr;
  dialog_.ExcelExtension = "xls";
  dialog_.ExportClick();
  EXPECT_EQ(offered, dir_.path() + "/Master.xls");
}

TEST_F(OutputDialogsTest, DecliningTheQuotedQuestionUnticksTheBox) {
  ShowOnly({TDlgExportProducts::tabPDF});
  dialog_.SetStatusChangeAllowed(true);
  dialog_.show();
  prompts_.answers = {mrNo};
  // The click ticks the box, which raises the question, and the No takes the tick off again.
  dialog_.ChkPDFStatus->click();
  EXPECT_FALSE(dialog_.ChkPDFStatus->isChecked());
  EXPECT_EQ(prompts_.captions, (std::vector<std::string>{"Set Status Quoted"}));
  dialog_.hide();
  dialog_.SetQuotedDefault = true;
  dialog_.show();
  EXPECT_TRUE(dialog_.ChkPDFStatus->isChecked()) << "showing again resets the box";
}

// Every option is allowed and attachments are given before showing, so the pictures show the pages
// with their controls in use. The test has no expectations of its own.
TEST_F(OutputDialogsTest, ScreenshotsOfEveryTab) {
  dialog_.SetQuotedDefault = true;
  dialog_.SetStatusChangeAllowed(true);
  dialog_.SetMultilineAllowed(true);
  dialog_.SetPicturesAllowed(true);
  dialog_.SetRevisedDateAllowed(true);
  dialog_.SetAttachments({"Spec", "Costs"});
  dialog_.show();
  // In page order, because the page index picks the name.
  const char* names[] = {"export_products_excel", "export_products_pdf", "export_products_xml", "export_products_text"};
  for (int tab = 0; tab < 4; ++tab) {
    dialog_.PagesExport->setCurrentIndex(tab);
    test::SaveScreenshot(dialog_, names[tab]);
  }
}

// The sheet's first paper size is the one shown as intended. It is compared without regard to
// case, so "letter" matches "Letter", and a sheet with no sizes reads Unknown and never matches.
// Both labels turn red exactly when there is no match.
TEST(PrintDialog, PaperLabelsCompareThePrintersPaperWithTheSheets) {
  // This test has no fixture, so it sets up the application itself before creating a widget.
  test::TAppFirst app;
  const struct {
    const char* printer;
    std::vector<std::string> sheet;
    bool matches;
    const char* intended;
  } cases[] = {
      {"Letter", {"A4"}, false, "Intended Page Size: A4"},
      {"letter", {"Letter", "Legal"}, true, "Intended Page Size: Letter"},
      {"Letter", {}, false, "Intended Page Size: Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intended);
    TDlgPrintProducts dialog;
    dialog.PrinterPaperName = [&] { return std::string(c.printer); };
    dialog.PaperSizes = c.sheet;
    dialog.show();
    EXPECT_EQ(dialog.PaperMatches(), c.matches);
    EXPECT_EQ(dialog.LblIntendedPaper->text().toStdString(), c.intended);
    EXPECT_EQ(dialog.LblPrinterPaper->styleSheet().contains("red"), !c.matches);
    EXPECT_EQ(dialog.LblIntendedPaper->styleSheet().contains("red"), !c.matches);
  }
  TDlgPrintProducts dialog;
  TQueuedPrompts prompts;
  dialog.Prompts = &prompts;
  dialog.PrinterPaperName = [] { return std::string("Letter"); };
  dialog.PaperSizes = {"A4"};
  dialog.ChkStatusQuoted->setEnabled(true);
  dialog.SetAttachments({"Spec"});
  dialog.show();
  EXPECT_TRUE(dialog.ChkStatusQuoted->isChecked()) << "an enabled box starts checked";
  EXPECT_TRUE(prompts.captions.empty()) << "showing asks nothing";
  test::SaveScreenshot(dialog, "print_products");
  dialog.ChkStatusQuoted->click();  // unticks
  prompts.answers = {mrNo};
  // Ticking asks the question, and the queued No leaves the box unticked.
  dialog.ChkStatusQuoted->click();
  EXPECT_FALSE(dialog.QuotedChecked());
  EXPECT_EQ(dialog.Copies(), 1);
  EXPECT_TRUE(dialog.AllPages());
}

}  // namespace
}  // namespace rv
