/*
 * Creates one QAction per client command and builds the menus, popups and toolbar that share them,
 * so switching a command changes the places that use it. The constructor fixes the order: actions
 * first, then the marks for commands found in a menu, the groups, the menus from flat layout
 * tables, and the toolbar, which looks up popups built before it. Afterwards handlers are attached
 * with Bind, options are copied to and from the check marks, and visibility changes are followed
 * by UpdateSeparators to tidy the menus.
 */
#include "client/client_widgets/ClientActionMap.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "client/ClientMenuLayout.h"
#include "client/MenuSeparators.h"
#include "client/ToolbarLayout.h"
#include "client/client_widgets/ToolbarImages.h"
#include "core/datawidgets/ToolButton.h"
#include "core/datawidgets/TreeCombo.h"
#include "core/widgets/QtText.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

QMenu* NewMenu(const QString& title, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  // UpdateSeparators alone decides which separators show.
  menu->setSeparatorsCollapsible(false);
  return menu;
}

// Removes the mnemonic marks, so "&View" compares equal to "View".
std::string WithoutAmpersands(const QString& caption) {
  std::string text = FromQString(caption);
  std::erase(text, '&');
  return text;
}

// Takes a snapshot of the entries' visibility, lets DecideSeparators work on it, and writes the
// result back to the separators alone. Commands keep their own visibility, and the states must
// stay in the same order as the entries.
void DecideMenuSeparators(QMenu& menu) {
  const QList<QAction*> entries = menu.actions();
  std::vector<TMenuEntryState> states;
  for (QAction* entry : entries) states.push_back({entry->isSeparator(), entry->isVisible()});
  states = DecideSeparators(std::move(states));
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (entries[i]->isSeparator()) entries[i]->setVisible(states[static_cast<std::size_t>(i)].Visible);
}

}  // namespace

TClientActionMap::TClientActionMap(QMainWindow& window) : QObject(&window), window_(window), groups_(*this) {
  CreateActions();
  // Comes before the groups because SetActionVisible ignores a command that is not marked as being
  // in a menu.
  MarkMenuCommands();
  // The groups switch the commands before any menu shows them, so no menu
  // follows each switch.
  groups_.BuildGroups();
  BuildMenus(ClientMenuBarLayout(), window.menuBar());
  BuildMenus(ClientPopupLayout(), nullptr);
  BuildToolbar();
  // Commands in no menu keep their QAction shown so that their shortcut
  // works (see the header).
  for (std::size_t i = 0; i < kClientActionCount; ++i)
    if (!inMenu_[i]) actions_[i]->setVisible(true);
  SetMenuVisible(kDebugMenuName, false);
  // Runs after the menus exist and the commands have their first visibility, since the separators
  // depend on both.
  UpdateSeparators();
  ArrangeToolbar(kToolbarWideScreen);
}

void TClientActionMap::CreateActions() {
  // Radio numbers 1 to 3 name a group; 0 means none, so the first slot stays null. Each group is
  // created when its first command turns up.
  std::array<QActionGroup*, 4> radios{};
  for (std::size_t i = 0; i < kClientActionCount; ++i) {
    const auto command = static_cast<TClientAction>(i);
    // The table is indexed by the enum value, so its rows must stand in the order of
    // TClientAction.
    const TClientActionInfo& info = kClientActions[i];
    auto* action = new QAction(ToQString(info.Caption), &window_);
    action->setObjectName(ToQString(ClientActionObjectName(command)));
    // PortableText reads the key names in the same form on every platform and in every language.
    if (!info.Shortcut.empty()) action->setShortcut(QKeySequence(ToQString(info.Shortcut), QKeySequence::PortableText));
    action->setCheckable(info.Checkable);
    action->setChecked(info.Checked);
    action->setEnabled(info.Enabled);
    action->setVisible(info.Visible);
    if (info.Radio > 0) {
      RV_ASSERT(info.Radio < static_cast<int>(radios.size()));
      QActionGroup*& radio = radios[static_cast<std::size_t>(info.Radio)];
      if (!radio) {
        radio = new QActionGroup(&window_);
        radio->setExclusive(true);
      }
      radio->addAction(action);
    }
    if (command >= TClientAction::ViewLastSheet1 && command <= TClientAction::ViewLastSheet10)
      action->setData(static_cast<int>(command) - static_cast<int>(TClientAction::ViewLastSheet1) + 1);
    // The window carries the shortcuts, so that they work in hidden menus.
    if (!info.Shortcut.empty()) window_.addAction(action);
    actions_[i] = action;
  }
}

