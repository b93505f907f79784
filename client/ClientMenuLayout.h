// Where the user reaches the commands: the menu bar and the three pop-up
// menus as flat tables of entries.  A Menu, SubMenu, Holder or Popup entry
// opens a level that the next End closes; Item and SubMenu entries show
// their command's caption; a Holder is a sub-menu without a command whose
// entries other parts fill (the report menus); a Text entry is a plain
// entry without a command, handled by its menu's owner.  Entries marked Hidden start
// invisible whatever their command's first state.
#pragma once

#include <span>
#include <string_view>

#include "client/ClientActions.h"

namespace rv {

enum class TMenuEntryKind { Menu, Popup, SubMenu, Holder, Item, Text, Separator, End };

struct TMenuEntry {
  TMenuEntryKind Kind;
  TClientAction Action = TClientAction::Count_;  // Item and SubMenu
  std::string_view Caption = {};                 // Menu, Popup, Holder, Text
};

// The menu bar: File, Edit, View, Format, Reports, Tools, Help, Debug.
std::span<const TMenuEntry> ClientMenuBarLayout();
// PopupProductOptions, PopupRetailerOptions, PopupProductStatus (each a
// Popup entry named so, up to its End).
std::span<const TMenuEntry> ClientPopupLayout();

inline constexpr std::string_view kDebugMenuName = "Debug";

}  // namespace rv
