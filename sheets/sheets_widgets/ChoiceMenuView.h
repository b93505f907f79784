// The choice menu of the pop-up list edits on screen: a QMenu made from the
// model's menu (TRvcMenuItem), captions shown verbatim, submenus nested.
// Only a leaf is a choice: a submenu's caption opens its submenu and does
// nothing else.
#pragma once

#include <QMenu>
#include <functional>
#include <vector>

#include "sheets/controls/RVPopupListEdits.h"

namespace rv {

// Fills menu with the items; choosing an action calls chosen with a copy of
// its item (the model may rebuild its menu meanwhile).  Each action and
// submenu is named as its item.
void FillChoiceMenu(QMenu& menu, const std::vector<TRvcMenuItem>& items,
                    const std::function<void(const TRvcMenuItem&)>& chosen);

}  // namespace rv
