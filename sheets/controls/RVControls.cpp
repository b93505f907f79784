/*
 * Runs a text edit bound to a data link, with the enum tables, state colours and inch conversions
 * it uses. The shown text lives in text_ and the stored value in link_; the mask is put in on the
 * way to the screen and taken out on the way back. Keys pass KeyDown and KeyPress, changed text
 * goes through TextTyped, and DoExit commits it through OnChangeData. The link reports back
 * through the callbacks set in the constructor. Field-name mode replaces the text with an overlay,
 * and SetOptions only stores its value until that mode ends.
 */
#include "sheets/controls/RVControls.h"

#include <algorithm>
#include <cmath>

#include "core/base/MessageMarkup.h"
#include "core/base/ValueScope.h"
#include "core/xml/XmlEntities.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

constexpr char kMaskChar = 'X';
constexpr char kNonBreakingSpace = '\xA0';


// A CR LF pair counts once, at its LF, and a lone CR counts as a break too: "a\r\nb\rc" gives 3.
// Empty text is one line.
int CountLines(const std::string& text) {
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++lines;
  return lines;
}

// Uses the fixed design resolution, not the environment's: 120 pixels give "1.250".
std::string Inches(double pixels) { return FormatFloat("0.000", pixels / kSheetPixelsPerInch); }

}  // namespace

// This is the number of data characters a mask holds: "XXX-XXXX" gives 7.
int CountMaskChars(std::string_view mask) { return static_cast<int>(std::count(mask.begin(), mask.end(), kMaskChar)); }

