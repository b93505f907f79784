/*
 * Shows the state of the server and runs the commands that act on it. ShowServerPage is the
 * centre: it empties the page, reads the server afresh, fills the widgets and runs the keep-alive
 * timer only while the engine is stopped. Guarded turns a command's exception into an error
 * message; some methods call it themselves, while the bound menu commands get it from
 * BindWindowActions. pressed_ carries the place of a press on the user grid to DisconnectUser, and
 * lastPort_ carries the last reported port to ChangeServerPort.
 */
#include "admin/admin_widgets/ServerPage.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/admin_core/FileListing.h"
#include "admin/admin_widgets/ServerPortDialog.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "platform/win/WaitClock.h"

namespace rv {

namespace {

// One width for each grid column. If kServerUserColumns grows without a new entry here, the added
// column gets width 0.
constexpr std::array<int, kServerUserColumns> kColumnWidths = {64, 85, 67, 68, 126, 64};
constexpr int kRowHeight = 16;
constexpr int kInfoHeight = 80;
constexpr int kButtonMargin = 10;
constexpr int kKeepAliveTickMs = 1000;

// The busy cursor for the length of a command.
class TBusyCursor {
public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TServerPage::TServerPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::Server, parent),
      Prompts(&UserPrompts()),
      Clock(&TWaitClock::System()),
      users_(new QTableWidget(Body())),
      info_(new QTreeWidget(Body())),
      memo_(new QPlainTextEdit(Body())),
      portLabel_(new QLabel("Server Port: ", Body())),
      refresh_(new QPushButton("Refresh", Body())),
      stop_(new QPushButton(kStopCaption, Body())),
      usersPopup_(new QMenu(this)),
      memoPopup_(new QMenu(this)),
      keepAliveTimer_(new QTimer(this)) {
  users_->setObjectName("sgUsers");
  users_->setColumnCount(static_cast<int>(kServerUserColumns));
  users_->horizontalHeader()->hide();  // row 0 holds the headings
  users_->verticalHeader()->hide();
  // The minimum first: the default is held to it.
  users_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  users_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  users_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  for (std::size_t column = 0; column < kServerUserColumns; ++column)
    users_->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
  users_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  users_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  users_->setContextMenuPolicy(Qt::CustomContextMenu);
  users_->viewport()->installEventFilter(this);
  connect(users_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QMenu* menu = UsersPopupAt(users_->viewport()->mapFrom(users_, at))) menu->popup(users_->mapToGlobal(at));
  });
  usersPopup_->setObjectName("puUsers");
  connect(usersPopup_->addAction("Disconnect User..."), &QAction::triggered, this, [this] { DisconnectUser(); });
  connect(usersPopup_->addAction("Clear Old Users..."), &QAction::triggered, this, [this] { ClearOldUsers(); });

  info_->setObjectName("tvInfo");
  info_->setHeaderHidden(true);
  info_->setFixedHeight(kInfoHeight);

  memo_->setObjectName("memServer");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont courier("Courier New");
  courier.setStyleHint(QFont::TypeWriter);
  courier.setPixelSize(13);
  memo_->setFont(courier);
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);
  memoPopup_->setObjectName("puMemo");
  connect(memoPopup_->addAction("Get File Listing"), &QAction::triggered, this, [this] { GetFileListing(); });
  connect(memo_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { memoPopup_->popup(memo_->mapToGlobal(at)); });

  auto* buttons = new QWidget(Body());
  buttons->setObjectName("pnlServerButtons");
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(kButtonMargin, 4, kButtonMargin, 4);
  portLabel_->setObjectName("lblServerPort");
  refresh_->setObjectName("btnServerRefresh");
  stop_->setObjectName("btnServerStop");
  row->addWidget(refresh_);
  row->addStretch(1);
  row->addWidget(portLabel_);
  row->addStretch(1);
  row->addWidget(stop_);
  connect(refresh_, &QPushButton::clicked, this, [this] { Guarded([this] { ShowServerPage(); }); });
  connect(stop_, &QPushButton::clicked, this, [this] { StopOrStart(); });

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(users_, 1);
  layout->addWidget(info_);
  layout->addWidget(memo_, 1);
  layout->addWidget(buttons);

  keepAliveTimer_->setInterval(kKeepAliveTickMs);
  connect(keepAliveTimer_, &QTimer::timeout, this, [this] { TickKeepAlive(); });
  BindWindowActions();
}

TServerPage::~TServerPage() = default;

