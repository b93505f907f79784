/*
 * Switches sets of commands together by passing one flag on to each command of a named group
 * through IClientActionStates. BuildGroups comes first: it fills the groups from the table and
 * then applies the starting states; until then a lookup finds no group and the setters do nothing.
 * The manager remembers flags per group only, while the state of a single command lives behind the
 * interface.
 */
#include "client/UIGroupManager.h"

#include <algorithm>

#include "core/base/DebugTrace.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {

int TRvUIGroupManager::IndexOfGroup(std::string_view name) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (SameText(groups_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// The pointer goes into groups_, so it is good only until a group is added or the list is cleared.
TRvUIActionGroup* TRvUIGroupManager::Find(std::string_view name) {
  const int index = IndexOfGroup(name);
  return index < 0 ? nullptr : &groups_[static_cast<std::size_t>(index)];
}

void TRvUIGroupManager::AddAction(std::string_view name, TClientAction action) {
  TRvUIActionGroup* group = Find(name);
  if (!group) {
    groups_.push_back({std::string(name), false, false, {}});
    group = &groups_.back();
  }
  if (std::find(group->Actions.begin(), group->Actions.end(), action) == group->Actions.end())
    group->Actions.push_back(action);
}

void TRvUIGroupManager::SetGroupEnabled(std::string_view name, bool value) {
  TRvUIActionGroup* group = Find(name);
  if (!group) return;
  group->Enabled = value;
  // A command may sit in several groups and each call overwrites its state, so the group switched
  // last decides; the group's flag just records what was last asked of it.
  for (TClientAction action : group->Actions) {
    // The one command whose switching the trace follows: it belongs to the
    // most groups, so its state is the one that puzzles.
    if (action == TClientAction::CreateNewProduct)
      Norv_DebugFmt(true, "%s enabled = %s", ClientActionObjectName(action).c_str(),
                    states_.ActionEnabled(action) ? "True" : "False");
    states_.SetActionEnabled(action, value);
  }
}

void TRvUIGroupManager::SetGroupVisible(std::string_view name, bool value) {
  TRvUIActionGroup* group = Find(name);
  if (!group) return;
  group->Visible = value;
  for (TClientAction action : group->Actions) states_.SetActionVisible(action, value);
  // Comes after the loop, so the separators are decided once, on the final visibility of the whole
  // group.
  UpdateSeparators();
}

void TRvUIGroupManager::BuildGroups() {
  groups_.clear();
#define RV_MEMBER(Name, Action) AddAction(Name, TClientAction::Action);
#include "client/ClientActionGroups.def"
  struct TBuilt {
    std::string_view Name;
    bool Built, Enabled, Visible;
  };
  static constexpr TBuilt kBuilt[] = {
#define RV_GROUP(Name, Built, Enabled, Visible) {Name, Built, Enabled, Visible},
#include "client/ClientActionGroups.def"
  };
  // Table order matters for shared commands, as a later row overrides an earlier one. Rows that
  // are not built keep both flags false and leave their commands untouched.
  for (const TBuilt& b : kBuilt) {
    if (!b.Built) continue;
    SetGroupEnabled(b.Name, b.Enabled);
    SetGroupVisible(b.Name, b.Visible);
  }
}

void TRvUIGroupManager::ArrangeToolbar(int screenWidth, int /*screenHeight*/) { states_.ArrangeToolbar(screenWidth); }

bool CanEditMaster(const TRVUserDef& user, std::string_view databaseName, std::string_view masterSheetName) {
  const int index = user.Rights.IndexOfDatabase(databaseName);
  // A rights entry can only take the permission away; with srEdit set, or with no entry at all,
  // AllowMasterEdit still decides.
  if (index >= 0 && (user.Rights.GetItem(index).GetSheetRights(masterSheetName) & srEdit) == 0) return false;
  return user.AllowMasterEdit;
}

}  // namespace rv
