/*
 * Builds the main window, logs on and off, and turns a selection in the tree into a page. A
 * successful log-on runs AfterLogon, which fills the tree from the server and selects its first
 * node; the tree's currentItemChanged signal then reaches RouteNode, which resets the node
 * commands and has the page stack open the page. clearing_ keeps that signal from routing while
 * the tree is emptied or rebuilt, and currentNode_ is dropped along with the nodes. AttachClient
 * must come before any command that uses the port, since Port and LogontoServer assert on it.
 */
#include "admin/admin_widgets/AdminMainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "admin/admin_core/AdminCaption.h"
#include "admin/admin_core/AdminClient.h"
#include "admin/admin_core/AdminDiagnostics.h"
#include "admin/admin_core/AdminHelp.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_core/AdminTree.h"
#include "admin/admin_core/AdminUsers.h"
#include "admin/admin_widgets/AccountCommands.h"
#include "admin/admin_widgets/AccountPages.h"
#include "admin/admin_widgets/AdminPrefsDialog.h"
#include "admin/admin_widgets/ChangeReportDesk.h"
#include "admin/admin_widgets/DataCommands.h"
#include "admin/admin_widgets/AdminTreeView.h"
#include "admin/admin_widgets/WaitCursor.h"
#include "admin/admin_widgets/FindUserDialog.h"
#include "admin/admin_widgets/LoginDialog.h"
#include "client/client_widgets/DlgEULA.h"
#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/base/ValueScope.h"
#include "core/data/VersionInfo.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/users/UserDefs.h"
#include "platform/check/Invariant.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

constexpr int kClientWidth = 633;
constexpr int kClientHeight = 739;
constexpr int kTreeWidth = 185;
constexpr int kStatusSecondWidth = 100;
constexpr int kStartDelayMs = 100;
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// Restores the cursor and the tree's drawing however a build ends.
struct TTreeUpdate {
  QTreeWidget& tree;
  explicit TTreeUpdate(QTreeWidget& t) : tree(t) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tree.setUpdatesEnabled(false);
  }
  ~TTreeUpdate() {
    tree.setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
  }
};

