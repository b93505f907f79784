/*
 * Converts between a stored day number and the date text an edit shows, and turns keys and clicks
 * into requests for a calendar pop-up. Dates are written and read with the environment's
 * separator; a DateFormat with its own separator gets that one back for display. A chosen date
 * returns through CalendarDateSelected, which changes the text and marks it modified without
 * writing the link. The date edit starts the calendar from its link's value, the string edit at
 * today.
 */
#include "sheets/controls/RVCalendarEdits.h"

#include <algorithm>
#include <cstring>

#include "core/base/NumberUtils.h"
#include "platform/text/ConvertError.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// A key code for KeyDown; as a character 46 is '.', so it must not be tested in KeyPress.
constexpr int kKeyDelete = 46;
constexpr char kBackspace = 8;
constexpr const char* kSeparators = "-/\\|.<>#_ ";

std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// Reads with the same StoredFormatSettings that UnformatText writes with, so both agree on the
// number's form. On EConvertError value keeps what the caller put there.
bool TryReadNumber(const std::string& text, double& value) {
  try {
    value = Norv_StrToFloat(text, StoredFormatSettings());
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

}  // namespace

// --- shared ------------------------------------------------------------------------

char TRvcCalendarEditBase::FormatSeparator() const {
  const std::string& f = DateFormat.empty() ? Environment().DateFormat : DateFormat;
  // The scan runs from the end, so "dd-mm.yyyy" gives '.'. strchr also finds the terminator of
  // kSeparators, hence the extra test: a NUL inside the format must not count as a separator.
  for (auto it = f.rbegin(); it != f.rend(); ++it)
    if (std::strchr(kSeparators, *it) && *it != '\0') return *it;
  return '\0';
}

std::string TRvcCalendarEditBase::WorkingFormat() const {
  const std::string& f = DateFormat.empty() ? Environment().DateFormat : DateFormat;
  const char sep = FormatSeparator();
  // Just the separator found is swapped: with '/' in the environment, "dd.mm.yyyy" becomes
  // "dd/mm/yyyy" but "dd-mm.yyyy" becomes "dd-mm/yyyy".
  return sep ? Replaced(f, sep, Environment().DateSeparator) : f;
}

const TFormatSettings& TRvcCalendarEditBase::DateSettings() const {
  // Month names in English and "/" as the environment's separator.
  const char sep = Environment().DateSeparator;
  // '\0' is also the cache's initial mark and so cannot prove that the settings were filled; with
  // that separator they are rebuilt on every call.
  if (dateSettingsSeparator_ != sep || sep == '\0') {
    dateSettings_ = StoredFormatSettings();
    dateSettings_.DateSeparator = sep;
    dateSettingsSeparator_ = sep;
  }
  return dateSettings_;
}

// A failure to format becomes '' here, so FormatText shows an empty edit instead of raising.
std::string TRvcCalendarEditBase::FormatDate(TDateTime date) const {
  try {
    return FormatDateTime(WorkingFormat(), date, DateSettings());
  } catch (const std::exception&) {
    return {};
  }
}

std::string TRvcCalendarEditBase::RestoreSeparator(std::string text) const {
  const char sep = FormatSeparator();
  if (text.empty() || DateFormat.empty() || !sep) return text;
  return Replaced(std::move(text), Environment().DateSeparator, sep);
}

void TRvcCalendarEditBase::CalendarDateSelected(TDateTime date) {
  SetText(RestoreSeparator(FormatDate(date)));
  SetSelection(static_cast<int>(Text().size()), 0);
  SetModifiedFlag(true);
}

void TRvcCalendarEditBase::RequestCalendar(bool screenPoint, int x, int y, TRvcCalendarStart start, TDateTime date) {
  TRvcPopupRequest request;
  request.Kind = TRvcPopupKind::Calendar;
  request.ScreenPoint = screenPoint;
  request.X = x;
  request.Y = y;
  request.CalendarStart = start;
  request.CalendarDate = date;
  RequestPopup(request);
}

// --- the date edit --------------------------------------------------------------------

TRvcCalendarEdit::TRvcCalendarEdit() {
  RVLink().SetDataType(dtDateTime);
  AllowTyping = false;
  Cursor = -21;  // crHandPoint
}

void TRvcCalendarEdit::FormatText(const std::string& data, std::string& text) const {
  text.clear();
  double day = 0;
  if (data.empty() || !TryReadNumber(data, day)) return;
  const std::string shown = FormatDate(day);
  if (shown.empty()) return;
  // The mask is applied while the text still has the environment's separator; the format's own is
  // restored last. UnformatText undoes the steps in the opposite order.
  ApplyMask(Formatting(), shown, text);
  text = RestoreSeparator(text);
}

void TRvcCalendarEdit::UnformatText(const std::string& text, std::string& data) const {
  data.clear();
  if (text.empty()) return;
  const char sep = FormatSeparator();
  std::string plain;
  // The environment's separator must be back before the base removes the mask and the reader
  // parses: "05.03.2024" goes in as "05/03/2024" when the environment uses '/'.
  TRvcEdit::UnformatText(sep ? Replaced(text, sep, Environment().DateSeparator) : text, plain);
  const TDateTime day = Norv_StrToDateFmt(plain, WorkingFormat(), Environment().DateSeparator, StoredFormatSettings());
  // The reader answers 0 for text that is no date; that is no value, not
  // the platform's day zero.
  if (day != 0) data = FloatToStr(day, StoredFormatSettings());
}

bool TRvcCalendarEdit::IsFlaggedValue(const std::string& value) const {
  double day = 0;
  return !value.empty() && !TryReadNumber(value, day);
}

// Clears negative day numbers after the base's own checks: "-3" becomes ''. Text that is no number
// passes this step, so that IsFlaggedValue can still report it.
void TRvcCalendarEdit::ValidateLinkData(TRVLink* link, std::string& value) {
  TRvcEdit::ValidateLinkData(link, value);
  double day = 0;
  if (!value.empty() && TryReadNumber(value, day) && day < 0) value.clear();
}

void TRvcCalendarEdit::ResetLinkType() {
  RVLink().SetDataType(dtDateTime);
  RVLink().SetDataSize(0);
}

void TRvcCalendarEdit::DoEnter() {
  SetFocusedFlag(true);
  SetSelection(static_cast<int>(Text().size()), 0);
}

void TRvcCalendarEdit::EmptyText() {
  SetText("");
  SetSelection(0, 0);
  SetModifiedFlag(true);
}

void TRvcCalendarEdit::OpenCalendar(bool screenPoint, int x, int y) {
  // The start comes from the link, not from the text, so a date chosen but not yet committed has
  // no influence on it.
  const std::string value = RVLink().GetDataString();
  double day = 0;
  if (value.empty()) RequestCalendar(screenPoint, x, y, TRvcCalendarStart::KeepLast);
  else if (TryReadNumber(value, day) && day > 0) RequestCalendar(screenPoint, x, y, TRvcCalendarStart::Value, day);
  else RequestCalendar(screenPoint, x, y, TRvcCalendarStart::Today);
}

bool TRvcCalendarEdit::KeyDown(int key, unsigned shift) {
  // The base still receives the key after the edit has been emptied.
  if (key == kKeyDelete && !Locked() && !ReadOnly) EmptyText();
  return TRvcEdit::KeyDown(key, shift);
}

TKeyPressResult TRvcCalendarEdit::KeyPress(char ch) {
  if (ch == kBackspace && !Locked() && !ReadOnly) {
    EmptyText();
    return TKeyPressResult::Dropped;
  }
  const TKeyPressResult filtered = TRvcEdit::KeyPress(ch);
  // The point is relative to the edit; multiplying before dividing keeps the fraction, so a width
  // of 50 gives 33.
  if (!ReadOnly) OpenCalendar(false, Width * 2 / 3, Height / 2);
  // An accepted character is turned into a dropped one, since the key has served to open the
  // calendar; other results of the base go back unchanged.
  return filtered == TKeyPressResult::Accepted ? TKeyPressResult::Dropped : filtered;
}

void TRvcCalendarEdit::Click(int screenX, int screenY) {
  TRvcEdit::Click(screenX, screenY);
  if (!ReadOnly) OpenCalendar(true, screenX, screenY);
}

const TClassInfo& TRvcCalendarEdit::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TRvcCalendarEdit>("TRvcCalendarEdit", &TRvcEdit::StaticClassInfo())
                                     .String("DateFormat", &TRvcCalendarEdit::DateFormat)
                                     .Creatable()
                                     .Build();
  return info;
}

// --- the text edit with a calendar --------------------------------------------------

void TRvcCalendarStringEdit::Click(int screenX, int screenY) {
  TRvcEdit::Click(screenX, screenY);
  // Focus is tested after the base has handled the click, so a focus change made there counts.
  if (!ReadOnly && Focused()) RequestCalendar(true, screenX, screenY, TRvcCalendarStart::Today);
}

// The parent is TRvcEdit because the shared calendar base declares no class info; DateFormat is
// therefore registered in both calendar edits.
const TClassInfo& TRvcCalendarStringEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcCalendarStringEdit>("TRvcCalendarStringEdit", &TRvcEdit::StaticClassInfo())
          .String("DateFormat", &TRvcCalendarStringEdit::DateFormat)
          .Creatable()
          .Build();
  return info;
}

}  // namespace rv
