// The calendar edits: TRvcCalendarEdit stores a date as a day number (the
// platform's date-time number) and shows it in the working date format;
// TRvcCalendarStringEdit stores what the user types and offers the
// calendar as a help.  The calendar itself is the view's: the edits ask for
// it (OnPopupRequest) and take the date chosen through CalendarDateSelected.
//
// The working format: DateFormat, or the environment's date format when it
// is empty; its last separator character (one of - / \ | . < > # _ and
// blank), when it has one, is replaced everywhere by the environment's
// date separator.
#pragma once

#include <string>

#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"
#include "sheets/controls/RVControls.h"

namespace rv {

// What both calendar edits share: the format and the chosen date.
class TRvcCalendarEditBase : public TRvcEdit {
public:
  std::string DateFormat;  // '' = the environment's date format

  // The format dates are written and read with, and its separator ('\0'
  // for none).
  std::string WorkingFormat() const;
  char FormatSeparator() const;

  // The date chosen in the calendar: shown formatted; committed when the
  // user leaves.
  void CalendarDateSelected(TDateTime date);
  void SetShowFieldNames(bool on) override { ApplyShowFieldNames(on, true); }

protected:
  // The date written with the working format; '' when it cannot be.
  std::string FormatDate(TDateTime date) const;
  // Every environment separator in text turned back into the format's own.
  std::string RestoreSeparator(std::string text) const;
  void RequestCalendar(bool screenPoint, int x, int y, TRvcCalendarStart start, TDateTime date = 0);

private:
  // The stored settings with the environment's separator, made once per
  // separator (dates are formatted at every value a fill sets).
  const TFormatSettings& DateSettings() const;
  mutable TFormatSettings dateSettings_;
  mutable char dateSettingsSeparator_ = '\0';
};

class TRvcCalendarEdit : public TRvcCalendarEditBase {
public:
  TRvcCalendarEdit();

  using TRvcEdit::FormatText;
  using TRvcEdit::UnformatText;
  void FormatText(const std::string& data, std::string& text) const override;
  // '' for text that is no date.
  void UnformatText(const std::string& text, std::string& data) const override;
  void ValidateLinkData(TRVLink* link, std::string& value) override;
  bool IsValidText(const std::string&) override { return false; }
  void ResetLinkType() override;
  void DoEnter() override;
  bool KeyDown(int key, unsigned shift) override;
  TKeyPressResult KeyPress(char ch) override;
  void Click(int screenX, int screenY) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

protected:
  bool IsFlaggedValue(const std::string& value) const override;

private:
  void EmptyText();
  // The calendar's start: the stored date above 0, else today; an empty
  // value keeps the date the calendar showed last.
  void OpenCalendar(bool screenPoint, int x, int y);
};

class TRvcCalendarStringEdit : public TRvcCalendarEditBase {
public:
  TRvcCalendarStringEdit() = default;

  void Click(int screenX, int screenY) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

}  // namespace rv