// Answers an empty name when the user cancels, which Diagnostics takes as "write nothing".
std::string DefaultDiagnosticsFile(QWidget* parent, const std::string& defaultName) {
  QFileDialog dialog(parent, "Save Diagnostic File", QString(), "Text Files (*.txt);;All Files (*.*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("txt");
  dialog.selectFile(ToQString(defaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

TfmMain::TfmMain(TAdminSettings& settings, const TAdminPageRegistry& pages, QWidget* parent)
    : QMainWindow(parent), Prompts(&UserPrompts()), settings_(settings), dialogs_(this),
      tree_(new QTreeWidget), splitter_(new QSplitter(Qt::Horizontal)), timerStart_(new QTimer(this)) {
  setObjectName("fmMain");
  setWindowTitle("Ravlen Administrator");
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kMoneyGreen);
  setPalette(colours);
  setAutoFillBackground(true);

  tree_->setObjectName("tvAdminObjs");
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setMouseTracking(true);  // hot-tracking
  QPalette treeColours = tree_->palette();
  // The selection stays visible while the tree is not focused.
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    treeColours.setColor(QPalette::Inactive, role, treeColours.color(QPalette::Active, role));
  tree_->setPalette(treeColours);
  // The page area keeps its place beside the tree while no page shows.
  auto* area = new QWidget;
  area->setObjectName("pnlPages");
  // The stack gets the window while its menus and actions are still unmade; that works because a
  // page is made only in Show, after construction.
  pages_ = new TAdminPageStack(*this, pages, area);
  auto* areaLayout = new QVBoxLayout(area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->addWidget(pages_);
  pages_->hide();
  splitter_->setObjectName("Splitter1");
  splitter_->addWidget(tree_);
  splitter_->addWidget(area);
  splitter_->setCollapsible(1, false);
  splitter_->setStretchFactor(1, 1);
  // The starting widths are 185 for the tree and 633 - 185 = 448 for the pages; the stretch factor
  // then gives extra width to the pages.
  splitter_->setSizes({kTreeWidth, kClientWidth - kTreeWidth});
  setCentralWidget(splitter_);

  for (QLabel*& panel : status_) {
    panel = new QLabel;
    statusBar()->addWidget(panel);
  }
  status_[0]->setObjectName("StatusPanel0");
  status_[1]->setObjectName("StatusPanel1");
  status_[1]->setFixedWidth(kStatusSecondWidth);

  // Menus come first: Action() returns null until MakeMenus has filled actions_, and BindCommands
  // connects to those actions.
  MakeMenus();
  BindCommands();
  BindAccountCommands();
  // The 739 pixels are meant for the area between the bars, so the heights of the menu bar and
  // status bar are added on top.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  settings_.LoadAdminSettings();
  UpdateCaption(" ");

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    // Emptying or refilling the tree also changes the current item; routing then would touch nodes
    // that are being replaced.
    if (!clearing_) RouteNode(current);
  });
  timerStart_->setSingleShot(true);
  timerStart_->setInterval(kStartDelayMs);
  // The timer fires from the event loop, not inside the constructor, which leaves the caller room
  // to run AttachClient first; LogontoServer asserts that it has.
  connect(timerStart_, &QTimer::timeout, this, [this] { Action(TAdminAction::Login)->trigger(); });
  timerStart_->start();
}

TfmMain::~TfmMain() = default;

void TfmMain::AttachClient(TdmClient& client) {
  RV_ASSERT(client_ == nullptr);
  client_ = &client;
  // The window is also the log-on's prompts, so the log-on asks through AskLogin and reports
  // through ShowError.
  logon_ = std::make_unique<TAdminLogon>(client, *this);
}

void TfmMain::MakeMenus() {
  for (std::size_t i = 0; i < kAdminMenuCount; ++i) {
    menus_[i] = menuBar()->addMenu(ToQString(kAdminMenuCaptions[i]));
    menus_[i]->setObjectName(QString("mnu%1").arg(i));
  }
  // The slot number is the TAdminAction value, so the order of kAdminActions must match the enum.
  // Separators take a slot as well, which keeps the later numbers in step.
  for (std::size_t i = 0; i < kAdminActionCount; ++i) {
    const TAdminActionInfo& info = kAdminActions[i];
    QMenu* menu = menus_[static_cast<std::size_t>(info.Menu)];
    QAction* action = info.Caption.empty() ? menu->addSeparator() : menu->addAction(ToQString(info.Caption));
    action->setObjectName("act" + ToQString(info.Name));
    if (!info.Shortcut.empty()) action->setShortcut(QKeySequence(ToQString(info.Shortcut)));
    action->setEnabled(info.Enabled);
    action->setVisible(info.Visible);
    actions_[i] = action;
  }
  // Both menus wait for AfterLogon, which enables Users and shows Changes.
  Menu(TAdminMenu::Users)->setEnabled(false);
  Menu(TAdminMenu::Changes)->menuAction()->setVisible(false);
}

void TfmMain::BindCommands() {
  const auto bind = [this](TAdminAction action, void (TfmMain::*command)()) {
    connect(Action(action), &QAction::triggered, this, [this, command] { (this->*command)(); });
  };
  bind(TAdminAction::Login, &TfmMain::LogontoServer);
  bind(TAdminAction::LogOff, &TfmMain::LogOff);
  bind(TAdminAction::Preferences, &TfmMain::Preferences);
  bind(TAdminAction::FindItem, &TfmMain::FindItem);
  bind(TAdminAction::FindNext, &TfmMain::FindNext);
  bind(TAdminAction::HelpFile, &TfmMain::HelpFile);
  bind(TAdminAction::Diagnostics, &TfmMain::Diagnostics);
  // Exit goes through close, so it logs off in closeEvent just as the close box does.
  connect(Action(TAdminAction::Exit), &QAction::triggered, this, &QWidget::close);
}

void TfmMain::BindAccountCommands() {
  accounts_ = new TAccountCommands(*this, [this](const QTreeWidgetItem* node) { return NodePath(node); },
                                   &TfmMain::SetNodeImage);
  accounts_->ShowLicence = [this] { return ShowLicence(); };
  // Must be set before the first page is shown: the stack calls it only when it makes a page, so a
  // page made earlier would stay unbound.
  pages_->OnPageMade = [this](TAdminPageBase& page) { BindPage(page); };
  data_ = new TAdminDataCommands(*this, Prompts);
  changes_ = new TChangeReportDesk(*this, Prompts);
  OnChangesLoggedOn = [this] { changes_->LoggedOn(); };
}

// The account pages tell the tree what a Save changed through the
// window's own image routine.
void TfmMain::BindPage(TAdminPageBase& page) {
  // A page that is neither kind needs no binding and passes through unchanged.
  if (auto* user = dynamic_cast<TUserAdminPage*>(&page))
    user->RefreshNodeImage = [](QTreeWidgetItem& node, const TRVUserDef& def) {
      SetNodeImage(node, UserNodeImage(def, def.IsGroup));
    };
  if (auto* rights = dynamic_cast<TRightsAdminPage*>(&page)) rights->SetNodeImage = &TfmMain::SetNodeImage;
}

bool TfmMain::ShowLicence() {
  TDlgEULA dialog(this);
  // ProgramFolder is joined as it stands, so it has to end with a '/'.
  dialog.LoadAgreement(AgreementFile.empty() ? ProgramFolder + "LicenseAgreement.html" : AgreementFile);
  return dialog.exec() == QDialog::Accepted;
}

// The number stored here is what NodePath reads back as Image, so a changed image also counts in
// the next routing of the node.
void TfmMain::SetNodeImage(QTreeWidgetItem& node, int image) { node.setData(0, kAdminImageRole, image); }

TRVClientPort& TfmMain::Port() {
  RV_ASSERT(client_ != nullptr);
  return client_->Port();
}

TdlgLogin& TfmMain::LoginDialog() { return dialogs_.Get<TdlgLogin>(); }

QWidget* TfmMain::PageArea() const { return pages_; }

void TfmMain::SetStatusText(int panel, const std::string& text) {
  if (RV_NEVER(panel < 0 || panel > 1)) return;
  status_[static_cast<std::size_t>(panel)]->setText(ToQString(text));
}

// fields is written only when the dialog is accepted; after a cancel the caller still has its own
// values.
bool TfmMain::AskLogin(TAdminLoginFields& fields) {
  TdlgLogin& dialog = LoginDialog();
  dialog.SetFields(fields);
  if (dialog.exec() != QDialog::Accepted) return false;
  fields = dialog.Fields();
  return true;
}

void TfmMain::ShowError(const std::string& text) { Prompts->ShowError(this, text); }

void TfmMain::LogontoServer() {
  RV_ASSERT(logon_ != nullptr);
  if (logon_->Run() == TAdminLogonResult::LoggedOn) AfterLogon();
}

// The order matters: the page area is hidden before the first node is selected, because that
// selection runs RouteNode, which shows the area again. Hiding it afterwards would leave the new
// page invisible.
void TfmMain::AfterLogon() {
  loggedOn_ = true;
  SetLoggedOnMenus(true);
  Menu(TAdminMenu::Changes)->menuAction()->setVisible(true);
  if (OnChangesLoggedOn) OnChangesLoggedOn();
  BuildTree();
  pages_->hide();
  Menu(TAdminMenu::Users)->setEnabled(true);
  UpdateCaption(" Enterprise ");
  if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
  if (OnTaskPoll) OnTaskPoll(true);
  ShowUpgradeCommand();
}

void TfmMain::SetLoggedOnMenus(bool loggedOn) {
  Action(TAdminAction::LogOff)->setEnabled(loggedOn);
  Action(TAdminAction::Login)->setEnabled(!loggedOn);
}

void TfmMain::ShowUpgradeCommand() {
  try {
    QAction* upgrade = Action(TAdminAction::UpgradeVersion);
    // Worked out before the action is touched, so an exception here leaves both its caption and
    // its visibility alone.
    const bool visible = UpgradeCommandVisible(RVVersionInfo().VersionDate, Now());
    upgrade->setText(ToQString(UpgradeCommandCaption()));
    upgrade->setVisible(visible);
  } catch (const std::exception&) {
    // The command stays as it was.
  }
}

void TfmMain::LogOff() {
  // Without a client, or when AdminLogOff answers false, the Login and Log Off commands and the
  // task poll keep their state; the page, tree and caption below are reset in either case. This
  // lets closeEvent call LogOff even before a client is attached.
  if (client_ && AdminLogOff(*client_)) {
    SetLoggedOnMenus(false);
    if (OnTaskPoll) OnTaskPoll(false);
  }
  loggedOn_ = false;
  // The page is left before the tree is cleared, so its Leave still runs while the nodes exist.
  pages_->LeaveCurrent();
  ClearTree();
  pages_->hide();
  Menu(TAdminMenu::Users)->setEnabled(false);
  UpdateCaption(" ");
}

void TfmMain::closeEvent(QCloseEvent* event) {
  // Not set back here, so selection changes during the log-off do not open pages in a closing
  // window.
  clearing_ = true;
  Norv_DebugStr("fClearingObjs");
  Norv_DebugStr("LogOffClick");
  LogOff();
  Norv_DebugStr("exit FormClose");
  event->accept();
}

void TfmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The first panel takes what the fixed second one leaves: a bar 633 wide gives it 533, and one
  // narrower than 100 gives it 0 instead of a negative width.
  status_[0]->setFixedWidth(std::max(0, statusBar()->width() - kStatusSecondWidth));
}

void TfmMain::UpdateCaption(const std::string& edition) {
  // The host is empty until a client is attached, as when the constructor sets the first caption.
  const std::string host = client_ ? client_->Port().Host : std::string();
  setWindowTitle(ToQString(AdminCaption(edition, RunningAdminVersionText(), host)));
}

// clear() deletes the items, so currentNode_ has to be reset or it would point at a deleted node.
void TfmMain::ClearTree() {
  TValueScope<bool> clearing(clearing_, true);
  tree_->clear();
  currentNode_ = nullptr;
}

// Everything is fetched and the new tree worked out before the widget is touched, so a failed
// request leaves the old nodes on show. No node is current afterwards; AfterLogon selects one
// itself.
void TfmMain::BuildTree() {
  TTreeUpdate update(*tree_);
  TRVClientPort& port = Port();
  TRVUserDefList users;
  FetchUserDefs(port, users);
  std::vector<std::string> tasks;
  port.TasksGetAvailable(tasks);
  const TAdminTree tree = BuildAdminTree(users, tasks);
  {
    TValueScope<bool> clearing(clearing_, true);
    currentNode_ = nullptr;
    ShowAdminTree(*tree_, tree);
  }
  traits_.EmailChangesToUser = tree.HasChangesViewer;
  traits_.ChangeDatabases = tree.ChangeDatabases;
  ShowMasterEditCheck();
}

void TfmMain::ShowMasterEditCheck() {
  // Set to false first, so that a failed request does not keep the answer of an earlier server.
  traits_.AllowMasterEdit = false;
  try {
    std::string type;
    Port().GetServerApplicationType(type);
    traits_.AllowMasterEdit = SameText(type, RVBrenwickAppType);
  } catch (const std::exception&) {
    // Hidden when the server cannot say.
  }
}

// Index is the node's place among its siblings, and Texts runs from the root down because each
// parent is put in front. The third child "ann" of a top-level "Users" gives Index 2 and Texts
// {"Users", "ann"}.
TAdminNodePath TfmMain::NodePath(const QTreeWidgetItem* node) const {
  TAdminNodePath path;
  RV_ASSERT(node != nullptr);
  path.Image = node->data(0, kAdminImageRole).toInt();
  const QTreeWidgetItem* parent = node->parent();
  path.Index = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))
                      : tree_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
  for (const QTreeWidgetItem* at = node; at; at = at->parent())
    path.Texts.insert(path.Texts.begin(), FromQString(at->text(0)));
  return path;
}

