// The context menu's cases, shared by the tests of the menu model and of
// the QMenu that shows it: each builds a control in some state, and the
// menu expected for it is written one item a line (two blanks of indent per
// submenu, "(off)" after a disabled item, hidden items left out).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPopupMenu.h"
#include "sheets/controls/tests/ValueEditFixture.h"

namespace rv::test {

// The controls of one case, and what its menu is built for.
struct TMenuScene {
  // Declared first and so destroyed last, after the controls wired to it. The handlers set below
  // capture this scene's address, so a scene must stay where it was built and not be moved.
  TValueEditFixture Fx;
  std::vector<std::string> Defaults;  // every default the controls set
  std::vector<std::pair<std::string, std::string>> Applied;  // value, text
  // Owns the control. EditObject and Link below are plain pointers into whichever control was made
  // last.
  std::unique_ptr<TRvcEdit> Edit;
  std::unique_ptr<TrvcGrid> Grid;
  std::unique_ptr<TRvcDraw> Draw;
  std::string Clipboard;
  // Stays null for a control that is no edit; the menu then has no edit commands.
  TPersistent* EditObject = nullptr;
  // The field the menu is built for. For an edit or a check mark it is the control's own link, for
  // a grid the link of one cell.
  TRVLink* Link = nullptr;

  template <class T = TRvcEdit>
  T& MakeEdit() {
    // Making a second edit in the same scene destroys the first, and references to it with it.
    auto edit = std::make_unique<T>();
    // Taken before the pointer is moved into the scene. The move hands over ownership but leaves
    // the object where it is, so the reference stays good to return.
    T& e = *edit;
    Fx.Wire(e);
    e.RVLink().SetDataName("Field");
    // Plays the sheet's part: it notes the new default and writes it back to the link. Without the
    // write-back the link would keep its old default, and a menu built afterwards would offer that
    // one.
    e.OnChangeDefault = [this](TRvcEdit* s, const std::string&, int, const std::string& value) {
      Defaults.push_back(value);
      s->RVLink().SetDefaultString(value);
    };
    // Only records the call. Applying a default to the selected products is left to the receiver,
    // so no value changes here.
    e.OnApplyDefault = [this](TRVLink*, const std::string& value, const std::string& text) {
      Applied.emplace_back(value, text);
    };
    // Reads Clipboard when called, so a test may change it after the edit is made.
    e.OnPasteText = [this] { return Clipboard; };
    Edit = std::move(edit);
    EditObject = Edit.get();
    Link = &Edit->RVLink();
    return e;
  }

  // A grid of one edit column and three rows; the mouse over column 0 and
  // data row `row` (grid row row + 1).
  TrvcGrid& MakeGrid(int row) {
    // `row` must be 0 to 2, as the grid gets three rows. MakeGrid(1) puts the mouse on grid row 2,
    // since grid row 0 is the header.
    Grid = std::make_unique<TrvcGrid>();
    static_cast<TRvcEdit*>(Grid->RVColumnHdrs().GetColumnControl(0))->RVLink().SetDataName("Qty");
    Grid->SetNumRows(3);
    // Gathers the grid's writes in the same list as an edit's commits, so a test can look in one
    // place for either.
    Grid->OnChangeData = [this](TPersistent*, const std::string&, int, const std::string& value) {
      Fx.Committed.push_back(value);
    };
    // Hovered and current cell are set alike, so the cases do not depend on which of the two the
    // menu goes by.
    Grid->HoverCol = Grid->Col = 0;
    Grid->HoverRow = Grid->Row = row + 1;
    // One control serves the whole column, while the link belongs to a single cell. The menu needs
    // both: the control for the edit commands, the link for the cell's value.
    EditObject = Grid->RVColumnHdrs().GetColumnControl(0);
    Link = Grid->GetCellLink(0, row);
    return *Grid;
  }

  TRvcDraw& MakeDraw() {
    Draw = std::make_unique<TRvcDraw>();
    Draw->RVLink().SetDataName("Approved");
    // Cleared on purpose, so that an edit made earlier in the scene is not taken for the menu's
    // control.
    EditObject = nullptr;
    Link = &Draw->RVLink();
    return *Draw;
  }