const TEnumInfo& InputTypeEnumInfo() {
  static const TEnumInfo info{"TRvcInputType", {"inAnyChar", "inText", "inFloat", "inInteger"}};
  return info;
}
const TEnumInfo& FormatDirectionEnumInfo() {
  static const TEnumInfo info{"TRvcFormatDirection", {"fmtForward", "fmtReverse"}};
  return info;
}
const TEnumInfo& OptionsEnumInfo() {
  static const TEnumInfo info{"TrvcOption", {"soVisible", "soReadOnly"}};
  return info;
}
const TEnumInfo& UserTypeEnumInfo() {
  static const TEnumInfo info{"TRvcUserType", {"utVendor", "utBuyer", "utBoth"}};
  return info;
}
const TEnumInfo& AlignmentEnumInfo() {
  static const TEnumInfo info{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
  return info;
}
namespace {
const TEnumInfo& BorderStyleEnumInfo() {
  static const TEnumInfo info{"TBorderStyle", {"bsNone", "bsSingle"}};
  return info;
}
}  // namespace

// Only a truncated master depends on the kind of control. States without a case of their own, a
// normal one included, are white, which CompareStateChanged takes as leave to apply its further
// checks.
TColor CompareStateColor(std::uint8_t state, bool floatEdit) {
  switch (state) {
    case rcsRequiredMissing: return kStateRed;
    case rcsDefault: return kStateLightBlue;
    case rcsDefaultDiffers:
    case rcsDiffersFromMaster: return kStatePaleYellow;
    case rcsMasterTruncated: return floatEdit ? kStateWhite : kStatePink;
    default: return kStateWhite;
  }
}

// A resolution of zero or less falls back to 96 on that axis alone, which also keeps the division
// valid.
TInchRect PixelRectToInches(const SheetEnvironment& env, int left, int top, int right, int bottom) {
  const double x = env.PixelsPerInchX > 0 ? env.PixelsPerInchX : kSheetPixelsPerInch;
  const double y = env.PixelsPerInchY > 0 ? env.PixelsPerInchY : kSheetPixelsPerInch;
  return {left / x, top / y, right / x, bottom / y};
}

// The point travels as the left and top of a rectangle, so both conversions share one fallback
// rule.
void PixelPointToInches(const SheetEnvironment& env, int x, int y, double& xInches, double& yInches) {
  const TInchRect r = PixelRectToInches(env, x, y, 0, 0);
  xInches = r.Left;
  yInches = r.Top;
}

// --- construction and properties --------------------------------------------

TRvcEdit::TRvcEdit() : link_(this) {
  // The callbacks hold this control's address, so the control must stay where it was built for as
  // long as the link may call them.
  link_.OnDataChange = [this](TRVLink* l, const std::string& v) { LinkDataChanged(l, v); };
  link_.OnValidateData = [this](TRVLink* l, std::string& v) { ValidateLinkData(l, v); };
  link_.OnCompareStateChange = [this](TRVLink* l, std::uint8_t s) { CompareStateChanged(l, s); };
  link_.OnDataSizeChange = [this](TRVLink* l, int size) { LinkDataSizeChanged(l, size); };
  Width = 120;
  Height = 21;
  TabStop = true;
  ParentColor = false;
  ParentShowHint = false;
  Color = kStateWhite;
  SetOptions(soVisible);
}

// Spaces in the mask become non-breaking ones, so UnformatText never takes an ordinary space in
// the data for a literal. The mask also sets the link's data size: "XXX-XXXX" makes it 7. An empty
// mask leaves the size as it was.
void TRvcEdit::SetFormatting(const std::string& mask) {
  std::string stored = mask;
  std::replace(stored.begin(), stored.end(), ' ', kNonBreakingSpace);
  // Stored before the size changes, because LinkDataSizeChanged reads the mask.
  formatting_ = stored;
  if (!formatting_.empty()) {
    const int n = CountMaskChars(formatting_);
    if (n != link_.DataSize()) link_.SetDataSize(n);
  }
}

// Takes the mask with the same change of spaces but leaves the link's data size alone, unlike
// SetFormatting.
void TRvcEdit::StoreFormatting(const std::string& mask) {
  formatting_ = mask;
  std::replace(formatting_.begin(), formatting_.end(), ' ', kNonBreakingSpace);
}

void TRvcEdit::SetFormatWhileTyping(bool on) {
  formatWhileTyping_ = on;
  // One character more than the mask leaves room to type into a full field; TextTyped then cuts
  // the text back to the mask's length. "XXX-XXXX" gives 9. Turning the mode off does not change
  // MaxLength here.
  if (link_.DataSize() > 0 && on && !formatting_.empty()) MaxLength = static_cast<int>(formatting_.size()) + 1;
}

// While formatting during typing, the mask decides the size and a differing link size is set back
// to it. The comparison keeps a notification raised by that very call from setting the size again.
// Otherwise MaxLength simply follows the link.
void TRvcEdit::LinkDataSizeChanged(TRVLink* link, int) {
  if (link->DataSize() > 0 && formatWhileTyping_ && !formatting_.empty()) {
    const int n = CountMaskChars(formatting_);
    if (n != link->DataSize()) link->SetDataSize(n);
    MaxLength = static_cast<int>(formatting_.size()) + 1;
  } else {
    MaxLength = link->DataSize();
  }
}

void TRvcEdit::SetOptions(std::uint32_t options) {
  options_ = options;
  // In field-name mode the options are only remembered; ApplyShowFieldNames puts them into effect
  // when the mode ends.
  if (showFieldNames_) return;
  Visible = (options & soVisible) != 0;
  ReadOnly = (options & soReadOnly) != 0;
}

void TRvcEdit::SetUserType(TRvcUserType type) {
  const TRvcUserType current = Environment().UserType;
  Visible = current == utBoth || type == current;
  userType_ = type;
}

void TRvcEdit::SetEnvironment(const SheetEnvironment& env) {
  TRvcControl::SetEnvironment(env);
  // Visibility depends on the environment's user type, so it is worked out again for the new one.
  // Field-name mode keeps its own visibility.
  if (!showFieldNames_) SetUserType(userType_);
}

void TRvcEdit::SetRVHint(const std::string& hint) {
  if (hint == rvHint_) return;
  rvHint_ = hint;
  Hint = hint;
  ShowHint = true;
}

// Scales the design values, not the current ones, so rounding does not build up over several
// zooms: a design width of 121 is 182 at 1.5 and 121 again at 1. The font is scaled in points, so
// a design size of 8 at 1.5 becomes 12 and Font.Height -16.
void TRvcEdit::SetZoom(double zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  auto scaled = [zoom](int v) { return static_cast<int>(std::lround(v * zoom)); };
  Left = scaled(DesignLeft);
  Top = scaled(DesignTop);
  Width = scaled(DesignWidth);
  Height = scaled(DesignHeight);
  Font.SetSize(scaled(DesignFontSize));
}

// Changes only the shown text: the link, the undo text and modified_ stay as they are. The caret
// is pulled back if the new text is shorter.
void TRvcEdit::SetText(const std::string& text) {
  text_ = text;
  selStart_ = std::min(selStart_, static_cast<int>(text_.size()));
  selLength_ = 0;
}

// Clamps both values so that GetSelText and ReplaceSelection can index the text directly: start 5
// with length 10 in an 8-character text selects 3 characters.
void TRvcEdit::SetSelection(int start, int length) {
  const int size = static_cast<int>(text_.size());
  selStart_ = std::clamp(start, 0, size);
  selLength_ = std::clamp(length, 0, size - selStart_);
}

// --- the mask ----------------------------------------------------------------

void TRvcEdit::FormatText(const std::string& data, std::string& text) const { ApplyMask(formatting_, data, text); }

// Fills the mask from the left, or from the right for fmtReverse. Forward, "XXX-XXXX" turns
// "1234567" into "123-4567", and "123" stays "123" because the walk stops when the data runs out,
// before the dash. The result is built apart and assigned last, so data and text may be the same
// string.
void TRvcEdit::ApplyMask(const std::string& mask, const std::string& data, std::string& text) const {
  if (data.empty() || mask.empty()) {
    text = data;
    return;
  }
  const int maskSize = static_cast<int>(mask.size());
  const int dataSize = static_cast<int>(data.size());
  std::string out;
  if (FormatDirection == fmtForward) {
    int p = 0;
    for (int i = 0; i < maskSize; ++i) {
      if (mask[i] == kMaskChar) out += data[p++];
      else out += mask[i];
      if (p >= dataSize) break;
      // Data longer than the mask is kept, not cut: "12345678" in "XXX-XXXX" gives "123-45678".
      if (i == maskSize - 1) out += data.substr(p);
    }
  } else {
    int p = dataSize - 1;
    // For float data the literals to the left of the last digit are still written: "12" in "$XXX"
    // gives "$12", while another data type stops at "12".
    const bool walkAll = link_.DataType() == dtFloat;
    for (int i = maskSize - 1; i >= 0; --i) {
      if (mask[i] != kMaskChar) out.insert(out.begin(), mask[i]);
      else if (p >= 0) out.insert(out.begin(), data[p--]);
      if (p < 0 && !walkAll) break;
      // Digits left over go in front: "1234567" in "XXX,XXX" gives "1234,567".
      if (i == 0 && p >= 0) out.insert(0, data.substr(0, p + 1));
    }
  }
  text = out;
}

// Each literal of the mask removes at most one character, the first one equal to it, so
// "XXX-XX-XXXX" takes out two dashes. A literal that is absent is passed over, which lets
// half-typed text through.
void TRvcEdit::UnformatText(const std::string& text, std::string& data) const {
  data = text;
  for (char m : formatting_) {
    if (m == kMaskChar) continue;
    const std::size_t at = data.find(m);
    if (at != std::string::npos) data.erase(at, 1);
  }
}

std::string TRvcEdit::FormatText(const std::string& data) const {
  std::string text;
  FormatText(data, text);
  return text;
}

std::string TRvcEdit::UnformatText(const std::string& text) const {
  std::string data;
  UnformatText(text, data);
  return data;
}

// --- keys, typing, entering and leaving -------------------------------------

bool TRvcEdit::KeyDown(int key, unsigned shift) {
  // Ctrl keys are handled before the locked and read-only tests, so copying works in those states
  // too. True means the key has been dealt with here; false leaves it to the edit.
  if (shift & ssCtrl) {
    if (key == 'C' || key == 'c') {
      if (OnCopyText) OnCopyText(CopyText());
      return true;
    }
    if (key == 'V' || key == 'v') return false;  // the edit pastes; the control's handler is not told
    if (OnKeyDown) OnKeyDown(this, key, shift);
    return false;
  }
  if (locked_ && OnLockedClick) {
    OnLockedClick(this, shift);
    return true;
  }
  if (ReadOnly || !AllowTyping) return true;
  // Return commits only where it is not needed for a new line or a list. The handler below is
  // still told afterwards.
  if (key == kKeyReturn && !IsMemoEdit() && !IsPopupListEdit()) CommitEdit();
  if (OnKeyDown) OnKeyDown(this, key, shift);
  return false;
}

// Dropped means the edit takes no typing at all at the moment; Refused means the character does
// not suit InputType. NUL, backspace and tab pass in every type.
TKeyPressResult TRvcEdit::KeyPress(char ch) {
  if (locked_) return TKeyPressResult::Dropped;
  if (ReadOnly || !AllowTyping) return TKeyPressResult::Dropped;
  const bool control = ch == 0 || ch == 8 || ch == 9;
  bool pass = true;
  switch (InputType) {
    case inText: pass = control || ch == ' ' || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); break;
    case inInteger: pass = control || ch == '-' || (ch >= '0' && ch <= '9'); break;
    case inFloat:
      pass = control || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9');
      if (pass && ch == '.') {
        // A masked float takes no typed point. Without a mask one point is allowed, but a fully
        // selected text is about to be replaced, so its own point does not count: with "1.5" all
        // selected, "." is accepted.
        if (!formatting_.empty()) pass = false;
        else if (selLength_ < static_cast<int>(text_.size()) || text_.empty())
          pass = std::count(text_.begin(), text_.end(), '.') == 0;
      }
      break;
    case inAnyChar: break;
  }
  return pass ? TKeyPressResult::Accepted : TKeyPressResult::Refused;
}

