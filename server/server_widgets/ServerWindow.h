// The server's desktop window "Ravlen Server": a picture across the top
// with the "Show Messages" box over it, the list of connections refreshed
// every second, and the memo of the server's messages with "Clear Messages"
// on its pop-up menu.  It shows what the host reports; it owns nothing of
// the server.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "server/DesktopHost.h"

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTimer;

namespace rv {

class TRVServerWindow : public QWidget {
public:
  explicit TRVServerWindow(TRVDesktopHost& host, QWidget* parent = nullptr);

  // The window's start: the host's messages reach the memo, the listener
  // opens (raising its failure), and the connection list is refreshed every
  // second from then on.
  void Start();
  // Appends one line when "Show Messages" is checked.  From another thread
  // the line is passed to the window's thread first.
  void AddMessage(const std::string& msg);
  void RefreshConnections();
  void ClearMessages();

  QPlainTextEdit& Memo() const { return *memo_; }
  QListWidget& Connections() const { return *connections_; }
  QCheckBox& ShowMessages() const { return *showMessages_; }
  QAction& ClearMessagesAction() const { return *clearMessages_; }
  QMenu& OutputMenu() const { return *outputMenu_; }
  QTimer& RefreshTimer() const { return *refreshTimer_; }
  // Called once the window has closed.
  std::function<void()> OnClosed;

protected:
  // No message reaches a closing window.
  void closeEvent(QCloseEvent* event) override;

private:
  TRVDesktopHost& host_;
  QWidget* picture_;
  QCheckBox* showMessages_;
  QSplitter* splitter_;
  QListWidget* connections_;
  QPlainTextEdit* memo_;
  QTimer* refreshTimer_;
  QMenu* outputMenu_;
  QAction* clearMessages_;
};

// The window over the host until it closes, in the running QApplication:
// its event loop also serves the host's main loop.  Answers the exit code:
// 0, or 1 when the listener cannot be opened (said in a message box).
int RunServerWindowLoop(TRVDesktopHost& host);

// The message box of a server that is not enabled on this computer.
void ShowServerNotEnabledMessage();
inline constexpr const char* kServerNotEnabledText = "The Ravlen Server has not been enabled on this computer.";
inline constexpr const char* kServerWindowCaption = "Ravlen Server";

}  // namespace rv