// Connects the window's menu items to this page. An action or menu the window does not supply is
// skipped. The commands run inside Guarded here, so those without a guard of their own still
// report their failures.
void TServerPage::BindWindowActions() {
  const auto bind = [this](TAdminAction action, void (TServerPage::*command)()) {
    if (QAction* item = Window().Action(action))
      connect(item, &QAction::triggered, this, [this, command] { Guarded([this, command] { (this->*command)(); }); });
  };
  bind(TAdminAction::RemoveOrphanedUsers, &TServerPage::RemoveOrphanedUsers);
  bind(TAdminAction::ChangeServerPort, &TServerPage::ChangeServerPort);
  bind(TAdminAction::TrackHistory, &TServerPage::ToggleTrackHistory);
  if (QAction* track = Window().Action(TAdminAction::TrackHistory)) track->setCheckable(true);
  if (QMenu* actions = Window().Menu(TAdminMenu::Actions))
    connect(actions, &QMenu::aboutToShow, this, [this] { UpdateTrackHistory(); });
}

void TServerPage::Open(const TAdminRoute& route) {
  TAdminPageBase::Open(route);
  ShowServerPage();
}

// Built on first use, not in the constructor, so that a caller can replace the public Clock before
// the first Open. A Clock set after that is not picked up.
TStoppedEngineKeepAlive& TServerPage::EnsureKeepAlive() {
  if (!keepAlive_) keepAlive_ = std::make_unique<TStoppedEngineKeepAlive>(Window().Port(), *Clock);
  return *keepAlive_;
}

// The old content is cleared before the server is read, so a failed read does not leave outdated
// users on show. In that case the keep-alive and its timer also stay as they were, since both are
// set only after a successful read.
void TServerPage::ShowServerPage() {
  setUpdatesEnabled(false);
  // A local guard, so that painting is switched on again even when the read throws.
  struct TUpdates {
    QWidget* Page;
    ~TUpdates() { Page->setUpdatesEnabled(true); }
  } updates{this};
  memo_->clear();
  info_->clear();
  FillGrid(EmptyServerInfoReport());
  const TServerPageContent content = ReadServerPage(Window().Port());
  Fill(content);
  EnsureKeepAlive().SetStopped(content.Stopped);
  if (content.Stopped)
    keepAliveTimer_->start();
  else
    keepAliveTimer_->stop();
}

void TServerPage::Fill(const TServerPageContent& content) {
  // A report without a port keeps the previous value, which ChangeServerPort goes on using as the
  // current one.
  if (content.Port) lastPort_ = *content.Port;
  portLabel_->setText(ToQString(ServerPortText(content)));
  const bool titled = !content.Title.empty();
  TitleBar()->setVisible(titled);
  if (titled) TitleBar()->SetCaption(content.Title);
  if (QAction* change = Window().Action(TAdminAction::ChangeServerPort); change && !titled) change->setVisible(false);
  FillGrid(content.Report);
  for (const TServerInfoNode& node : content.Report.Nodes) {
    auto* root = new QTreeWidgetItem(info_, QStringList(ToQString(node.Text)));
    for (const std::string& child : node.Children) new QTreeWidgetItem(root, QStringList(ToQString(child)));
  }
  for (const std::string& line : content.Memo) memo_->appendPlainText(ToQString(line));
  // The title bar may have come or gone: the page takes its new shape now,
  // not when the event loop next runs.
  if (layout()) layout()->activate();
}

void TServerPage::FillGrid(const TServerInfoReport& report) {
  users_->clearContents();
  users_->setRowCount(static_cast<int>(report.Rows.size()));
  for (std::size_t r = 0; r < report.Rows.size(); ++r) {
    for (std::size_t c = 0; c < kServerUserColumns; ++c) {
      auto* item = new QTableWidgetItem(ToQString(report.Rows[r][c]));
      // Heading cells are enabled but not selectable, so a selection in the grid takes in only the
      // rows below.
      if (r == 0) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
      }
      users_->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  users_->setCurrentItem(nullptr);
}

// Returns true only for OK or Yes; any other answer counts as a refusal. Captions and Results are
// paired by position, so they must keep the same order. The text is escaped because it may hold
// user names, whose characters must not be read as markup.
bool TServerPage::Ask(const std::string& question, bool okCancel) {
  TMessageDlgOptions options;
  options.Msg = EscapeMarkupText(question);
  options.Kind = mkWarning;
  options.Captions = okCancel ? std::vector<std::string>{"OK", "Cancel"} : std::vector<std::string>{"Yes", "No"};
  options.Results = okCancel ? std::vector<int>{mrOk, mrCancel} : std::vector<int>{mrYes, mrNo};
  const int answer = Prompts->Message(options);
  return answer == (okCancel ? mrOk : mrYes);
}

// Catches what derives from std::exception; anything else passes through to the caller.
void TServerPage::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    Prompts->ShowError(Window().Window(), e.what());
  }
}

