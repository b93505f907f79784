// A stand-in for the administration window for the page tests: the menus
// and commands of the action table, a port given by the test, prompts
// that answer in the user's place and record what was shown.
#pragma once

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "admin/admin_core/AdminCommands.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "core/widgets/DialogPrompts.h"

namespace rv::test {

// Answers every message with its first button (Yes, OK) unless Answer is
// set, and keeps each message and error.
class TPagePrompts : public TDialogPrompts {
public:
  int Answer = 0;  // 0: the first button's result
  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options.Msg);
    if (Answer) return Answer;
    return options.Results.empty() ? mrOk : options.Results.front();
  }
  void ShowError(QWidget*, const std::string& text) override { Errors.push_back(text); }
};

class TPageWindow : public TAdminWindowServices {
public:
  explicit TPageWindow(TRVClientPort& port) : port_(port) {
    for (std::size_t m = 0; m < kAdminMenuCount; ++m) menus_[m] = new QMenu(QString::fromLatin1(kAdminMenuCaptions[m].data()), &owner_);
    for (std::size_t a = 0; a < kAdminActionCount; ++a) {
      const TAdminActionInfo& info = kAdminActions[a];
      auto* action = new QAction(QString::fromLatin1(info.Caption.data(), static_cast<int>(info.Caption.size())), &owner_);
      action->setSeparator(info.Caption.empty());
      action->setEnabled(info.Enabled);
      action->setVisible(info.Visible);
      if (!info.Shortcut.empty()) action->setShortcut(QKeySequence(QString::fromLatin1(info.Shortcut.data())));
      menus_[static_cast<std::size_t>(info.Menu)]->addAction(action);
      actions_[a] = action;
    }
  }
  TRVClientPort& Port() override { return port_; }
  TAdminSettings& Settings() override { throw std::logic_error("no settings"); }
  QWidget* Window() override { return &owner_; }
  QAction* Action(TAdminAction action) override { return actions_[static_cast<std::size_t>(action)]; }
  QMenu* Menu(TAdminMenu menu) override { return menus_[static_cast<std::size_t>(menu)]; }
  QTreeWidget* Tree() override { return nullptr; }
  const TAdminServerTraits& ServerTraits() override { return traits_; }
  TAdminDialogs& Dialogs() override { return dialogs_; }
  void RebuildTree() override {}
  void SetStatusText(int, const std::string&) override {}
  void SetTaskPolling(bool on) override {
    if (OnTaskPolling) OnTaskPolling(on);
  }
  std::function<void(bool on)> OnTaskPolling;

private:
  TRVClientPort& port_;
  QWidget owner_;
  TAdminDialogs dialogs_{&owner_};
  TAdminServerTraits traits_;
  std::array<QMenu*, kAdminMenuCount> menus_{};
  std::array<QAction*, kAdminActionCount> actions_{};
};

}  // namespace rv::test
