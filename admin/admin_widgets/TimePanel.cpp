/*
 * Lets one pair of arrows serve three fields. An event filter notes which part gets the focus, and
 * Entered then gives the up-down that part's range and present value; each arrow click sends the
 * new position to TakeStep, which writes it into the same part. The time itself is stored nowhere
 * else: GetTime builds it from the fields and SetTime fills them.
 */
#include "admin/admin_widgets/TimePanel.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "admin/admin_core/ScheduleEditing.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

QLineEdit* MakeDigits(QWidget* parent, int left, const char* text) {
  auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
  edit->setFrame(false);
  edit->setMaxLength(2);
  edit->setGeometry(left, 1, 17, 16);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

QString TwoDigits(int value) {
  char text[16];
  // The precision pads with zeros, so 7 becomes "07", while 12 stays as it is.
  std::snprintf(text, sizeof text, "%.2d", value);
  return QString::fromLatin1(text);
}

}  // namespace

TWrapUpDown::TWrapUpDown(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // Clicking an arrow must not take the focus from the field that is being stepped.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TWrapUpDown::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // A position left over from the former range is brought into the new one; no signal is sent for
  // it.
  position_ = WrapUpDown(position_, minimum_, maximum_);
}

void TWrapUpDown::Step(int delta) {
  position_ = WrapUpDown(position_ + delta, minimum_, maximum_);
  emit Stepped(position_);
}

TNorvTimePanel::TNorvTimePanel(QWidget* parent) : QFrame(parent) {
  resize(94, 21);
  auto* inner = new QFrame(this);
  inner->setGeometry(0, 0, 74, 18);
  inner->setAutoFillBackground(true);
  QPalette white = inner->palette();
  white.setColor(QPalette::Window, Qt::white);
  inner->setPalette(white);
  hour_ = MakeDigits(inner, 2, "01");
  auto* colon = new QLabel(QStringLiteral(":"), inner);
  colon->move(20, 1);
  minute_ = MakeDigits(inner, 24, "00");
  ampm_ = new QListWidget(inner);
  ampm_->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
  ampm_->setGeometry(43, 1, 31, 16);
  ampm_->setFrameShape(QFrame::NoFrame);
  ampm_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ampm_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Focused: the item on white; otherwise on the button face, in black.
  ampm_->setStyleSheet(QStringLiteral("QListWidget { background: palette(button); color: black; padding-left: 1px; }"
                                      "QListWidget:focus { background: white; }"
                                      "QListWidget::item { padding: 0px; margin: 0px; }"
                                      "QListWidget::item:selected { background: transparent; color: black; }"));
  ampm_->setCurrentRow(0);
  upDown_ = new TWrapUpDown(this);
  upDown_->setGeometry(75, 0, 17, 19);
  for (QWidget* part : {static_cast<QWidget*>(hour_), static_cast<QWidget*>(minute_), static_cast<QWidget*>(ampm_)})
    part->installEventFilter(this);
  connect(upDown_, &TWrapUpDown::Stepped, this, &TNorvTimePanel::TakeStep);
  // The hour is the target until another part gets the focus, so the arrows work at once.
  Entered(hour_);
}

bool TNorvTimePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) Entered(watched);
  // The event is only observed; passing it on lets the field handle its focus as usual.
  return QFrame::eventFilter(watched, event);
}

void TNorvTimePanel::Entered(QObject* part) {
  stepTarget_ = part;
  if (part == ampm_) {
    upDown_->SetRange(0, 1);
    // A list without a current row reports -1, which is taken as AM.
    upDown_->SetPosition(ampm_->currentRow() < 0 ? 0 : ampm_->currentRow());
  } else if (part == minute_) {
    upDown_->SetRange(0, 59);
    upDown_->SetPosition(minute_->text().toInt());
  } else {
    upDown_->SetRange(1, 12);
    // SetPosition stores its number unchecked, and an empty or non-numeric hour reads as 0, which
    // is outside 1 to 12; hence the wrapping first.
    upDown_->SetPosition(WrapUpDown(hour_->text().toInt(), 1, 12));
  }
}

void TNorvTimePanel::TakeStep(int position) {
  if (stepTarget_ == ampm_) {
    ampm_->setCurrentRow(position);
  } else if (stepTarget_ == minute_) {
    minute_->setText(TwoDigits(position));
  } else {
    hour_->setFocus();
    hour_->setText(TwoDigits(position));
    // If setFocus above moves the focus, Entered reads the old text back into the up-down.
    // Stepping from "11" sets position 12, Entered returns it to 11, and this line restores 12;
    // without it the next step up would give 12 again.
    upDown_->SetPosition(position);
  }
}

double TNorvTimePanel::GetTime() const {
  // Only row 1 means PM; row 0 and no row at all count as AM.
  return TimePanelTimeOf({FromQString(hour_->text()), FromQString(minute_->text()), ampm_->currentRow() == 1});
}

void TNorvTimePanel::SetTime(double timeOfDay) {
  const TTimePanelText text = TimePanelTextOf(timeOfDay);
  hour_->setText(ToQString(text.Hour));
  minute_->setText(ToQString(text.Minute));
  ampm_->setCurrentRow(text.PM ? 1 : 0);
  // Setting the texts raises no focus event, so the up-down would go on from the old value if the
  // current part were not entered again.
  Entered(stepTarget_);
}

}  // namespace rv