void TClientActionMap::MarkMenuCommands() {
  for (const auto layout : {ClientMenuBarLayout(), ClientPopupLayout()})
    for (const TMenuEntry& entry : layout)
      if (entry.Kind == TMenuEntryKind::Item || entry.Kind == TMenuEntryKind::SubMenu)
        inMenu_[static_cast<std::size_t>(entry.Action)] = true;
}

// Walks a flat layout with a stack of open menus: the opening kinds push, End pops, and the other
// kinds add to the top. For Menu, SubMenu, Item, End, Item, End, the first item lands in the
// sub-menu and the second in the menu. Every kind except Menu, Popup and End uses the top without
// a test, so a layout has to begin with one of those two.
void TClientActionMap::BuildMenus(std::span<const TMenuEntry> layout, QMenuBar* bar) {
  std::vector<QMenu*> open;
  for (const TMenuEntry& entry : layout) {
    QMenu* current = open.empty() ? nullptr : open.back();
    switch (entry.Kind) {
      case TMenuEntryKind::Menu: {
        QMenu* menu = NewMenu(ToQString(entry.Caption), bar);
        if (RV_ALWAYS(bar)) bar->addMenu(menu);
        open.push_back(menu);
        break;
      }
      case TMenuEntryKind::Popup: {
        QMenu* menu = NewMenu({}, &window_);
        // The caption of a popup is not displayed; it becomes the object name by which Popup finds
        // the menu.
        menu->setObjectName(ToQString(entry.Caption));
        popups_.push_back(menu);
        open.push_back(menu);
        break;
      }
      case TMenuEntryKind::SubMenu:
        open.push_back(AddCommandSubMenu(*current, *Action(entry.Action)));
        break;
      case TMenuEntryKind::Holder: {
        QMenu* menu = NewMenu(ToQString(entry.Caption), current);
        current->addMenu(menu);
        open.push_back(menu);
        break;
      }
      case TMenuEntryKind::Item:
        current->addAction(Action(entry.Action));
        break;
      case TMenuEntryKind::Text:
        current->addAction(ToQString(entry.Caption));
        break;
      case TMenuEntryKind::Separator:
        current->addSeparator();
        break;
      case TMenuEntryKind::End:
        open.pop_back();
        break;
    }
  }
  // Fails when a layout has fewer End entries than menus opened.
  RV_ASSERT(open.empty());
}

// A QAction can open just one menu, so the first use gives the command's own action the sub-menu,
// and a later use gets a separate menu with its own entry.
QMenu* TClientActionMap::AddCommandSubMenu(QMenu& parent, QAction& action) {
  QMenu* menu = NewMenu(action.text(), &parent);
  if (!action.menu()) {
    // The command's own entry opens the sub-menu: switching the command
    // switches the entry.
    action.setMenu(menu);
    parent.addAction(&action);
    return menu;
  }
  // The command already opens the menu bar's sub-menu; this menu gets an
  // entry of its own that follows the command.
  QAction* own = parent.addMenu(menu);
  const auto follow = [own, &action] {
    own->setEnabled(action.isEnabled());
    own->setVisible(action.isVisible());
  };
  // The changed signal reports later switches only, so the present state is copied once by hand.
  // Using own as the context ends the connection when that entry is destroyed.
  follow();
  connect(&action, &QAction::changed, own, follow);
  return menu;
}