// Takes the whole text after a change, with the caret's place in it, and returns the caret to set.
// The text before the change is kept as a single undo step. In field-name mode the text is stored
// without mask or compare state.
int TRvcEdit::TextTyped(const std::string& text, int caret) {
  undoText_ = text_;
  modified_ = true;
  if (showFieldNames_) {
    text_ = text;
    return caret;
  }
  if (formatWhileTyping_) {
    formatWhileTyping_ = false;
    const int maskSize = static_cast<int>(formatting_.size());
    std::string typed = text;
    // In a full mask a further character is cut off at the end: "123-45678" goes on as "123-4567".
    if (maskSize > 0 && static_cast<int>(typed.size()) > maskSize) typed.resize(static_cast<std::size_t>(maskSize));
    const std::string data = UnformatText(typed);
    text_ = FormatText(data);
    // The caret moves over the literals that follow it: the mask character
    // at (1-based) position c, counted from the end for fmtReverse.
    int c = std::max(caret, 0);
    // With "XXX-XXXX", typing 4 after "123" gives "123-4"; the caret at 4 stands on the dash and
    // moves to 5.
    auto maskAt = [&](int pos) {
      return formatting_[static_cast<std::size_t>(FormatDirection == fmtReverse ? maskSize - pos : pos - 1)];
    };
    while (c >= 1 && c <= maskSize && maskAt(c) != kMaskChar) ++c;
    // The caret may have passed a literal that was not written: a dash typed after "123" formats
    // back to "123", so 5 is brought down to 3.
    caret = std::min(c, static_cast<int>(text_.size()));
    formatWhileTyping_ = true;
    link_.RefreshCompareState(data);
  } else {
    text_ = text;
    link_.RefreshCompareState(UnformatText(text_));
  }
  selStart_ = caret;
  selLength_ = 0;
  return caret;
}

