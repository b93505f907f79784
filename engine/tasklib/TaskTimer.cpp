// Next firings and the TaskTimer XML.  Times are fractions of a day; the
// date of a date-time is its integer part truncated toward zero, so the
// "never fired" value (just below 0) belongs to the origin date and its time
// of day is earlier than every other.
#include "engine/tasklib/TaskTimer.h"

#include <algorithm>
#include <cmath>

#include "core/base/DebugTrace.h"
#include "core/settings/FolderRegistry.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/ConvertError.h"
#include "platform/text/DateText.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// Indexed by TTaskDay ordinal, so the order must follow that enum. TaskDaysText and
// TaskDaysFromText both run over it from tdSunday to tdNone.
const char* const kDayNames[] = {"tdSunday",   "tdMonday", "tdTuesday",  "tdWednesday",
                                 "tdThursday", "tdFriday", "tdSaturday", "tdNone"};

// Keeps the sign: the "never fired" value stays just below 0, so the plain comparisons in
// NextTimeOfDay find even a firing at 00:00 still ahead of it.
double Frac(double v) { return v - std::trunc(v); }

std::string Trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Raises instead of taking a default, which lets a damaged window or date stop the reading. The
// plain integer elements of the XML go through StrToIntDef and do not raise.
int ReadNumber(const std::string& text) {
  std::int32_t v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}

// A window edge "hh:nn": minutes above 59 are 59, hours above 24 are 24, and
// hour 24 is the end of the day.
double WindowTime(const std::string& entry, std::size_t at) {
  // Positions are fixed: in "08:30-17:00" a start at 0 takes "08" and "30", a start at 6 takes
  // "17" and "00". The characters between them are not looked at.
  const int hours = std::min(ReadNumber(entry.substr(at, 2)), 24);
  const int minutes = std::min(ReadNumber(entry.substr(at + 3, 2)), 59);
  if (hours == 24) return kEndOfDay;
  return EncodeTime(hours, minutes, 0, 0);
}

// kEndOfDay is one millisecond short of midnight and would format as 23:59. Written as "24:00" it
// reads back through WindowTime as the same value.
std::string ClockText(double time) {
  if (time >= kEndOfDay) return "24:00";
  return FormatDateTime("hh:nn", time);
}

// The platform's text-to-Boolean conversion.
bool ReadBoolean(const std::string& text) {
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  std::int32_t v = 0;
  if (TryStrToInt(text, v)) return v != 0;
  throw EConvertError("'" + text + "' is not a valid boolean value");
}

// Day 0 gives (0 + 7 + 6) % 7 = 6, tdSaturday, and day 1 gives 0, tdSunday. The added 7 covers
// dates before the origin, where % answers a negative remainder: day -1 gives 12 % 7 = 5,
// tdFriday.
int WeekdayOf(TDateTime dt) {
  const auto days = static_cast<long long>(std::trunc(dt));
  return static_cast<int>(((days % 7) + 7 + 6) % 7);  // 1899-12-30 was a Saturday
}

// "mmm d yyyy hh:nn:ss", the month found from December back to January
// among the month names that contain the given text.
TDateTime ReadLastFired(const std::string& text) {
  // Empty parts are dropped, so several blanks in a row count as one separator.
  std::vector<std::string> parts;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t blank = text.find(' ', pos);
    const std::string part = text.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
    if (!part.empty()) parts.push_back(part);
    if (blank == std::string::npos) break;
    pos = blank + 1;
  }
  if (parts.size() != 4) throw EConvertError("'" + text + "' is not a valid date and time");
  const TFormatSettings& fs = StoredFormatSettings();
  const std::string month = UpperCase(parts[0]);
  int monthNumber = 0;
  // The search stops at the first hit, so a short text takes the later month: "Ma" is May (5), not
  // March (3). The full and the three-letter names written by GetXMLText are found the same way.
  for (int m = 12; m >= 1 && !monthNumber; --m)
    if (UpperCase(fs.LongMonthNames[m - 1]).find(month) != std::string::npos ||
        UpperCase(fs.ShortMonthNames[m - 1]).find(month) != std::string::npos)
      monthNumber = m;
  // The length and both colons are checked first, so the three substr calls below stay inside the
  // text.
  const std::string& time = parts[3];
  if (!monthNumber || time.size() != 8 || time[2] != ':' || time[5] != ':')
    throw EConvertError("'" + text + "' is not a valid date and time");
  return EncodeDateTime(ReadNumber(parts[2]), monthNumber, ReadNumber(parts[1]), ReadNumber(time.substr(0, 2)),
                        ReadNumber(time.substr(3, 2)), ReadNumber(time.substr(6, 2)), 0);
}

