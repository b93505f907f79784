/*
 * Builds the menu model for a linked field and carries out the command picked from it. BuildFor
 * records the target (link, index, control, edit interface and grid cell) and adds the field, edit
 * and grid sections that apply to it. Run later works on that recorded target, so BuildFor has to
 * come first and the target objects must still exist when a command runs. Captions show shortened,
 * formatted texts, while most commands read the full data again from the link or the control.
 */
#include "sheets/controls/RVPopupMenu.h"

#include "core/base/TextTrim.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkedGrid.h"

namespace rv {

namespace {

constexpr std::size_t kShortTextLength = 50;
constexpr std::size_t kChoiceTextLength = 30;

std::string Cut(const std::string& text, std::size_t length) {
  // The dots come on top of the limit: 50 characters stay as they are at a limit of 50, and 51
  // become 53.
  return text.size() > length ? text.substr(0, length) + "..." : text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

TRVPopupMenuItem Item(const std::string& name, const std::string& caption, TRVPopupCommand command,
                      bool enabled = true) {
  TRVPopupMenuItem item;
  item.Name = name;
  item.Caption = caption;
  item.Command = command;
  item.Enabled = enabled;
  return item;
}

TRVPopupMenuItem Separator() {
  TRVPopupMenuItem item;
  item.Caption = "-";
  return item;
}

// The compare states in which the master value is offered: required and
// missing, a default differing from the master, a value differing from it.
bool OffersMaster(std::uint8_t state) {
  return state == rcsRequiredMissing || state == rcsDefaultDiffers || state == rcsDiffersFromMaster;
}

// Searches depth first, testing an item before its submenu, and returns the first match.
const TRVPopupMenuItem* Find(const std::vector<TRVPopupMenuItem>& items, std::string_view name) {
  for (const TRVPopupMenuItem& item : items) {
    if (item.Name == name) return &item;
    if (const TRVPopupMenuItem* inner = Find(item.Items, name)) return inner;
  }
  return nullptr;
}

}  // namespace

std::string PopupShortText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the pair counts as a line break, so "a\r\nb" becomes "a<cr>b" and a lone "\r" or "\n"
    // is copied. The marks are put in before the cut and count towards its length.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<cr>";
      ++i;
    } else {
      out += text[i];
    }
  }
  return Cut(out, kShortTextLength);
}

// The pointer leads into items_, so the next BuildFor makes it invalid.
const TRVPopupMenuItem* TRVPopupMenu::FindItem(std::string_view name) const { return Find(items_, name); }

// --- texts -------------------------------------------------------------------

void TRVPopupMenu::GetDefaultText(std::string& text) {
  // Without a control or link the text stays empty, which AddFieldItems treats as having no
  // default.
  text.clear();
  if (!controlIntf_ || !link_) return;
  controlIntf_->FormatData(link_->DefaultString(), IRvcControlInterface::fkDefault, text, index_);
  text = PopupShortText(text);
}

void TRVPopupMenu::GetMasterText(std::string& text) {
  text.clear();
  if (!controlIntf_ || !link_) return;
  controlIntf_->FormatData(link_->MasterData(), IRvcControlInterface::fkMaster, text, index_);
  text = PopupShortText(text);
}

void TRVPopupMenu::GetCurrentText(std::string& text) { text = PopupShortText(CurrentData()); }

std::string TRVPopupMenu::CurrentData() {
  std::string data;
  if (controlIntf_) controlIntf_->GetCurrentData(index_, data);
  return data;
}

std::string TRVPopupMenu::ChoiceText(const std::string& value) {
  std::string text;
  // There is no null test here: the caller, AddFieldItems, runs only when a control was found.
  controlIntf_->FormatData(value, IRvcControlInterface::fkMenuChoice, text, index_);
  return Cut(text, kChoiceTextLength);
}

// Without a handler the clipboard counts as empty, which leaves Paste disabled.
std::string TRVPopupMenu::ClipboardText() const { return OnGetClipboardText ? OnGetClipboardText() : std::string(); }

// --- building --------------------------------------------------------------------

void TRVPopupMenu::BuildFor(TPersistent* editObject, TRVLink* link, int index) {
  // Everything from the previous target is replaced or reset, so a command cannot reach an earlier
  // control or grid.
  items_.clear();
  link_ = link;
  index_ = index;
  controlIntf_ = link ? link->Control() : nullptr;
  // Has to be set before AddFieldItems, which asks the edit whether defaults are allowed and
  // whether the value is a rate.
  editIntf_ = GetRvcEditInterface(editObject);
  grid_ = nullptr;
  gridRow_ = gridColumn_ = -1;
  if (controlIntf_) AddFieldItems();
  if (editIntf_) AddEditItems();
  if (link_ && dynamic_cast<TrvcGrid*>(link_->Control())) AddGridItems();
}

