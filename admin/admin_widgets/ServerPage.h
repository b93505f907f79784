// The server page ("Server Info"): the server's port and version, the
// connected users, the databases and sheets in use, a memo for messages
// and the file listing, and the Refresh and Stop/Start buttons.  The page
// also answers the Actions menu's "Remove Orphaned Users", "Change Server
// Port" and "Track History".  The requests and their rules are in
// admin_core/ServerControl.h; failures of a command are shown through
// Prompts.
#pragma once

#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "admin/admin_core/ServerControl.h"
#include "admin/admin_widgets/AdminPageHost.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeWidget;

namespace rv {

class TDialogPrompts;
class TWaitClock;

class TServerPage : public TAdminPageBase {
  Q_OBJECT
public:
  TServerPage(TAdminWindowServices& window, QWidget* parent = nullptr);
  ~TServerPage() override;

  // The questions and errors; a test answers in the user's place.
  TDialogPrompts* Prompts;
  // The clock of the stopped engine's keep-alive; set before the first
  // Open.
  TWaitClock* Clock;
  // The new port typed in the port dialog; empty for Cancel.
  std::function<std::optional<std::int32_t>(std::int32_t current)> AskServerPort;

  void Open(const TAdminRoute& route) override;

  // ---- The commands ----
  void ShowServerPage();       // also "Refresh"
  void StopOrStart();          // the "Stop"/"Start" button
  void GetFileListing();       // the memo's pop-up
  void DisconnectUser();       // the row at the last press on the grid
  void ClearOldUsers();        // the grid's pop-up
  void RemoveOrphanedUsers();  // Actions menu
  void ChangeServerPort();     // Actions menu (hidden)
  void UpdateTrackHistory();   // the Actions menu opens
  void ToggleTrackHistory();   // Actions menu (hidden)
  void TickKeepAlive();        // the keep-alive timer, once a second
  // The grid's pop-up menu for a press at point (the grid viewport's
  // coordinates); nullptr when the press lies below the last row.
  QMenu* UsersPopupAt(const QPoint& point);

  QTableWidget* UsersGrid() const { return users_; }
  QTreeWidget* InfoTree() const { return info_; }
  QPlainTextEdit* Memo() const { return memo_; }
  QLabel* PortLabel() const { return portLabel_; }
  QPushButton* RefreshButton() const { return refresh_; }
  QPushButton* StopButton() const { return stop_; }
  QMenu* UsersPopup() const { return usersPopup_; }
  QMenu* MemoPopup() const { return memoPopup_; }
  const TStoppedEngineKeepAlive* KeepAlive() const { return keepAlive_.get(); }
  QTimer* KeepAliveTimer() const { return keepAliveTimer_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Fill(const TServerPageContent& content);
  void FillGrid(const TServerInfoReport& report);
  bool Ask(const std::string& question, bool okCancel);
  // Runs a command; a failure is shown as the program's error report.
  void Guarded(const std::function<void()>& command);
  TStoppedEngineKeepAlive& EnsureKeepAlive();
  void BindWindowActions();

  QTableWidget* users_;
  QTreeWidget* info_;
  QPlainTextEdit* memo_;
  QLabel* portLabel_;
  QPushButton* refresh_;
  QPushButton* stop_;
  QMenu* usersPopup_;
  QMenu* memoPopup_;
  QTimer* keepAliveTimer_;
  QPoint pressed_;
  std::int32_t lastPort_ = 0;
  std::unique_ptr<TStoppedEngineKeepAlive> keepAlive_;
};

}  // namespace rv
