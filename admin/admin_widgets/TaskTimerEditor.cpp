/*
 * Edits a schedule held in timer_, a private copy, so the caller's timer changes only in
 * SaveToTimer. Loading copies the fields in and UpdateControls shows them; saving runs
 * ReadControls first and then copies the fields out. The time windows are the exception: they have
 * no control of their own and go from their dialog straight into timer_. The two kind combos
 * decide which of the other controls are visible.
 */
#include "admin/admin_widgets/TaskTimerEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "admin/admin_core/ScheduleEditing.h"
#include "admin/admin_widgets/TimePanel.h"
#include "admin/admin_widgets/TimeWindowDialogs.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// The design's columns, widened for this platform's fonts: "Fire event"
// and "every" need more room than the design's 51 and 54 pixels.
constexpr int kKindLeft = 74;
// The columns build on each other: the value column starts at 74 + 64 + 5 = 143, the unit column
// at 143 + 63 = 206, and the editor is 206 + 80 + 26 = 312 wide. Widening one column moves
// everything to its right.
constexpr int kKindWidth = 64;
constexpr int kValueLeft = kKindLeft + kKindWidth + 5;
constexpr int kUnitLeft = kValueLeft + 63;
constexpr int kUnitWidth = 80;
constexpr int kEditorWidth = kUnitLeft + kUnitWidth + 26;

// The position in this list is also the day's bit number in DaysOn, so the order must stay.
constexpr const char* kWeekDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

QComboBox* MakeCombo(QWidget* parent, QStringList items, int left, int top, int width) {
  auto* combo = new QComboBox(parent);
  combo->addItems(items);
  combo->setGeometry(left, top, width, 21);
  return combo;
}

QSpinBox* MakeSpin(QWidget* parent, int minimum, int maximum, int left, int top) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(minimum, maximum);
  spin->setGeometry(left, top, 59, 22);
  return spin;
}

// Serves both kind combos, in which index 1 is "every". Any other index, also -1 for no selection,
// reads as a specific time or day.
TTaskTimeType KindOf(const QComboBox& combo) {
  return combo.currentIndex() == 1 ? TTaskTimeType::ttRepetitive : TTaskTimeType::ttSpecific;
}

}  // namespace

TNorvTaskTimerEditor::TNorvTaskTimerEditor(QWidget* parent) : QFrame(parent) {
  resize(kEditorWidth, 112);
  (new QLabel(QStringLiteral("Fire event"), this))->move(10, 10);
  fireKind_ = MakeCombo(this, {QStringLiteral("at"), QStringLiteral("every")}, kKindLeft, 6, kKindWidth);
  interval_ = MakeSpin(this, kMinTimeInterval, kMaxTimeInterval, kValueLeft, 6);
  unit_ = MakeCombo(this, {QStringLiteral("seconds"), QStringLiteral("minutes"), QStringLiteral("hours")}, kUnitLeft, 6, kUnitWidth);
  unit_->setCurrentIndex(2);
  timePanel_ = new TNorvTimePanel(this);
  // Shares its place with the interval spin edit, so the two are meant to be shown in turn by
  // ApplyVisibility.
  timePanel_->move(kValueLeft, 6);
  timePanel_->hide();
  windows_ = new QToolButton(this);
  windows_->setText(QStringLiteral("..."));
  windows_->setGeometry(kUnitLeft + kUnitWidth + 3, 6, 20, 20);
  windows_->setToolTip(QString::fromLatin1(kFullDayHint));
  dayKind_ = MakeCombo(this, {QStringLiteral("on"), QStringLiteral("every")}, kKindLeft, 32, kKindWidth);
  dayKind_->setCurrentIndex(1);
  dayInterval_ = MakeSpin(this, kMinDayInterval, kMaxDayInterval, kValueLeft, 32);
  daysLabel_ = new QLabel(QStringLiteral("days"), this);
  daysLabel_->move(kUnitLeft, 36);
  weekDays_ = new QListWidget(this);
  weekDays_->setGeometry(8, 61, kEditorWidth - 16, 45);
  weekDays_->setFrameShape(QFrame::NoFrame);
  weekDays_->setFlow(QListView::LeftToRight);
  weekDays_->setWrapping(true);
  // Three columns fit: (312 - 16) / 3 - 4 is 94 in whole numbers, and 3 * 94 = 282 stays inside
  // the list's 296. The seven days then take three rows of 14, 42 in all, within the height of 45.
  weekDays_->setGridSize(QSize((kEditorWidth - 16) / 3 - 4, 14));
  weekDays_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  weekDays_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const char* day : kWeekDayNames) {
    auto* item = new QListWidgetItem(QString::fromLatin1(day), weekDays_);
    // Without the selectable flag a click can change the check mark but does not highlight the
    // day.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  weekDays_->hide();
  connect(fireKind_, &QComboBox::currentIndexChanged, this, [this] { ApplyVisibility(); });
  connect(dayKind_, &QComboBox::currentIndexChanged, this, [this] { ApplyVisibility(); });
  connect(windows_, &QToolButton::clicked, this, &TNorvTaskTimerEditor::EditTimeWindows);
  // Replaces the starting values set above with those of the fresh timer_, and sets the first
  // visibility.
  UpdateControls();
}

