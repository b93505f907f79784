/*
 * Builds the main window and keeps its state in step with the session. The action map is made
 * first, because the toolbar, the status buttons and the option marks all come from it. Moves,
 * resizes and maximizing write into the client preferences and restart one timer, which calls
 * SavePlacement when it runs out. User options are loaded into the commands' check marks and
 * collected from them again on saving. Wheel events of the sheet's pages come through the event
 * filter, and closing asks CanClose before anything is saved.
 */
#include "client/client_widgets/ClientMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include "client/ClientSession.h"
#include "client/WindowPlacement.h"
#include "client/client_widgets/ClientActionMap.h"
#include "core/settings/Prefs.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgProfitCalculator.h"
#include "client/client_widgets/FrmFindResults.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/ToolButton.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/ProgressBar.h"
#include "core/widgets/QtText.h"
#include "platform/check/Invariant.h"
#include "platform/win/TraceSink.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/RVPageView.h"

namespace rv {

namespace {

// The side bar's open width.
constexpr int kSideBarWidth = 260;

// The sunken line between two panels of the status bar.
QWidget* StatusSpacer(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedSize(4, 16);
  return line;
}

}  // namespace

TClientMainWindow::TClientMainWindow(TClientSession& session, TDialogPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), session_(session), prompts_(prompts) {
  setWindowTitle("Ravlen Enterprise");
  setObjectName("FmRVClient");
  // Must come before the edition texts, the toolbar panel and the status panel, which all read
  // actions_.
  actions_ = new TClientActionMap(*this);
  actions_->Bind(TClientAction::Exit, [this] { close(); });
  actions_->Bind(TClientAction::ProfitCalculator, [this] { ShowProfitCalculator(this); });
  ApplyEditionTexts();
  // These are pointers into the session, not copies, so the session must outlive the window.
  optionFiles_.Port = &session_.Port;
  optionFiles_.Dirs = &session_.Prefs.Dirs;
  optionFiles_.Log = &session_.EventLog;
  auto* central = new QWidget(this);
  central->setObjectName("MainClientPanel");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(actions_->ToolbarPanel());
  column->addWidget(BuildContentArea(), 1);
  column->addWidget(BuildStatusPanel());
  setCentralWidget(central);
  // The default size until RestoreWindowPosition runs; startupDone_ is still false, so it is not
  // recorded as the user's choice.
  resize(800, 600);
  // Moving or sizing saves once, a second after the last change.
  placementTimer_.setSingleShot(true);
  placementTimer_.setInterval(1000);
  connect(&placementTimer_, &QTimer::timeout, this, [this] {
    if (SavePlacement) SavePlacement();
  });
}

// The side bar sits beside the splitter, not in it: a splitter gives a
// child that was hidden when it laid out no room when it shows, so the bar
// would never appear.  Its width is its own (fixed, strip or full).
QWidget* TClientMainWindow::BuildContentArea() {
  auto* content = new QWidget(this);
  content->setObjectName("MainContentArea");
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* split = new QSplitter(Qt::Horizontal, content);
  split->setObjectName("MainContentSplitter");
  auto* trees = new QSplitter(Qt::Vertical, split);
  trees->setObjectName("MainTreesSplitter");
  retailerTree_ = new TRVRetailerTree(trees);
  retailerTree_->setObjectName("RetailerTree");
  productTree_ = new TRVProductTree(trees);
  productTree_->setObjectName("ProductTree");
  productTree_->SetPrompts(&prompts_);
  // Extra height is shared one to three, so 40 more pixels give the retailer tree 10 and the
  // product tree 30.
  trees->setStretchFactor(0, 1);
  trees->setStretchFactor(1, 3);
  sheetArea_ = new QWidget(split);
  sheetArea_->setObjectName("SheetArea");
  auto* holder = new QVBoxLayout(sheetArea_);
  holder->setContentsMargins(0, 0, 0, 0);
  sideBar_ = new TFrmFindResults(kSideBarWidth, content);
  sideBar_->SetPrefs(&session_.Prefs.ClientPrefs);
  sideBar_->UpdatePages();
  split->addWidget(trees);
  split->addWidget(sheetArea_);
  // The trees start at 220 pixels and keep their width when the window grows; the sheet area takes
  // the extra.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({220, 580});
  row->addWidget(split, 1);
  row->addWidget(sideBar_);
  return content;
}

// Replaces the view on screen; with a null sheet the area is left empty. The view holds a
// reference to the sheet, so call this with null or another sheet before the shown one is
// destroyed.
void TClientMainWindow::ShowSheet(TRVForm* sheet) {
  if (sheetView_) {
    // Hidden at once but deleted later from the event loop, since the call may come from one of
    // the view's own events.
    sheetView_->hide();
    sheetView_->deleteLater();
    sheetView_ = nullptr;
  }
  if (!sheet) return;
  sheetView_ = new TRVFormView(*sheet, sheetArea_);
  sheetView_->setObjectName("MasterSheet");
  sheetArea_->layout()->addWidget(sheetView_);
  // The wheel over a page scrolls it by notches (eventFilter).
  for (int i = 0; i < sheetView_->PageViewCount(); ++i) sheetView_->PageView(i).viewport()->installEventFilter(this);
  // A part of a notch turned over the former sheet must not count towards the first scroll of this
  // one.
  wheel_.Reset();
  sheetView_->show();
}

// Returning true consumes the event, and false lets the watched page handle it as usual.
bool TClientMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel || !sheetView_) return QMainWindow::eventFilter(watched, event);
  // The side bar's lists and notes keep the wheel while they have the focus.
  const QWidget* focus = QApplication::focusWidget();
  if (focus && sideBar_->isAncestorOf(focus)) return false;
  for (int i = 0; i < sheetView_->PageViewCount(); ++i) {
    TRVPageView& page = sheetView_->PageView(i);
    if (page.viewport() != watched) continue;
    QScrollBar* bar = page.verticalScrollBar();
    // With no scroll bar showing there is nothing to move here, so the page gets the event.
    if (!bar->isVisible()) return false;
    // Add turns the wheel's angle into notches, and the bar moves by the pixels for that many. The
    // event is consumed even when the bar does not move, so the page does not scroll a second
    // time.
    const int notches = wheel_.Add(static_cast<QWheelEvent*>(event)->angleDelta().y());
    bar->setValue(bar->value() + WheelScrollPixels(notches));
    return true;
  }
  return false;
}