// A missing value and one whose read raises both give def, so one damaged entry does not stop a
// load. Text callers name T as std::string, because a literal default would deduce a char pointer.
template <typename T, typename Read>
T ReadDef(const TNorvRegFolder& folder, const char* name, T def, Read read) {
  try {
    if (!folder.ValueExists(name)) return def;
    return read(name);
  } catch (const std::exception&) {
    return def;
  }
}

}  // namespace

std::string TaskTimeTypeName(TTaskTimeType v) { return v == TTaskTimeType::ttSpecific ? "ttSpecific" : "ttRepetitive"; }

// The hours case leaves the switch and shares the final return, which also answers for a value
// outside the enum.
std::string TaskTimeUnitName(TTaskTimeUnit v) {
  switch (v) {
    case TTaskTimeUnit::tuSeconds: return "tuSeconds";
    case TTaskTimeUnit::tuMinutes: return "tuMinutes";
    case TTaskTimeUnit::tuHours: break;
  }
  return "tuHours";
}

// Bits 1 and 5 (0x22) give "[tdMonday,tdFriday]", and an empty set gives "[]". A comma is due once
// the text holds more than the opening bracket.
std::string TaskDaysText(TTaskDays days) {
  std::string text = "[";
  for (int d = tdSunday; d <= tdNone; ++d)
    if (days & (1u << d)) text += (text.size() > 1 ? "," : "") + std::string(kDayNames[d]);
  return text + "]";
}

// The first and last characters are dropped as the brackets without being compared. Names match in
// any case, blanks around them are trimmed, unknown names are skipped, and a name given twice sets
// the same bit again.
TTaskDays TaskDaysFromText(const std::string& text) {
  const std::string inner = Trimmed(text);
  TTaskDays days = 0;
  if (inner.size() < 2) return days;
  const std::string list = inner.substr(1, inner.size() - 2);
  // A last name without a comma puts pos at size + 1, which ends the loop. An empty list makes one
  // pass with an empty name that matches no day.
  for (std::size_t pos = 0; pos <= list.size();) {
    std::size_t comma = list.find(',', pos);
    if (comma == std::string::npos) comma = list.size();
    const std::string name = Trimmed(list.substr(pos, comma - pos));
    for (int d = tdSunday; d <= tdNone; ++d)
      if (SameText(name, kDayNames[d])) days |= 1u << d;
    pos = comma + 1;
  }
  return days;
}

// Whole days are cut off, so the end of the day has to come in as kEndOfDay: 1.0 would be stored
// as 0.
void TTimeWindowList::Add(double start, double end) { Items_.push_back({Frac(start), Frac(end)}); }

// No window runs across midnight: 22:00 to 06:00 is turned into 06:00 to 22:00, so a night span
// has to be given as two windows.
void TTimeWindowList::Normalize() {
  for (TTimeWindow& w : Items_)
    if (w.Start > w.End) std::swap(w.Start, w.End);
  std::stable_sort(Items_.begin(), Items_.end(),
                   [](const TTimeWindow& a, const TTimeWindow& b) { return a.Start < b.Start; });
}

