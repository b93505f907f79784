#include "sheets/controls/RVControls.h"

#include <gtest/gtest.h>

#include "core/base/MessageMarkup.h"
#include "sheets/controls/RVControlInterfaces.h"

namespace rv {
namespace {

// Answers questions from a script and records them.
class TScriptedPrompts : public IPromptService {
public:
  std::vector<TPromptRequest> Asked;
  int Answer = ModalResult::No;
  // Runs inside Ask, while the edit still waits for the answer, to imitate what happens while a
  // dialog is open.
  std::function<void()> WhileAsking;
  int Ask(const TPromptRequest& request) override {
    // Recorded before the callback runs, so a question raised from within it would be counted too,
    // in the order asked.
    Asked.push_back(request);
    if (WhileAsking) WhileAsking();
    return Answer;
  }
};

// A float edit's traits, as the number edits will answer them.
class TFloatLikeEdit : public TRvcEdit {
public:
  TRvcControlTraits GetControlTraits() const override {
    TRvcControlTraits t = TRvcEdit::GetControlTraits();
    t.IsFloatEdit = true;
    return t;
  }
};

class TFixedMeasurer : public ITextMeasurer {
public:
  int TextWidth(const TMeasureFont&, const std::string& text) const override {
    // Seven pixels per byte make widths easy to predict: 20 characters need 140.
    return static_cast<int>(text.size()) * 7;
  }
  int TextHeight(const TMeasureFont&, const std::string&) const override { return 13; }
};

// Data fills the X places from the left, or from the right with fmtReverse, so 1234 in XXX-XXX
// gives 123-4 or 1-234. A literal appears once data follows it, which is why 123 has no dash. Data
// with more characters than the mask has places is shown unformatted.
TEST(EditTest, MasksBothWays) {
  struct Case {
    const char* mask;
    TRvcFormatDirection direction;
    const char* data;
    const char* text;
  };
  const Case cases[] = {
      {"X-XXXXX-XXXXX-X", fmtForward, "012345678905", "0-12345-67890-5"},
      {"XXX-XXX", fmtForward, "1234", "123-4"},
      {"XXX-XXX", fmtForward, "123", "123"},
      {"XXX-XXX", fmtReverse, "1234", "1-234"},
      {"XX", fmtForward, "12345", "12345"},
      {"XX", fmtReverse, "12345", "12345"},
      {"(XXX)", fmtForward, "", ""},
      {"", fmtForward, "abc", "abc"},
  };
  for (const auto& c : cases) {
    TRvcEdit edit;
    edit.FormatDirection = c.direction;
    edit.SetFormatting(c.mask);
    EXPECT_EQ(edit.FormatText(c.data), c.text) << c.mask << " " << c.data;
    // Data longer than its mask is left out of the way back; an empty mask changes nothing and is
    // always tried.
    if (std::string(c.data).size() <= std::string(c.mask).size() || !*c.mask) {
      EXPECT_EQ(edit.UnformatText(c.text), c.data) << c.mask << " " << c.text;
    }
  }
  // A float edit's reverse mask keeps the literals to the left.
  TRvcEdit money;
  // Three digits fill the places after the comma. The two empty places vanish, but the dollar sign
  // and the comma stay, giving "$,123".
  money.RVLink().SetDataType(dtFloat);
  money.FormatDirection = fmtReverse;
  money.SetFormatting("$XX,XXX");
  EXPECT_EQ(money.FormatText("123"), "$,123");
}

TEST(EditTest, MaskBlanksAndDataSize) {
  TRvcEdit edit;
  edit.SetFormatting("XXX XXX");
  EXPECT_EQ(edit.Formatting(), "XXX\xA0XXX");
  EXPECT_EQ(edit.RVLink().DataSize(), 6);
  // The literal is split because c and d are hex digits and would otherwise extend the \xA0
  // escape. The mask's non-breaking space is removed, the typed blank is data.
  EXPECT_EQ(edit.UnformatText("ab \xA0" "cd"), "ab cd");  // the real blank stays
  EXPECT_EQ(edit.MaxLength, 6);
  edit.SetFormatWhileTyping(true);
  // The limit rises from the six data characters to one more than the seven of the mask, since
  // literals now take up room while typing.
  EXPECT_EQ(edit.MaxLength, 8);
  edit.RVLink().SetDataSize(3);  // back to the mask's count
  EXPECT_EQ(edit.RVLink().DataSize(), 6);
}

// The filter looks at the character, the text and the selection. A second decimal point is refused
// unless the whole text is selected and would be replaced, and a mask that contains the point
// refuses a typed one. Refused differs from Dropped, the result for an edit that takes no typing
// at all.
TEST(EditTest, TypingFilters) {
  struct Case {
    TRvcInputType type;
    const char* mask;
    const char* text;
    bool allSelected;
    char ch;
    TKeyPressResult result;
  };
  using R = TKeyPressResult;
  const Case cases[] = {
      {inText, "", "", false, 'a', R::Accepted},   {inText, "", "", false, ' ', R::Accepted},
      {inText, "", "", false, '1', R::Refused},    {inText, "", "", false, '\x16', R::Refused},
      {inText, "", "", false, '\b', R::Accepted},  {inInteger, "", "12", false, '-', R::Accepted},
      {inInteger, "", "", false, '.', R::Refused}, {inInteger, "", "", false, 'e', R::Refused},
      {inFloat, "", "1.5", false, '.', R::Refused}, {inFloat, "", "15", false, '.', R::Accepted},
      {inFloat, "", "1.5", true, '.', R::Accepted}, {inFloat, "XX.XX", "", false, '.', R::Refused},
      {inFloat, "", "", false, '7', R::Accepted},  {inAnyChar, "", "", false, '\x16', R::Accepted},
  };
  for (const auto& c : cases) {
    TRvcEdit edit;
    edit.InputType = c.type;
    edit.SetFormatting(c.mask);
    edit.SetText(c.text);
    if (c.allSelected) edit.SelectAll();
    EXPECT_EQ(edit.KeyPress(c.ch), c.result) << int(c.type) << " '" << c.ch << "' in '" << c.text << "'";
  }
  TRvcEdit locked;
  locked.SetLocked(true);
  EXPECT_EQ(locked.KeyPress('a'), R::Dropped);
  TRvcEdit noTyping;
  noTyping.AllowTyping = false;
  EXPECT_EQ(noTyping.KeyPress('a'), R::Dropped);
}

// One edit on a sheet: commits go to the link as the sheet would store them.
class EditCommitTest : public ::testing::Test {
protected:
  // One test calls this again on the same edit, so the default and the repeat state are cleared by
  // hand. The new prompt object starts with no questions, but the link keeps its value.
  void SetUp() override {
    prompts_ = std::make_shared<TScriptedPrompts>();
    env_.Prompts = prompts_;
    edit_.SetEnvironment(env_);
    edit_.RVLink().SetDataName("Colour");
    edit_.RVLink().SetDefaultString("");
    edit_.LastCommitted.clear();
    edit_.RepeatCount = 0;
    edit_.OnChangeData = [this](TRvcEdit*, const std::string& name, int position, const std::string& value) {
      commits_.push_back(name + "." + std::to_string(position) + "=" + value);
      // Storing the value lets the edit see that the same text typed again is no change.
      edit_.RVLink().SetData(value);
    };
    edit_.OnChangeDefault = [this](TRvcEdit*, const std::string&, int, const std::string& value) {
      edit_.RVLink().SetDefaultString(value);
    };
  }
  // Types the text into the edit and leaves it; answers how often a
  // question was asked by then.
  std::size_t Commit(const std::string& text) {
    edit_.DoEnter();
    edit_.TextTyped(text, static_cast<int>(text.size()));
    edit_.DoExit();
    return prompts_->Asked.size();
  }