void TNorvTaskTimerEditor::LoadFromTimer(const TNorvTaskTimer& timer) {
  CopyScheduleFields(timer, timer_);
  UpdateControls();
}

void TNorvTaskTimerEditor::SaveToTimer(TNorvTaskTimer& timer) {
  // What the user typed is only in the controls until this call, so copying timer_ without it
  // would save the old schedule.
  ReadControls();
  CopyScheduleFields(timer_, timer);
}

void TNorvTaskTimerEditor::UpdateControls() {
  fireKind_->setCurrentIndex(timer_.TimeType() == TTaskTimeType::ttRepetitive ? 1 : 0);
  // A stored interval past what the spin edit offers is kept, not cut to
  // its maximum, so that saving the page leaves the schedule as it was.
  interval_->setMaximum(std::max(kMaxTimeInterval, timer_.TimeInterval()));
  interval_->setValue(timer_.TimeInterval());
  // The combo's order has to match the values of TTaskTimeUnit; ReadControls casts the index back
  // the same way.
  unit_->setCurrentIndex(static_cast<int>(timer_.TimeUnit()));
  timePanel_->SetTime(timer_.TimeSpecific());
  dayKind_->setCurrentIndex(timer_.DayType() == TTaskTimeType::ttRepetitive ? 1 : 0);
  dayInterval_->setValue(timer_.DayInterval());
  // Bit 0 is Sunday: a mask of 5 (1 + 4) checks Sunday and Tuesday.
  for (int day = 0; day < weekDays_->count(); ++day)
    weekDays_->item(day)->setCheckState(timer_.DaysOn() & (1u << day) ? Qt::Checked : Qt::Unchecked);
  windows_->setToolTip(ToQString(TimeWindowsHint(timer_.TimeWindows().Count())));
  // Called outright because a combo set to the index it already has sends no change signal.
  ApplyVisibility();
}

void TNorvTaskTimerEditor::ReadControls() {
  TTaskDays days = 0;
  for (int day = 0; day < weekDays_->count(); ++day)
    if (weekDays_->item(day)->checkState() == Qt::Checked) days |= 1u << day;
  // Through a specific time first, so that no half-read repeat is computed.
  timer_.SetTimeType(TTaskTimeType::ttSpecific);
  timer_.SetTimeInterval(interval_->value());
  timer_.SetTimeUnit(static_cast<TTaskTimeUnit>(unit_->currentIndex()));
  timer_.SetTimeSpecific(timePanel_->GetTime());
  timer_.SetDayType(KindOf(*dayKind_));
  timer_.SetDayInterval(dayInterval_->value());
  timer_.SetDaysOn(days);
  timer_.SetTimeType(KindOf(*fireKind_));
}

void TNorvTaskTimerEditor::ApplyVisibility() {
  // Goes by the combos and not by timer_, which still holds the old kinds until ReadControls runs.
  const TScheduleEditorVisibility v = ScheduleEditorVisibility(KindOf(*fireKind_), KindOf(*dayKind_));
  timePanel_->setVisible(v.TimePanel);
  interval_->setVisible(v.Interval);
  unit_->setVisible(v.Interval);
  windows_->setVisible(v.Interval);
  weekDays_->setVisible(v.WeekDays);
  dayInterval_->setVisible(v.DayInterval);
  daysLabel_->setVisible(v.DayInterval);
}

void TNorvTaskTimerEditor::EditTimeWindows() {
  TdlgTimeWindows dialog(this);
  dialog.Execute(timer_.TimeWindows());
  const bool ok = RunWindowsDialog ? RunWindowsDialog(dialog) : dialog.exec() == QDialog::Accepted;
  // On refusal timer_ keeps the windows it had.
  if (!ok) return;
  TTimeWindowList windows;
  dialog.GetWindows(windows);
  // Merged before storing, so the hint below counts the windows that remain after merging.
  windows.Merge();
  timer_.SetTimeWindows(windows);
  windows_->setToolTip(ToQString(TimeWindowsHint(timer_.TimeWindows().Count())));
}

}  // namespace rv
