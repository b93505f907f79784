// TRVPopupMenu: the context menu of a sheet's data controls, as a model.
// It is rebuilt each time it opens, for one link (the control's own, or a
// grid cell's, or an address row's) and one index, and offers the master
// or rate value, the field's default (use it here or for the selected
// products, set it, clear it), the edit commands of the control and, for a
// linked grid, commands on rows and columns.  It works only through the
// control interfaces and the link; what a command finally changes is the
// sheet's decision behind the control's notifications.  A view shows the
// items and runs the command of the one chosen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rv {

class IRvcControlInterface;
class IRvcEditInterface;
class TPersistent;
class TRVLink;
class TrvcGrid;

enum class TRVPopupCommand {
  None,  // a submenu, a separator or a disabled text
  UseMaster,
  UseDefaultCurrent,
  UseDefaultAll,
  SetDefault,
  ClearDefault,
  Undo,
  Cut,
  Copy,
  Paste,
  Delete,
  GridClearRow,
  GridClearRowAndBelow,
  GridClearColumn,
  GridClear,
  GridCopyData,
  GridCopyDataToExistingRows,
  // The address grid's copy items: the view puts the grid's CopyText on the
  // clipboard (Run does nothing for them).
  AddressCopyLine,
  AddressCopyBlock,
  AddressCopyAll,
};

struct TRVPopupMenuItem {
  std::string Name;     // the component name ("puiCopy"); empty for a separator
  std::string Caption;  // "-" for a separator
  bool Enabled = true;
  bool Visible = true;
  TRVPopupCommand Command = TRVPopupCommand::None;
  std::vector<TRVPopupMenuItem> Items;  // a submenu's items

  bool IsSeparator() const { return Caption == "-"; }
  bool IsSubmenu() const { return !Items.empty(); }
};

class TRVPopupMenu {
public:
  virtual ~TRVPopupMenu() = default;

  // The clipboard's text, for the Paste item; unset: the clipboard is empty.
  std::function<std::string()> OnGetClipboardText;

  // Rebuilds the menu for the link at index; editObject is the object whose
  // edit commands the menu offers (may be the link's control or none).
  virtual void BuildFor(TPersistent* editObject, TRVLink* link, int index);
  const std::vector<TRVPopupMenuItem>& Items() const { return items_; }
  // After a build: a control's own item at the end of the menu.
  void AppendItem(TRVPopupMenuItem item) { items_.push_back(std::move(item)); }
  // The first item of that name, submenus searched too; nullptr if none.
  const TRVPopupMenuItem* FindItem(std::string_view name) const;

  // Runs the command of a chosen item on the link and controls of the last
  // build.  Nothing for None or without a build.
  void Run(TRVPopupCommand command);

  // The texts the items show, shortened for a menu line.
  virtual void GetDefaultText(std::string& text);
  virtual void GetMasterText(std::string& text);
  virtual void GetCurrentText(std::string& text);

  // The items are drawn by the platform, never owner-drawn.
  bool OwnerDraw() const { return false; }
  TRVLink* Link() const { return link_; }
  int Index() const { return index_; }
  IRvcControlInterface* ControlIntf() const { return controlIntf_; }
  IRvcEditInterface* EditIntf() const { return editIntf_; }
  TrvcGrid* Grid() const { return grid_; }
  int GridRow() const { return gridRow_; }
  int GridColumn() const { return gridColumn_; }

private:
  void AddFieldItems();
  void AddEditItems();
  void AddGridItems();
  std::string ChoiceText(const std::string& value);
  std::string CurrentData();
  std::string ClipboardText() const;

  std::vector<TRVPopupMenuItem> items_;
  TRVLink* link_ = nullptr;
  int index_ = 0;
  IRvcControlInterface* controlIntf_ = nullptr;
  IRvcEditInterface* editIntf_ = nullptr;
  TrvcGrid* grid_ = nullptr;
  int gridRow_ = -1;
  int gridColumn_ = -1;
};

// CR LF pairs become "<cr>"; beyond 50 characters the text is cut to 50
// and "..." follows.
std::string PopupShortText(const std::string& text);

}  // namespace rv