// The button's caption is passed to RunStopStartButton, and the caption it returns is put back on
// the button. If it throws, the old caption stays. The page is read again in a second Guarded
// call, so it shows the server's state even after a failure.
void TServerPage::StopOrStart() {
  Guarded([this] {
    const TServerStopSteps steps{
        .Confirm = [this] { return Ask(kStopQuestion, false); },
        .StopTaskPoll = [this] { Window().SetTaskPolling(false); },
        .ShowStopping =
            [this] {
              memo_->setPlainText(ToQString(kStoppingText));
              // The command runs on this thread, so without this call the stopping text would not
              // be painted until the command had ended.
              QApplication::processEvents();
            },
    };
    std::string caption = FromQString(stop_->text());
    {
      TBusyCursor busy;
      caption = RunStopStartButton(Window().Port(), caption, steps);
    }
    stop_->setText(ToQString(caption));
  });
  Guarded([this] { ShowServerPage(); });
}

void TServerPage::GetFileListing() {
  Guarded([this] {
    std::vector<std::string> listed;
    Window().Port().RetrieveSystemVersionList(listed);
    memo_->clear();
    for (const std::string& line : listed) memo_->appendPlainText(ToQString(RewriteFileListingLine(line)));
  });
}

// Remembers the point even when no menu results, because DisconnectUser finds its row from it
// later.
QMenu* TServerPage::UsersPopupAt(const QPoint& point) {
  pressed_ = point;
  return users_->rowAt(point.y()) >= 0 ? usersPopup_ : nullptr;
}

// The row is looked up from the height of the last press, not from the selection, so the user
// under the pointer is the one named in the question. After a confirmed request the page is read
// again, whether or not the request succeeded.
void TServerPage::DisconnectUser() {
  const int row = users_->rowAt(pressed_.y());
  if (row < 0) return;
  const auto cell = [this, row](int column) {
    const QTableWidgetItem* item = users_->item(row, column);
    return item ? FromQString(item->text()) : std::string();
  };
  if (!Ask(DisconnectQuestion(cell(0), cell(1)), true)) return;
  Guarded([&] { Window().Port().DisconnectUser(cell(0), cell(1), cell(2)); });
  Guarded([this] { ShowServerPage(); });
}

// Sends the same request as RemoveOrphanedUsers but without a question, and refreshes the page
// even if the request fails.
void TServerPage::ClearOldUsers() {
  Guarded([this] {
    TBusyCursor busy;
    Window().Port().DisconnectOrphans();
  });
  Guarded([this] { ShowServerPage(); });
}

// Request and refresh run under the one guard of the menu binding, so a failed request skips the
// refresh.
void TServerPage::RemoveOrphanedUsers() {
  if (!Ask("Are you sure you want to delete orphaned users?", false)) return;
  Window().Port().DisconnectOrphans();
  ShowServerPage();
}

// AskServerPort, when set, takes the place of the dialog. Either way a cancel leaves typed empty
// and nothing is sent.
void TServerPage::ChangeServerPort() {
  std::optional<std::int32_t> typed;
  if (AskServerPort) {
    typed = AskServerPort(lastPort_);
  } else {
    TdlgServerPort& dialog = Window().Dialogs().Get<TdlgServerPort>();
    dialog.SetValue(lastPort_);
    if (dialog.exec() == QDialog::Accepted) typed = dialog.Value();
  }
  if (!typed) return;
  // The rv:: prefix is needed because the member of the same name hides the free function.
  rv::ChangeServerPort(Window().Port(), lastPort_, *typed, [this](const std::string& q) { return Ask(q, false); });
}

void TServerPage::TickKeepAlive() {
  if (keepAlive_) keepAlive_->Tick();
}

void TServerPage::UpdateTrackHistory() {
  if (QAction* track = Window().Action(TAdminAction::TrackHistory)) {
    // Blocked so that showing the server's value sends out no toggled signal.
    const QSignalBlocker quiet(track);
    track->setChecked(ReadTrackHistory(Window().Port()));
  }
}

void TServerPage::ToggleTrackHistory() {
  QAction* track = Window().Action(TAdminAction::TrackHistory);
  if (!track) return;
  // A triggered checkable action has already flipped its mark.
  WriteTrackHistory(Window().Port(), track->isChecked());
}

// Only notes the position of a press; the event still goes on to the base class, so the grid's
// selection works as usual.
bool TServerPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == users_->viewport() && event->type() == QEvent::MouseButtonPress)
    pressed_ = static_cast<QMouseEvent*>(event)->position().toPoint();
  return TAdminPageBase::eventFilter(watched, event);
}

}  // namespace rv
