/*
 * Checks bar codes, ISBNs and SKNs typed into masked edits. On leaving a bar code or ISBN edit,
 * the shared exit strips the text to the bare code, lets the subclass choose a type index, sets
 * the check digit by that type's rule and writes the result back through the mask, with a message
 * when it differs from what was typed. CheckValue grades the stored value by the same rules
 * without asking or changing anything. The type index selects both rule and name, and equals the
 * enum value of each fixed type. An SKN is not calculated: it is either accepted or cleared.
 */
#include "sheets/controls/RVCodeEdits.h"

#include <algorithm>
#include <cstdio>

#include "core/base/CheckDigits.h"
#include "core/base/MessageMarkup.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/base/ValueScope.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// Judges single characters, not the code as a whole: hyphens may stand anywhere and length is
// ignored. Empty text fails, and only the capital X passes, whereas ISBNChars also takes the small
// one and raises it.
bool OnlyCodeChars(const std::string& text, bool allowX) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(),
                     [allowX](char c) { return c == '-' || (c >= '0' && c <= '9') || (allowX && c == 'X'); });
}

// True for empty text as well, so SKNStatus deals with that case before it calls this.
bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits and "X" of an ISBN text.
std::string ISBNChars(std::string_view text) {
  // An X is kept at any position, not just the last, so the result may still be no well-formed
  // ISBN.
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == 'X' || c == 'x') out += AsciiUpper(c);
  return out;
}

// The width is a minimum: 42 at width 6 gives 000042, while a longer number keeps all its digits.
std::string ZeroPadded(long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
  return buffer;
}

// Needs a digit at position i. The rules below pass only zero-padded, non-negative numbers, so
// neither a sign nor a short string gets here.
int Digit(const std::string& s, std::size_t i) { return s[i] - '0'; }

// Rule A: the first six digits of the number's text (zero-padded to six),
// weighed 6 to 1, give a multiple of 5.
bool PassesRuleA(long number) {
  // SKNStatus also tries the number less 3, which is negative for 0, 1 and 2; the padded text
  // would then hold a minus sign that Digit cannot read.
  if (number < 0) return false;
  const std::string s = ZeroPadded(number, 6);
  int sum = 0;
  for (std::size_t i = 0; i < 6; ++i) sum += static_cast<int>(6 - i) * Digit(s, i);
  return sum % 5 == 0;
}

// Rule B: the first five digits followed by their modulus-11 check digit;
// a remainder of 1 moves the five-digit number on by 10.  '' when that runs
// past five digits (no such code).
std::string RuleBForm(const std::string& s) {
  // Reads five characters as a number, so the caller must pass at least five digits; stol throws
  // if there is nothing to convert.
  long five = std::stol(s.substr(0, 5));
  for (;;) {
    const std::string d = ZeroPadded(five, 5);
    int sum = 0;
    for (std::size_t i = 0; i < 5; ++i) sum += static_cast<int>(6 - i) * Digit(d, i);
    // The weights are 6 down to 2. For 00004 the sum is 8, the remainder 8 and the check digit 11
    // - 8 = 3, giving 000043. A remainder of 0 gives check digit 0.
    const int r = sum % 11;
    // A remainder of 1 would need the check digit 10, which is not one character. 00006 weighs 12,
    // remainder 1, so it moves on to 00016, which weighs 15, remainder 4, and yields 000167.
    if (r == 1) {
      five += 10;
      if (five > 99999) return {};
      continue;
    }
    return d + static_cast<char>('0' + (r == 0 ? 0 : 11 - r));
  }
}

// A code whose first five digits had to be moved on never matches itself, so such numbers fail
// here, as do those for which RuleBForm returns an empty string.
bool IsRuleBCode(const std::string& six) { return RuleBForm(six) == six; }

}  // namespace

