/*
 * Works on menu entries addressed by caption path. Lookup cuts the path into segments and walks
 * from the bar down through sub-menus, yielding both the matched entry and the widget it sits in.
 * Insertion uses that pair to choose between the entry's own container and its sub-menu. Emptying
 * relies on Qt parents to tell which entries to delete, so whatever is created here must get the
 * right parent.
 */
#include "core/datawidgets/ActionBarUtils.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "core/base/TextTrim.h"
#include "core/widgets/QtText.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

std::string WithoutAmpersands(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out;
}

std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    // A missing separator gives npos, which min turns into the path's end. For "File\Open" the
    // pieces are 0..4 and 5..9, then start is 10 and the loop ends.
    const std::size_t end = std::min(path.find('\\', start), path.size());
    std::string segment = WithoutAmpersands(path.substr(start, end - start));
    // Trim only decides whether the segment is blank; the stored text keeps its spaces, and they
    // count in the comparison.
    if (!Trim(segment).empty()) segments.push_back(std::move(segment));
    start = end + 1;
  }
  return segments;
}

struct TMenuEntry {
  QWidget* Container = nullptr;  // the bar or menu the entry sits in
  QAction* Action = nullptr;
};

TMenuEntry FindEntry(QMenuBar* bar, const std::string& path) {
  const auto segments = Segments(path);
  if (!bar || segments.empty()) return {};
  TMenuEntry entry{bar, nullptr};
  for (const auto& segment : segments) {
    // Going down waits until another segment follows, so after the last one Container is still the
    // widget holding the entry, not the entry's sub-menu.
    if (entry.Action) {
      if (!entry.Action->menu()) return {};
      entry.Container = entry.Action->menu();
    }
    QAction* match = nullptr;
    for (QAction* a : entry.Container->actions())
      if (SameText(WithoutAmpersands(FromQString(a->text())), segment)) {
        // With equal captions among siblings the first one wins.
        match = a;
        break;
      }
    if (!match) return {};
    entry.Action = match;
  }
  return entry;
}

bool OwnedBy(QAction* action, QWidget* container) {
  if (action->parent() == container) return true;
  // A sub-menu's own entry has the sub-menu as parent (an entry given a
  // sub-menu later also answers menuAction(), but keeps its own parent).
  QMenu* menu = action->menu();
  return menu && action->parent() == menu && menu->parent() == container;
}

void FreeEntry(QAction* action, QWidget* container) {
  container->removeAction(action);
  if (!OwnedBy(action, container)) return;
  QMenu* menu = action->menu();
  // Must be read before the menu is deleted: a menu's own entry is its child and goes with it, so
  // neither pointer may be used afterwards.
  const bool isMenusOwnEntry = menu && action->parent() == menu;
  if (menu && menu->parent() == container) delete menu;
  if (!isMenusOwnEntry) delete action;
}

// The entry's children, made on first use.
QMenu* SubMenu(QAction* item, QWidget* container) {
  // setMenu takes no ownership, so the container is made the parent; FreeEntry later recognises
  // the menu by that.
  if (!item->menu()) item->setMenu(new QMenu(container));
  return item->menu();
}

}  // namespace

QAction* FindActionMenuItem(QMenuBar* bar, const std::string& path) { return FindEntry(bar, path).Action; }

QAction* InsertActionMenuItem(QMenuBar* bar, QAction* action, int position, const std::string& path,
                              const std::string& caption) {
  if (position < mpBefore || position > mpLastChild) return nullptr;
  const TMenuEntry at = FindEntry(bar, path);
  if (!at.Action) return nullptr;
  // Positions up to mpAfter are siblings, the others children. Reached only once position and path
  // have proved valid, so a failed call leaves no empty sub-menu behind.
  QWidget* target = position <= mpAfter ? at.Container : SubMenu(at.Action, at.Container);
  QAction* entry = action ? action : new QAction(ToQString(caption), target);
  const QList<QAction*> siblings = target->actions();
  QAction* before = nullptr;
  switch (position) {
    case mpBefore: before = at.Action; break;
    case mpAfter: {
      const qsizetype i = siblings.indexOf(at.Action);
      // With siblings A, B, C and the path naming A, the entry goes before B; after C there is no
      // next one, and a null before appends.
      before = i + 1 < siblings.size() ? siblings[i + 1] : nullptr;
      break;
    }
    case mpFirstChild: before = siblings.isEmpty() ? nullptr : siblings.front(); break;
    default: break;
  }
  target->insertAction(before, entry);
  return entry;
}

void FreeActionMenuItemActions(QAction* item) {
  if (!item || !item->menu()) return;
  QMenu* menu = item->menu();
  // A copy of the list, since FreeEntry takes entries out of the menu during the loop. Each
  // child's sub-menu is emptied before the child itself goes.
  const QList<QAction*> children = menu->actions();
  for (qsizetype i = children.size() - 1; i >= 0; --i) {
    FreeActionMenuItemActions(children[i]);
    FreeEntry(children[i], menu);
  }
}

}  // namespace rv
