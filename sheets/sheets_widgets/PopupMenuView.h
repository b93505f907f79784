// The context menu of the sheet's controls on screen: a QMenu made from
// the menu model's items, which the model builds each time it opens.
#pragma once

#include <QMenu>
#include <QPoint>
#include <vector>

#include "sheets/controls/RVPopupMenu.h"

namespace rv {

// A caption shown as it stands: "&" doubled, so that none becomes a mnemonic.
QString MenuCaption(const std::string& caption);

// Fills menu with the items: captions shown as they are ("&" doubled, so
// that none becomes a mnemonic), separators, submenus, disabled and hidden
// items.  Each action and submenu is named as its item, and each action
// carries its command (QAction::data, TRVPopupCommand as an int).
void FillPopupMenu(QMenu& menu, const std::vector<TRVPopupMenuItem>& items);

// The command of an action of such a menu (None for another action).
TRVPopupCommand PopupCommandOf(const QAction* action);

// Shows the model's menu at the screen point and answers the command of the
// action chosen, None when the menu was closed without a choice.
TRVPopupCommand ExecPopupMenu(const TRVPopupMenu& model, const QPoint& screenPoint, QWidget* parent);

}  // namespace rv