int SKNStatus(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  if (t.size() < 6) return 1;
  if (!AllDigits(t)) return 2;
  std::int32_t n = 0;
  // A number also passes when it lies 3 below or above one that meets Rule A: 000010 weighs 2, but
  // 000013 weighs 2 + 3 = 5, so 10 is accepted. Text too large for 32 bits fails the conversion
  // and is left to Rule B.
  if (TryStrToInt(t, n) && (PassesRuleA(n) || PassesRuleA(static_cast<long>(n) - 3) || PassesRuleA(static_cast<long>(n) + 3)))
    return 0;
  // Taking only six digits keeps stol within range however long the text is.
  const long a = std::stol(t.substr(0, 6));
  if (IsRuleBCode(t)) return 0;
  // The bounds on this and the next test keep the neighbouring numbers between 000000 and 999999,
  // so that each is still exactly six digits when padded.
  if (a - 3 >= 0 && IsRuleBCode(ZeroPadded(a - 3, 6))) return 0;
  if (a + 3 <= 999999 && IsRuleBCode(ZeroPadded(a + 3, 6))) return 0;
  return 2;
}

// --- what the code edits share ------------------------------------------------------

TRvcCodeEditBase::TRvcCodeEditBase() { InputType = inInteger; }

// An automatic type has no single mask to take a length from, so the mask is merely stored and the
// link's data size is set to the longest code. The fixed case names TRvcEdit explicitly: a plain
// SetFormatting call would dispatch to the subclass override, which calls back into this method
// without end.
void TRvcCodeEditBase::SetMaskFor(bool autoType, const std::string& mask, int autoDataSize) {
  if (autoType) {
    StoreFormatting(mask);
    if (RVLink().DataSize() != autoDataSize) RVLink().SetDataSize(autoDataSize);
  } else {
    TRvcEdit::SetFormatting(mask);
  }
}

void TRvcCodeEditBase::Tell(const std::string& caption, const std::string& text) const {
  TPromptRequest q;
  q.Text = text;
  q.ButtonCaptions = {"OK"};
  q.ModalResults = {ModalResult::Ok};
  q.Caption = caption;
  q.Kind = TPromptKind::Warning;
  q.DefaultResult = ModalResult::Ok;
  Ask(q);
}

void TRvcCodeEditBase::DoEnter() {
  // Kept as bare digits so that DoExit can tell a changed code from one that merely looks
  // different through another mask.
  if (IsAutoType()) oldDigits_ = UnformatText(Text());
  TRvcEdit::DoEnter();
}

void TRvcCodeEditBase::DoExit() {
  // A nested exit returns before the inherited DoExit too, so the outer call alone completes the
  // leaving.
  if (checking_) return;
  const TValueScope checking(checking_, true);
  std::string d = UnformatText(Text());
  bool asked = false;
  // LeavingType may replace d with the code the user picked. That code already carries its check
  // digit, so the comparison below normally succeeds and no error message follows the question.
  const int t = LeavingType(d, asked);
  const std::string k = ApplyRule(t, d);
  const std::string name = TypeName(t);
  bool focusBack = asked;
  if (SameText(k, d)) {
    // The detection message needs a code changed since entry and longer than the subclass's limit:
    // 12 digits exceed 11 for bar codes, 10 exceed 9 for ISBNs. After a question it is left out,
    // since the user has just chosen the type.
    if (IsAutoType() && k != oldDigits_ && k.size() > DetectedAbove() && Environment().AnnounceCodeType && !asked) {
      Tell(name + " Code Detected", "<fs9>Please note that this box accepts more than<>one format of code. Since " +
                                        std::to_string(k.size()) + " digits are entered,<>a code of " + name +
                                        " format is assumed.");
      focusBack = true;
    }
    SetText(FormatText(k));
    // Measured against the code at entry, so typing the same code again does not count as a
    // change. Fixed types do not record that code, and their flag is left alone here.
    if (IsAutoType()) SetModifiedFlag(k != oldDigits_);
  } else {
    // Both codes are escaped because the message text is markup, and a mask may add characters
    // that would be read as part of it.
    Tell(name + " Calculation Error",
         "<fs9>The " + name + " check-digit is incorrect:<fs8><fs9>Current     = " + EscapeMessageMarkup(FormatText(d)) +
             "<fs9>Calculated = " + EscapeMessageMarkup(FormatText(k)) +
             "<fs8><Bfs9>The calculated check-digit will be used<fs8><>Check the " + name +
             " to insure it was not mistyped");
    SetText(FormatText(k));
    SetModifiedFlag(true);
    focusBack = true;
  }
  // Runs after the text is settled, so the inherited exit sees the calculated code rather than the
  // typed one. The focus request comes last, still under checking_, so an exit it causes is
  // ignored.
  TRvcEdit::DoExit();
  if (focusBack && OnRequestFocus) OnRequestFocus(this);
}

