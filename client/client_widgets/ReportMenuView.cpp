#include "client/client_widgets/ReportMenuView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "client/ReportMenus.h"

namespace rv {

namespace {

QString Plain(const QString& title) {
  QString text = title;
  return text.remove('&');
}

void AddItems(QMenu& menu, const std::vector<TReportMenuItem>& items, const std::function<void(int)>& run) {
  for (const TReportMenuItem& item : items) {
    // A report title's "&" is shown as written, not taken as a shortcut mark.
    const QString caption = QString::fromStdString(item.Caption).replace('&', "&&");
    if (item.SubMenu) {
      AddItems(*menu.addMenu(caption), item.Children, run);
      continue;
    }
    QAction* action = menu.addAction(caption);
    action->setData(item.Tag);
    QObject::connect(action, &QAction::triggered, &menu, [run, tag = item.Tag] { run(tag); });
  }
}

}  // namespace

QMenu* FindReportHolder(QMenuBar& bar, const std::string& title) {
  const QString wanted = QString::fromStdString(title);
  for (QMenu* menu : bar.findChildren<QMenu*>())
    if (Plain(menu->title()) == wanted) return menu;
  return nullptr;
}

void FillReportMenu(QMenu& menu, const TReportMenu& tree, const std::function<void(int tag)>& run) {
  // The sub-menus are the menu's children; clear() frees only its actions.
  for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
  menu.clear();
  AddItems(menu, tree.Items(), run);
  menu.menuAction()->setEnabled(!tree.Items().empty());
}

}  // namespace rv
