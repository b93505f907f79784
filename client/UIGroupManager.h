// TRvUIGroupManager: the named groups of the main window's commands
// (ClientActionGroups.def), through which the window enables, disables,
// shows and hides sets of commands together as the user, the database, the
// sheet and the product change.  Group names are looked up ignoring case.
//
// The manager holds no widgets: it switches the commands through
// IClientActionStates, which the window's action map implements over its
// QActions and menus (and a test over plain flags).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/ClientActions.h"

namespace rv {

class IClientActionStates {
public:
  virtual ~IClientActionStates() = default;
  virtual bool ActionEnabled(TClientAction action) const = 0;
  virtual void SetActionEnabled(TClientAction action, bool enabled) = 0;
  virtual void SetActionVisible(TClientAction action, bool visible) = 0;
  // Shows or hides the separators of every menu (DecideSeparators).
  virtual void UpdateSeparators() = 0;
  // The top-level menu whose caption without "&" equals name, ignoring
  // case; false when there is none.
  virtual bool SetMenuVisible(std::string_view name, bool visible) = 0;
  // The left edges for that screen width (ArrangeToolbarPlaces).
  virtual void ArrangeToolbar(int screenWidth) = 0;
};

// A list of commands that does not own them.
struct TRvUIActionGroup {
  std::string Name;
  bool Enabled = false;
  bool Visible = false;
  std::vector<TClientAction> Actions;
};

class TRvUIGroupManager {
public:
  explicit TRvUIGroupManager(IClientActionStates& states) : states_(states) {}

  int Count() const { return static_cast<int>(groups_.size()); }
  const TRvUIActionGroup& Group(int index) const { return groups_.at(static_cast<std::size_t>(index)); }
  // -1 when there is no group of that name.
  int IndexOfGroup(std::string_view name) const;
  // Creates the group (disabled, hidden) when there is none; a command
  // already in it is not added twice.
  void AddAction(std::string_view name, TClientAction action);
  // The group's flag and each of its commands; an unknown name does nothing.
  void SetGroupEnabled(std::string_view name, bool value);
  void SetGroupVisible(std::string_view name, bool value);
  bool SetMenuVisible(std::string_view name, bool value) { return states_.SetMenuVisible(name, value); }
  void UpdateSeparators() { states_.UpdateSeparators(); }
  // Fills the groups from the table and gives the built ones their state.
  void BuildGroups();
  // The height is not used; it is taken to keep the call's form.
  void ArrangeToolbar(int screenWidth, int screenHeight = 0);

private:
  TRvUIActionGroup* Find(std::string_view name);

  IClientActionStates& states_;
  std::vector<TRvUIActionGroup> groups_;
};

class TRVUserDef;

// Whether the user may edit the master sheet of the database: the rights
// entry of the database, when there is one, must give the master sheet
// srEdit, and in any case AllowMasterEdit must be set.
bool CanEditMaster(const TRVUserDef& user, std::string_view databaseName, std::string_view masterSheetName);

}  // namespace rv