// Results are 0 for a correct code, 1 for a blank or incomplete one and 2 for a wrong or overlong
// one. The type comes from the stored length alone, not from the type the edit is set to.
void TRvcCodeEditBase::CheckValue(TRvcCheckResult& result) {
  const std::string v = RVLink().GetDataString();
  if (v.size() > LongestCode()) {
    result = {2, CorruptText()};
    return;
  }
  if (v.empty()) {
    result = {1, "Field is blank"};
    return;
  }
  const int t = CheckType(v.size());
  if (t < 0) {
    result = {1, IncompleteText()};
    return;
  }
  const std::string name = TypeName(t);
  if (SameText(ApplyRule(t, v), v)) result = {0, "Correct " + name + " check-digit"};
  else result = {2, "Incorrect " + name + " check-digit"};
}

// --- bar codes ------------------------------------------------------------------------

TRvcBarcodeEdit::TRvcBarcodeEdit() {
  SetBarcodeType(bcUPC12);
  SetFormatWhileTyping(true);
}

// Accepts a type index as well as an enum value, since both number the fixed types alike.
// Automatic types get the empty mask, held in a static because a reference is returned.
const std::string& TRvcBarcodeEdit::MaskOfType(int t) const {
  static const std::string none;
  switch (t) {
    case bcUPC12: return upc12_;
    case bcEAN: return ean13_;
    case bcUPC14: return upc14_;
    default: return none;
  }
}

void TRvcBarcodeEdit::SetBarcodeType(TRvcBarcodeType type) {
  // The type must be set first: SetFormatting asks IsAutoType how to treat the mask. Formatting
  // while typing is off for automatic types, whose mask changes with the number of digits.
  type_ = type;
  SetFormatting(MaskOfType(type));
  SetFormatWhileTyping(!IsAutoType());
}

void TRvcBarcodeEdit::SetFormatting(const std::string& mask) { SetMaskFor(IsAutoType(), mask, 14); }

void TRvcBarcodeEdit::SetFormatUPC12(const std::string& mask) {
  upc12_ = mask;
  // The mask reaches the edit only if its type is the current one. Automatic types need no push,
  // because FormatText looks the stored masks up on every call.
  if (type_ == bcUPC12) SetFormatting(mask);
}
void TRvcBarcodeEdit::SetFormatUPC14(const std::string& mask) {
  upc14_ = mask;
  if (type_ == bcUPC14) SetFormatting(mask);
}
void TRvcBarcodeEdit::SetFormatEAN13(const std::string& mask) {
  ean13_ = mask;
  if (type_ == bcEAN) SetFormatting(mask);
}

int TRvcBarcodeEdit::TypeForDigits(std::size_t n) const {
  switch (type_) {
    case bcUPC12:
    case bcEAN:
    case bcUPC14: return type_;
    // bcAuto has no EAN: 13 digits count as GTIN 14 here, but as EAN under bcAutoEAN, where any
    // length other than 13 or 14 falls back to UPC 12.
    case bcAuto: return n < 13 ? 0 : 2;
    case bcAutoEAN: return n == 14 ? 2 : n == 13 ? 1 : 0;
  }
  return 0;
}

std::string TRvcBarcodeEdit::GetFormattedCode() const {
  const std::string v = RVLink().GetDataString();
  return ApplyRule(TypeForDigits(v.size()), v);
}