void TRVPopupMenu::AddFieldItems() {
  // The master value: a check mark, which has no edit interface, is
  // offered its master value too, never as a rate.
  if (OffersMaster(link_->CompareState())) {
    std::string master;
    GetMasterText(master);
    if (!master.empty()) {
      const bool rate = editIntf_ && editIntf_->IsRateValue();
      items_.push_back(Item("puiUpdateFromMaster", (rate ? "Use Rate Value " : "Use Master Value ") + Quoted(master),
                            TRVPopupCommand::UseMaster));
    }
  }

  // AllowDefault(0) governs using and clearing the default, AllowDefault(1) setting it. A control
  // without an edit interface may do all three.
  const bool useDefaults = !editIntf_ || editIntf_->AllowDefault(0);
  std::string shownDefault;
  GetDefaultText(shownDefault);
  if (shownDefault.empty() || !useDefaults) {
    items_.push_back(Item("puiUseDefault", "NO DEFAULT", TRVPopupCommand::None, false));
  } else {
    // The parent only opens its submenu, hence no command. A 60-character default is cut twice, to
    // 53 by GetDefaultText and then to 33, dots included.
    TRVPopupMenuItem use = Item("puiUseDefault", "Use Default " + Quoted(Cut(shownDefault, kChoiceTextLength)),
                                TRVPopupCommand::None);
    // Disabled when the field already holds the default. The entry for the selected products stays
    // enabled, as their values are not compared here.
    use.Items.push_back(Item("puiUseDefaultCurrent", "For Current Product", TRVPopupCommand::UseDefaultCurrent,
                             link_->GetDataString() != link_->DefaultString()));
    use.Items.push_back(Separator());
    use.Items.push_back(Item("puiUseDefaultAll", "Apply to Selected Products", TRVPopupCommand::UseDefaultAll));
    items_.push_back(std::move(use));
  }
  items_.push_back(Separator());

  std::string current;
  GetCurrentText(current);
  if (!current.empty() && (!editIntf_ || editIntf_->AllowDefault(1))) {
    // Setting is disabled while the current data equals the stored default, since it would change
    // nothing.
    items_.push_back(Item("puiSetDefault", "Set " + Quoted(ChoiceText(current)) + " as Default",
                          TRVPopupCommand::SetDefault, CurrentData() != link_->DefaultString()));
  } else {
    items_.push_back(Item("puiSetDefault", "Set Default", TRVPopupCommand::SetDefault, false));
  }
  items_.push_back(
      Item("puiClearDefault", "Clear Default", TRVPopupCommand::ClearDefault, !shownDefault.empty() && useDefaults));
  items_.push_back(Separator());
}

void TRVPopupMenu::AddEditItems() {
  TRVPopupMenuItem options = Item("puiEditOptions", "Edit Options", TRVPopupCommand::None);
  // Undo is left out rather than disabled when it is unavailable, as on TrvcSelfCalcPopupListEdit,
  // whose CanUndo returns false.
  if (editIntf_->CanUndo()) {
    options.Items.push_back(Item("puiUndo", "Undo", TRVPopupCommand::Undo));
    options.Items.push_back(Separator());
  }
  const bool selected = !editIntf_->GetSelText().empty();
  options.Items.push_back(Item("puiCut", "Cut", TRVPopupCommand::Cut, selected));
  options.Items.push_back(Item("puiCopy", "Copy", TRVPopupCommand::Copy, selected));
  // The trimmed text serves for both the caption and the validity test. TRvcPopupListEdit rejects
  // any text in IsValidText, so Paste is disabled there.
  const std::string clip = Trim(ClipboardText());
  options.Items.push_back(Item("puiPaste", "Paste " + Quoted(PopupShortText(clip)), TRVPopupCommand::Paste,
                               !clip.empty() && editIntf_->IsValidText(clip)));
  options.Items.push_back(Item("puiDelete", "Delete", TRVPopupCommand::Delete, selected));
  options.Items.push_back(Separator());
  // The submenu is hidden unless at least one real command is enabled; with no undo, no selection
  // and an empty clipboard only disabled items and separators remain.
  bool usable = false;
  for (const TRVPopupMenuItem& item : options.Items) usable = usable || (!item.IsSeparator() && item.Visible && item.Enabled);
  options.Visible = usable;
  items_.push_back(std::move(options));
}

