// How the administration window's pages plug in.  A selected tree node
// routes to a page kind (admin_core/AdminRoute.h); the window keeps one
// page per kind, made on first use by the factory registered for it in
// AdminPageTable.cpp (one line per page), and a page without a factory
// shows only its title bar.  A page reaches the port, the menu commands,
// the dialogs and the tree through TAdminWindowServices.
#pragma once

#include <QStackedWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "admin/admin_core/AdminCommands.h"
#include "admin/admin_core/AdminRoute.h"

class QAction;
class QDialog;
class QMenu;
class QTreeWidget;

namespace rv {

class TAdminSettings;
class TNorvGradientLabel;
class TRVClientPort;

// The window's dialogs, each made on first use and owned by the window.
class TAdminDialogs {
public:
  explicit TAdminDialogs(QWidget* owner) : owner_(owner) {}
  template <class TDialog>
  TDialog& Get() {
    QDialog*& slot = dialogs_[std::type_index(typeid(TDialog))];
    if (!slot) slot = new TDialog(owner_);
    return static_cast<TDialog&>(*slot);
  }

private:
  QWidget* owner_;
  std::map<std::type_index, QDialog*> dialogs_;  // children of owner_
};

// What the last tree build learnt of the server, for the user and
// change-report pages.
struct TAdminServerTraits {
  // A "Changes Report" task runs: the user page shows "Email Changes to
  // User".
  bool EmailChangesToUser = false;
  // The application type is "Brenwick": the user page shows "Allow
  // Editing of Master Entry Sheet".
  bool AllowMasterEdit = false;
  // The databases of the change-report preferences.
  std::vector<std::string> ChangeDatabases;
};

// What the window offers its pages.
class TAdminWindowServices {
public:
  virtual ~TAdminWindowServices() = default;
  virtual TRVClientPort& Port() = 0;
  virtual TAdminSettings& Settings() = 0;
  virtual QWidget* Window() = 0;
  virtual QAction* Action(TAdminAction action) = 0;
  virtual QMenu* Menu(TAdminMenu menu) = 0;
  virtual QTreeWidget* Tree() = 0;
  virtual const TAdminServerTraits& ServerTraits() = 0;
  virtual TAdminDialogs& Dialogs() = 0;
  // BuildTree again (after a change to users, groups or databases).
  virtual void RebuildTree() = 0;
  // The status bar's panels: 0 the progress message, 1 the running task.
  virtual void SetStatusText(int panel, const std::string& text) = 0;
  // Starts or stops the task status poll (the server page stops it when it
  // stops the server); a window without a poll ignores it.
  virtual void SetTaskPolling(bool /*on*/) {}
};

// A page: the title bar at its top (white 13-pixel Arial on the gradient
// from $D66F1B to $FFC0A0) and the body its controls go in.
class TAdminPageBase : public QWidget {
  Q_OBJECT
public:
  TAdminPageBase(TAdminWindowServices& window, TAdminPage page, QWidget* parent = nullptr);

  TAdminPage Page() const { return page_; }
  TNorvGradientLabel* TitleBar() const { return title_; }
  QWidget* Body() const { return body_; }

  // Shows the page for a routed node; the default sets the title bar to
  // the node's name.  A failed request raises; the window reports it.
  virtual void Open(const TAdminRoute& route);
  // Another node was selected or the window logged off.
  virtual void Leave() {}

protected:
  TAdminWindowServices& Window() const { return window_; }

private:
  TAdminWindowServices& window_;
  TAdminPage page_;
  TNorvGradientLabel* title_;
  QWidget* body_;
};

using TAdminPageFactory = std::function<TAdminPageBase*(TAdminWindowServices& window, QWidget* parent)>;

class TAdminPageRegistry {
public:
  void Add(TAdminPage page, TAdminPageFactory factory);
  // A page class constructed as TPage(window, parent).
  template <class TPage>
  void Add(TAdminPage page) {
    Add(page, [](TAdminWindowServices& window, QWidget* parent) { return new TPage(window, parent); });
  }
  // The registered page, or a title-bar page when none is registered.
  TAdminPageBase* Make(TAdminPage page, TAdminWindowServices& window, QWidget* parent) const;
  bool Has(TAdminPage page) const { return static_cast<bool>(factories_[Index(page)]); }

private:
  static std::size_t Index(TAdminPage page) { return static_cast<std::size_t>(page); }
  std::array<TAdminPageFactory, kAdminPageCount> factories_;
};

// Fills the registry with every page the program has (AdminPageTable.cpp).
void RegisterAdminPages(TAdminPageRegistry& registry);

// The page area: a stack of hidden-tab pages, one per kind, made on first
// use; exactly one is visible at a time.
class TAdminPageStack : public QStackedWidget {
  Q_OBJECT
public:
  TAdminPageStack(TAdminWindowServices& window, const TAdminPageRegistry& registry, QWidget* parent = nullptr);

  // The page of the route, made when needed, opened and made current.
  TAdminPageBase& Show(const TAdminRoute& route);
  // The page of a kind when it has been made.
  TAdminPageBase* Existing(TAdminPage page) const { return pages_[static_cast<std::size_t>(page)]; }
  TAdminPageBase* Current() const;
  // Leaves the current page (the area is then hidden by the window).
  void LeaveCurrent();
  // Called once for each page when it has been made, before it opens.
  std::function<void(TAdminPageBase& page)> OnPageMade;

private:
  TAdminWindowServices& window_;
  const TAdminPageRegistry& registry_;
  std::array<TAdminPageBase*, kAdminPageCount> pages_{};
};

}  // namespace rv