void TRvcEdit::DoEnter() {
  focused_ = true;
  // Unless the mask is applied during typing, the user edits the bare data; CommitOnExit puts the
  // mask back.
  if (AllowTyping && !formatWhileTyping_) text_ = UnformatText(text_);
  if (!AutoSelect || locked_ || ReadOnly) SetSelection(static_cast<int>(text_.size()), 0);
  else SelectAll();
}

void TRvcEdit::DoExit() {
  // The repeat offer asks from here: while its question is open, a second
  // exit (the dialog taking the focus) must not start another commit.
  if (committing_) return;
  const TValueScope committing(committing_, true);
  bool offered = false;
  try {
    CommitOnExit(offered);
  } catch (...) {
    // A calculation the commit ran failed: the value is in the field
    // already, and the leave ends as any other before the error goes on.
    EndExit(false);
    throw;
  }
  EndExit(offered);
}

// Writes a modified value out, or restores the link's formatted value. OnExit runs before
// modified_ is read, so text its handler enters through TextTyped is still committed.
void TRvcEdit::CommitOnExit(bool& offered) {
  if (OnExit) OnExit(this);
  if (modified_) {
    const std::string value = UnformatText(text_);
    if (Environment().AutoDefaults > 0) {
      if (!SameText(LastCommitted, value)) {
        LastCommitted = value;
        RepeatCount = 0;
      } else if (SameText(link_.DefaultString(), LastCommitted)) {
        RepeatCount = 0;
      } else if (RepeatCount++ + 2 >= Environment().AutoDefaults) {
        OfferAsDefault(value);
        offered = true;
      }
    }
    // With a calculation set, the handler is called even for an unchanged value, so that the
    // calculation runs. If nothing is to be written, or no handler is set, the text returns to
    // what the link holds.
    if ((value != link_.GetDataString() || !link_.CalcProc.empty()) && OnChangeData)
      OnChangeData(this, link_.DataName(), link_.DataPosition(), value);
    else
      text_ = FormatText(link_.GetDataString());
  } else {
    if (!link_.CalcProc.empty() && OnChangeData)
      OnChangeData(this, link_.DataName(), link_.DataPosition(), UnformatText(text_));
    // Puts back the mask that DoEnter may have taken out.
    text_ = FormatText(link_.GetDataString());
  }
}

