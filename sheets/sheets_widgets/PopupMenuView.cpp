/*
 * Builds a QMenu from a tree of menu items and turns the user's choice back into a command.
 * Filling recurses into submenus and leaves the command on each leaf action as a dynamic property;
 * showing blocks until the menu closes, then reads that property from the action Qt returns.
 */
#include "sheets/sheets_widgets/PopupMenuView.h"

#include <QAction>

#include "core/widgets/QtText.h"

namespace rv {

namespace {

const char kCommandProperty[] = "rvPopupCommand";

}  // namespace

QString MenuCaption(const std::string& caption) { return ToQString(caption).replace('&', QStringLiteral("&&")); }

void FillPopupMenu(QMenu& menu, const std::vector<TRVPopupMenuItem>& items) {
  for (const TRVPopupMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator()->setVisible(item.Visible);
      continue;
    }
    QAction* action = nullptr;
    if (item.IsSubmenu()) {
      QMenu* sub = menu.addMenu(MenuCaption(item.Caption));
      sub->setObjectName(QString::fromStdString(item.Name));
      FillPopupMenu(*sub, item.Items);
      action = sub->menuAction();
    } else {
      action = menu.addAction(MenuCaption(item.Caption));
      action->setProperty(kCommandProperty, static_cast<int>(item.Command));
    }
    action->setObjectName(QString::fromStdString(item.Name));
    action->setEnabled(item.Enabled);
    action->setVisible(item.Visible);
  }
}

TRVPopupCommand PopupCommandOf(const QAction* action) {
  if (!action) return TRVPopupCommand::None;
  // An action without the property, such as a submenu's own, gives an invalid QVariant, which
  // keeps it apart from a command whose number is 0.
  const QVariant command = action->property(kCommandProperty);
  return command.isValid() ? static_cast<TRVPopupCommand>(command.toInt()) : TRVPopupCommand::None;
}

TRVPopupCommand ExecPopupMenu(const TRVPopupMenu& model, const QPoint& screenPoint, QWidget* parent) {
  QMenu menu(parent);
  menu.setObjectName(QStringLiteral("RVPopupMenu"));
  FillPopupMenu(menu, model.Items());
  return PopupCommandOf(menu.exec(screenPoint));
}

}  // namespace rv