void TClientMainWindow::keyReleaseEvent(QKeyEvent* event) {
  // Page Down and Page Up step through the product tree while the sheet
  // takes input.
  if (sheetView_ && sheetView_->isEnabled() &&
      (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
    TRVProductTreeModel& model = productTree_->Model();
    if (event->key() == Qt::Key_PageDown) model.SelectNext();
    else model.SelectPrevious();
    // SelectNext and SelectPrevious move the selection in the model first; this call then acts on
    // the product they reached.
    model.DoSelectProduct(false);
    return;
  }
  QMainWindow::keyReleaseEvent(event);
}

void TClientMainWindow::RestoreWindowPosition() {
  TRVClientPrefs& prefs = session_.Prefs.ClientPrefs;
  // Falls back to the primary screen, and without any screen to a size of 1024 by 768.
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  const QSize size = shown ? shown->availableGeometry().size() : QSize(1024, 768);
  // The rv:: prefix is needed: inside the class the plain name finds this method, not the free
  // function that works out the placement.
  const TWindowPlacement placed = rv::RestoreWindowPosition(
      {prefs.WindowX, prefs.WindowY, prefs.WindowWidth, prefs.WindowHeight}, size.width(), size.height());
  // The placement actually used goes back into the preferences, so they agree with the window even
  // if it is never moved.
  prefs.WindowX = placed.X;
  prefs.WindowY = placed.Y;
  prefs.WindowWidth = placed.Width;
  prefs.WindowHeight = placed.Height;
  // The order matters: leave the maximized state, set the normal geometry, then maximize again.
  // Restoring a maximized window later then returns it to the stored rectangle.
  if (!prefs.WindowMaximized) setWindowState(windowState() & ~Qt::WindowMaximized);
  setGeometry(placed.X, placed.Y, placed.Width, placed.Height);
  if (prefs.WindowMaximized) setWindowState(windowState() | Qt::WindowMaximized);
  // Set last, so move and resize events that arrive during the steps above are not recorded.
  startupDone_ = true;
}

void TClientMainWindow::RecordPlacement() {
  if (!startupDone_) return;
  TRVClientPrefs& prefs = session_.Prefs.ClientPrefs;
  // A maximized or minimized window keeps its last normal rectangle in the preferences, which is
  // what a later restore needs.
  if (prefs.WindowMaximized || isMinimized()) return;
  const QRect placed = geometry();
  prefs.WindowX = placed.x();
  prefs.WindowY = placed.y();
  prefs.WindowWidth = placed.width();
  prefs.WindowHeight = placed.height();
  // Starting a running timer begins its second anew: moves at 0, 0.4 and 0.9 seconds lead to a
  // single save at about 1.9 seconds.
  placementTimer_.start();
}

void TClientMainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  RecordPlacement();
}

void TClientMainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  RecordPlacement();
}

void TClientMainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimizing is skipped so that a window minimized from the maximized state is still remembered
  // as maximized.
  if (event->type() != QEvent::WindowStateChange || !startupDone_ || isMinimized()) return;
  // Maximizing and restoring record only the flag.
  session_.Prefs.ClientPrefs.WindowMaximized = isMaximized();
  placementTimer_.start();
}

void TClientMainWindow::ApplyEditionTexts() {
  const TActionTexts multiple = MultipleProductsTexts(RVVersionInfo().VersionType == vtRetailSpecific);
  QAction* action = actions_->Action(TClientAction::CreateMultipleProducts);
  action->setText(ToQString(multiple.Caption));
  action->setToolTip(ToQString(multiple.Hint));
  action->setStatusTip(ToQString(multiple.Hint));
  // The toolbar button is given the hint separately from the action, and is skipped when the
  // toolbar has no such button.
  if (TRVToolButton* button = actions_->ToolButton("RVToolBtnMultiple")) button->setToolTip(ToQString(multiple.Hint));
}

QWidget* TClientMainWindow::BuildStatusPanel() {
  statusPanel_ = new QWidget(this);
  statusPanel_->setObjectName("MainStatusPanel");
  statusPanel_->setFixedHeight(20);
  auto* row = new QHBoxLayout(statusPanel_);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(2);
  struct TStatusButton {
    const char* Name;
    TClientAction Action;
    const char* Text;
    int Width;  // 0: the panel's room left over
  };
  // Each panel has a slot of its own: the status takes what the others
  // leave, so a long status never runs under the panels beside it.
  for (const TStatusButton& b : {TStatusButton{"RVToolBtnStatus", TClientAction::SetProductStatus, "Status", 0},
                                 TStatusButton{"RVToolBtnDecimalPrecision", TClientAction::SetDecimalPrecision,
                                               "Decimals", 90},
                                 TStatusButton{"RVToolBtnNetworkStatus", TClientAction::ConnectionStatus, "Session",
                                               90}}) {
    auto* button = new TRVToolButton(statusPanel_);
    button->setObjectName(b.Name);
    button->SetText(b.Text);
    button->SetAction(actions_->Action(b.Action));
    if (b.Width > 0) {
      button->setFixedSize(b.Width, 20);
    } else {
      button->setFixedHeight(20);
      button->setMinimumWidth(90);
      // Ignored makes the layout disregard the width the text asks for; the minimum of 90 still
      // holds.
      button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    if (b.Action == TClientAction::SetProductStatus) button->SetPopupMenu(actions_->Popup("PopupProductStatus"));
    row->addWidget(button, b.Width > 0 ? 0 : 1);
    row->addWidget(StatusSpacer(statusPanel_));
  }
  auto* progress = new TNorvProgressBar(statusPanel_);
  progress->setObjectName("ProgressClientStatus");
  progress->setFixedSize(150, 14);
  row->addWidget(progress);
  return statusPanel_;
}

void TClientMainWindow::LoadUserOptions() {
  // The file is chosen by the log's user name, so the log-on must have set it before this call.
  optionFiles_.UserName = session_.EventLog.UserName;
  options_ = optionFiles_.LoadUserOptions();
  actions_->ApplyOptions(options_);
  // Set only after loading and applying succeed. If either throws, SaveUserOptions stays idle and
  // cannot write defaults over the user's file.
  optionsLoaded_ = true;
}

void TClientMainWindow::SaveUserOptions() {
  if (!optionsLoaded_) return;
  // Overwrites what the commands show and leaves the other values in options_ as they were loaded
  // or set.
  actions_->CollectOptions(options_);
  optionFiles_.SaveUserOptions(options_, SheetDefaultsTargets ? SheetDefaultsTargets()
                                                             : std::vector<TSheetDefaultsTarget>{});
}

void TClientMainWindow::SetAutoDefaults(int count) {
  // Before the options are loaded this changes only the value in memory, because SaveUserOptions
  // returns at once.
  options_.AutoDefaults = count;
  SaveUserOptions();
}

void TClientMainWindow::showEvent(QShowEvent* event) {
  // The toolbar follows the screen the window opens on.
  if (const QScreen* shown = screen()) actions_->Groups().ArrangeToolbar(shown->geometry().width());
  QMainWindow::showEvent(event);
}

TClientMainWindow::~TClientMainWindow() {
  // A busy count left over would keep the hourglass after the window.
  while (busy_ > 0) SetBusy(false);
}

TdlgClientProgress& TClientMainWindow::ProgressWindow() {
  // Made on first use and then kept; the main window is its parent and deletes it.
  if (!progressWindow_) progressWindow_ = new TdlgClientProgress(this);
  return *progressWindow_;
}

QWidget* TClientMainWindow::ShownProgressWindow() const { return progressWindow_; }

// Calls must come in pairs and may nest. After two calls with true, the first false takes one
// cursor off Qt's stack and the hourglass stays; the second removes it. A false without a matching
// true restores nothing, so a cursor set by other code is left alone.
void TClientMainWindow::SetBusy(bool busy) {
  if (busy) {
    ++busy_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (RV_ALWAYS(busy_ > 0)) {
    --busy_;
    QApplication::restoreOverrideCursor();
  }
}

bool TClientMainWindow::event(QEvent* event) {
  // The base class handles the event first, so the painting is done before FirstPainted is
  // emitted.
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::Paint && !painted_) {
    // Set before the signal, so a repaint caused by one of its receivers cannot emit it again.
    painted_ = true;
    // Times the start-up from the outside.
    TraceWrite("The main window paints");
    emit FirstPainted();
  }
  return handled;
}

void TClientMainWindow::closeEvent(QCloseEvent* event) {
  // Asked before anything is logged or saved, so a refused close leaves no trace.
  if (CanClose && !CanClose()) {
    event->ignore();
    return;
  }
  TClientLogEvents& log = session_.EventLog;
  // Added before log.Save below, so the saved log includes the closing entry.
  log.Add("Client Close", lkProcess);
  // Options and log are saved in separate try blocks: a failure of the first is shown to the user,
  // and the log is still saved and the window still closes.
  try {
    SaveUserOptions();
  } catch (const std::exception& e) {
    prompts_.ShowError(this, std::string("The options cannot be saved: ") + e.what());
  }
  try {
    log.Save();
  } catch (const std::exception& e) {
    prompts_.ShowError(this, std::string("The event log cannot be saved: ") + e.what());
  }
  // Runs after both saves, whether or not they succeeded, and before the base class handles the
  // close.
  if (Closed) Closed();
  QMainWindow::closeEvent(event);
}

}  // namespace rv
