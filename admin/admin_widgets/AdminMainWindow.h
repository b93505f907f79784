// TfmMain: the administration program's only window.  The tree of what an
// administrator can look at on the server on the left, the page of the
// selected node on the right (AdminPageHost.h), the menus of
// admin_core/AdminActions.def, a status bar of two panels.  The window is
// built before the data module that owns the port (AttachClient), and
// nothing in its construction touches the port.  Failures of its commands
// propagate to the program's error report.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "admin/admin_core/AdminLogon.h"
#include "admin/admin_core/AdminRoute.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "admin/admin_widgets/AdminTreeView.h"

class QLabel;
class QSplitter;
class QTimer;
class QTreeWidgetItem;

namespace rv {

class TAccountCommands;
class TAdminDataCommands;
class TChangeReportDesk;
class TDialogPrompts;
class TdmClient;
class TdlgLogin;

class TfmMain : public QMainWindow, public TAdminWindowServices, public TAdminLogonPrompts {
  Q_OBJECT
public:
  TfmMain(TAdminSettings& settings, const TAdminPageRegistry& pages, QWidget* parent = nullptr);
  ~TfmMain() override;

  // The data module, made after the window; set once, before any command.
  void AttachClient(TdmClient& client);

  // The errors and questions the window shows; a test answers in the
  // user's place.
  TDialogPrompts* Prompts;
  // The Diagnostics file chosen in the save dialog ("" for none).
  std::function<std::string(const std::string& defaultName)> AskDiagnosticsFile;
  // Opens a help file; false when it cannot.
  std::function<bool(const std::string& path)> OpenHelpFile;
  // The folder help files are looked for first (the program's), with '/'.
  std::string ProgramFolder;
  // The install's bin folder, looked in second ("" for none).
  std::string BinFolder;
  // The licence agreement shown before an administrator's first New User
  // ("" for LicenseAgreement.html in ProgramFolder).
  std::string AgreementFile;

  // Hooks the change-report and task pages fill: after a log-on, the
  // Changes menu's master field list and the task status poll.
  std::function<void()> OnChangesLoggedOn;
  std::function<void(bool running)> OnTaskPoll;

  // ---- The commands ----
  void LogontoServer();  // "Login to Server..."
  void LogOff();         // "Log Off"
  void FindItem();       // "Find Item"
  void FindNext();       // "Find Next"
  void FindItemText(const std::string& text);
  void Diagnostics();
  void HelpFile();
  void Preferences();

  void BuildTree();
  void ClearTree();
  void UpdateCaption(const std::string& edition);
  bool LoggedOn() const { return loggedOn_; }
  TAdminNodePath NodePath(const QTreeWidgetItem* node) const;
  // The node's picture and image number (kAdminImageRole).
  static void SetNodeImage(QTreeWidgetItem& node, int image);
  // The Users menu, the tree's Ctrl-drag and its database pop-up.
  TAccountCommands& AccountCommands() const { return *accounts_; }
  // Database Management, the rate files and the defaults merge.
  TAdminDataCommands& DataCommands() const { return *data_; }
  // The change viewer's pages and the Changes menu.
  TChangeReportDesk& ChangeReports() const { return *changes_; }
  QTreeWidgetItem* CurrentNode() const { return currentNode_; }
  TAdminPageStack& Pages() const { return *pages_; }
  QWidget* PageArea() const;
  QLabel* StatusPanel(int index) const { return status_[static_cast<std::size_t>(index)]; }
  // The one-shot timer that opens the log-on dialog 100 ms after creation.
  QTimer* StartTimer() const { return timerStart_; }
  TdlgLogin& LoginDialog();

  // ---- TAdminWindowServices ----
  void SetTaskPolling(bool on) override;
  TRVClientPort& Port() override;
  TAdminSettings& Settings() override { return settings_; }
  QWidget* Window() override { return this; }
  QAction* Action(TAdminAction action) override { return actions_[static_cast<std::size_t>(action)]; }
  QMenu* Menu(TAdminMenu menu) override { return menus_[static_cast<std::size_t>(menu)]; }
  QTreeWidget* Tree() override { return tree_; }
  const TAdminServerTraits& ServerTraits() override { return traits_; }
  TAdminDialogs& Dialogs() override { return dialogs_; }
  void RebuildTree() override { BuildTree(); }
  void SetStatusText(int panel, const std::string& text) override;

  // ---- TAdminLogonPrompts ----
  bool AskLogin(TAdminLoginFields& fields) override;
  void ShowError(const std::string& text) override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void MakeMenus();
  void BindCommands();
  void BindAccountCommands();
  void BindPage(TAdminPageBase& page);
  bool ShowLicence();
  void AfterLogon();
  void ShowUpgradeCommand();
  void ShowMasterEditCheck();
  void RouteNode(QTreeWidgetItem* node);
  void SetLoggedOnMenus(bool loggedOn);
  std::vector<QTreeWidgetItem*> NodesInOrder() const;
  QTreeWidgetItem* RootNamed(const char* text) const;

  TAdminSettings& settings_;
  TdmClient* client_ = nullptr;
  TAdminDialogs dialogs_;
  TAdminServerTraits traits_;
  QTreeWidget* tree_;
  QSplitter* splitter_;
  TAdminPageStack* pages_;
  std::array<QLabel*, 2> status_{};
  std::array<QAction*, kAdminActionCount> actions_{};
  std::array<QMenu*, kAdminMenuCount> menus_{};
  QTimer* timerStart_;
  std::unique_ptr<TAdminLogon> logon_;
  TAccountCommands* accounts_ = nullptr;  // child of the window
  TAdminDataCommands* data_ = nullptr;     // child of the window
  TChangeReportDesk* changes_ = nullptr;   // child of the window
  QTreeWidgetItem* currentNode_ = nullptr;
  std::string findText_;
  bool clearing_ = false;
  bool loggedOn_ = false;
};

}  // namespace rv
