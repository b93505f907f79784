// Task schedules: when a task of the server is due.  A schedule fires at one
// time of day or repeatedly inside time windows, on chosen weekdays or every
// N days.  Date-times count days since 1899-12-30 (platform/text/DateTime.h).
// The periodic check itself runs on the server's main loop; here it is
// `Check`, called with the current time.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

class TNorvRegFolder;

class ENorvTaskException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TTaskTimeType { ttSpecific, ttRepetitive };
enum class TTaskTimeUnit { tuSeconds, tuMinutes, tuHours };
// Weekdays by ordinal, Sunday 0; a set of them is a bit mask.
enum TTaskDay { tdSunday, tdMonday, tdTuesday, tdWednesday, tdThursday, tdFriday, tdSaturday, tdNone };
using TTaskDays = unsigned;
constexpr TTaskDays kAllTaskDays = 0x7f;

// The end of the day, written "24:00".
inline constexpr double kEndOfDay = (86400000.0 - 1) / 86400000.0;
// The last firing of a new timer: one millisecond before the origin.
inline constexpr double kNeverFired = -1 / 86400000.0;

struct TTimeWindow {
  double Start = 0;  // times of day, fractions of a day
  double End = 0;
};

class TTimeWindowList {
public:
  TTimeWindowList() { Add(0, kEndOfDay); }
  void Clear() { Items_.clear(); }
  void Add(double start, double end);  // keeps the times of day
  int Count() const { return static_cast<int>(Items_.size()); }
  const TTimeWindow& Get(int index) const { return Items_.at(static_cast<std::size_t>(index)); }
  // Start before End, sorted by Start.
  void Normalize();
  // Normalize, then overlapping and touching windows become one.
  void Merge();
  // "hh:nn-hh:nn;" entries; a last entry without ";" is ignored.  Raises
  // EConvertError for a number that does not read, and for a text that is
  // not blank yet holds no whole entry (an empty list is the whole day).
  void FromText(std::string text);
  // Merges first, then writes the entries.
  std::string ToText();

private:
  std::vector<TTimeWindow> Items_;
};

class TNorvTaskTimer {
public:
  TNorvTaskTimer();

  // Each setter recomputes NextFire (raising what the computation raises:
  // for a repeating schedule, an interval below one unit or one that is no
  // clock value).
  // A value refused leaves the schedule as it was.
  void SetTimeType(TTaskTimeType v) { Change(TimeType_, v); }
  void SetTimeSpecific(double v);
  void SetTimeInterval(int v) { Change(TimeInterval_, v); }
  void SetTimeUnit(TTaskTimeUnit v) { Change(TimeUnit_, v); }
  void SetTimeWindows(const TTimeWindowList& v) { Change(TimeWindows_, v); }
  void SetDayType(TTaskTimeType v) { Change(DayType_, v); }
  void SetDaysOn(TTaskDays v) { Change(DaysOn_, v); }
  void SetDayInterval(int v) { Change(DayInterval_, v); }
  void SetEnabled(bool v) { CalcNextFire(); Enabled_ = v; }
  // Never below one minute: a shorter check only spins the main loop.
  void SetCheckInterval(int ms) { CheckInterval_ = ms < kMinCheckInterval ? kMinCheckInterval : ms; }

  TTaskTimeType TimeType() const { return TimeType_; }
  double TimeSpecific() const { return TimeSpecific_; }
  int TimeInterval() const { return TimeInterval_; }
  TTaskTimeUnit TimeUnit() const { return TimeUnit_; }
  TTimeWindowList& TimeWindows() { return TimeWindows_; }
  const TTimeWindowList& TimeWindows() const { return TimeWindows_; }
  TTaskTimeType DayType() const { return DayType_; }
  TTaskDays DaysOn() const { return DaysOn_; }
  int DayInterval() const { return DayInterval_; }
  bool Enabled() const { return Enabled_; }
  int CheckInterval() const { return CheckInterval_; }
  double NextFire() const { return NextFire_; }

  std::string TaskName;
  TDateTime LastFired = kNeverFired;  // a plain field: set it, then CalcNextFire

  void CalcNextFire();
  // The next firing on the day of t as a time of day, -1 when none is left.
  double NextTimeOfDay(TDateTime t) const;

  // One check: when enabled and now is later than NextFire, asks fire; when
  // fire leaves its flag set (the task started), LastFired := now and the
  // next firing is computed.  True when fire was asked.
  bool Check(TDateTime now, const std::function<void(TNorvTaskTimer&, bool& reset)>& fire);

  // The TaskTimer element; GetXMLText is the whole document.
  std::string GetXMLText() const;
  // Loads the first element of the text and answers the Enabled value read
  // (not applied).  The elements may come in any order: the schedule is
  // computed once all are read.  Raises, changing nothing, for a text that
  // does not parse, an Enabled that is neither Boolean nor a number, time
  // windows that do not read, or a schedule without a next firing (a repeat
  // interval below one unit or no clock value).  An unreadable LastFired
  // becomes 0 and its reason goes to warning.
  bool LoadFromXMLText(const std::string& text, std::string* warning = nullptr);

  // The folder-registry store, one key named after the task below the
  // registry's root (the plug-ins settings folder).  Save writes all eleven
  // values (nothing when the key cannot be made); Load reads them with their
  // defaults, corrects a CheckInterval below one minute in the store, and
  // answers the Enabled value read (false, nothing changed, without a key).
  // Time windows that do not read raise ENorvTaskException.  The caller
  // then applies Enabled, which computes the next firing (and raises for a
  // repeat interval below one unit).
  void SaveToRegFolder(TNorvRegFolder& folder) const;
  bool LoadFromRegFolder(TNorvRegFolder& folder);
  bool ExistsInRegFolder(TNorvRegFolder& folder) const;

  static constexpr int kMinCheckInterval = 60000;

private:
  double Step() const;
  template <typename T>
  void Change(T& field, T value) {
    T old = std::move(field);
    field = std::move(value);
    try {
      CalcNextFire();
    } catch (...) {
      field = std::move(old);
      throw;
    }
  }

  TTaskTimeType TimeType_ = TTaskTimeType::ttSpecific;
  double TimeSpecific_ = 0;
  int TimeInterval_ = 1;
  TTaskTimeUnit TimeUnit_ = TTaskTimeUnit::tuHours;
  TTimeWindowList TimeWindows_;
  TTaskTimeType DayType_ = TTaskTimeType::ttRepetitive;
  TTaskDays DaysOn_ = kAllTaskDays;
  int DayInterval_ = 1;
  bool Enabled_ = false;
  int CheckInterval_ = kMinCheckInterval;
  double NextFire_ = 0;
};

// Names as written in the XML and the store.
std::string TaskTimeTypeName(TTaskTimeType v);
std::string TaskTimeUnitName(TTaskTimeUnit v);
std::string TaskDaysText(TTaskDays days);  // "[tdMonday,tdFriday]"
TTaskDays TaskDaysFromText(const std::string& text);

}  // namespace rv
