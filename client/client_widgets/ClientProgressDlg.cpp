/*
 * Drives a progress window in which each report passes through Progress: title, layout and bar are
 * updated, the continue flag is worked out, and then pending events run. An abort is itself a
 * report with an end state, and aborted_ keeps the flag false until showEvent resets it. SaveState
 * and RestoreState put one display aside and replay it through Progress. The database list stores
 * raw lines, whose colour and weight the delegate derives while painting.
 */
#include "client/client_widgets/ClientProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "core/widgets/ProgressBar.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

constexpr int kWidth = 420;
constexpr int kListItemHeight = 16;
// Room for ten lines of 16 pixels, less the list's own frame.
constexpr int kListHeight = 160;

QColor LineColour(TLineColour colour) {
  switch (colour) {
    case TLineColour::Navy: return QColor(0, 0, 128);
    case TLineColour::Green: return QColor(0, 128, 0);
    case TLineColour::Red: return QColor(255, 0, 0);
    // Maroon leaves the switch for the return below, which also serves a value outside the
    // enumeration.
    case TLineColour::Maroon: break;
  }
  return QColor(128, 0, 0);
}

// Draws a database line in its state's colour.
class TDatabaseLineDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The raw line is parsed again at each paint, so colour and boldness follow its state without
    // being stored in the item.
    const TDatabaseLineLook look = DatabaseLineLook(FromQString(index.data(Qt::UserRole).toString()));
    painter->save();
    // The base paint is not called, so a selected row looks like the others.
    painter->fillRect(option.rect, option.palette.window());
    QFont font = option.font;
    font.setBold(look.Bold);
    painter->setFont(font);
    painter->setPen(LineColour(look.Colour));
    painter->drawText(option.rect.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQString(look.Text));
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kListItemHeight};
  }
};

// While the window lets events run, the user's input reaches it alone.
class TInputOnlyFor : public QObject {
public:
  explicit TInputOnlyFor(QWidget* window) : window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(watched);
        return !(widget && (widget == window_ || window_->isAncestorOf(widget)));
      }
      default:
        return false;
    }
  }

private:
  QWidget* window_;
};

}  // namespace

TdlgClientProgress::TdlgClientProgress(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Compare Databases");
  // Shown beside the window the user works in, never in place of it.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  grpProgress_ = new QFrame(this);
  grpProgress_->setFrameShape(QFrame::StyledPanel);
  lblTitle_ = new QLabel("Please Wait.... Comparing Databases", grpProgress_);
  QFont bold = lblTitle_->font();
  bold.setBold(true);
  lblTitle_->setFont(bold);
  lblTitle_->setAlignment(Qt::AlignCenter);
  lblTitle_->setWordWrap(true);
  bar_ = new TNorvProgressBar(grpProgress_);
  // The window lets events run itself, with the user's input to it.
  bar_->SetEventPump([](QEventLoop::ProcessEventsFlags) {});
  btnCancel_ = new QPushButton("Abort", grpProgress_);
  btnCancel_->setFocusPolicy(Qt::NoFocus);
  connect(btnCancel_, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  listBoxDBs_ = new QListWidget(this);
  listBoxDBs_->setFont(QFont("Courier New"));
  listBoxDBs_->setItemDelegate(new TDatabaseLineDelegate(listBoxDBs_));
  listBoxDBs_->setUniformItemSizes(true);
  listBoxDBs_->setFocusPolicy(Qt::NoFocus);
  SetMode(0);
  saved_ = {};
  bar_->UpdateProgress(-1, 0, psEnd, {}, {});
  // SetMode above ran on a window not yet shown, where isVisible is false for the button, and so
  // asked for the layout without Abort. This call places the controls with the update state
  // instead.
  PlaceControls(ClientProgressLayout(psUpdate, false));
}

TdlgClientProgress::~TdlgClientProgress() = default;

void TdlgClientProgress::SetMode(int mode) {
  mode_ = mode;
  listBoxDBs_->setVisible(mode == 1);
  // isVisible is also false for children of a hidden window, so a mode set before showing gets the
  // no-abort, no-title layout until the next Progress call places the controls again.
  PlaceControls(ClientProgressLayout(btnCancel_->isVisible() ? psUpdate : kProgressStateNoAbort,
                                     lblTitle_->isVisible()));
}

void TdlgClientProgress::PlaceControls(const TClientProgressLayout& layout) {
  // The list mode is compared separately because the layout is computed without it, yet it changes
  // the window's height. placed_ lets the first call through even if the wanted layout equals the
  // default one.
  if (placed_ && layout == layout_ && listShown_ == (mode_ == 1)) return;
  placed_ = true;
  layout_ = layout;
  listShown_ = mode_ == 1;
  lblTitle_->setVisible(layout.ShowTitle);
  btnCancel_->setVisible(layout.ShowButton);
  lblTitle_->setGeometry(8, 8, kWidth - 16, 32);
  bar_->setGeometry(8, layout.BarTop, kWidth - 16, 22);
  btnCancel_->setGeometry((kWidth - 90) / 2, layout.ButtonTop, 90, 26);
  grpProgress_->setGeometry(0, 0, kWidth, layout.GroupHeight);
  const int listHeight = mode_ == 1 ? kListHeight : 0;
  listBoxDBs_->setGeometry(0, layout.GroupHeight, kWidth, listHeight);
  // The list adds its height below the group: a GroupHeight of 90 gives a window of 420 by 90 in
  // plain mode and 420 by 250 in list mode.
  setFixedSize(kWidth, layout.GroupHeight + listHeight);
}

void TdlgClientProgress::Progress(const TProgressArgs& args) {
  // "|" keeps the title shown.
  if (args.Title != "|") {
    if (const QString title = ToQString(args.Title); title != lblTitle_->text()) lblTitle_->setText(title);
  }
  // Taken from the label rather than from args, so that "|" counts as the title it keeps.
  const bool hasTitle = !lblTitle_->text().isEmpty();
  PlaceControls(ClientProgressLayout(args.State, hasTitle));
  if (btnCancel_->isVisible()) btnCancel_->setEnabled(args.State != psEnd);
  TProgressArgs barArgs = args;
  barArgs.Title.clear();  // the title shows in the label only
  bar_->UpdateProgress(barArgs);
  // Worked out before events run. If BtnCancelClick is called during the pump, it re-enters
  // Progress and leaves the flag false, and nothing after the pump overwrites that.
  continue_ = bar_->Activated() && !aborted_;
  PumpEvents();
}

TProgressProc TdlgClientProgress::ProgressProc() {
  return [this](const TProgressArgs& args) { Progress(args); };
}

void TdlgClientProgress::PumpEvents() {
  // While the window is hidden, reports still update the widgets and the flag, but no events are
  // run for them.
  if (!isVisible()) return;
  TInputOnlyFor filter(this);
  qApp->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&filter);
}