  // Tests alter its settings after SetEnvironment and expect the edit to follow. Declared before
  // edit_, it is also destroyed after it.
  SheetEnvironment env_;
  std::shared_ptr<TScriptedPrompts> prompts_;
  TRvcEdit edit_;
  std::vector<std::string> commits_;
};

// The lower-case "abc" counts as a repeat of "ABC", otherwise the question would come later than
// the fourth commit.
TEST_F(EditCommitTest, RepeatOfferAsksOnTheFourthCommit) {
  EXPECT_EQ(Commit("ABC"), 0u);
  EXPECT_EQ(Commit("abc"), 0u);
  EXPECT_EQ(Commit("ABC"), 0u);
  EXPECT_EQ(Commit("ABC"), 1u);
  const TPromptRequest& q = prompts_->Asked[0];
  EXPECT_EQ(q.Text,
            "<fs9>You have set \"ABC\" for this<>field 4 times consecutively.<><fs8>Would you like to set \"ABC\" as "
            "the default?");
  EXPECT_EQ(q.Caption, "Change Default?");
  EXPECT_EQ(q.Kind, TPromptKind::Confirmation);
  EXPECT_EQ(q.FontName, "Arial");
  EXPECT_EQ(q.Alignment, TPromptAlignment::Center);
  EXPECT_EQ(q.ButtonCaptions, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(q.ModalResults, (std::vector<int>{ModalResult::Yes, ModalResult::No}));
  EXPECT_EQ(edit_.RepeatCount, 0);
  EXPECT_EQ(edit_.RVLink().DefaultString(), "");  // answered No
}

// AutoDefaults sets how many equal commits lead to the question, and 0 turns it off. A setting of
// 1 also gives one question after two commits. A value that already is the default is never
// offered, even after nine.
TEST_F(EditCommitTest, RepeatOfferCountsAndSwitches) {
  struct Case {
    int autoDefaults;
    const char* presetDefault;
    int commits;
    std::size_t asked;
  };
  const Case cases[] = {{1, "", 2, 1}, {2, "", 2, 1}, {2, "", 1, 0}, {0, "", 9, 0}, {4, "ABC", 9, 0}};
  for (const auto& c : cases) {
    SetUp();
    env_.AutoDefaults = c.autoDefaults;
    // Must follow SetUp, which clears the default.
    edit_.RVLink().SetDefaultString(c.presetDefault);
    std::size_t asked = 0;
    for (int i = 0; i < c.commits; ++i) asked = Commit("ABC");
    EXPECT_EQ(asked, c.asked) << "count " << c.autoDefaults << " default '" << c.presetDefault << "'";
  }
}

TEST_F(EditCommitTest, YesMakesTheValueTheDefaultAndStopsAsking) {
  prompts_->Answer = ModalResult::Yes;
  int focusBack = 0;
  edit_.OnRequestFocus = [&](TRvcEdit*) { ++focusBack; };
  for (int i = 0; i < 4; ++i) Commit("<b>");
  ASSERT_EQ(prompts_->Asked.size(), 1u);
  EXPECT_EQ(edit_.RVLink().DefaultString(), "<b>");
  EXPECT_EQ(focusBack, 1);
  // The value reaches the mark-up escaped.
  EXPECT_EQ(prompts_->Asked[0].Text.find("<b>"), std::string::npos);
  EXPECT_NE(prompts_->Asked[0].Text.find(EscapeMessageMarkup("<b>")), std::string::npos);
  // The value now equals the default, so further commits ask nothing.
  for (int i = 0; i < 6; ++i) Commit("<b>");
  EXPECT_EQ(prompts_->Asked.size(), 1u);
}

TEST_F(EditCommitTest, TheQuestionCannotStartASecondCommit) {
  // The dialog takes the focus: the edit is left again while it asks.
  prompts_->WhileAsking = [this] { edit_.DoExit(); };
  for (int i = 0; i < 4; ++i) Commit("ABC");
  EXPECT_EQ(prompts_->Asked.size(), 1u);
  EXPECT_EQ(commits_.size(), 1u);  // only the first commit changed the value
}

// Leaving an untouched edit stores nothing. With a CalcProc set, the unchanged value is sent
// through OnChangeData anyway, so that the calculation gets its turn.
TEST_F(EditCommitTest, LeavingWithoutTypingRunsTheCalculationOnly) {
  edit_.RVLink().SetData("5");
  edit_.DoEnter();
  edit_.DoExit();
  EXPECT_TRUE(commits_.empty());
  edit_.RVLink().CalcProc = "Recalc";
  edit_.DoEnter();
  edit_.DoExit();
  EXPECT_EQ(commits_, std::vector<std::string>{"Colour.0=5"});
}

// DoEnter takes the mask off, GetCurrentData returns the raw text during editing, and DoExit
// commits it and puts the mask back.
TEST_F(EditCommitTest, MaskedValueIsEditedRawAndShownFormatted) {
  edit_.SetFormatting("XXX-XXX");
  edit_.RVLink().SetData("123456");
  EXPECT_EQ(edit_.Text(), "123-456");
  edit_.DoEnter();
  EXPECT_EQ(edit_.Text(), "123456");
  edit_.TextTyped("654321", 6);
  std::string current;
  edit_.GetCurrentData(0, current);
  EXPECT_EQ(current, "654321");
  edit_.DoExit();
  EXPECT_EQ(commits_, std::vector<std::string>{"Colour.0=654321"});
  EXPECT_EQ(edit_.Text(), "654-321");
  // Enter in a single-line edit commits and stays.
  edit_.DoEnter();
  edit_.TextTyped("111222", 6);
  edit_.KeyDown(kKeyReturn, 0);
  EXPECT_EQ(commits_.size(), 2u);
  EXPECT_TRUE(edit_.Focused());
}

TEST_F(EditCommitTest, FormatWhileTypingMovesOverLiterals) {
  edit_.SetFormatting("XXX-XXX");
  edit_.SetFormatWhileTyping(true);
  edit_.DoEnter();
  // TextTyped returns the new caret place. After 1234 the caret moves from 4 to 5 because a dash
  // was inserted before it; 123 needs no dash yet, so it stays at 3.
  EXPECT_EQ(edit_.TextTyped("1234", 4), 5);
  EXPECT_EQ(edit_.Text(), "123-4");
  EXPECT_EQ(edit_.TextTyped("123", 3), 3);
  EXPECT_TRUE(edit_.Modified());
}

// A locked or read-only edit turns grey where it would be white or light blue, but red and pale
// yellow win over grey. Truncation is pink, except in a float edit, which stays white.
TEST(EditTest, ColoursByState) {
  struct Case {
    std::uint8_t state;
    bool locked;
    bool readOnly;
    bool floatEdit;
    TColor colour;
  };
  const Case cases[] = {
      {rcsNone, false, false, false, kStateWhite},
      {rcsRequiredMissing, false, false, false, kStateRed},
      {rcsDefault, false, false, false, kStateLightBlue},
      {rcsDefaultDiffers, false, false, false, kStatePaleYellow},
      {rcsValue, false, false, false, kStateWhite},
      {rcsSameAsMaster, false, false, false, kStateWhite},
      {rcsDiffersFromMaster, false, false, false, kStatePaleYellow},
      {rcsMasterTruncated, false, false, false, kStatePink},
      {rcsMasterTruncated, false, false, true, kStateWhite},
      {rcsDefault, true, false, false, kStateGrey},
      {rcsRequiredMissing, true, false, false, kStateRed},
      {rcsDiffersFromMaster, true, false, false, kStatePaleYellow},
      {rcsValue, false, true, false, kStateGrey},
      {rcsDefaultDiffers, false, true, false, kStatePaleYellow},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TRvcEdit> edit = c.floatEdit ? std::make_unique<TFloatLikeEdit>() : std::make_unique<TRvcEdit>();
    if (c.readOnly) edit->SetOptions(soVisible | soReadOnly);
    edit->SetLocked(c.locked);
    int required = 0;
    // Attached after SetLocked, so the count covers the state change alone. It must fire once in
    // each case, whatever the state.
    edit->OnRequiredChange = [&](TRvcEdit*) { ++required; };
    edit->CompareStateChanged(&edit->RVLink(), c.state);
    EXPECT_EQ(edit->Color, c.colour) << "state " << int(c.state) << " locked " << c.locked;
    EXPECT_EQ(required, 1);
  }
}

TEST(EditTest, LinkStatesReachTheColourAndOverflowNeedsAMeasurer) {
  TRvcEdit edit;
  edit.RVLink().Required = true;
  edit.RVLink().SetData("");
  EXPECT_EQ(edit.Color, kStateRed);
  edit.RVLink().SetData(std::string(30, 'W'));
  EXPECT_EQ(edit.Color, kStateWhite);  // headless: nothing measures
  SheetEnvironment env;
  env.Measurer = std::make_shared<TFixedMeasurer>();
  edit.SetEnvironment(env);
  edit.RVLink().SetData(std::string(20, 'W'));  // 140 pixels in 120
  EXPECT_EQ(edit.Color, kStatePink);
  edit.RVLink().SetData("short");
  EXPECT_EQ(edit.Color, kStateWhite);
  edit.SetLocked(true);
  EXPECT_EQ(edit.Color, kStateGrey);
  EXPECT_TRUE(edit.ReadOnly);
  edit.SetLocked(false);
  EXPECT_FALSE(edit.ReadOnly);
}

// The untouched environment acts as the vendor, who sees neither buyer fields nor those for both.
// An edit already hidden must reappear when it gets an environment of type utBoth.
TEST(EditTest, UserTypeRuleAndFieldNameView) {
  SheetEnvironment vendor;
  for (auto [type, visible] : {std::pair{utVendor, true}, {utBuyer, false}, {utBoth, false}}) {
    TRvcEdit edit;
    edit.SetEnvironment(vendor);
    edit.SetUserType(type);
    EXPECT_EQ(edit.Visible, visible) << int(type);
  }
  SheetEnvironment both;
  both.UserType = utBoth;
  TRvcEdit buyer;
  buyer.SetUserType(utBuyer);
  EXPECT_FALSE(buyer.Visible);
  buyer.SetEnvironment(both);
  EXPECT_TRUE(buyer.Visible);

  TRvcEdit edit;
  edit.RVLink().SetDataName("Price");
  edit.RVLink().XMLTagName = "price";
  edit.RVLink().SetData("12");
  // Without soVisible the edit is hidden. Showing field names overrides that and the read-only
  // state, and switching back must restore both along with the value.
  edit.SetOptions(soReadOnly);
  edit.SetShowFieldNames(true);
  EXPECT_EQ(edit.Text(), "Price");
  EXPECT_EQ(edit.Hint, "Price");
  EXPECT_TRUE(edit.Visible);
  EXPECT_FALSE(edit.ReadOnly);
  EXPECT_EQ(edit.FontColor(), clFuchsia);
  edit.SetShowFieldNames(false);
  EXPECT_EQ(edit.Text(), "12");
  EXPECT_FALSE(edit.Visible);
  EXPECT_TRUE(edit.ReadOnly);
}

// The key joins table, name and a position padded to three digits. The number passed second is a
// shift in pixels: (96 + 96) / 96 puts the first output at 2 inches, and 0 leaves the second at 1.
TEST(EditTest, HtmlEscapesTheKeyAndAttributes) {
  TRvcEdit edit;
  edit.Left = 96;
  edit.Top = 48;
  edit.RVLink().SetDataTable("Pro\"duct");
  edit.RVLink().SetDataName("A<B>&C");
  edit.RVLink().SetDataPosition(3);
  std::string html;
  edit.RenderHTML(true, 96, html, 0);
  EXPECT_EQ(html,
            "<div class=\"rvcText\" name=\"Pro&quot;duct-A&lt;B&gt;&amp;C-003\" style=\"left:2.000in; top:0.500in; "
            "width:1.250in; height:0.219in;font-size:8pt;\">[% Pro&quot;duct-A&lt;B&gt;&amp;C-003 %]</div>");
  html.clear();
  edit.RenderHTML(false, 0, html, 0);
  EXPECT_EQ(html,
            "<input type=\"text\" rvtype=\"TRvcEdit\" name=\"Pro&quot;duct-A&lt;B&gt;&amp;C-003\" style=\"left:1.000in; "
            "top:0.500in; width:1.250in; height:0.219in;font-size:8pt;\" />");
}

TEST(EditTest, InterfacesAndSmallOperations) {
  TRvcEdit edit;
  TPersistent* asObject = &edit;
  EXPECT_EQ(GetRvcControlInterface(asObject), static_cast<IRvcControlInterface*>(&edit));
  EXPECT_EQ(GetRvcEditInterface(asObject), static_cast<IRvcEditInterface*>(&edit));
  EXPECT_EQ(GetRvcControlInterface(nullptr), nullptr);
  EXPECT_EQ(GetRvcEditInterface(nullptr), nullptr);
  TRVLink notAControl;
  EXPECT_EQ(GetRvcControlInterface(&notAControl), nullptr);
  EXPECT_EQ(edit.GetLink(3, 4), &edit.RVLink());

  TRvcCheckResult r;
  edit.CheckValue(r);
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Message, "Field is blank");
  edit.ResetLinkType();
  EXPECT_EQ(edit.RVLink().DataSize(), 1);
  edit.AllowDefaults = true;
  edit.OnAllowDefault = [](TRvcEdit*, int kind, bool& allow) { allow = kind == 0; };
  EXPECT_TRUE(edit.AllowDefault(0));
  EXPECT_FALSE(edit.AllowDefault(1));

  std::string clipboard;
  edit.OnCopyText = [&](const std::string& t) { clipboard = t; };
  edit.OnPasteText = [] { return std::string("xy"); };
  // Undoes the size of 1 left by ResetLinkType, so the two characters of "12" fit.
  edit.RVLink().SetDataSize(0);
  edit.SetFormatting("X-X");
  edit.RVLink().SetData("12");
  EXPECT_TRUE(edit.KeyDown('C', ssCtrl));
  EXPECT_EQ(clipboard, "1-2");
  edit.CopyToClipboard();
  EXPECT_EQ(clipboard, "1-2");
  edit.SetSelection(0, 1);
  edit.PasteFromClipboard();
  // The paste replaces the selected "1" and doesn't apply the mask again.
  EXPECT_EQ(edit.Text(), "xy-2");
  EXPECT_TRUE(edit.Modified());
  edit.Undo();
  EXPECT_EQ(edit.Text(), "1-2");

  SheetEnvironment wide;
  // Just the horizontal resolution changes, so 60 pixels across and 48 down both make half an
  // inch.
  wide.PixelsPerInchX = 120;
  const TInchRect inches = PixelRectToInches(wide, 60, 48, 240, 96);
  EXPECT_DOUBLE_EQ(inches.Left, 0.5);
  EXPECT_DOUBLE_EQ(inches.Top, 0.5);
  EXPECT_DOUBLE_EQ(inches.Right, 2.0);
  EXPECT_DOUBLE_EQ(inches.Bottom, 1.0);

  edit.DesignLeft = 10;
  edit.DesignWidth = 100;
  edit.DesignFontSize = 8;
  // Zoom works from the design values, not the current ones: 10 * 1.5 = 15 for Left.
  edit.SetZoom(1.5);
  EXPECT_EQ(edit.Left, 15);
  EXPECT_EQ(edit.Width, 150);
  EXPECT_EQ(edit.Font.Size(), 12);
}

}  // namespace
}  // namespace rv