void TClientActionMap::BuildToolbar() {
  toolbar_ = new QWidget(&window_);
  toolbar_->setObjectName("MainToolbarPanel");
  // Leaves 2 pixels below the second row, whose buttons and combos are 22 high.
  toolbar_->setFixedHeight(kToolbarSecondRowTop + 24);
  for (const TToolbarButtonInfo& info : ToolbarButtons()) {
    auto* button = new TRVToolButton(toolbar_);
    button->setObjectName(ToQString(info.Name));
    button->SetImageList(info.Images == TToolbarImages::Find ? FindImageList() : ToolbarImageList());
    button->SetImageIndex(info.Image);
    button->SetAction(Action(info.Action));
    button->setToolTip(ToQString(info.Hint));
    const int size = info.SecondRow ? 22 : 36;
    // The left edge of 0 is provisional. ArrangeToolbar sets the real one later and keeps the y
    // chosen here.
    button->setGeometry(0, info.SecondRow ? kToolbarSecondRowTop : 1, size, size);
    // Buttons are kept in the order of the layout table, because ArrangeToolbar pairs them with
    // the computed positions by index.
    buttons_.push_back(button);
  }
  retailerCombo_ = new TRVRetailerCombo(toolbar_);
  retailerCombo_->setObjectName("RVRetailerCombo");
  productCombo_ = new TRVProductCombo(toolbar_);
  productCombo_->setObjectName("RVProductCombo");
  // The list type is spelled out because the two pointers have different types, from which no
  // common element type could be deduced.
  for (TRVTreeCombo* combo : std::initializer_list<TRVTreeCombo*>{retailerCombo_, productCombo_}) {
    combo->SetImageList(DropArrowImageList());
    combo->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* popup = Popup(combo == static_cast<TRVTreeCombo*>(retailerCombo_) ? "PopupRetailerOptions"
                                                                              : "PopupProductOptions");
    // The popup is the context object of the connection, so it must exist in the popup layout
    // under this name.
    connect(combo, &QWidget::customContextMenuRequested, popup,
            [combo, popup](const QPoint& at) { popup->popup(combo->mapToGlobal(at)); });
  }
}

// Compares names without regard to case and returns null when there is no such popup.
QMenu* TClientActionMap::Popup(std::string_view name) const {
  for (QMenu* popup : popups_)
    if (SameText(FromQString(popup->objectName()), name)) return popup;
  return nullptr;
}

TRVToolButton* TClientActionMap::ToolButton(std::string_view name) const {
  for (TRVToolButton* button : buttons_)
    if (SameText(FromQString(button->objectName()), name)) return button;
  return nullptr;
}

// A command is connected when it gets its handler: one that has none costs
// nothing and does nothing.
void TClientActionMap::Bind(TClientAction action, std::function<void()> handler) {
  std::function<void()>& bound = handlers_[static_cast<std::size_t>(action)];
  // The connection is made once and calls through a reference to the slot in handlers_. Binding
  // the same command again replaces the function in that slot, so a trigger runs just the newer
  // handler and not both.
  if (!bound) connect(Action(action), &QAction::triggered, this, [&bound] { bound(); });
  bound = std::move(handler);
  RV_ASSERT(bound);
}

void TClientActionMap::BindViewLastSheet(std::function<void(int tag)> handler) {
  const bool first = !viewLastSheet_;
  viewLastSheet_ = std::move(handler);
  if (!first) return;
  // Connected at the first call only. Each action captures its own tag but reads viewLastSheet_
  // when triggered, so a later handler takes over without new connections.
  for (int tag = 1; tag <= kRecentSheetsMax; ++tag)
    connect(Action(ViewLastSheetAction(tag)), &QAction::triggered, this, [this, tag] { viewLastSheet_(tag); });
}

namespace {

// The commands that stand for the option word's bits.
struct TOptionCommand {
  TClientAction Action;
  TRVProductSortOption Option;
};
// Read in both directions, by ApplyOptions and CollectOptions, so a new row covers loading and
// saving. The two None commands are absent because they stand for missing bits.
constexpr TOptionCommand kOptionCommands[] = {
    {TClientAction::ProductSortModel, psSortModel},
    {TClientAction::ProductSortName, psSortName},
    {TClientAction::ProductSortDate, psSortDate},
    {TClientAction::ProductGroupCategory, psGroupCategory},
    {TClientAction::ProductGroupStatus, psGroupStatus},
    {TClientAction::ProductGroupUser, psGroupUser},
    {TClientAction::ProductGroupBatch, psGroupBatch},
    {TClientAction::ProductArrangeCreated, psArrangeCreated},
    {TClientAction::ProductArrangeUncreated, psArrangeUncreated},
};

bool HasAnyOf(const TRVProductSortOptions& options, std::initializer_list<TRVProductSortOption> list) {
  for (TRVProductSortOption option : list)
    if (options.Has(option)) return true;
  return false;
}

}  // namespace