void TdlgClientProgress::BtnCancelClick() {
  keepOnTop_ = false;
  // Must be set before Progress is called below, which combines it with the bar's activation to
  // get the continue flag.
  aborted_ = true;
  TProgressArgs stop;
  stop.Position = -1;
  stop.MaxPosition = 0;
  stop.Position2 = -1;
  stop.MaxPosition2 = 0;
  // An empty title, unlike "|", clears the label, so the end report also takes the title away.
  stop.Title = {};
  stop.Caption = {};
  stop.State = psEnd;
  Progress(stop);
}

void TdlgClientProgress::SetDatabaseLines(const std::vector<std::string>& lines) {
  listBoxDBs_->clear();
  for (const std::string& line : lines) {
    auto* item = new QListWidgetItem(listBoxDBs_);
    item->setData(Qt::UserRole, ToQString(line));
    // The base size hint measures the width from this display text; painting reads the raw line in
    // UserRole instead.
    item->setData(Qt::DisplayRole, ToQString(DatabaseLineLook(line).Text));
  }
}

// There is a single slot, so a second save replaces the first. The database lines and the abort
// flag are not part of it.
void TdlgClientProgress::SaveState() {
  const TProgressState& bar = bar_->State();
  saved_.Saved = true;
  saved_.Mode = mode_;
  saved_.Caption = FromQString(windowTitle());
  saved_.ButtonCaption = FromQString(btnCancel_->text());
  saved_.Title = FromQString(lblTitle_->text());
  saved_.Position = bar.Position;
  saved_.MaxPosition = bar.MaxPosition;
  saved_.Position2 = bar.Position2;
  saved_.MaxPosition2 = bar.MaxPosition2;
  saved_.ButtonHidden = !btnCancel_->isVisible();
  saved_.BarCaption = bar.Caption;
}

bool TdlgClientProgress::RestoreState() {
  if (!saved_.Saved) return false;
  const TClientProgressDisplay saved = saved_;
  // The list keeps its visibility: only the mode's value comes back.
  mode_ = saved.Mode;
  setWindowTitle(ToQString(saved.Caption));
  btnCancel_->setText(ToQString(saved.ButtonCaption));
  TProgressArgs args;
  args.Position = saved.Position;
  args.MaxPosition = saved.MaxPosition;
  args.State = saved.ButtonHidden ? kProgressStateNoAbort : psUpdate;
  args.Title = saved.Title;
  args.Caption = saved.BarCaption;
  args.Position2 = saved.Position2;
  args.MaxPosition2 = saved.MaxPosition2;
  // Replaying through Progress recomputes the continue flag, so an abort made since the save still
  // holds.
  Progress(args);
  // Emptying the slot makes another restore return false until the next save.
  saved_ = {};
  return true;
}

// Showing starts a new operation: the title is cleared and an earlier abort forgotten. A title
// reported before the window is shown is therefore lost, and the first report has to follow the
// showing.
void TdlgClientProgress::showEvent(QShowEvent* event) {
  lblTitle_->clear();
  aborted_ = false;
  continue_ = true;
  keepOnTop_ = true;
  QDialog::showEvent(event);
}

void TdlgClientProgress::hideEvent(QHideEvent* event) {
  // Cleared first, so that losing activation while hiding does not make changeEvent raise the
  // window again.
  keepOnTop_ = false;
  bar_->UpdateProgress(-1, 0, psEnd, {}, {});
  QDialog::hideEvent(event);
}

void TdlgClientProgress::closeEvent(QCloseEvent* event) {
  keepOnTop_ = false;
  bar_->UpdateProgress(-1, 0, psEnd, {}, {});
  QDialog::closeEvent(event);
}

void TdlgClientProgress::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    update();
    // update only queues a repaint; this pass carries it out at once, since a busy caller may not
    // return to the event loop soon. User input stays queued, so no command can start from here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } else if (keepOnTop_) {
    // Above the other windows again, but the keyboard stays where it went.
    raise();
  }
}

}  // namespace rv
