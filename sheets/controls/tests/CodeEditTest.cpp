/*
 * Drives the barcode, ISBN and SKN edits as a user would and checks the stored value, the shown
 * text and the questions asked. Tests of typing wire an edit to a TValueEditFixture, type a code,
 * and then read the link's data and the requests recorded in f.Prompts->Asked. Barcodes and ISBNs
 * with a missing or wrong check digit are completed or corrected, while a bad SKN is emptied.
 * CheckValue and SKNStatus are also run on values put straight into the link, bypassing the
 * handling of typed text.
 */
#include "sheets/controls/RVCodeEdits.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testsupport/ShellCommand.h"
#include "sheets/controls/tests/ValueEditFixture.h"

namespace rv {
namespace {

using test::TValueEditFixture;

// python-stdnum completes each prefix: kind, prefix, full code per line.
const char* kStdnumScript = R"PY(
import random
from stdnum import ean, isbn
rnd = random.Random(26)
for kind, n, calc in (("upc", 11, ean.calc_check_digit), ("ean", 12, ean.calc_check_digit),
                      ("gtin", 13, ean.calc_check_digit), ("isbn", 9, isbn._calc_isbn10_check_digit)):
    for _ in range(12):
        prefix = "".join(rnd.choice("0123456789") for _ in range(n))
        print(kind, prefix, prefix + calc(prefix))
)PY";

// Types a code without its last digit and expects the edit to append the one stdnum computed,
// which keeps the expected digits independent of the edit's own arithmetic. Needs /usr/bin/python3
// with stdnum; standard error joins the output so that a failed import shows in the assertion.
TEST(CodeEditTest, MissingCheckDigitsAreCompletedAsStdnumDoes) {
  const test::TCommandResult r = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(kStdnumScript) + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream lines(r.output);
  std::string kind, prefix, full;
  int checked = 0;
  while (lines >> kind >> prefix >> full) {
    SCOPED_TRACE(kind + " " + prefix);
    TValueEditFixture f;
    std::unique_ptr<TRvcEdit> edit;
    if (kind == "isbn") {
      auto isbnEdit = std::make_unique<TRvcISBNEdit>();
      isbnEdit->SetBarcodeType(bcISBN10);
      edit = std::move(isbnEdit);
    } else {
      auto bar = std::make_unique<TRvcBarcodeEdit>();
      bar->SetBarcodeType(kind == "upc" ? bcUPC12 : kind == "ean" ? bcEAN : bcUPC14);
      edit = std::move(bar);
    }
    f.Wire(*edit);
    TValueEditFixture::Type(*edit, prefix);
    EXPECT_EQ(edit->RVLink().GetDataString(), full);
    ASSERT_EQ(f.Prompts->Asked.size(), 1u);
    EXPECT_NE(f.Prompts->Asked[0].Caption.find(" Calculation Error"), std::string::npos);
    TRvcCheckResult check;
    edit->CheckValue(check);
    EXPECT_EQ(check.Code, 0) << check.Message;
    ++checked;
  }
  // Four kinds times twelve prefixes. Without this count, empty output would skip the loop and
  // still pass.
  EXPECT_EQ(checked, 48);
}

// The typed 9 is wrong: in 03600029145 the digits in odd places sum to 14 and those in even places
// to 16, so 3 * 14 + 16 = 58, and 2 more reach 60. The message shows both codes with dashes,
// whereas the link gets bare digits.
TEST(CodeEditTest, AWrongCheckDigitIsCorrectedWithBothLines) {
  TValueEditFixture f;
  TRvcBarcodeEdit edit;
  f.Wire(edit);
  int focusBack = 0;
  edit.OnRequestFocus = [&](TRvcEdit*) { ++focusBack; };
  TValueEditFixture::Type(edit, "036000291459");
  ASSERT_EQ(f.Prompts->Asked.size(), 1u);
  const TPromptRequest& q = f.Prompts->Asked[0];
  EXPECT_EQ(q.Caption, "UPC 12 Calculation Error");
  EXPECT_EQ(q.Kind, TPromptKind::Warning);
  EXPECT_EQ(q.Text,
            "<fs9>The UPC 12 check-digit is incorrect:<fs8><fs9>Current     = 0-36000-29145-9"
            "<fs9>Calculated = 0-36000-29145-2<fs8><Bfs9>The calculated check-digit will be used"
            "<fs8><>Check the UPC 12 to insure it was not mistyped");
  EXPECT_EQ(edit.RVLink().GetDataString(), "036000291452");
  EXPECT_EQ(edit.Text(), "0-36000-29145-2");
  EXPECT_EQ(focusBack, 1);
}

// Guards against re-entry: a second DoExit arrives while the first still waits for its answer. The
// nested call must neither ask again nor change the outcome, a completed barcode and an emptied
// SKN.
TEST(CodeEditTest, AnExitWhileTheMessageIsOpenChecksNothingTwice) {
  TValueEditFixture f;
  TRvcBarcodeEdit code;
  TRvcSKNEdit skn;
  f.Wire(code);
  f.Wire(skn);
  TRvcEdit* leaving = nullptr;
  // The lambda holds leaving by reference, so one handler serves both edits. It must point at an
  // edit before any typing, since a question dereferences it.
  f.Prompts->WhileAsking = [&] { leaving->DoExit(); };  // the dialog takes the focus
  leaving = &code;
  TValueEditFixture::Type(code, "03600029145");
  EXPECT_EQ(f.Prompts->Asked.size(), 1u);
  EXPECT_EQ(code.RVLink().GetDataString(), "036000291452");
  leaving = &skn;
  TValueEditFixture::Type(skn, "12345");
  EXPECT_EQ(f.Prompts->Asked.size(), 2u);
  EXPECT_EQ(skn.RVLink().GetDataString(), "");
}

// The shown text carries dashes, but Ctrl+C hands over the code without them, for the whole value
// as for a part. Selection 0 to 7 spans seven characters including one dash, so six digits are
// copied.
TEST(CodeEditTest, CopyingTakesDigitsOnly) {
  TRvcBarcodeEdit edit;
  std::string copied;
  edit.OnCopyText = [&](const std::string& text) { copied = text; };
  edit.RVLink().SetData("036000291452");
  EXPECT_EQ(edit.Text(), "0-36000-29145-2");
  EXPECT_TRUE(edit.KeyDown('C', ssCtrl));
  EXPECT_EQ(copied, "036000291452");
  edit.SetSelection(0, 7);  // "0-36000"
  edit.KeyDown('C', ssCtrl);
  EXPECT_EQ(copied, "036000");
}

TEST(CodeEditTest, AutoTypesAreAnnouncedOncePerChange) {
  TValueEditFixture f;
  TRvcBarcodeEdit edit;
  f.Wire(edit);
  edit.SetBarcodeType(bcAutoEAN);
  // Room for 14 digits is needed because this type also accepts a GTIN 14 code.
  EXPECT_EQ(edit.RVLink().DataSize(), 14);
  TValueEditFixture::Type(edit, "4006381333931");
  ASSERT_EQ(f.Prompts->Asked.size(), 1u);
  EXPECT_EQ(f.Prompts->Asked[0].Caption, "EAN Code Detected");
  EXPECT_EQ(f.Prompts->Asked[0].Text,
            "<fs9>Please note that this box accepts more than<>one format of code. Since 13 digits are "
            "entered,<>a code of EAN format is assumed.");
  EXPECT_EQ(edit.RVLink().GetDataString(), "4006381333931");
  EXPECT_EQ(edit.Text(), "4-006381-333931");
  edit.DoEnter();
  edit.DoExit();
  EXPECT_EQ(f.Prompts->Asked.size(), 1u);  // the same code left unchanged
  // A valid UPC-A code in the auto EAN edit asks nothing and is announced
  // as UPC 12; without AnnounceCodeType nothing is said.
  f.Env.AnnounceCodeType = false;
  TValueEditFixture::Type(edit, "036000291452");
  EXPECT_EQ(f.Prompts->Asked.size(), 1u);
  EXPECT_EQ(edit.RVLink().GetDataString(), "036000291452");
  EXPECT_EQ(edit.GetFormattedCode(), "036000291452");
}

// A wrong last digit is ambiguous here: a mistyped check digit, or the last data digit of a longer
// code. Yes takes the shorter type and replaces the digit, so 4006381333932 becomes 4006381333931.
// No keeps what was typed and appends a digit for the longer type: 3 * 22 + 23 = 89 lacks 1 to 90,
// hence 40063813339321.
TEST(CodeEditTest, BothQuestionsWithBothAnswers) {
  struct Case {
    const char* typed;
    int answer;
    const char* expectStored;
    const char* firstButton;
    const char* secondButton;
  };
  const Case cases[] = {
      {"4006381333932", ModalResult::Yes, "4006381333931", "Use EAN", "Use GTIN 14"},
      {"4006381333932", ModalResult::No, "40063813339321", "Use EAN", "Use GTIN 14"},
      {"036000291453", ModalResult::Yes, "036000291452", "Use UPC 12", "Use EAN"},
      {"036000291453", ModalResult::No, "0360002914539", "Use UPC 12", "Use EAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.answer == ModalResult::Yes ? " yes" : " no"));
    TValueEditFixture f;
    f.Prompts->Answers = {c.answer};
    TRvcBarcodeEdit edit;
    f.Wire(edit);
    edit.SetBarcodeType(bcAutoEAN);
    TValueEditFixture::Type(edit, c.typed);
    ASSERT_EQ(f.Prompts->Asked.size(), 1u);  // no detection message after a question
    const TPromptRequest& q = f.Prompts->Asked[0];
    EXPECT_EQ(q.Caption, "Select Code Type");
    EXPECT_EQ(q.Kind, TPromptKind::Confirmation);
    EXPECT_EQ(q.ButtonCaptions, (std::vector<std::string>{c.firstButton, c.secondButton}));
    EXPECT_EQ(edit.RVLink().GetDataString(), c.expectStored);
  }
  TValueEditFixture f;
  TRvcBarcodeEdit edit;
  f.Wire(edit);
  edit.SetBarcodeType(bcAutoEAN);
  TValueEditFixture::Type(edit, "4006381333932");
  EXPECT_EQ(f.Prompts->Asked[0].Text,
            "<fs9>Please note that this box accepts more than<fs9>one format of code. Since 13 digits are "
            "entered,<fs9>do you wish to use an EAN code or complete a GTIN 14 code?<fs9><Bfs8>EAN should be  = "
            "4-006381-333931<Bfs8>GTIN 14 would be  = 4-00-63813-33932-1");
}

// An X is refused as a keystroke, yet the calculation may produce it. For 080442957 the weights 10
// down to 2 give 199, which lacks 10 to the next multiple of 11, and ISBN 10 writes 10 as X.
TEST(CodeEditTest, ISBNsTakeAnXFromTheCalculationOrAPaste) {
  TValueEditFixture f;
  TRvcISBNEdit edit;
  f.Wire(edit);
  EXPECT_EQ(edit.BarcodeType(), bcISBNAuto);
  EXPECT_EQ(edit.KeyPress('X'), TKeyPressResult::Refused);
  TValueEditFixture::Type(edit, "080442957");
  EXPECT_EQ(edit.RVLink().GetDataString(), "080442957X");
  ASSERT_EQ(f.Prompts->Asked.size(), 1u);
  EXPECT_EQ(f.Prompts->Asked[0].Caption, "ISBN 10 Calculation Error");
  TRvcCheckResult check;
  edit.CheckValue(check);
  EXPECT_EQ(check.Code, 0);
  EXPECT_EQ(check.Message, "Correct ISBN 10 check-digit");
  edit.OnPasteText = [] { return std::string("978-0-306-40615-7"); };
  edit.DoEnter();
  // With the old code selected, the paste replaces it instead of adding to it; the dashes are
  // dropped at once, before the edit is left.
  edit.SelectAll();
  edit.PasteFromClipboard();
  EXPECT_EQ(edit.Text(), "9780306406157");
  edit.DoExit();
  EXPECT_EQ(edit.RVLink().GetDataString(), "9780306406157");
  EXPECT_EQ(f.Prompts->Asked.back().Caption, "ISBN 13 Code Detected");
  EXPECT_TRUE(edit.IsValidText("0-8044-2957-X"));
  EXPECT_FALSE(edit.IsValidText("0-8044-2957-Y"));
  EXPECT_FALSE(TRvcBarcodeEdit().IsValidText("0-8044-2957-X"));
}

// CheckValue answers 0 for a right check digit, 1 for a blank or too short value and 2 for a wrong
// digit or an overlong value. The length picks the type named in the message, such as 13 digits
// for EAN or ISBN 13.
TEST(CodeEditTest, CheckValueOutcomes) {
  struct Case {
    const char* value;
    bool isbn;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"123456789012345", false, 2, "UPC/EAN number is corrupt"},
      {"", false, 1, "Field is blank"},
      {"03600029145", false, 1, "UPC/EAN code incomplete"},
      {"036000291452", false, 0, "Correct UPC 12 check-digit"},
      {"036000291459", false, 2, "Incorrect UPC 12 check-digit"},
      {"4006381333931", false, 0, "Correct EAN check-digit"},
      {"40063813339321", false, 0, "Correct GTIN 14 check-digit"},
      {"40063813339320", false, 2, "Incorrect GTIN 14 check-digit"},
      {"97803064061570", true, 2, "ISBN number is corrupt"},
      {"", true, 1, "Field is blank"},
      {"080442957", true, 1, "ISBN code incomplete"},
      {"080442957X", true, 0, "Correct ISBN 10 check-digit"},
      {"0804429571", true, 2, "Incorrect ISBN 10 check-digit"},
      {"9780306406157", true, 0, "Correct ISBN 13 check-digit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::unique_ptr<TRvcEdit> edit;
    if (c.isbn) edit = std::make_unique<TRvcISBNEdit>();
    else edit = std::make_unique<TRvcBarcodeEdit>();
    // The 15-digit barcode and the 14-digit ISBN must reach the check uncut to be reported as
    // corrupt, so the size is set to zero before the fill.
    edit->RVLink().SetDataSize(0);
    edit->RVLink().SetData(c.value);
    TRvcCheckResult check;
    edit->CheckValue(check);
    EXPECT_EQ(check.Code, c.code);
    EXPECT_EQ(check.Message, c.message);
  }
}

// SKNStatus gives 0 for a blank or correct number, 1 for a short one and 2 for a wrong one.
// CheckValue maps these differently: a blank gives 1, and both bad statuses give 2.
TEST(CodeEditTest, SKNStatusesAndMessages) {
  struct Case {
    const char* text;
    int status;
    int checkCode;
    const char* checkMessage;
  };
  const Case cases[] = {
      {"", 0, 1, "Field is blank"},
      {"123455", 0, 0, "Correct SKN check-digit"},   // rule B
      {"000005", 0, 0, "Correct SKN check-digit"},   // rule A
      {"123458", 0, 0, "Correct SKN check-digit"},   // rule A on N - 3
      {"12345", 1, 2, "Incomplete SKN"},
      {"123456", 2, 2, "Incorrect SKN check-digit"},
      {"100000", 2, 2, "Incorrect SKN check-digit"},
      {"000001", 2, 2, "Incorrect SKN check-digit"},  // N - 3 is negative
      {"12a456", 2, 2, "Incorrect SKN check-digit"},
      {"-12345", 2, 2, "Incorrect SKN check-digit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SKNStatus(c.text), c.status);
    TRvcSKNEdit edit;
    edit.RVLink().SetDataSize(0);
    edit.RVLink().SetData(c.text);
    EXPECT_EQ(edit.RVLink().GetDataString(), c.text);  // a fill keeps it
    EXPECT_EQ(edit.ValueFlagged(), c.status != 0);
    TRvcCheckResult check;
    edit.CheckValue(check);
    EXPECT_EQ(check.Code, c.checkCode);
    EXPECT_EQ(check.Message, c.checkMessage);
  }
  for (const char* typed : {"12345", "123456"}) {
    SCOPED_TRACE(typed);
    TValueEditFixture f;
    TRvcSKNEdit edit;
    f.Wire(edit);
    // A good number is stored first, so the empty value at the end proves that a rejected entry
    // clears the link and does not restore the old number.
    edit.RVLink().SetData("123455");
    TValueEditFixture::Type(edit, typed);
    ASSERT_EQ(f.Prompts->Asked.size(), 1u);
    EXPECT_EQ(f.Prompts->Asked[0].Caption, "SKN Calculation Error");
    EXPECT_EQ(f.Prompts->Asked[0].Text,
              std::string(typed) == "12345"
                  ? "<fs9>This SKN Number 12345 is NOT complete.<fs8><Bfs9>Please enter a full 6-digit SKN Number."
                  : "<fs9>This SKN Number 123456 is NOT correct.<fs8><Bfs9>Please verify this SKN Number with Kirrow.");
    EXPECT_EQ(edit.RVLink().GetDataString(), "");
  }
}

}  // namespace
}  // namespace rv