void TRVPopupMenu::AddGridItems() {
  grid_ = dynamic_cast<TrvcGrid*>(link_->Control());
  TRVPopupMenuItem options = Item("puiGridOptions", "Grid Options", TRVPopupCommand::None);
  options.Items.push_back(Item("puiGridClearRow", "Clear Row", TRVPopupCommand::GridClearRow));
  options.Items.push_back(Item("puiGridClearRowAndBelow", "Clear Row and Below", TRVPopupCommand::GridClearRowAndBelow));
  options.Items.push_back(Item("puiGridClearColumn", "Clear Column", TRVPopupCommand::GridClearColumn));
  options.Items.push_back(Item("puiGridClear", "Clear All Data", TRVPopupCommand::GridClear));
  options.Items.push_back(Separator());
  // The header is grid row 0: the data row is one less.
  gridRow_ = grid_->HoverRow - 1;
  // The cell is recorded now because the pointer may hover elsewhere by the time Run is called.
  // Hovering over grid row 3 records data row 2.
  gridColumn_ = grid_->HoverCol;
  const std::string cell = Cut(grid_->FormatCellText(gridColumn_, gridRow_), kChoiceTextLength);
  // A blank cell gets no copy entries.
  if (!Trim(cell).empty()) {
    options.Items.push_back(
        Item("puiGridCopyData", "Copy " + Quoted(cell) + " to all rows", TRVPopupCommand::GridCopyData));
    options.Items.push_back(Item("puiGridCopyDataToExistingRows", "Copy " + Quoted(cell) + " to existing rows",
                                 TRVPopupCommand::GridCopyDataToExistingRows));
  }
  items_.push_back(std::move(options));
}

// --- commands ----------------------------------------------------------------------

void TRVPopupMenu::Run(TRVPopupCommand command) {
  if (!link_) return;
  // Reads the cell's full data when the command runs, not the shortened caption; a cell without a
  // link gives an empty string. It uses grid_, so it may be called only after the test for a grid
  // below.
  auto cellValue = [this] {
    const TRVLink* cell = grid_->GetCellLink(gridColumn_, gridRow_);
    return cell ? cell->GetDataString() : std::string();
  };
  // Field and edit commands return from this switch; only the grid commands fall out of it to the
  // second one.
  switch (command) {
    case TRVPopupCommand::None: return;
    case TRVPopupCommand::UseMaster:
      if (!controlIntf_) return;
      // On a pop-up list edit this ends in DoExit, so the DoEnter that follows must come after it.
      controlIntf_->ChangeData(link_, link_->MasterData());
      // An edit shows the new value for editing, as when it is entered.
      if (auto* edit = dynamic_cast<TRvcEdit*>(controlIntf_)) edit->DoEnter();
      return;
    case TRVPopupCommand::UseDefaultCurrent:
      if (controlIntf_) controlIntf_->ChangeData(link_, link_->DefaultString());
      return;
    case TRVPopupCommand::UseDefaultAll:
      if (controlIntf_) {
        std::string shown;
        GetDefaultText(shown);
        // Passes the raw default as the value and the formatted text alongside it.
        controlIntf_->ChangeMasterData(link_, link_->DefaultString(), shown);
      }
      return;
    case TRVPopupCommand::SetDefault:
      if (controlIntf_) {
        // Read once up front, so the default and the data receive the same value even if the first
        // call alters the control.
        const std::string value = CurrentData();
        controlIntf_->ChangeDefault(link_, value);
        controlIntf_->ChangeData(link_, value);
      }
      return;
    case TRVPopupCommand::ClearDefault:
      // Clearing means storing an empty default; the field's current data is not written here.
      if (controlIntf_) controlIntf_->ChangeDefault(link_, "");
      return;
    case TRVPopupCommand::Undo:
      if (editIntf_) editIntf_->Undo();
      return;
    case TRVPopupCommand::Cut:
      if (editIntf_) editIntf_->CutToClipboard();
      return;
    case TRVPopupCommand::Copy:
      if (editIntf_) editIntf_->CopyToClipboard();
      return;
    case TRVPopupCommand::Paste:
      if (editIntf_) editIntf_->PasteFromClipboard();
      return;
    case TRVPopupCommand::Delete:
      if (editIntf_) editIntf_->ClearSelection();
      return;
    default: break;
  }
  if (!grid_) return;
  switch (command) {
    case TRVPopupCommand::GridClearRow: grid_->ClearRow(gridRow_); break;
    case TRVPopupCommand::GridClearRowAndBelow: grid_->ClearRowsFrom(gridRow_); break;
    case TRVPopupCommand::GridClearColumn: grid_->ClearColumn(gridColumn_); break;
    case TRVPopupCommand::GridClear: grid_->ClearAll(); break;
    // The last argument chooses between all rows (false) and existing rows only (true).
    case TRVPopupCommand::GridCopyData: grid_->CopyToColumn(gridColumn_, cellValue(), false); break;
    case TRVPopupCommand::GridCopyDataToExistingRows: grid_->CopyToColumn(gridColumn_, cellValue(), true); break;
    default: return;
  }
  // One repaint serves all the grid commands; other values have returned before this point.
  grid_->Repaint();
}

}  // namespace rv
