/*
 * Builds the progress window of an update run and turns the run's reports into changes of its
 * widgets. LogProc and ContinueProc get the window back from the user data; Report then sorts each
 * message by kind into the status line, the bar or the memo. Both call-backs process pending
 * events, which is how a click on Cancel gets through during a run. That click only sets
 * cancelled_, which the next ContinueProc passes on, and ShowWindow clears it for a new showing.
 */
#include "plugins/update/widgets/UpdateDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/widgets/BGRColor.h"
#include "core/widgets/ProgressBar.h"
#include "engine/tasklib/TaskPluginApi.h"

namespace rv {
namespace {

// Colours as the window's design gives them (blue-green-red order).
constexpr std::uint32_t kWindowColor = 0xFFDFCF;
// Blue is 0xDF, green and red are 0xFF: a pale yellow. Read as red-green-blue it would turn pale
// cyan.
constexpr std::uint32_t kMemoColor = 0xDFFFFF;
constexpr std::uint32_t kGradientStart = 0xFFAD85;
constexpr std::uint32_t kGradientEnd = 0xFFF3EF;
constexpr int kPanelHeight = 166;
constexpr int kMargin = 9;

// Sets both roles because plain widgets are filled with Window and text fields with Base. A child
// widget paints its own background only with autoFillBackground on.
void Paint(QWidget* widget, std::uint32_t bgr) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColorFromBGR(bgr));
  palette.setColor(QPalette::Base, ColorFromBGR(bgr));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QLabel* HeadingLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font("Arial");
  font.setPixelSize(13);
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  label->setPalette(palette);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TdlgUpdate::TdlgUpdate(QWidget* parent) : QDialog(parent) {
  // CustomizeWindowHint with only the title hint leaves out the close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  resize(542, 468);
  Paint(this, kWindowColor);

  panel_ = new QWidget(this);
  panel_->setFixedHeight(kPanelHeight);
  Paint(panel_, kWindowColor);
  heading_ = HeadingLabel(panel_, "Status:");
  heading_->setGeometry(kMargin, 14, 523, 13);
  status_ = HeadingLabel(panel_, "Checking for connection");
  status_->setGeometry(kMargin, 30, 523, 20);
  progress_ = new TNorvProgressBar(panel_);
  progress_->setGeometry(kMargin, 67, 523, 20);
  progress_->SetBGColor(Qt::white);
  progress_->SetGradientStart(ColorFromBGR(kGradientStart));
  progress_->SetGradientEnd(ColorFromBGR(kGradientEnd));
  progress_->SetSubProgressColor(Qt::blue);
  progress_->SetShowBusyAnim(true);
  cancelButton_ = new QPushButton("Cancel", panel_);
  cancelButton_->setGeometry(238, 111, 75, 25);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
  // The layout resizes the panel, and that event goes to the panel itself, so the dialog needs a
  // filter to learn of it.
  panel_->installEventFilter(this);

  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Paint(memo_, kMemoColor);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel_);
  // The stretch gives the memo the height left by the fixed panel: 468 - 166 = 302 at the initial
  // size.
  layout->addWidget(memo_, 1);
}

void TdlgUpdate::ShowWindow(bool visible, const std::string& caption) {
  if (!visible) {
    hide();
    return;
  }
  // A repeated call during a run must not empty the memo or forget a cancel.
  if (isVisible()) return;
  memo_->clear();
  // A flag left from an earlier run would stop the next one at its first ContinueProc.
  cancelled_ = false;
  cancelButton_->setText("Cancel");
  setWindowTitle(QString::fromStdString(caption));
  progress_->SetPosition(0);
  progress_->SetPosition2(0);
  progress_->SetActivated(true);
  status_->clear();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  setModal(false);
  show();
  LayOutPanel();
}

void TdlgUpdate::Cancel() {
  cancelled_ = true;
  memo_->appendPlainText("Cancelling");
}

void TdlgUpdate::Report(std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind) {
  // Progress is matched as an exact kind, whereas the other kinds are tested as bits below and may
  // be combined.
  if (kind == RV_TASK_PROGRESS) {
    if (StartsWith(msg, RV_TASK_STATUS_PREFIX)) {
      // sizeof counts the literal's terminator, hence the -1: "status:Download Complete" loses 7
      // characters and shows "Download Complete".
      status_->setText(QString::fromStdString(msg.substr(sizeof RV_TASK_STATUS_PREFIX - 1)));
    } else if (StartsWith(msg, RV_TASK_FILES_PREFIX)) {
      // The count of files drives the second position and the caption; the current file drives the
      // first position and leaves the caption alone.
      progress_->SetMaxPosition2(max);
      progress_->SetPosition2(pos);
      progress_->SetCaption(msg.substr(sizeof RV_TASK_FILES_PREFIX - 1));
    } else if (StartsWith(msg, RV_TASK_FILE_PREFIX)) {
      progress_->SetMaxPosition(max);
      progress_->SetPosition(pos);
    }
    return;
  }
  // One line is added even when a report carries both bits.
  if (kind & (RV_TASK_LOG_LINE | RV_TASK_ERROR)) {
    memo_->appendPlainText(QString::fromStdString(msg));
    if (isVisible()) progress_->SetCaption(msg);
  }
}

void TdlgUpdate::LogProc(std::int32_t pos, std::int32_t max, const char* msg, void* window, std::uint8_t kind) {
  auto* dialog = static_cast<TdlgUpdate*>(window);
  // A std::string must not be built from a null pointer, so a null message becomes an empty one.
  dialog->Report(pos, max, msg ? msg : "", kind);
  QCoreApplication::processEvents();
}

void TdlgUpdate::ContinueProc(std::uint8_t* continueFlag, void* window) {
  // Events come first, so that a click already waiting counts in this answer. The flag is only
  // ever set to 0 and otherwise keeps the caller's value.
  QCoreApplication::processEvents();
  if (static_cast<TdlgUpdate*>(window)->Cancelled()) *continueFlag = 0;
}

bool TdlgUpdate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_ && event->type() == QEvent::Resize) LayOutPanel();
  // The event is passed on, so the panel still handles its own resize.
  return QDialog::eventFilter(watched, event);
}

// The Cancel button centred; the labels and the bar reach the panel's
// right edge.
void TdlgUpdate::LayOutPanel() {
  // For a panel 542 wide this gives 542 - 18 = 524, and the button, 75 wide, starts at 233.
  const int width = panel_->width() - 2 * kMargin;
  heading_->setGeometry(kMargin, 14, width, 13);
  status_->setGeometry(kMargin, 30, width, 20);
  progress_->setGeometry(kMargin, 67, width, 20);
  cancelButton_->move((panel_->width() - cancelButton_->width()) / 2, 111);
}

}  // namespace rv
