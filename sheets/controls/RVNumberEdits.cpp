/*
 * Defines number and memo edits on top of TRvcEdit, with most of the work in the float edit.
 * FormatText turns stored data into shown text and UnformatText turns it back; ValidateLinkData
 * adjusts a value on its way into the link. RndVisible limits the decimals shown and RndData those
 * stored, so the two can differ, and DoExit keeps the shown rounding from reaching the data. A
 * formatting mask takes over from both the visible rounding and the currency symbol in the text.
 */
#include "sheets/controls/RVNumberEdits.h"

#include <algorithm>
#include <cmath>

#include "core/base/MessageMarkup.h"
#include "core/base/NumberUtils.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// Numbers of sheet values are read with "." (and "," as the tolerant
// reader's second choice) whatever the locale.
bool TryReadNumber(const std::string& text, double& value) {
  // On failure value is left untouched, so callers must test the result before using it. Only
  // conversion errors are caught; other exceptions pass through.
  try {
    value = Norv_StrToFloat(text, StoredFormatSettings());
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

std::string NumberText(double value) { return FloatToStr(value, StoredFormatSettings()); }


}  // namespace

namespace {

std::string FixedDecimals(double value, int decimals) {
  // The platform's fixed format: 15 significant digits, halves away from zero.
  return FloatToStrF(value, TFloatFormat::ffFixed, 15, std::max(decimals, 0), StoredFormatSettings());
}

}  // namespace

// --- float edit ----------------------------------------------------------------

TRvcFloatEdit::TRvcFloatEdit() {
  RVLink().SetDataType(dtFloat);
  InputType = inFloat;
  Alignment = TRvcAlignment::RightJustify;
}

std::string TRvcFloatEdit::RoundVisible(const std::string& value) const {
  // A negative RndVisible means no rounding. Text that is no number gives an empty result rather
  // than the original text.
  if (value.empty() || RndVisible < 0) return value;
  double v = 0;
  return TryReadNumber(value, v) ? NumberText(SimpleRound(v, RndVisible)) : std::string();
}

void TRvcFloatEdit::MaskDigits(int& whole, int& decimals) const {
  const std::string& mask = Formatting();
  const std::size_t dot = mask.find('.');
  // Without a dot, substr takes the entire mask, so all its mask characters count as whole places
  // and decimals is 0.
  whole = CountMaskChars(std::string_view(mask).substr(0, dot));
  decimals = dot == std::string::npos ? 0 : CountMaskChars(std::string_view(mask).substr(dot + 1));
}

void TRvcFloatEdit::FormatText(const std::string& data, std::string& text) const {
  text.clear();
  if (data.empty()) return;
  if (Formatting().empty() && RndVisible >= 0 && DisplayVisibleRnd && IsStoredNumberText(data, RndVisible)) {
    // A stored number with no more decimals than shown: padded with zeros
    // it is what the fixed format of its value gives.
    const std::size_t dot = data.find('.');
    const int have = dot == std::string::npos ? 0 : static_cast<int>(data.size() - dot - 1);
    // With RndVisible 2, "12.5" has one decimal and gets "0", giving "12.50"; "12" has none and
    // gets "." and "00", giving "12.00". The IsStoredNumberText test above must hold, since a
    // negative RndVisible - have would turn into a huge count in the cast.
    text = CurrencySymbol + data + (have == 0 && RndVisible > 0 ? "." : "") +
           std::string(static_cast<std::size_t>(RndVisible - have), '0');
    if (SameText(text, CurrencySymbol)) text.clear();
    return;
  }
  double v = 0;
  if (!TryReadNumber(Trim(data), v)) return;
  if (Formatting().empty()) {
    std::string s;
    if (RndVisible < 0) s = NumberText(v);
    else if (DisplayVisibleRnd) s = FixedDecimals(v, RndVisible);
    else s = NumberText(SimpleRound(v, RndVisible));
    text = CurrencySymbol + s;
  } else {
    const std::size_t dot = Formatting().find('.');
    const int n = dot == std::string::npos ? 0 : CountMaskChars(std::string_view(Formatting()).substr(dot + 1));
    // The mask supplies its own dot, so the base formatter gets bare digits: with two decimals in
    // the mask, 12.5 becomes "12.50" and then "1250". UnformatText undoes this by dividing.
    std::string s = FixedDecimals(v, n);
    const std::size_t sdot = s.find('.');
    if (sdot != std::string::npos) s.erase(sdot, 1);
    TRvcEdit::FormatText(s, text);
  }
  // A currency symbol with no number after it is shown as blank.
  if (SameText(text, CurrencySymbol)) text.clear();
}

void TRvcFloatEdit::UnformatText(const std::string& text, std::string& data) const {
  double v = 0;
  if (!Formatting().empty()) {
    data.clear();
    if (text.empty()) return;
    TRvcEdit::UnformatText(text, data);
    if (data.empty()) return;
    const std::size_t dot = Formatting().rfind('.');
    const int d = dot == std::string::npos ? 0 : CountMaskChars(std::string_view(Formatting()).substr(dot));
    if (!TryReadNumber(data, v)) {
      data.clear();
      return;
    }
    // Puts the decimal point back: "1250" with two decimals in the mask is divided by 100 and
    // gives 12.5. Without decimals the digits already are the value.
    if (d > 0) data = NumberText(v / std::pow(10.0, d));
  } else if (!CurrencySymbol.empty() && text.compare(0, CurrencySymbol.size(), CurrencySymbol) == 0) {
    // The symbol is removed only when the text starts with it, so a number typed without it is
    // read too.
    data = Trim(std::string_view(text).substr(CurrencySymbol.size()));
  } else {
    data = text;
  }
  // Both branches end here, so the data is either a number in stored form or empty.
  if (!data.empty()) data = TryReadNumber(data, v) ? NumberText(v) : std::string();
}

bool TRvcFloatEdit::TooLargeForMask(const std::string& value) const {
  if (Formatting().empty() || value.empty()) return false;
  int whole = 0, decimals = 0;
  MaskDigits(whole, decimals);
  const std::size_t dot = value.rfind('.');
  // Counts characters before the last dot, a minus sign included. With three whole places in the
  // mask, "1234.5" has four and is too large, while "123.4567" passes because extra decimals are
  // left to rounding.
  const std::size_t wholeChars = dot == std::string::npos ? value.size() : dot;
  return static_cast<int>(wholeChars) > whole;
}

bool TRvcFloatEdit::IsFlaggedValue(const std::string& value) const { return TooLargeForMask(value); }

void TRvcFloatEdit::ReportTooLarge(const std::string& value) const {
  int whole = 0, decimals = 0;
  MaskDigits(whole, decimals);
  // Draws the mask as X's for the message, so three whole places and two decimals read "XXX.XX".
  // The field name and value are escaped because the prompt text is markup. Clearing the value is
  // left to ValidateLinkData.
  std::string mask(static_cast<std::size_t>(whole), 'X');
  if (decimals > 0) mask += "." + std::string(static_cast<std::size_t>(decimals), 'X');
  TPromptRequest q;
  q.Text = "<Bfs9>Number too large for field \"" + EscapeMessageMarkup(RVLink().DataName()) + "\"<><fs9>" +
           EscapeMessageMarkup(value) + " does not meet the formatting<fs9>requirements of " + mask +
           ", so this field will be cleared.";
  q.ButtonCaptions = {"OK"};
  q.ModalResults = {ModalResult::Ok};
  q.Caption = "Number Formatting Error";
  q.Kind = TPromptKind::Error;
  q.DefaultResult = ModalResult::Ok;
  Ask(q);
}

void TRvcFloatEdit::ValidateLinkData(TRVLink*, std::string& value) {
  if (value.empty()) return;
  if (!Formatting().empty()) {
    // Only the user's own commit clears and tells; a fill keeps the value,
    // which shows flagged.
    if (TooLargeForMask(value) && Committing()) {
      ReportTooLarge(value);
      value.clear();
    }
    int whole = 0, decimals = 0;
    MaskDigits(whole, decimals);
    // The mask's decimals replace RndData, whatever it was set to. This has to happen before the
    // rounding below, which uses it.
    if (RndData != decimals) RndData = decimals;
  }
  if (RndData >= 0 && !value.empty() && !IsStoredNumberText(value, RndData)) {
    double v = 0;
    // With RndData 2, "3.14159" becomes 3.14. Norv_RoundTo gets the number of decimals negated,
    // unlike the SimpleRound calls in this class. A negative RndData turns the rounding off, and
    // text that can't be read is emptied.
    value = TryReadNumber(value, v) ? NumberText(Norv_RoundTo(-RndData, v)) : std::string();
  }
}

int TRvcFloatEdit::TextTyped(const std::string& text, int caret) {
  if (ShowFieldNames()) return TRvcEdit::TextTyped(text, caret);
  std::string typed = text;
  // Drops one leading zero before the mask is applied again. The caret need not be shifted for it,
  // because it is moved to the end below.
  if (FormatWhileTyping() && !typed.empty() && typed[0] == '0') typed.erase(0, 1);
  caret = TRvcEdit::TextTyped(typed, caret);
  if (FormatWhileTyping()) {
    caret = static_cast<int>(Text().size());
    SetSelection(caret, 0);
  }
  std::string v = UnformatText(Text());
  // While the edit has focus, the typed number is rounded to RndData decimals before the compare
  // state is refreshed, so digits beyond the stored precision don't count as a difference.
  if (Focused() && !v.empty() && RndData >= 0) {
    double d = 0;
    v = TryReadNumber(v, d) ? NumberText(SimpleRound(d, RndData)) : std::string();
  }
  RVLink().RefreshCompareState(v);
  return caret;
}

void TRvcFloatEdit::DoExit() {
  const std::string value = RVLink().GetDataString();
  const std::string shown = RndVisible >= 0 && !value.empty() ? RoundVisible(value) : value;
  // A value shown rounded is not written back rounded.
  if (SameText(shown, UnformatText(Text()))) SetModifiedFlag(false);
  TRvcEdit::DoExit();
}

void TRvcFloatEdit::GetCurrentData(int, std::string& data) { data = RoundVisible(RVLink().GetDataString()); }

void TRvcFloatEdit::FormatData(const std::string& value, int kind, std::string& text, int) {
  text = RoundVisible(value);
  double v = 0;
  // The factor is applied after the visible rounding, and the product is not rounded again. Other
  // kinds get the rounded number without mask or currency symbol.
  if (kind == fkMaster && !text.empty() && TryReadNumber(text, v)) text = NumberText(v * RVLink().CompareFactor());
}

void TRvcFloatEdit::ChangeData(TRVLink* link, const std::string& value) {
  std::string v = value;
  double d = 0;
  // Scales by the factor of the link passed in, not of the edit's own link. Empty or unreadable
  // text goes to the base unchanged.
  if (!v.empty() && TryReadNumber(v, d)) v = NumberText(d * link->CompareFactor());
  TRvcEdit::ChangeData(link, v);
}

bool TRvcFloatEdit::IsValidText(const std::string& text) {
  double v = 0;
  return TryReadNumber(text, v);
}

void TRvcFloatEdit::ResetLinkType() {
  RVLink().SetDataType(dtFloat);
  RVLink().SetDataSize(0);
}

TRvcControlTraits TRvcFloatEdit::GetControlTraits() const {
  TRvcControlTraits traits = TRvcEdit::GetControlTraits();
  traits.IsFloatEdit = true;
  traits.DisplayPrecision = RndVisible;
  return traits;
}

const TClassInfo& TRvcFloatEdit::StaticClassInfo() {
  static const TClassInfo info = [] {
    TClassBuilder<TRvcFloatEdit> b("TRvcFloatEdit", &TRvcEdit::StaticClassInfo());
    // Alignment is published again because its default here is RightJustify, which must agree with
    // the constructor. The cast is needed because a pointer to an inherited member has the base
    // class's type.
    b.Enum("Alignment", static_cast<TRvcAlignment TRvcFloatEdit::*>(&TRvcFloatEdit::Alignment), AlignmentEnumInfo(), TRvcAlignment::RightJustify)
        .Integer("RndVisible", &TRvcFloatEdit::RndVisible, 2)
        .Integer("RndData", &TRvcFloatEdit::RndData, 6)
        .Boolean("DisplayVisibleRnd", &TRvcFloatEdit::DisplayVisibleRnd, true)
        .String("RateName", &TRvcFloatEdit::RateName)
        .Float("RateDefault", &TRvcFloatEdit::RateDefault)
        .String("CurrencySymbol", &TRvcFloatEdit::CurrencySymbol)
        // Read from old pages and ignored: it stays 0, so it is never written.
        .FloatAccess("MinValue", [](const TRvcFloatEdit&) { return 0.0; }, [](TRvcFloatEdit&, double) {})
        .Creatable();
    return b.Build();
  }();
  return info;
}

// --- integer edit -----------------------------------------------------------------

TRvcIntEdit::TRvcIntEdit() {
  RVLink().SetDataType(dtInteger);
  InputType = inInteger;
  Alignment = TRvcAlignment::RightJustify;
}

bool TRvcIntEdit::IsValidText(const std::string& text) {
  // The 32-bit target sets the range: 2147483647 is accepted and 2147483648 is not.
  std::int32_t v = 0;
  return TryStrToInt(text, v);
}

void TRvcIntEdit::ValidateLinkData(TRVLink* link, std::string& value) {
  TRvcEdit::ValidateLinkData(link, value);
  const int size = link->DataSize();
  // Runs after the base validation and only for masked edits whose link has a size. The first
  // characters are kept: with size 4, "12345" becomes "1234". Size 0 means no limit.
  if (!Formatting().empty() && !value.empty() && size > 0 && static_cast<int>(value.size()) > size)
    value = Trim(std::string_view(value).substr(0, static_cast<std::size_t>(size)));
}

void TRvcIntEdit::ResetLinkType() {
  RVLink().SetDataType(dtInteger);
  // Size 0 also switches off the cut in ValidateLinkData until a size is set again.
  RVLink().SetDataSize(0);
}

const TClassInfo& TRvcIntEdit::StaticClassInfo() {
  static const TClassInfo info = [] {
    TClassBuilder<TRvcIntEdit> b("TRvcIntEdit", &TRvcEdit::StaticClassInfo());
    b.Enum("Alignment", static_cast<TRvcAlignment TRvcIntEdit::*>(&TRvcIntEdit::Alignment), AlignmentEnumInfo(), TRvcAlignment::RightJustify)
        // Declared without a default, so always written as 0; read and ignored.
        .OrdinalAccess(
            "MinValue", TPropKind::pkInteger, [](const TRvcIntEdit&) { return 0; }, [](TRvcIntEdit&, std::int64_t) {})
        .Creatable();
    return b.Build();
  }();
  return info;
}

// --- memo edit ---------------------------------------------------------------------

namespace {
const TEnumInfo& ScrollStyleEnumInfo() {
  // Names stand for enum values by position, so their order must follow TRvcScrollStyle.
  static const TEnumInfo info{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
  return info;
}
}  // namespace

TRvcMemoEdit::TRvcMemoEdit() {
  RVLink().SetDataType(dtMemo);
  RVLink().SetDataSize(0);
  AutoSelect = false;
  SetMultilineControl(true);
}

void TRvcMemoEdit::DoEnter() {
  TRvcEdit::DoEnter();
  // Comes after the base DoEnter so that its own selection can't override this one: a memo opens
  // at its start with nothing selected.
  SetSelection(0, 0);
}

void TRvcMemoEdit::ResetLinkType() {
  RVLink().SetDataType(dtMemo);
  RVLink().SetDataSize(0);
}

const TClassInfo& TRvcMemoEdit::StaticClassInfo() {
  // Built on the first call and then shared. Asking for the parent's info by function call means
  // it exists by then, whatever the order of static initialisation.
  static const TClassInfo info = [] {
    TClassBuilder<TRvcMemoEdit> b("TRvcMemoEdit", &TRvcEdit::StaticClassInfo());
    b.Enum("Scrollbars", &TRvcMemoEdit::Scrollbars, ScrollStyleEnumInfo(), TRvcScrollStyle::None)
        .Boolean("WantReturns", &TRvcMemoEdit::WantReturns, true)
        .Boolean("WordWrap", &TRvcMemoEdit::WordWrap, true)
        .Creatable();
    return b.Build();
  }();
  return info;
}

}  // namespace rv