std::string TRvcBarcodeEdit::ApplyRule(int t, const std::string& code) const {
  switch (t) {
    case 0: return SetUPCACheckDigit(code);
    case 1: return SetEAN13CheckDigit(code);
    case 2: return SetGTIN14CheckDigit(code);
    default: return code;
  }
}

std::string TRvcBarcodeEdit::TypeName(int t) const {
  switch (t) {
    case 0: return "UPC 12";
    case 1: return "EAN";
    case 2: return "GTIN 14";
    default: return "barcode";
  }
}

bool TRvcBarcodeEdit::AskCodeType(std::size_t digits, int first, const std::string& a, int second,
                                  const std::string& b) {
  // The articles fit only the two pairs LeavingType passes: EAN with GTIN 14 for 13 digits, and
  // UPC 12 with EAN for 12. Another pair would need its own wording.
  const bool thirteen = digits == 13;
  const std::string n1 = TypeName(first), n2 = TypeName(second);
  TPromptRequest q;
  q.Text = "<fs9>Please note that this box accepts more than<fs9>one format of code. Since " + std::to_string(digits) +
           " digits are entered,<fs9>do you wish to use " + (thirteen ? "an " : "a ") + n1 + " code or complete " +
           (thirteen ? "a " : "an ") + n2 + " code?<fs9>" + "<Bfs8>" + n1 + " should be  = " +
           EscapeMessageMarkup(FormatText(a)) + "<Bfs8>" + n2 + " would be  = " + EscapeMessageMarkup(FormatText(b));
  q.ButtonCaptions = {"Use " + n1, "Use " + n2};
  q.ModalResults = {ModalResult::Yes, ModalResult::No};
  q.Caption = "Select Code Type";
  q.Kind = TPromptKind::Confirmation;
  q.DefaultResult = ModalResult::Yes;
  return Ask(q) == ModalResult::Yes;
}

int TRvcBarcodeEdit::LeavingType(std::string& code, bool& asked) {
  const std::size_t n = code.size();
  // Only bcAutoEAN is ambiguous, and only at two lengths: 12 digits may be a whole UPC 12 or an
  // EAN lacking its check digit, 13 a whole EAN or a GTIN 14 lacking one. A correct check digit
  // settles it for the shorter type: 036000291452 is taken as UPC 12 unasked, while the same
  // digits ending in 3 bring up the question.
  if (type_ != bcAutoEAN || (n != 12 && n != 13)) return TypeForDigits(n);
  if (n == 13) {
    const std::string e = SetEAN13CheckDigit(code);
    if (e == code) return 1;
    const std::string g = SetGTIN14CheckDigit(code);
    asked = true;
    const bool useEan = AskCodeType(13, 1, e, 2, g);
    code = useEan ? e : g;
    return useEan ? 1 : 2;
  }
  const std::string u = SetUPCACheckDigit(code);
  if (u == code) return 0;
  const std::string e = SetEAN13CheckDigit(code);
  asked = true;
  const bool useUpc = AskCodeType(12, 0, u, 1, e);
  code = useUpc ? u : e;
  return useUpc ? 0 : 1;
}

int TRvcBarcodeEdit::CheckType(std::size_t length) const {
  return length == 12 ? 0 : length == 13 ? 1 : length == 14 ? 2 : -1;
}

void TRvcBarcodeEdit::FormatText(const std::string& data, std::string& text) const {
  const std::string digits = Norv_DigitsOnly(data);
  const std::string& mask = IsAutoType() ? MaskOfType(TypeForDigits(digits.size())) : Formatting();
  ApplyMask(mask, digits, text);
}

void TRvcBarcodeEdit::UnformatText(const std::string& text, std::string& data) const { data = Norv_DigitsOnly(text); }

void TRvcBarcodeEdit::PasteFromClipboard() {
  TRvcEdit::PasteFromClipboard();
  // Strips the whole text, not just the pasted part, so the mask's hyphens go as well; DoExit puts
  // them back.
  SetText(Norv_DigitsOnly(Text()));
}

