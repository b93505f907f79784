// TClientActionMap: the main window's commands as QActions (one per row of
// client/ClientActions.def), the menu bar and the three pop-up menus built
// from client/ClientMenuLayout, the toolbar panel with its buttons at the
// places of client/ToolbarLayout, and the group manager that switches them
// together.
//
// Binding a command: the window (or the part that owns the command) calls
//   map.Bind(TClientAction::Exit, [this] { close(); });
// once; a trigger from the menu, the toolbar, a pop-up or the shortcut then
// runs the handler.  The ten recent-sheet commands share one handler that
// gets the command's tag (1-10): BindViewLastSheet.  A command without a
// handler does nothing when triggered.
//
// Every action with a shortcut is also added to the window itself, so its
// shortcut works while its menu is hidden (the Debug menu outside debug mode).  Commands
// that no menu shows keep their QAction visible: Qt drops the shortcut of
// a hidden action, and a shortcut is all such a command has.
#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "client/ClientActions.h"
#include "client/ClientMenuLayout.h"
#include "client/ClientOptions.h"
#include "client/UIGroupManager.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

namespace rv {

class TRVProductCombo;
class TRVRetailerCombo;
class TRVToolButton;

class TClientActionMap : public QObject, public IClientActionStates {
  Q_OBJECT
public:
  // Builds the actions, the window's menu bar, the pop-ups and the toolbar
  // panel (parented to the window, placed by the window's layout), then the
  // groups; the Debug menu starts hidden.
  explicit TClientActionMap(QMainWindow& window);

  QAction* Action(TClientAction action) const { return actions_[static_cast<std::size_t>(action)]; }
  // PopupProductOptions, PopupRetailerOptions or PopupProductStatus.
  QMenu* Popup(std::string_view name) const;
  QWidget* ToolbarPanel() const { return toolbar_; }
  TRVToolButton* ToolButton(std::string_view name) const;
  // Bound to their trees by the window's lists (later).
  TRVRetailerCombo* RetailerCombo() const { return retailerCombo_; }
  TRVProductCombo* ProductCombo() const { return productCombo_; }
  TRvUIGroupManager& Groups() { return groups_; }

  void Bind(TClientAction action, std::function<void()> handler);
  void BindViewLastSheet(std::function<void(int tag)> handler);

  // The options file's product-list order and view switches onto the
  // commands' check marks, and back.  A sort, group or arrangement the
  // options do not name leaves its commands as they are.
  void ApplyOptions(const TClientOptions& options);
  void CollectOptions(TClientOptions& options) const;

  // The DebugMode group and the Debug menu together.
  void SetDebugMode(bool on);

  // IClientActionStates
  bool ActionEnabled(TClientAction action) const override;
  void SetActionEnabled(TClientAction action, bool enabled) override;
  void SetActionVisible(TClientAction action, bool visible) override;
  void UpdateSeparators() override;
  bool SetMenuVisible(std::string_view name, bool visible) override;
  void ArrangeToolbar(int screenWidth) override;

private:
  void CreateActions();
  void MarkMenuCommands();
  // The menus of a layout: top menus go into the bar, pop-ups into popups_.
  void BuildMenus(std::span<const TMenuEntry> layout, QMenuBar* bar);
  QMenu* AddCommandSubMenu(QMenu& parent, QAction& action);
  void BuildToolbar();

  QMainWindow& window_;
  std::array<QAction*, kClientActionCount> actions_{};
  std::array<bool, kClientActionCount> inMenu_{};
  std::array<std::function<void()>, kClientActionCount> handlers_{};
  std::function<void(int)> viewLastSheet_;
  std::vector<QMenu*> popups_;
  QWidget* toolbar_ = nullptr;
  std::vector<TRVToolButton*> buttons_;  // as ToolbarButtons()
  TRVRetailerCombo* retailerCombo_ = nullptr;
  TRVProductCombo* productCombo_ = nullptr;
  TRvUIGroupManager groups_;
};

}  // namespace rv
