// The log page: the server's log ("Server Log") or a task's, one block
// per day with each message in bold.  The log is shown as plain text with
// character formats only, so nothing in a line (written by task plug-ins)
// is read as mark-up or a link.  The Log menu's Print, Save As, Clear and
// Refresh act on it, also from its pop-up menu, which is rebuilt from the
// Log menu each time it opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "admin/admin_widgets/AdminPageHost.h"

class QMenu;
class QPrinter;
class QTextEdit;

namespace rv {

class TDialogPrompts;

inline constexpr const char* kServerLogTitle = "Server Log: ";

class TLogPage : public TAdminPageBase {
  Q_OBJECT
public:
  TLogPage(TAdminWindowServices& window, QWidget* parent = nullptr);

  // The questions and errors; a test answers in the user's place.
  TDialogPrompts* Prompts;
  // The file Save As writes ("" for Cancel); the save dialog by default.
  std::function<std::string()> AskSaveFile;
  // Sets up the printer; false for Cancel.  The print dialog by default.
  std::function<bool(QPrinter& printer)> AskPrinter;

  void Open(const TAdminRoute& route) override;
  void Leave() override;

  // ---- The commands ----
  void ShowLogPage(const std::string& logName);
  void Print();
  void PrintTo(QPrinter& printer);
  void SaveAs();
  void Clear();
  void Refresh();
  // The pop-up menu as it opens: the Log menu's items.
  QMenu* BuildPopup();

  QTextEdit* LogEdit() const { return edit_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::string& LogName() const { return logName_; }

private:
  void SetLogActionsEnabled(bool enabled);
  std::vector<QAction*> LogActions() const;
  void Guarded(const std::function<void()>& command);

  QTextEdit* edit_;
  QMenu* popup_;
  std::string logName_;
  std::vector<std::string> lines_;
};

}  // namespace rv