void TRvcEdit::EndExit(bool offered) {
  modified_ = false;
  SetSelection(0, 0);
  focused_ = false;
  // Comes last, after focused_ is cleared, because a handler that enters the edit again sets that
  // flag anew.
  if (offered && OnRequestFocus) OnRequestFocus(this);
}

void TRvcEdit::Click(int, int) {
  if (locked_ && OnLockedClick) OnLockedClick(this, 0);
}

void TRvcEdit::PopupMenuPopup() {
  // Pending typing is committed first, so the menu is built against the stored value.
  CommitEdit();
  popupMenu_.OnGetClipboardText = OnPasteText;
  bool handled = false;
  if (OnBuildPopupMenu) OnBuildPopupMenu(this, popupMenu_, handled);
  if (!handled) popupMenu_.BuildFor(this, &link_, 0);
}


// Without a prompt service the request's default answer counts, which for OfferAsDefault is No.
int TRvcEdit::Ask(const TPromptRequest& request) const {
  const SheetEnvironment& env = Environment();
  return env.Prompts ? env.Prompts->Ask(request) : request.DefaultResult;
}

void TRvcEdit::OfferAsDefault(const std::string& value) {
  const SheetEnvironment& env = Environment();
  // The text is escaped because the question itself carries markup. The user sees the masked text,
  // while the handler receives the bare value.
  const std::string shown = EscapeMessageMarkup(text_);
  TPromptRequest q;
  q.Text = "<fs9>You have set \"" + shown + "\" for this<>field " + std::to_string(env.AutoDefaults) +
           " times consecutively.<><fs8>Would you like to set \"" + shown + "\" as the default?";
  q.ButtonCaptions = {"Yes", "No"};
  q.ModalResults = {ModalResult::Yes, ModalResult::No};
  q.FontName = "Arial";
  q.Alignment = TPromptAlignment::Center;
  q.Caption = "Change Default?";
  q.Kind = TPromptKind::Confirmation;
  q.DefaultResult = ModalResult::No;
  const int answer = Ask(q);
  if (answer == ModalResult::Yes && OnChangeDefault) OnChangeDefault(this, link_.DataName(), link_.DataPosition(), value);
  // Counting starts again whatever the answer: with AutoDefaults at 3, the same value is offered
  // again two commits later.
  RepeatCount = 0;
}

// Commits by leaving and entering again, so the selection is reset and the text is again in its
// editing form.
void TRvcEdit::CommitEdit() {
  // The edit keeps the focus, also when the commit's calculation fails.
  try {
    DoExit();
  } catch (...) {
    DoEnter();
    throw;
  }
  DoEnter();
}

