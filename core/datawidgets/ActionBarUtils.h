// Menu entries of a menu bar found, added and emptied by caption path, such
// as "File\Open": segments separated by "\", blank segments skipped,
// compared ignoring case and with every "&" removed from both sides.
//
// An entry is a QAction; an entry with children carries a QMenu.  The menu
// owns an entry whose parent is the menu (or bar) it sits in, and a
// sub-menu's own entry when that sub-menu's parent is there: only such
// entries are freed.  An action shared with a toolbar keeps its owner (the
// window or action manager that made it) and is only taken out of the menu.
#pragma once

#include <string>

class QAction;
class QMenuBar;

namespace rv {

enum TRVMenuPosition : int {
  mpBefore = 0,
  mpAfter = 1,
  mpFirstChild = 2,
  mpLastChild = 3,
};

// The entry of the last segment; nullptr when a segment has no match or
// the path has no segment.
QAction* FindActionMenuItem(QMenuBar* bar, const std::string& path);
// Adds an entry next to or under the entry of path: the given action, or
// else a new entry with the caption, owned by the menu.  Answers the new
// entry; nullptr (nothing added) when the path is not found or the
// position is not one of the four.
QAction* InsertActionMenuItem(QMenuBar* bar, QAction* action, int position, const std::string& path,
                              const std::string& caption);
// Empties the entry: depth first, every entry under it leaves the menu and
// is freed when the menu owns it.  The entry itself stays (in Qt an entry
// and its action are one object).
void FreeActionMenuItemActions(QAction* item);

}  // namespace rv
