/*
 * Checks the decisions made before a sheet is printed or exported, with scripted answers in place
 * of message boxes. Each case supplies the formats a sheet accepts, whether the command was
 * reached from the other one, and the buttons pressed. The result says whether to show the dialog,
 * switch to the other command or stop. The captions asked are compared as well, so a superfluous
 * or missing question fails even if the decision is right.
 */
#include "client/OutputCommands.h"

#include <gtest/gtest.h>

#include <deque>

namespace rv {
namespace {

// Combines the formats into one bit mask; listing a format twice changes nothing, and an empty
// list gives 0.
TRVSubmissionFormats Set(std::initializer_list<TRVSubmissionFormat> formats) {
  TRVSubmissionFormats set = 0;
  for (TRVSubmissionFormat f : formats) set |= FormatBit(f);
  return set;
}

// Answers in order and keeps the captions asked.
struct TAnswers {
  std::deque<int> answers;
  std::vector<std::string> captions;
  // The returned function refers to this object, which therefore has to outlive the decision call.
  // The caption is recorded before the answer is looked up, so a question beyond the script still
  // shows in captions, with -1 as its answer.
  TAskMessage Ask() {
    return [this](const TClientMessage& m) {
      captions.push_back(m.Caption);
      if (answers.empty()) return -1;
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
  }
};

// The sheets share caption and Excel template, so the cases differ by their two format sets:
// submission for the buyer, output for internal use.
TOutputSheet Sheet(TRVSubmissionFormats submission, TRVSubmissionFormats output = 0) {
  TOutputSheet sheet;
  sheet.Caption = "ACME :  Retail";
  sheet.SubmissionFormats = submission;
  sheet.OutputFormats = output;
  sheet.Pages.HasExcelTemplate = true;
  sheet.Pages.ExcelTemplateName = "Acme.xlsx";
  return sheet;
}

TEST(OutputCommands, PrintAsksForTheBuyerAndOffersTheRightFormat) {
  // Answer 0 to the first question means for the buyer, 1 means internal use. In "pdf offered,
  // switch" the answers 0 and 1 choose the buyer and then the export, so Next is RunExport. Coming
  // from the export skips the buyer question, which is why "only excel, cancel" needs a single
  // answer. Quoted status is allowed only in the buyer cases that reach the dialog.
  const struct {
    const char* name;
    TOutputSheet sheet;
    bool fromExport;
    std::deque<int> answers;
    std::vector<std::string> captions;
    TOutputNext next;
    bool quotedAllowed;
  } cases[] = {
      {"print only, for buyer", Sheet(Set({sfPrint})), false, {0}, {"Print Products for Buyer?"}, TOutputNext::ShowDialog, true},
      {"pdf offered, continue", Sheet(Set({sfPrint, sfPDF})), false, {0, 0},
       {"Print Products for Buyer?", "Confirm Print Format"}, TOutputNext::ShowDialog, true},
      {"pdf offered, switch", Sheet(Set({sfPrint, sfPDF})), false, {0, 1},
       {"Print Products for Buyer?", "Confirm Print Format"}, TOutputNext::RunExport, false},
      {"only excel", Sheet(Set({sfExcel})), false, {0, 0},
       {"Print Products for Buyer?", "Wrong Submission Format"}, TOutputNext::RunExport, false},
      {"only excel, cancel", Sheet(Set({sfExcel})), true, {1}, {"Wrong Submission Format"}, TOutputNext::Stop, false},
      {"nothing accepted", Sheet(Set({sfQTX})), true, {0}, {"No Submission Format"}, TOutputNext::Stop, false},
      {"internal, allowed", Sheet(Set({sfPDF}), Set({sfPrint})), false, {1}, {"Print Products for Buyer?"},
       TOutputNext::ShowDialog, false},
      {"internal, refused", Sheet(Set({sfPDF}), Set({sfPDF})), false, {1},
       {"Print Products for Buyer?", "Cannot Print"}, TOutputNext::Stop, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAnswers answers{c.answers, {}};
    const TPrintDecision d = DecidePrint(c.sheet, c.fromExport, answers.Ask());
    EXPECT_EQ(answers.captions, c.captions);
    EXPECT_EQ(d.Next, c.next);
    EXPECT_EQ(d.QuotedAllowed, c.quotedAllowed);
  }
  TOutputSheet master = Sheet(0, Set({sfPrint}));
  master.MasterMode = true;
  TAnswers none;
  EXPECT_EQ(DecidePrint(master, false, none.Ask()).Next, TOutputNext::ShowDialog);
  EXPECT_TRUE(none.captions.empty()) << "the master sheet prints for internal use without asking";
}

TEST(OutputCommands, ExportAsksForTheBuyerAndChoosesThePages) {
  // Coming from print skips the buyer question. The buyer cases take their pages from the
  // submission formats; "internal" accepts only print there but has PDF among its output formats,
  // so the PDF page is offered and the status change is not. With "print only", the second 0
  // accepts the switch to printing.
  const struct {
    const char* name;
    TOutputSheet sheet;
    bool fromPrint;
    std::deque<int> answers;
    std::vector<std::string> captions;
    TOutputNext next;
    bool statusAllowed, pdf, excel;
  } cases[] = {
      {"buyer pdf", Sheet(Set({sfPrint, sfPDF})), false, {0}, {"Export Products for Buyer?"}, TOutputNext::ShowDialog,
       true, true, false},
      {"from print", Sheet(Set({sfExcel})), true, {}, {}, TOutputNext::ShowDialog, true, false, true},
      {"qtx asked", Sheet(Set({sfQTX, sfPDF})), true, {1}, {"Export Products Options"}, TOutputNext::ShowDialog, true,
       true, false},
      {"print only", Sheet(Set({sfPrint})), false, {0, 0}, {"Export Products for Buyer?", "Wrong Submission Format"},
       TOutputNext::RunPrint, false, false, false},
      {"nothing", Sheet(0), false, {0, 0}, {"Export Products for Buyer?", "No Submission Format"}, TOutputNext::Stop,
       false, false, false},
      {"internal", Sheet(Set({sfPrint}), Set({sfPDF})), false, {1}, {"Export Products for Buyer?"},
       TOutputNext::ShowDialog, false, true, false},
      {"internal, none", Sheet(Set({sfPrint}), Set({sfPrint})), false, {1},
       {"Export Products for Buyer?", "No Export Formats"}, TOutputNext::Stop, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAnswers answers{c.answers, {}};
    const TExportDecision d = DecideExport(c.sheet, c.fromPrint, answers.Ask());
    EXPECT_EQ(answers.captions, c.captions);
    EXPECT_EQ(d.Next, c.next);
    EXPECT_EQ(d.StatusChangeAllowed, c.statusAllowed);
    EXPECT_EQ(d.Pages.PDF, c.pdf);
    EXPECT_EQ(d.Pages.Excel, c.excel);
  }
}

}  // namespace
}  // namespace rv