void TfmMain::RouteNode(QTreeWidgetItem* node) {
  if (!node) return;
  // Hidden before anything is decided, so a node without a route, or a page whose Open throws,
  // leaves the area empty instead of showing the previous node's page.
  pages_->hide();
  if (!node->isExpanded()) node->setExpanded(true);
  const TAdminNodePath path = NodePath(node);
  if (!BecomesCurrentNode(path)) return;
  currentNode_ = node;
  // Disabled for every node before the page opens; whatever the page's Open enables for its own
  // node therefore lasts.
  for (TAdminAction action : {TAdminAction::DeleteUser, TAdminAction::RemoveUserFromGroup, TAdminAction::DeleteGroup,
                              TAdminAction::MergeDefaults})
    Action(action)->setEnabled(false);
  Menu(TAdminMenu::Log)->setEnabled(false);
  Menu(TAdminMenu::Changes)->setEnabled(false);
  const std::optional<TAdminRoute> route = RouteAdminNode(path, clearing_);
  if (!route) return;
  pages_->Show(*route);
  pages_->show();
}

// Lists each parent before its children, collapsed branches included, so a search covers the whole
// tree in the order it is drawn.
std::vector<QTreeWidgetItem*> TfmMain::NodesInOrder() const {
  std::vector<QTreeWidgetItem*> nodes;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) nodes.push_back(*it);
  return nodes;
}