// --- the link's notifications ------------------------------------------------

void TRvcEdit::LinkDataChanged(TRVLink*, const std::string& value) {
  text_ = FormatText(value);
  Repaint();
}

void TRvcEdit::ValidateLinkData(TRVLink*, std::string&) {}

// A single border takes 4 pixels in all, so a width of 120 leaves 116 for text.
int TRvcEdit::ClientWidth() const { return Width - (BorderStyle == TRvcBorderStyle::Single ? 4 : 0); }
int TRvcEdit::ClientHeight() const { return Height - (BorderStyle == TRvcBorderStyle::Single ? 4 : 0); }

// Works out the colour in order of rank. The compare state comes first; only white may turn pink,
// for a flagged value or text that does not fit; then locked or read-only turns all but red and
// pale yellow grey. An invisible control keeps its colour, yet OnRequiredChange is still told.
void TRvcEdit::CompareStateChanged(TRVLink*, std::uint8_t state) {
  if (Visible) {
    const TRvcControlTraits traits = GetControlTraits();
    TColor color = CompareStateColor(state, traits.IsFloatEdit);
    const ITextMeasurer* measurer = Environment().Measurer.get();
    if (color == kStateWhite && ValueFlagged()) color = kStatePink;
    if (color == kStateWhite && !traits.IsUnitSelection && measurer) {
      TMeasureFont font;
      font.Name = Font.Name;
      font.Size = Font.Size();
      font.Bold = (Font.Style & fsBold) != 0;
      font.Italic = (Font.Style & fsItalic) != 0;
      if (IsMemoEdit()) {
        const int lineHeight = measurer->TextHeight(font, "X");
        // Only whole lines count: 46 pixels at a line height of 13 hold 3, so a text of 4 lines
        // turns pink.
        if (lineHeight > 0 && ClientHeight() / lineHeight < CountLines(text_)) color = kStatePink;
      } else {
        const int width = measurer->TextWidth(font, text_);
        // Text exactly as wide as the client area already counts as too wide. The test for zero
        // keeps empty text white even in a very narrow control.
        if (width > 0 && width >= ClientWidth()) color = kStatePink;
      }
    }
    const bool keeps = color == kStateRed || color == kStatePaleYellow;
    if ((locked_ || ReadOnly) && !keeps) color = kStateGrey;
    Color = color;
    Repaint();
  }
  if (OnRequiredChange) OnRequiredChange(this);
}

// --- modes -------------------------------------------------------------------

void TRvcEdit::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  // Unlocking returns to what the options say, so a control with soReadOnly stays read-only.
  ReadOnly = locked || (options_ & soReadOnly) != 0;
  // The compare state itself has not changed, but grey depends on the lock, so the colour is
  // worked out again.
  CompareStateChanged(&link_, link_.CompareState());
}

void TRvcEdit::SetShowFieldNames(bool on) { ApplyShowFieldNames(on, false); }

// With keepState, Visible and ReadOnly are left as the caller has them; otherwise the mode shows
// the control and makes it writable, and leaving takes both from options_, including options set
// in the meantime. Leaving also reads the text from the link again.
void TRvcEdit::ApplyShowFieldNames(bool on, bool keepState) {
  showFieldNames_ = on;
  if (on) {
    text_ = link_.GetOverlayText(Environment());
    Hint = text_;
    ShowHint = true;
    if (!keepState) {
      Visible = true;
      ReadOnly = false;
    }
    if (!link_.XMLTagName.empty()) Font.Color = clFuchsia;
  } else {
    text_ = FormatText(link_.GetDataString());
    Cursor = 0;
    Hint.clear();
    ShowHint = false;
    if (!keepState) {
      Visible = (options_ & soVisible) != 0;
      ReadOnly = (options_ & soReadOnly) != 0;
    }
    Font.Color = clBlack;
  }
  Repaint();
}

void TRvcEdit::Repaint() {
  // When Defer returns true, the collector has taken the repaint over and OnRepaint is not called
  // here.
  if (repaints_ && repaints_->Defer(*this)) return;
  if (OnRepaint) OnRepaint(this);
}