void TTimeWindowList::Merge() {
  Normalize();
  // Going from the back, an erase at i moves only entries already visited. For 08:00-10:00,
  // 09:00-12:00 and 12:00-13:00 the last two join first as 09:00-13:00, then the first takes that
  // in as 08:00-13:00.
  for (std::size_t i = Items_.size(); i-- > 1;) {
    if (Items_[i].Start <= Items_[i - 1].End) {
      Items_[i - 1].End = std::max(Items_[i - 1].End, Items_[i].End);
      Items_.erase(Items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void TTimeWindowList::FromText(std::string text) {
  // The old windows go before anything is read, so a text that raises leaves the list empty or
  // partly filled. LoadFromXMLText avoids that by reading into a copy; LoadFromRegFolder clears
  // the list when this raises.
  Clear();
  text = Trimmed(std::move(text));
  const std::string given = text;
  for (std::size_t semi = text.find(';'); semi != std::string::npos; semi = text.find(';')) {
    std::string entry = text.substr(0, semi);
    text.erase(0, semi + 1);
    // "hh:nn-hh:nn" has 11 characters. Padding a shorter entry keeps the substr calls in range, so
    // what is missing shows up as blanks in ReadNumber.
    entry.resize(std::max<std::size_t>(entry.size(), 11), ' ');
    Add(WindowTime(entry, 0), WindowTime(entry, 6));
  }
  // No windows means the whole day: a text that names some but reads as
  // none would change what it asks for.
  if (Items_.empty() && !given.empty())
    throw EConvertError("'" + given + "' holds no time window: each window ends with \";\"");
}

std::string TTimeWindowList::ToText() {
  // This changes the list itself, which is why the const callers below write from a copy.
  Merge();
  std::string text;
  for (const TTimeWindow& w : Items_) text += ClockText(w.Start) + "-" + ClockText(w.End) + ";";
  return text;
}

// With the defaults the next firing is 0, midnight of the origin date. That is long past, so a new
// timer, once enabled, is due at its first Check.
TNorvTaskTimer::TNorvTaskTimer() { CalcNextFire(); }

void TNorvTaskTimer::SetTimeSpecific(double v) { Change(TimeSpecific_, Frac(v)); }

// The step as a fraction of a day: 15 with tuMinutes is 15/1440, about 0.0104. Only NextTimeOfDay
// asks for it, and only for a repeating time, so a bad interval can sit in a ttSpecific schedule
// until its time type is changed.
double TNorvTaskTimer::Step() const {
  // A step of nothing would never leave the time it repeats from.
  if (TimeInterval_ < 1)
    throw ENorvTaskException("TimeInterval " + std::to_string(TimeInterval_) + " of a repeating schedule is below one " +
                             (TimeUnit_ == TTaskTimeUnit::tuSeconds   ? "second"
                              : TimeUnit_ == TTaskTimeUnit::tuMinutes ? "minute"
                                                                      : "hour"));
  // EncodeTime refuses a step that is no clock value (60 minutes, 24 hours).
  switch (TimeUnit_) {
    case TTaskTimeUnit::tuSeconds: return EncodeTime(0, 0, TimeInterval_, 0);
    case TTaskTimeUnit::tuMinutes: return EncodeTime(0, TimeInterval_, 0, 0);
    case TTaskTimeUnit::tuHours: break;
  }
  return EncodeTime(TimeInterval_, 0, 0, 0);
}

double TNorvTaskTimer::NextTimeOfDay(TDateTime t) const {
  const double time = Frac(t);
  if (TimeType_ == TTaskTimeType::ttSpecific) return time < TimeSpecific_ ? TimeSpecific_ : -1;
  // Taken before any window is looked at, so a bad interval raises whatever the time is. Change
  // depends on that to put the old value back.
  const double step = Step();
  // A repeated time with no windows repeats all day.
  static const TTimeWindowList wholeDay;
  const TTimeWindowList& windows = TimeWindows_.Count() ? TimeWindows_ : wholeDay;
  for (int i = 0; i < windows.Count(); ++i) {
    const TTimeWindow& w = windows.Get(i);
    // Relies on the windows being sorted by Start, which CalcNextFire sees to: the first one that
    // begins later than time is then the nearest.
    if (w.Start > time) return w.Start;
    if (w.End <= time) continue;
    // x only tests whether room is left; the answer counts from time itself. In 08:00-12:00 with
    // 30 minutes, a firing at 08:10 passes at x = 08:30 and gives 08:40. At 11:40 no x up to 11:30
    // lies ahead, so the window is done.
    for (double x = w.Start; x <= w.End - step; x += step)
      if (time < x) return time + step;
  }
  return -1;
}

void TNorvTaskTimer::CalcNextFire() {
  // Must come before NextTimeOfDay, which walks the windows in order of Start.
  TimeWindows_.Merge();
  const double today = NextTimeOfDay(LastFired);
  const double date = std::trunc(LastFired);
  if (DayType_ == TTaskTimeType::ttSpecific) {
    // The mask leaves tdNone out, so a set of tdNone alone raises too. Past this line at least one
    // weekday bit is set, and the two searches below cannot end with n still at 7, their mark for
    // "not found".
    if (!(DaysOn_ & kAllTaskDays)) throw ENorvTaskException("No Specific Days Selected");
    int d = WeekdayOf(LastFired);
    // With nothing left on the day of LastFired the search begins at the following weekday, and
    // the 1 added to the date below makes up for it. Last fired on Friday (5) with only Monday on:
    // d = 6, n = 1 becomes 8, and 8 - 6 + 1 = 3 days lead to Monday.
    if (today < 0) d = (d + 1) % 7;
    int n = 7;
    for (int k = d; k <= 6 && n == 7; ++k)
      if (DaysOn_ & (1u << k)) n = k;
    for (int k = 0; k < d && n == 7; ++k)
      if (DaysOn_ & (1u << k)) n = k;
    if (n < d) n += 7;
    NextFire_ = today < 0 ? date + (n - d) + 1 + NextTimeOfDay(kNeverFired) : date + today;
    Norv_DebugStr("Last Firing Time: " + FloatToStr(LastFired));
    Norv_DebugStr("Next Firing Time: " + FloatToStr(NextFire_));
    return;
  }
  // kNeverFired is earlier than every time of day, so it asks for the first firing of a fresh day.
  // Last fired at 45000.5 with DayInterval 3 and a specific time of 0.25, the next is 45003.25.
  NextFire_ = today < 0 ? date + DayInterval_ + NextTimeOfDay(kNeverFired) : date + today;
}

bool TNorvTaskTimer::Check(TDateTime now, const std::function<void(TNorvTaskTimer&, bool&)>& fire) {
  // The comparison is strict: a check at exactly NextFire_ does not fire yet.
  if (!Enabled_ || !(now > NextFire_) || !fire) return false;
  bool reset = true;
  fire(*this, reset);
  // With reset cleared, LastFired and NextFire_ stay, so the next Check asks again. Otherwise
  // counting goes on from now, not from the planned time: an all-day 30-minute repeat due at 08:30
  // but checked at 08:31 is next due at 09:01, and several missed firings become one.
  if (reset) {
    LastFired = now;
    CalcNextFire();
  }
  return true;
}

std::string TNorvTaskTimer::GetXMLText() const {
  TNorvXMLWriter w;
  w.Indent = 2;
  // The attribute is escaped like every other value: a task name holding
  // "&" or a quote must still give a readable document.
  w.StartElementAttrs("TaskTimer", {XMLFormatAttribute("TaskName", TaskName)});
  w.WriteElement("TimeInterval", std::to_string(TimeInterval_));
  w.WriteElement("TimeType", TaskTimeTypeName(TimeType_));
  w.WriteElement("TimeUnit", TaskTimeUnitName(TimeUnit_));
  w.WriteElement("DayInterval", std::to_string(DayInterval_));
  w.WriteElement("DaysOn", TaskDaysText(DaysOn_));
  w.WriteElement("DayType", TaskTimeTypeName(DayType_));
  // Seconds are dropped here, while SaveToRegFolder hands over the unformatted value.
  w.WriteElement("TimeSpecific", FormatDateTime("hh:nn", TimeSpecific_));
  TTimeWindowList windows = TimeWindows_;
  w.WriteElement("TimeWindows", windows.ToText());
  w.WriteElement("Enabled", Enabled_ ? "True" : "False");
  // English month names whatever the locale, so that any server reads it.
  w.WriteElement("LastFired", FormatDateTime("mmm d yyyy hh:nn:ss", LastFired, StoredFormatSettings()));
  w.WriteElement("CheckInterval", std::to_string(CheckInterval_));
  w.EndElement();
  return w.GetXMLText();
}

bool TNorvTaskTimer::LoadFromXMLText(const std::string& text, std::string* warning) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  TMemoryStream stream{std::string(text)};
  reader.Parse(stream);
  const TNorvXMLNode* node = reader.Dom().DocumentElement();
  if (!node) throw ENorvTaskException("The schedule holds no element");
  // Every value is read first and the schedule checked once: a value alone
  // may not make sense under another's default (30 is no step in hours).
  TNorvTaskTimer read = *this;
  read.TaskName = node->GetAttribute("TaskName");
  // Handed back to the caller and not stored: the timer keeps the Enabled_ it had. Without an
  // Enabled element the answer is false, whereas other missing elements keep the timer's present
  // values.
  bool enabled = false;
  for (int i = 0; i < node->ChildCount(); ++i) {
    const TNorvXMLNode* child = node->GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    const std::string value = Trimmed(child->GetText());
    auto is = [&](const char* name) { return child->IsNamed(name); };
    // A number that does not read becomes 0. For TimeInterval, CalcNextFire then refuses a
    // repeating schedule; for CheckInterval, the setter raises it to the minimum.
    if (is("TimeInterval")) read.TimeInterval_ = StrToIntDef(value, 0);
    else if (is("DayInterval")) read.DayInterval_ = StrToIntDef(value, 0);
    else if (is("CheckInterval")) read.SetCheckInterval(StrToIntDef(value, 0));
    else if (is("TimeType")) read.TimeType_ = SameText(value, "ttRepetitive") ? TTaskTimeType::ttRepetitive : TTaskTimeType::ttSpecific;
    else if (is("DayType")) read.DayType_ = SameText(value, "ttSpecific") ? TTaskTimeType::ttSpecific : TTaskTimeType::ttRepetitive;
    else if (is("TimeUnit"))
      read.TimeUnit_ = SameText(value, "tuSeconds")   ? TTaskTimeUnit::tuSeconds
                       : SameText(value, "tuMinutes") ? TTaskTimeUnit::tuMinutes
                                                      : TTaskTimeUnit::tuHours;
    else if (is("DaysOn")) read.DaysOn_ = TaskDaysFromText(value);
    else if (is("TimeWindows")) read.TimeWindows_.FromText(value);
    else if (is("Enabled")) enabled = ReadBoolean(value);
    else if (is("LastFired")) {
      try {
        read.LastFired = ReadLastFired(value);
      } catch (const std::exception& e) {
        // The load goes on with midnight of the origin date. For a daily schedule at 00:00 the
        // next firing is then 1, long past, so the timer is due as soon as it is enabled.
        read.LastFired = 0;
        if (warning) *warning = e.what();
      }
    } else if (is("TimeSpecific")) {
      const std::size_t colon = value.find(':');
      std::int32_t h = 0, m = 0;
      double time = 0;
      // A time that does not read becomes midnight without raising. That includes "08:30:00",
      // since "30:00" after the first colon is no number.
      if (colon == std::string::npos || !TryStrToInt(value.substr(0, colon), h) ||
          !TryStrToInt(value.substr(colon + 1), m) || !TryEncodeTime(h, m, 0, 0, time))
        time = 0;
      read.TimeSpecific_ = Frac(time);
    }
  }
  // The last step that can raise. Until the move below only the copy has changed, so a refused
  // schedule leaves this timer as it was.
  read.CalcNextFire();
  *this = std::move(read);
  return enabled;
}

void TNorvTaskTimer::SaveToRegFolder(TNorvRegFolder& folder) const {
  try {
    // A key that cannot be opened or made ends the save silently; the caller gets no sign of it.
    if (!folder.OpenKey(TaskName, true)) return;
  } catch (const std::exception&) {
    return;
  }
  folder.WriteInteger("TimeInterval", TimeInterval_);
  folder.WriteString("TimeType", TaskTimeTypeName(TimeType_));
  folder.WriteString("TimeUnit", TaskTimeUnitName(TimeUnit_));
  folder.WriteInteger("DayInterval", DayInterval_);
  folder.WriteString("DaysOn", TaskDaysText(DaysOn_));
  folder.WriteString("DayType", TaskTimeTypeName(DayType_));
  folder.WriteDateTime("TimeSpecific", TimeSpecific_);
  TTimeWindowList windows = TimeWindows_;
  folder.WriteString("TimeWindows", windows.ToText());
  folder.WriteString("Enabled", Enabled_ ? "True" : "False");
  folder.WriteDateTime("LastFired", LastFired);
  folder.WriteInteger("CheckInterval", CheckInterval_);
  folder.CloseKey();
}

bool TNorvTaskTimer::ExistsInRegFolder(TNorvRegFolder& folder) const {
  try {
    // Opened with false, so that asking does not create the key.
    const bool exists = folder.OpenKey(TaskName, false);
    folder.CloseKey();
    return exists;
  } catch (const std::exception&) {
    return false;
  }
}

bool TNorvTaskTimer::LoadFromRegFolder(TNorvRegFolder& folder) {
  try {
    if (!folder.OpenKey(TaskName, false)) return false;
  } catch (const std::exception&) {
    return false;
  }
  auto readInt = [&](const char* name) { return folder.ReadInteger(name); };
  auto readText = [&](const char* name) { return folder.ReadString(name); };
  auto readDate = [&](const char* name) { return folder.ReadDateTime(name); };
  // The fields directly: the caller recomputes by applying Enabled.
  TimeInterval_ = ReadDef(folder, "TimeInterval", 1, readInt);
  TimeType_ = SameText(ReadDef<std::string>(folder, "TimeType", "ttSpecific", readText), "ttRepetitive")
                  ? TTaskTimeType::ttRepetitive
                  : TTaskTimeType::ttSpecific;
  const std::string unit = ReadDef<std::string>(folder, "TimeUnit", "tuHours", readText);
  TimeUnit_ = SameText(unit, "tuSeconds")   ? TTaskTimeUnit::tuSeconds
              : SameText(unit, "tuMinutes") ? TTaskTimeUnit::tuMinutes
                                            : TTaskTimeUnit::tuHours;
  DayInterval_ = ReadDef(folder, "DayInterval", 1, readInt);
  DaysOn_ = TaskDaysFromText(ReadDef<std::string>(
      folder, "DaysOn", "[tdSunday, tdMonday, tdTuesday, tdWednesday, tdThursday, tdFriday, tdSaturday]", readText));
  DayType_ = SameText(ReadDef<std::string>(folder, "DayType", "ttRepetitive", readText), "ttSpecific")
                 ? TTaskTimeType::ttSpecific
                 : TTaskTimeType::ttRepetitive;
  // Before the origin date a date-time has a negative fraction that still counts forward from
  // midnight, so -1.25 means 06:00. Dropping the sign gives that time of day, 0.25.
  TimeSpecific_ = Frac(ReadDef(folder, "TimeSpecific", 0.0, readDate));
  TimeSpecific_ = TimeSpecific_ < 0 ? -TimeSpecific_ : TimeSpecific_;
  try {
    TimeWindows_.FromText(ReadDef<std::string>(folder, "TimeWindows", "", readText));
  } catch (const std::exception& e) {
    // No windows would be the whole day: the schedule is refused instead.
    TimeWindows_.Clear();
    // The key is closed on this way out too. The fields read above already hold the stored values
    // by now, so a caller that catches this has a partly loaded timer.
    folder.CloseKey();
    throw ENorvTaskException(std::string("TimeWindows: ") + e.what());
  }
  const std::string enabledText = ReadDef<std::string>(folder, "Enabled", "False", readText);
  LastFired = ReadDef(folder, "LastFired", kNeverFired, readDate);
  const int check = ReadDef(folder, "CheckInterval", kMinCheckInterval, readInt);
  CheckInterval_ = check;
  if (check < kMinCheckInterval) {
    CheckInterval_ = kMinCheckInterval;
    // The corrected value goes back while the key is still open, so the store and the timer agree.
    folder.WriteInteger("CheckInterval", CheckInterval_);
  }
  folder.CloseKey();
  // Converted only after CloseKey, so a text that is neither Boolean nor a number raises with the
  // key already closed.
  return ReadBoolean(enabledText);
}

}  // namespace rv