// Looks at top-level nodes only, so a child with the same text is not mistaken for the root; null
// when there is none.
QTreeWidgetItem* TfmMain::RootNamed(const char* text) const {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    if (FromQString(tree_->topLevelItem(i)->text(0)) == text) return tree_->topLevelItem(i);
  return nullptr;
}

void TfmMain::FindItem() {
  TdlgFindUser& dialog = dialogs_.Get<TdlgFindUser>();
  if (dialog.exec() != QDialog::Accepted) return;
  // Kept for FindNext; a cancelled dialog keeps the earlier text. Before any search the text is
  // empty, and FindItemText then returns at once.
  findText_ = dialog.ItemName();
  FindItemText(findText_);
}

void TfmMain::FindNext() { FindItemText(findText_); }

void TfmMain::FindItemText(const std::string& text) {
  if (Trim(text).empty()) return;
  const std::vector<QTreeWidgetItem*> nodes = NodesInOrder();
  std::vector<std::string> texts;
  texts.reserve(nodes.size());
  // texts and nodes share their indexes, so the position found leads straight back to its node.
  // The search is given the current node's position, or 0 when none is selected.
  std::size_t start = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    texts.push_back(FromQString(nodes[i]->text(0)));
    if (nodes[i] == tree_->currentItem()) start = i;
  }
  const std::optional<std::size_t> found = FindNodeText(texts, start, text);
  if (!found) {
    TMessageDlgOptions options;
    // The message is shown as markup, so a typed "<" must be escaped to appear as text.
    options.Msg = EscapeMarkupText(CannotFindText(text));
    options.Captions = {"OK"};
    options.Results = {QDialog::Accepted};
    options.Kind = mkInformation;
    Prompts->Message(options);
    return;
  }
  QTreeWidgetItem* node = nodes[*found];
  // setCurrentItem sends no signal for the node that is already current, so the page would not
  // open without this direct call.
  if (node == tree_->currentItem()) RouteNode(node);  // selected again
  else tree_->setCurrentItem(node);
}