// Only the tab fields are filled in; the rest keep the struct's defaults, which describe a plain
// text edit.
TRvcControlTraits TRvcEdit::GetControlTraits() const {
  TRvcControlTraits traits;
  traits.TabStop = TabStop;
  traits.TabOrder = TabOrder;
  return traits;
}

// --- checks, HTML, link type -------------------------------------------------

void TRvcEdit::CheckValue(TRvcCheckResult& result) {
  if (link_.GetDataString().empty()) result = {1, "Field is blank"};
  else result = {0, "No problems found"};
}

// Appends to html. x and y are pixel offsets added to the control's place: x 0 and Left 48 give
// "left:0.500in". A template carries the field's key as a [% %] placeholder, while a form gets an
// element with the class name in rvtype.
void TRvcEdit::RenderHTML(bool asTemplate, int x, std::string& html, int y) {
  // A positive Font.Height gives a negative Size, hence the absolute value: Height 11 is written
  // as 8pt.
  const std::string style = "left:" + Inches(x + Left) + "in; top:" + Inches(y + Top) + "in; width:" + Inches(Width) +
                            "in; height:" + Inches(Height) + "in;font-size:" + std::to_string(std::abs(Font.Size())) +
                            "pt;";
  const std::string key = XMLEscape(link_.GetKeyText());
  const std::string styleAttr = "style=\"" + XMLEscape(style) + "\"";
  if (asTemplate) {
    html += "<div class=\"" + XMLEscape(HtmlTemplateClass()) + "\" name=\"" + key + "\" " + styleAttr + ">[% " + key +
            " %]" + HtmlTemplateClose();
  } else {
    html += "<" + HtmlFormElement() + " rvtype=\"" + XMLEscape(GetClassInfo().Name) + "\" name=\"" + key + "\" " +
            styleAttr + HtmlFormClose();
  }
}

void TRvcEdit::ResetLinkType() {
  link_.SetDataType(dtString);
  // Keeps a size already set and gives an unsized link room for one character.
  if (link_.DataSize() <= 0) link_.SetDataSize(1);
}

// --- interface methods ---------------------------------------------------------

void TRvcEdit::FormatData(const std::string& value, int, std::string& text, int) { FormatText(value, text); }

void TRvcEdit::GetCurrentData(int, std::string& data) {
  // While the edit has the focus, this is the typed text, committed or not; otherwise it is the
  // link's value.
  data = focused_ ? UnformatText(text_) : link_.GetDataString();
}

void TRvcEdit::ChangeData(TRVLink* link, const std::string& value) {
  if (OnChangeData) OnChangeData(this, link->DataName(), link->DataPosition(), value);
}

void TRvcEdit::ChangeDefault(TRVLink* link, const std::string& value) {
  if (OnChangeDefault) OnChangeDefault(this, link->DataName(), link->DataPosition(), value);
}

void TRvcEdit::ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) {
  if (OnApplyDefault) OnApplyDefault(link, value, text);
}

// The handler is asked only when AllowDefaults is on, so it cannot permit defaults for an edit
// that has them off.
bool TRvcEdit::AllowDefault(int kind) {
  bool allow = AllowDefaults;
  if (allow && OnAllowDefault) OnAllowDefault(this, kind, allow);
  return allow;
}

// Without a selection this gives the link's formatted value, not typing still uncommitted.
// CopyToClipboard differs: it selects and copies the shown text.
std::string TRvcEdit::CopyText() { return selLength_ > 0 ? GetSelText() : FormatText(link_.GetDataString()); }

std::string TRvcEdit::GetSelText() {
  return text_.substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_));
}

void TRvcEdit::SelectAll() { SetSelection(0, static_cast<int>(text_.size())); }

// Goes through TextTyped, so cutting, pasting and clearing get the same mask, undo step and
// compare state as typing.
void TRvcEdit::ReplaceSelection(const std::string& with) {
  std::string typed = text_;
  typed.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_), with);
  TextTyped(typed, selStart_ + static_cast<int>(with.size()));
}

