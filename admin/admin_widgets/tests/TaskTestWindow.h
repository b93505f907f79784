// The window's services for the tasks page's tests: its actions, a status
// bar whose panels are kept as texts, and the port and settings folder
// when the test has them (asking for a missing one is a test's fault).
#pragma once

#include <QAction>
#include <QStatusBar>
#include <QWidget>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_widgets/AdminPageHost.h"

namespace rv::test {

class TTaskTestWindow : public TAdminWindowServices {
public:
  explicit TTaskTestWindow(TRVClientPort* port = nullptr, const std::string& folder = "") : port_(port) {
    if (!folder.empty()) settings_.emplace(folder);
    for (std::size_t i = 0; i < kAdminActionCount; ++i) actions_[i] = new QAction(&window_);
    status_ = new QStatusBar(&window_);
  }
  TRVClientPort& Port() override {
    if (!port_) throw std::logic_error("the test gave no port");
    return *port_;
  }
  TAdminSettings& Settings() override {
    if (!settings_) throw std::logic_error("the test gave no settings folder");
    return *settings_;
  }
  QWidget* Window() override { return &window_; }
  QAction* Action(TAdminAction action) override { return actions_[static_cast<std::size_t>(action)]; }
  QMenu* Menu(TAdminMenu) override { return nullptr; }
  QTreeWidget* Tree() override { return nullptr; }
  const TAdminServerTraits& ServerTraits() override { return traits_; }
  TAdminDialogs& Dialogs() override { return dialogs_; }
  void RebuildTree() override {}
  void SetStatusText(int panel, const std::string& text) override { Panels[static_cast<std::size_t>(panel)] = text; }

  std::array<std::string, 2> Panels;
  QStatusBar* Status() const { return status_; }

private:
  TRVClientPort* port_;
  std::optional<TAdminSettings> settings_;
  QWidget window_;
  QStatusBar* status_;
  std::array<QAction*, kAdminActionCount> actions_{};
  TAdminServerTraits traits_;
  TAdminDialogs dialogs_{&window_};
};

}  // namespace rv::test
