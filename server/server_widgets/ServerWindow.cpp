/*
 * Builds the desktop window over a server host and runs the Qt event loop that also serves the
 * host's own loop. Host messages enter through the sink set by Start, cross to the window's thread
 * when needed and end in the memo, while a timer polls the connection list. In the loop, a second
 * timer and the host's wake hook both call RunPending on the window's thread, and a host that is
 * done or asked to stop closes the window. Both hooks hold the local window, so they are cleared
 * before the loop function returns.
 */
#include "server/server_widgets/ServerWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/widgets/QtText.h"

namespace rv {
namespace {

constexpr int kPictureHeight = 115;
constexpr int kConnectionsHeight = 89;
constexpr int kRefreshMs = 1000;
// How often the desktop loop looks at the server loop's timers and the
// stop signal; queued work wakes it at once.
constexpr int kLoopPollMs = 50;

// The picture across the top: the product's name on a band of blue.
class TServerPicture : public QWidget {
public:
  explicit TServerPicture(QWidget* parent) : QWidget(parent) { setFixedHeight(kPictureHeight); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0, QColor(0x10, 0x3a, 0x70));
    band.setColorAt(1, QColor(0x3d, 0x7c, 0xc9));
    p.fillRect(rect(), band);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The text area ends 36 pixels above the bottom, which leaves room for the check box the
    // window places there: 115 - 10 - 36 gives 69 pixels for the caption.
    p.drawText(rect().adjusted(16, 10, -16, -36), Qt::AlignLeft | Qt::AlignVCenter, kServerWindowCaption);
  }
};

}  // namespace

TRVServerWindow::TRVServerWindow(TRVDesktopHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      host_(host) {
  setWindowTitle(kServerWindowCaption);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  resize(520, 420);

  picture_ = new TServerPicture(this);
  showMessages_ = new QCheckBox("Show Messages", picture_);
  showMessages_->setChecked(true);
  QPalette onPicture = showMessages_->palette();
  onPicture.setColor(QPalette::WindowText, Qt::white);
  showMessages_->setPalette(onPicture);
  showMessages_->adjustSize();
  // No layout manages the box, so adjustSize must run first for height() to be right. A box 20
  // pixels high lands at y = 115 - 20 - 6 = 89.
  showMessages_->move(8, kPictureHeight - showMessages_->height() - 6);

  connections_ = new QListWidget;
  memo_ = new QPlainTextEdit;
  memo_->setReadOnly(true);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->addWidget(connections_);
  splitter_->addWidget(memo_);
  splitter_->setStretchFactor(1, 1);
  // Reads height(), so it must follow the resize above: 420 - 115 - 89 leaves 216 for the memo.
  splitter_->setSizes({kConnectionsHeight, height() - kPictureHeight - kConnectionsHeight});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(picture_);
  layout->addWidget(splitter_, 1);

  refreshTimer_ = new QTimer(this);
  refreshTimer_->setInterval(kRefreshMs);
  connect(refreshTimer_, &QTimer::timeout, this, &TRVServerWindow::RefreshConnections);

  // The pop-up menu is offered on the memo it clears.
  outputMenu_ = new QMenu(this);
  clearMessages_ = outputMenu_->addAction("Clear Messages");
  connect(clearMessages_, &QAction::triggered, this, &TRVServerWindow::ClearMessages);
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memo_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { outputMenu_->popup(memo_->mapToGlobal(at)); });
}

void TRVServerWindow::Start() {
  // The sink goes in before the server starts, so messages sent while the listener opens are
  // shown. If StartServer throws, the refresh timer stays off.
  host_.SetMessageSink([this](const std::string& msg) { AddMessage(msg); });
  host_.StartServer();
  refreshTimer_->start();
}

void TRVServerWindow::AddMessage(const std::string& msg) {
  if (QThread::currentThread() != thread()) {
    // Widgets may be touched only on their own thread. The text is captured by value because the
    // caller's reference may be gone when the queued call runs.
    QMetaObject::invokeMethod(this, [this, msg] { AddMessage(msg); }, Qt::QueuedConnection);
    return;
  }
  if (showMessages_->isChecked()) memo_->appendPlainText(ToQString(msg));
}

void TRVServerWindow::RefreshConnections() {
  try {
    // Fetched before the list is cleared, so a throw here leaves the old lines in place.
    const std::vector<std::string> lines = host_.ListConnections();
    connections_->setUpdatesEnabled(false);
    connections_->clear();
    for (const std::string& line : lines) connections_->addItem(ToQString(line));
    connections_->setUpdatesEnabled(true);
  } catch (...) {
    // The list shows the last refresh that worked.
    connections_->setUpdatesEnabled(true);
  }
}

void TRVServerWindow::ClearMessages() { memo_->clear(); }

void TRVServerWindow::closeEvent(QCloseEvent* event) {
  host_.SetMessageSink({});
  refreshTimer_->stop();
  QWidget::closeEvent(event);
  if (OnClosed) OnClosed();
}

int RunServerWindowLoop(TRVDesktopHost& host) {
  TRVServerWindow window(host);
  window.show();
  auto serve = [&host, &window] {
    if (!host.RunPending() || host.StopRequested()) window.close();
  };
  QTimer loopTimer;
  loopTimer.setInterval(kLoopPollMs);
  QObject::connect(&loopTimer, &QTimer::timeout, &window, serve);
  loopTimer.start();
  host.SetWakeHook([&window, serve] { QMetaObject::invokeMethod(&window, serve, Qt::QueuedConnection); });
  int code = 0;
  try {
    window.Start();
    // The window's close ends the loop, whatever else is open.
    QEventLoop running;
    window.OnClosed = [&running] { running.quit(); };
    // If the window closed during Start, OnClosed was not yet set and nothing would end the loop,
    // so it is not entered.
    if (window.isVisible()) running.exec();
  } catch (const std::exception& e) {
    window.hide();
    QMessageBox::critical(nullptr, kServerWindowCaption, ToQString(std::string("The server cannot start: ") + e.what()));
    code = 1;
  }
  // After a failed start the window was only hidden, so closeEvent has not removed the sink.
  host.SetWakeHook({});
  host.SetMessageSink({});
  return code;
}

void ShowServerNotEnabledMessage() {
  QMessageBox::critical(nullptr, kServerWindowCaption, kServerNotEnabledText, QMessageBox::Ok);
}

}  // namespace rv
