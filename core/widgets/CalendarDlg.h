// The drop-down calendar of the date fields: a borderless form holding a
// month calendar.  Clicking a day stores it, fires OnDateSelected and hides
// the form.
#pragma once

#include <QCalendarWidget>
#include <QWidget>
#include <functional>

#include "platform/text/DateTime.h"

namespace rv {

class TMiniCalendar : public QCalendarWidget {
  Q_OBJECT
public:
  explicit TMiniCalendar(QWidget* parent = nullptr);
  std::function<void(TMiniCalendar*, TDateTime date)> OnDateClick;
};

class TDlgCalendar : public QWidget {
  Q_OBJECT
public:
  explicit TDlgCalendar(QWidget* parent = nullptr);

  TDateTime Date() const { return date_; }
  void SetDate(TDateTime date);
  TMiniCalendar* Calendar() const { return calendar_; }

  std::function<void(TDlgCalendar*, TDateTime date)> OnDateSelected;

private:
  void DateClicked(TDateTime date);

  TDateTime date_ = 0;
  TMiniCalendar* calendar_;
};

// Whole days of a date-time and the calendar's dates.
QDate DateTimeToQDate(TDateTime date);
TDateTime QDateToDateTime(const QDate& date);

}  // namespace rv
