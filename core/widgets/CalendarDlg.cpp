/*
 * Shows a frameless pop-up calendar and passes the chosen day on as a TDateTime. A choice in the
 * calendar reaches DateClicked through OnDateClick, and from there the owner through
 * OnDateSelected. SetDate goes the other way and does not fire OnDateSelected.
 */
#include "core/widgets/CalendarDlg.h"

#include <QVBoxLayout>

#include "core/widgets/FontSubstitution.h"

namespace rv {

QDate DateTimeToQDate(TDateTime date) {
  // Only year, month and day are taken, so a time of day does not survive the round trip.
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return QDate(year, month, day);
}

TDateTime QDateToDateTime(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

TMiniCalendar::TMiniCalendar(QWidget* parent) : QCalendarWidget(parent) {
  setGridVisible(false);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  connect(this, &QCalendarWidget::clicked, this, [this](QDate date) {
    if (OnDateClick) OnDateClick(this, QDateToDateTime(date));
  });
  // Qt raises activated for Return and Enter, which lets the keyboard choose a day as well.
  connect(this, &QCalendarWidget::activated, this, [this](QDate date) {
    if (OnDateClick) OnDateClick(this, QDateToDateTime(date));
  });
}

TDlgCalendar::TDlgCalendar(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), calendar_(new TMiniCalendar(this)) {
  setWindowTitle("Calendar");
  setFont(MakeFont("MS Sans Serif", 8));
  calendar_->setMinimumSize(297, 137);
  calendar_->OnDateClick = [this](TMiniCalendar*, TDateTime date) { DateClicked(date); };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(calendar_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDlgCalendar::SetDate(TDateTime date) {
  date_ = date;
  calendar_->setSelectedDate(DateTimeToQDate(date));
}

void TDlgCalendar::DateClicked(TDateTime date) {
  // Stored before the event, so a handler that reads Date() already sees the new day.
  date_ = date;
  if (OnDateSelected) OnDateSelected(this, date);
  hide();
}

}  // namespace rv