// There is one step only, and TextTyped stores the text being undone, so a second Undo brings it
// back.
void TRvcEdit::Undo() {
  if (undoText_ == text_) return;
  const std::string before = undoText_;  // TextTyped replaces undoText_
  TextTyped(before, static_cast<int>(before.size()));
}

void TRvcEdit::CutToClipboard() {
  if (selLength_ == 0) SelectAll();
  if (OnCopyText) OnCopyText(GetSelText());
  // A read-only edit still copies but keeps its text.
  if (!ReadOnly) ReplaceSelection("");
}

void TRvcEdit::CopyToClipboard() {
  if (selLength_ == 0) SelectAll();
  if (OnCopyText) OnCopyText(GetSelText());
}

void TRvcEdit::PasteFromClipboard() {
  if (ReadOnly || !OnPasteText) return;
  ReplaceSelection(OnPasteText());
}

void TRvcEdit::ClearSelection() {
  if (selLength_ == 0) SelectAll();
  if (!ReadOnly) ReplaceSelection("");
}

// --- the published-property table ----------------------------------------------

const TClassInfo& TRvcEdit::StaticClassInfo() {
  static const TClassInfo info = [] {
    TClassBuilder<TRvcEdit> b("TRvcEdit", &TRvcControl::StaticClassInfo());
    b.Object("RVLink", "TRVLink", [](const TRvcEdit& e) { return const_cast<TRVLink*>(&e.link_); })
        .Enum("InputType", &TRvcEdit::InputType, InputTypeEnumInfo())
        .StringAccess("Formatting", [](const TRvcEdit& e) { return e.Formatting(); },
                      [](TRvcEdit& e, std::string v) { e.SetFormatting(v); })
        .OrdinalAccess(
            "FormatWhileTyping", TPropKind::pkEnum, [](const TRvcEdit& e) { return e.FormatWhileTyping(); },
            [](TRvcEdit& e, std::int64_t v) { e.SetFormatWhileTyping(v != 0); }, &BooleanEnumInfo(), 0)
        .Enum("FormatDirection", &TRvcEdit::FormatDirection, FormatDirectionEnumInfo())
        .Boolean("AllowTyping", &TRvcEdit::AllowTyping)
        .OrdinalAccess(
            "Options", TPropKind::pkSet, [](const TRvcEdit& e) { return e.Options(); },
            [](TRvcEdit& e, std::int64_t v) { e.SetOptions(static_cast<std::uint32_t>(v)); }, &OptionsEnumInfo())
        .OrdinalAccess(
            "UserType", TPropKind::pkEnum, [](const TRvcEdit& e) { return e.UserType(); },
            [](TRvcEdit& e, std::int64_t v) { e.SetUserType(static_cast<TRvcUserType>(v)); }, &UserTypeEnumInfo())
        .OrdinalAccess(
            "MultilineControl", TPropKind::pkEnum, [](const TRvcEdit& e) { return e.MultilineControl(); },
            [](TRvcEdit& e, std::int64_t v) { e.SetMultilineControl(v != 0); }, &BooleanEnumInfo(), 0)
        .Boolean("AllowDefaults", &TRvcEdit::AllowDefaults, true)
        .StringAccess("RVHint", [](const TRvcEdit& e) { return e.RVHint(); },
                      [](TRvcEdit& e, std::string v) { e.SetRVHint(v); })
        .Enum("Alignment", &TRvcEdit::Alignment, AlignmentEnumInfo(), TRvcAlignment::LeftJustify)
        .Enum("BorderStyle", &TRvcEdit::BorderStyle, BorderStyleEnumInfo(), TRvcBorderStyle::Single);
    // Called without ParentColor, which is added below so that it takes its place after
    // HideSelection. Its declared default there is true although the constructor sets false, so a
    // new edit differs from the stream default.
    AddWindowedProperties(b, false);
    b.Boolean("HideSelection", &TRvcEdit::HideSelection, true)
        .Boolean("ParentColor", static_cast<bool TRvcEdit::*>(&TRvcEdit::ParentColor), true)
        .Boolean("WantTabs", &TRvcEdit::WantTabs, false)
        .Creatable();
    return b.Build();
  }();
  return info;
}

}  // namespace rv