bool TRvcBarcodeEdit::IsValidText(const std::string& text) { return OnlyCodeChars(text, false); }

std::string TRvcBarcodeEdit::CopyText() {
  return SelLength() > 0 ? Norv_DigitsOnly(GetSelText()) : RVLink().GetDataString();
}

const TClassInfo& TRvcBarcodeEdit::StaticClassInfo() {
  static const TClassInfo info = [] {
    using E = TRvcBarcodeEdit;
    // The names stand in the order of the enum's values, 0 to 4, because the accessors exchange
    // plain ordinals. Reordering either list alone would change the meaning of stored types.
    static const TEnumInfo types{"TRvcBarcodeType", {"bcUPC12", "bcEAN", "bcUPC14", "bcAuto", "bcAutoEAN"}};
    TClassBuilder<E> b("TRvcBarcodeEdit", &TRvcEdit::StaticClassInfo());
    // Always written, so that no type reads back as another.
    b.OrdinalAccess(
         "BarcodeType", TPropKind::pkEnum, [](const E& e) { return e.BarcodeType(); },
         [](E& e, std::int64_t v) { e.SetBarcodeType(static_cast<TRvcBarcodeType>(v)); }, &types)
        .StringAccess("FormatUPC12", [](const E& e) { return e.FormatUPC12(); },
                      [](E& e, std::string v) { e.SetFormatUPC12(v); })
        .StringAccess("FormatUPC14", [](const E& e) { return e.FormatUPC14(); },
                      [](E& e, std::string v) { e.SetFormatUPC14(v); })
        .StringAccess("FormatEAN13", [](const E& e) { return e.FormatEAN13(); },
                      [](E& e, std::string v) { e.SetFormatEAN13(v); })
        .Creatable();
    return b.Build();
  }();
  return info;
}

// --- ISBN -------------------------------------------------------------------------------

TRvcISBNEdit::TRvcISBNEdit() {
  SetBarcodeType(bcISBNAuto);
  SetFormatWhileTyping(true);
}

void TRvcISBNEdit::SetBarcodeType(TRvcISBNType type) {
  type_ = type;
  // The automatic type passes an empty mask; FormatText then chooses between the two stored masks
  // by length.
  SetFormatting(type == bcISBN10 ? isbn10_ : type == bcISBN13 ? isbn13_ : std::string());
  SetFormatWhileTyping(!IsAutoType());
}

void TRvcISBNEdit::SetFormatting(const std::string& mask) { SetMaskFor(IsAutoType(), mask, 13); }

void TRvcISBNEdit::SetFormatISBN10(const std::string& mask) {
  isbn10_ = mask;
  if (type_ == bcISBN10) SetFormatting(mask);
}
void TRvcISBNEdit::SetFormatISBN13(const std::string& mask) {
  isbn13_ = mask;
  if (type_ == bcISBN13) SetFormatting(mask);
}

std::string TRvcISBNEdit::ApplyRule(int t, const std::string& code) const {
  switch (t) {
    case 0: return SetISBN10CheckDigit(code);
    case 1: return SetEAN13CheckDigit(code);
    default: return code;
  }
}

std::string TRvcISBNEdit::TypeName(int t) const {
  switch (t) {
    case 0: return "ISBN 10";
    case 1: return "ISBN 13";
    default: return "barcode";
  }
}

int TRvcISBNEdit::LeavingType(std::string& code, bool&) {
  // Splits at the same length as FormatText, up to 10 characters for ISBN 10, so the mask shown
  // matches the rule applied. No question is ever asked, so asked stays false.
  if (type_ == bcISBNAuto) return code.size() < 11 ? 0 : 1;
  return type_;
}

int TRvcISBNEdit::CheckType(std::size_t length) const { return length == 10 ? 0 : length == 13 ? 1 : -1; }

