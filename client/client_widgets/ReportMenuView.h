// The report menus' entries as actions: the window's "Master Reports",
// "Retailer Reports" and "Custom Reports" menus are filled from the plain
// menu trees of client/ReportMenus.h, each entry running its tag.
#pragma once

#include <functional>
#include <string>

class QMenu;
class QMenuBar;

namespace rv {

class TReportMenu;

// The menu of the bar's menus whose title (without "&") is title, or nullptr.
QMenu* FindReportHolder(QMenuBar& bar, const std::string& title);
// Replaces the menu's entries (and frees their actions) by the tree's; a
// chosen entry calls run with its tag.
void FillReportMenu(QMenu& menu, const TReportMenu& tree, const std::function<void(int tag)>& run);

}  // namespace rv
