/*
 * Turns a tree of menu items into QMenu entries by calling itself for each submenu, so a leaf at
 * any depth reports through the same callback.
 */
#include "sheets/sheets_widgets/ChoiceMenuView.h"

#include <QAction>

#include "sheets/sheets_widgets/PopupMenuView.h"

namespace rv {

void FillChoiceMenu(QMenu& menu, const std::vector<TRvcMenuItem>& items,
                    const std::function<void(const TRvcMenuItem&)>& chosen) {
  for (const TRvcMenuItem& item : items) {
    const QString name = QString::fromStdString(item.Name);
    if (!item.Items.empty()) {
      QMenu* sub = menu.addMenu(MenuCaption(item.Caption));
      sub->setObjectName(name);
      sub->menuAction()->setObjectName(name);
      FillChoiceMenu(*sub, item.Items, chosen);
      continue;
    }
    QAction* action = menu.addAction(MenuCaption(item.Caption));
    action->setObjectName(name);
    // The lambda owns copies of both callback and item, and the connection ends with the menu.
    QObject::connect(action, &QAction::triggered, &menu, [chosen, item] { chosen(item); });
  }
}

}  // namespace rv