// Setting a check mark in code does not emit triggered, so the handlers attached with Bind do not
// run while options are applied. A bit that is missing does not by itself uncheck its command.
void TClientActionMap::ApplyOptions(const TClientOptions& options) {
  for (const TOptionCommand& command : kOptionCommands)
    if (options.SortOptions.Has(command.Option)) Action(command.Action)->setChecked(true);
  // No group or arrangement named: the options file read them as none.
  if (!HasAnyOf(options.SortOptions, {psGroupCategory, psGroupStatus, psGroupUser, psGroupBatch}))
    Action(TClientAction::ProductGroupNone)->setChecked(true);
  if (!HasAnyOf(options.SortOptions, {psArrangeCreated, psArrangeUncreated}))
    Action(TClientAction::ProductArrangeNone)->setChecked(true);
  Action(TClientAction::ShowInactiveProducts)->setChecked(options.ShowInactiveProducts);
  Action(TClientAction::ShowPictures)->setChecked(options.ViewPictures);
}

void TClientActionMap::CollectOptions(TClientOptions& options) const {
  // Starts from an empty set so that bits from earlier options do not survive. With a None command
  // checked no bit of its kind is added, which ApplyOptions reads back as None.
  options.SortOptions = {};
  for (const TOptionCommand& command : kOptionCommands)
    if (Action(command.Action)->isChecked()) options.SortOptions.Include(command.Option);
  options.ShowInactiveProducts = Action(TClientAction::ShowInactiveProducts)->isChecked();
  options.ViewPictures = Action(TClientAction::ShowPictures)->isChecked();
}

void TClientActionMap::SetDebugMode(bool on) {
  groups_.SetGroupEnabled("DebugMode", on);
  groups_.SetGroupVisible("DebugMode", on);
  // The menu's title entry in the bar is not one of the commands, so the group calls do not reach
  // it and it is switched by name.
  SetMenuVisible(kDebugMenuName, on);
}

bool TClientActionMap::ActionEnabled(TClientAction action) const { return Action(action)->isEnabled(); }

void TClientActionMap::SetActionEnabled(TClientAction action, bool enabled) { Action(action)->setEnabled(enabled); }

void TClientActionMap::SetActionVisible(TClientAction action, bool visible) {
  // A request for a command outside the menus is dropped, because hiding its action would also
  // stop its shortcut.
  if (inMenu_[static_cast<std::size_t>(action)]) Action(action)->setVisible(visible);
}

void TClientActionMap::UpdateSeparators() {
  for (QAction* top : window_.menuBar()->actions())
    if (top->menu()) DecideMenuSeparators(*top->menu());
  for (QMenu* popup : popups_) DecideMenuSeparators(*popup);
}

bool TClientActionMap::SetMenuVisible(std::string_view name, bool visible) {
  for (QAction* top : window_.menuBar()->actions()) {
    // The first top entry whose caption matches, apart from ampersands and case, is switched. If
    // there is none, nothing changes and the result is false.
    if (!SameText(WithoutAmpersands(top->text()), name)) continue;
    top->setVisible(visible);
    return true;
  }
  return false;
}

void TClientActionMap::ArrangeToolbar(int screenWidth) {
  const TToolbarPlaces places = ArrangeToolbarPlaces(screenWidth);
  // Expects a left position for every button; only x changes, so each button stays in its row.
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->move(places.ButtonLefts[i], buttons_[i]->y());
  retailerCombo_->setGeometry(places.RetailerCombo.Left, kToolbarSecondRowTop, places.RetailerCombo.Width, 22);
  productCombo_->setGeometry(places.ProductCombo.Left, kToolbarSecondRowTop, places.ProductCombo.Width, 22);
}

}  // namespace rv