  // Call it after one of the Make functions, and again whenever value, default or clipboard
  // change, as the captions are fixed during the build.
  void Build(TRVPopupMenu& menu) {
    // Set before BuildFor, which quotes the clipboard's text in the Paste item and decides whether
    // that item is enabled.
    menu.OnGetClipboardText = [this] { return Clipboard; };
    menu.BuildFor(EditObject, Link, 0);
  }
};

// Writes each item before its children, depth first. A hidden item is skipped together with its
// whole submenu. Separators need no special care, as their caption is "-".
inline void RenderItems(const std::vector<TRVPopupMenuItem>& items, int depth, std::string& out) {
  for (const TRVPopupMenuItem& item : items) {
    if (!item.Visible) continue;
    // At depth 1 the indent is two blanks, so a disabled Cut under Edit Options becomes "  Cut
    // (off)" and a line feed.
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + item.Caption + (item.Enabled ? "" : " (off)") + "\n";
    RenderItems(item.Items, depth + 1, out);
  }
}

// Every line ends with a line feed, the last one included, and a menu without visible items gives
// an empty string. Expected texts have to follow this exactly.
inline std::string RenderMenu(const TRVPopupMenu& menu) {
  std::string out;
  RenderItems(menu.Items(), 0, out);
  return out;
}

// Setup gets a new scene and must leave EditObject and Link set for Build, which calling one of
// the Make functions does.
struct TMenuCase {
  const char* Name;
  std::function<void(TMenuScene&)> Setup;
  const char* Expected;
};

// The edit commands as an edit with nothing selected and an empty
// clipboard offers them.
#define RV_EDIT_OPTIONS_NOTHING_SELECTED \
  "Edit Options\n  Undo\n  -\n  Cut (off)\n  Copy (off)\n  Paste \"\" (off)\n  Delete (off)\n  -\n"

// SetValues takes the value, the master and the default, in that order. A master is offered only
// where it differs from the value; a default equal to the value stays in the menu, but with its
// item for the current product disabled. The two grid cases both store "12": the copy commands
// appear when the mouse is over that cell, and are left out when it is over an empty row.
inline const std::vector<TMenuCase>& MenuCases() {
  static const std::vector<TMenuCase> cases = {
      {"differs from its master",
       [](TMenuScene& s) { SetValues(s.MakeEdit().RVLink(), "Red", "Blue", ""); },
       "Use Master Value \"Blue\"\nNO DEFAULT (off)\n-\nSet \"Red\" as Default\nClear Default (off)\n-\n"
       RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"a rate differs from its value",
       [](TMenuScene& s) {
         auto& rate = s.MakeEdit<TRvcFloatEdit>();
         // With a rate's name set, the first item speaks of the rate instead of the master.
         rate.RateName = "Duty";
         rate.AllowDefaults = false;
         SetValues(rate.RVLink(), "3", "2.5", "");
       },
       "Use Rate Value \"2.5\"\nNO DEFAULT (off)\n-\nSet Default (off)\nClear Default (off)\n-\n"
       RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"same as its master",
       [](TMenuScene& s) { SetValues(s.MakeEdit().RVLink(), "Blue", "Blue", ""); },
       "NO DEFAULT (off)\n-\nSet \"Blue\" as Default\nClear Default (off)\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"required, empty, with a master",
       [](TMenuScene& s) {
         TRVLink& link = s.MakeEdit().RVLink();
         // The field is empty, so there is nothing to quote in Set Default and it is disabled,
         // while the master's value can still be taken.
         link.Required = true;
         SetValues(link, "", "M-1", "");
       },
       "Use Master Value \"M-1\"\nNO DEFAULT (off)\n-\nSet Default (off)\nClear Default (off)\n-\n"
       RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"a long default",
       [](TMenuScene& s) { SetValues(s.MakeEdit().RVLink(), "Short", "", std::string(60, 'd')); },
       "Use Default \"dddddddddddddddddddddddddddddd...\"\n  For Current Product\n  -\n"
       "  Apply to Selected Products\n-\nSet \"Short\" as Default\nClear Default\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"a default with a line break",
       [](TMenuScene& s) { SetValues(s.MakeEdit().RVLink(), "One", "", "Line one\r\nTwo"); },
       "Use Default \"Line one<cr>Two\"\n  For Current Product\n  -\n  Apply to Selected Products\n-\n"
       "Set \"One\" as Default\nClear Default\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"a value equal to its default",
       [](TMenuScene& s) { SetValues(s.MakeEdit().RVLink(), "Oak", "", "Oak"); },
       "Use Default \"Oak\"\n  For Current Product (off)\n  -\n  Apply to Selected Products\n-\n"
       "Set \"Oak\" as Default (off)\nClear Default\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"defaults refused for the field",
       [](TMenuScene& s) {
         TRvcEdit& e = s.MakeEdit();
         // Refuses defaults altogether: although "Pine" is stored as the default, the menu says NO
         // DEFAULT and Clear Default is off as well.
         e.AllowDefaults = false;
         SetValues(e.RVLink(), "Oak", "", "Pine");
       },
       "NO DEFAULT (off)\n-\nSet Default (off)\nClear Default (off)\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"the sheet refuses setting defaults only",
       [](TMenuScene& s) {
         TRvcEdit& e = s.MakeEdit();
         // Kind 1 is the setting of a default. Refusing only that leaves the stored default usable
         // and clearable.
         e.OnAllowDefault = [](TRvcEdit*, int kind, bool& allow) { allow = kind != 1; };
         SetValues(e.RVLink(), "Oak", "", "Pine");
       },
       "Use Default \"Pine\"\n  For Current Product\n  -\n  Apply to Selected Products\n-\n"
       "Set Default (off)\nClear Default\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED},
      {"a number edit refuses the clipboard's text",
       [](TMenuScene& s) {
         SetValues(s.MakeEdit<TRvcFloatEdit>().RVLink(), "4", "", "");
         // Not a number, so Paste is disabled, yet the caption still quotes the text.
         s.Clipboard = "12a";
       },
       "NO DEFAULT (off)\n-\nSet \"4\" as Default\nClear Default (off)\n-\n"
       "Edit Options\n  Undo\n  -\n  Cut (off)\n  Copy (off)\n  Paste \"12a\" (off)\n  Delete (off)\n  -\n"},
      {"a number edit takes a trimmed number, a selection to cut",
       [](TMenuScene& s) {
         TRvcFloatEdit& e = s.MakeEdit<TRvcFloatEdit>();
         SetValues(e.RVLink(), "4", "", "");
         // Comes after SetValues because there is no text to select before it. The selection is
         // what enables Cut, Copy and Delete.
         e.SelectAll();
         // Judged and quoted after trimming: blanks and the line break go, which leaves "3.5", a
         // number the edit accepts.
         s.Clipboard = "  3.5 \r\n";
       },
       "NO DEFAULT (off)\n-\nSet \"4\" as Default\nClear Default (off)\n-\n"
       "Edit Options\n  Undo\n  -\n  Cut\n  Copy\n  Paste \"3.5\"\n  Delete\n  -\n"},
      {"a check mark differs from its master",
       [](TMenuScene& s) { SetValues(s.MakeDraw().RVLink(), "X", "~", ""); },
       "Use Master Value \"Unchecked\"\nNO DEFAULT (off)\n-\nSet Default (off)\nClear Default (off)\n-\n"},
      {"a grid cell with data",
       [](TMenuScene& s) { s.MakeGrid(1).GetCellLink(0, 1)->SetData("12"); },
       "NO DEFAULT (off)\n-\nSet \"12\" as Default\nClear Default (off)\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED
       "Grid Options\n  Clear Row\n  Clear Row and Below\n  Clear Column\n  Clear All Data\n  -\n"
       "  Copy \"12\" to all rows\n  Copy \"12\" to existing rows\n"},
      {"a grid cell of an empty row",
       [](TMenuScene& s) { s.MakeGrid(2).GetCellLink(0, 0)->SetData("12"); },
       "NO DEFAULT (off)\n-\nSet Default (off)\nClear Default (off)\n-\n" RV_EDIT_OPTIONS_NOTHING_SELECTED
       "Grid Options\n  Clear Row\n  Clear Row and Below\n  Clear Column\n  Clear All Data\n  -\n"},
  };
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  return cases;
}

#undef RV_EDIT_OPTIONS_NOTHING_SELECTED

}  // namespace rv::test