void TfmMain::Diagnostics() {
  std::vector<std::string> logs;
  if (QTreeWidgetItem* root = RootNamed(kLogsNode))
    for (int i = 0; i < root->childCount(); ++i) logs.push_back(FromQString(root->child(i)->text(0)));
  std::string text;
  {
    // The scope ends the wait cursor before the file dialog opens.
    TWaitCursor wait;
    text = CollectDiagnostics(Port(), logs, [this](const std::string& status) {
      SetStatusText(0, status);
      // Lets the status text repaint during the long collection while holding back clicks and
      // keys, which could otherwise start another command in the middle of it.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  }
  const std::string file = AskDiagnosticsFile ? AskDiagnosticsFile("RVDiag.txt") : DefaultDiagnosticsFile(this, "RVDiag.txt");
  if (!file.empty()) WriteFileAtomic(file, text);
}

void TfmMain::HelpFile() {
  const TAdminHelpFile help = FindAdminHelpFile(ProgramFolder, BinFolder);
  if (help.Found) {
    if (OpenHelpFile) OpenHelpFile(help.Path);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(help.Path)));
    return;
  }
  TMessageDlgOptions options;
  // Only the path is escaped, since the text around it may carry markup of its own.
  options.Msg = HelpFileMissingText(EscapeMarkupText(help.Path));
  options.Captions = {"OK"};
  options.Results = {QDialog::Accepted};
  options.Kind = mkError;
  options.Caption = kHelpFileMissingCaption;
  options.FontName = "Arial";
  Prompts->Message(options);
}

void TfmMain::Preferences() {
  TdlgAdminPrefs& dialog = dialogs_.Get<TdlgAdminPrefs>();
  // The dialog is reused between calls, so the box is set from the settings each time; otherwise a
  // choice the user cancelled would still show.
  dialog.NewUsersAdministrators()->setChecked(settings_.NewUserIsAdmin);
  if (dialog.exec() != QDialog::Accepted) return;
  settings_.NewUserIsAdmin = dialog.NewUsersAdministrators()->isChecked();
  settings_.SaveAdminSettings();
}

void TfmMain::SetTaskPolling(bool on) {
  if (OnTaskPoll) OnTaskPoll(on);
}

}  // namespace rv