void TRvcISBNEdit::FormatText(const std::string& data, std::string& text) const {
  const std::string& mask = IsAutoType() ? (data.size() <= 10 ? isbn10_ : isbn13_) : Formatting();
  ApplyMask(mask, data, text);
}

void TRvcISBNEdit::UnformatText(const std::string& text, std::string& data) const { data = ISBNChars(text); }

void TRvcISBNEdit::PasteFromClipboard() {
  TRvcEdit::PasteFromClipboard();
  SetText(ISBNChars(Text()));
}

bool TRvcISBNEdit::IsValidText(const std::string& text) { return OnlyCodeChars(text, true); }

const TClassInfo& TRvcISBNEdit::StaticClassInfo() {
  static const TClassInfo info = [] {
    using E = TRvcISBNEdit;
    static const TEnumInfo types{"TRvcISBNType", {"bcISBN10", "bcISBN13", "bcISBNAuto"}};
    TClassBuilder<E> b("TRvcISBNEdit", &TRvcEdit::StaticClassInfo());
    // Always written: a page without it reads as a new control (auto).
    b.OrdinalAccess(
         "BarcodeType", TPropKind::pkEnum, [](const E& e) { return e.BarcodeType(); },
         [](E& e, std::int64_t v) { e.SetBarcodeType(static_cast<TRvcISBNType>(v)); }, &types)
        .StringAccess("FormatISBN10", [](const E& e) { return e.FormatISBN10(); },
                      [](E& e, std::string v) { e.SetFormatISBN10(v); })
        .StringAccess("FormatISBN13", [](const E& e) { return e.FormatISBN13(); },
                      [](E& e, std::string v) { e.SetFormatISBN13(v); })
        .Creatable();
    return b.Build();
  }();
  return info;
}

// --- SKN ----------------------------------------------------------------------------------

TRvcSKNEdit::TRvcSKNEdit() {
  SetFormatting("XXXXXX");
  SetFormatWhileTyping(true);
  InputType = inInteger;
}

void TRvcSKNEdit::DoExit() {
  if (checking_) return;
  const TValueScope checking(checking_, true);
  const std::string code = UnformatText(Text());
  const int status = SKNStatus(code);
  // Covers an empty edit too, which may be left without a message.
  if (status == 0) {
    TRvcEdit::DoExit();
    return;
  }
  TPromptRequest q;
  q.Text = "<fs9>This SKN Number " + EscapeMessageMarkup(code) +
           (status == 2 ? " is NOT correct.<fs8><Bfs9>Please verify this SKN Number with Kirrow."
                        : " is NOT complete.<fs8><Bfs9>Please enter a full 6-digit SKN Number.");
  q.ButtonCaptions = {"OK"};
  q.ModalResults = {ModalResult::Ok};
  q.Caption = "SKN Calculation Error";
  q.Kind = TPromptKind::Warning;
  q.DefaultResult = ModalResult::Ok;
  Ask(q);
  // No corrected code is offered, so the rejected text is dropped before the inherited exit can
  // see it, and the edit is marked as changed.
  SetText("");
  SetModifiedFlag(true);
  TRvcEdit::DoExit();
  if (OnRequestFocus) OnRequestFocus(this);
}

void TRvcSKNEdit::CheckValue(TRvcCheckResult& result) {
  const std::string v = RVLink().GetDataString();
  // Must come before SKNStatus, which returns 0 for empty text and would have a blank field
  // reported as correct.
  if (v.empty()) {
    result = {1, "Field is blank"};
    return;
  }
  switch (SKNStatus(v)) {
    case 0: result = {0, "Correct SKN check-digit"}; break;
    case 2: result = {2, "Incorrect SKN check-digit"}; break;
    // An incomplete SKN is graded 2, unlike the incomplete codes of the other edits, which are
    // graded 1.
    default: result = {2, "Incomplete SKN"}; break;
  }
}

const TClassInfo& TRvcSKNEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcSKNEdit>("TRvcSKNEdit", &TRvcEdit::StaticClassInfo()).Creatable().Build();
  return info;
}

}  // namespace rv
