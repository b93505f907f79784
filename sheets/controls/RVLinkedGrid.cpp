/*
 * Runs an editable grid in which each column shares one editor control and each cell keeps its
 * value in its own TRVLink. Changes to rows, columns or naming mostly just mark linkState_;
 * GetCellLink brings the cell links up to date before it hands one out. To edit, the column's
 * editor is placed over the selected cell and loaded from the cell's link, and the editor's change
 * call-back writes the new value back to that link. A cell link that changes reloads the placed
 * editor and asks for a repaint. The columns, editor properties included, are saved as lines of
 * text and rebuilt from them.
 */
#include "sheets/controls/RVLinkedGrid.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "core/base/DebugTrace.h"
#include "core/base/NorvError.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/controls/RVXmlFragmentEdits.h"

namespace rv {

namespace {

constexpr TColor kLockedCellColor = 0x00ECECEC;

// Finds the link through the published properties, so no control class has to be known here. The
// result is null when there is no such property, when it is no object, or when the object is no
// TRVLink.
TRVLink* LinkProperty(TRvcControl& control, const char* name) {
  const TPropInfo* p = control.GetClassInfo().FindProperty(name);
  if (!p || p->Kind != TPropKind::pkObject) return nullptr;
  return dynamic_cast<TRVLink*>(p->GetObject(control));
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  // The search goes on behind the inserted text, so a replacement that contains what is not
  // replaced again. what must not be empty, as an empty text is found at every place.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// One "path = value" line per stored property not at its default, ancestors
// first; sub-objects by their own properties under "Name.".
void WriteEditorProperties(const TPersistent& object, const std::string& prefix, std::vector<std::string>& out,
                           int depth) {
  // Bounds the recursion, so sub-objects that refer to each other cannot keep it going; the editor
  // itself is depth 0.
  if (depth > 8) return;
  for (const TPropInfo* p : object.GetClassInfo().Properties()) {
    if (!p->IsStored(object)) continue;
    switch (p->Kind) {
      case TPropKind::pkObject:
        // The prefix grows with each level, so the DataName of an editor's link is written as
        // "RVLink.DataName = Price".
        if (const TPersistent* sub = p->GetObject(object)) WriteEditorProperties(*sub, prefix + p->Name + ".", out, depth + 1);
        break;
      case TPropKind::pkStringList: {
        const std::vector<std::string> lines = p->GetList(object);
        if (lines.empty()) break;
        std::string text;
        // A header entry is one line, so the list is joined into one text, with kHeaderLineBreak
        // after every item, the last included.
        for (const std::string& line : lines) text += line + kHeaderLineBreak;
        out.push_back(prefix + p->Name + " = " + text);
        break;
      }
      case TPropKind::pkString:
      case TPropKind::pkBinary: {
        const std::string value = p->GetStr(object);
        // A text of blanks only counts as empty and is not written.
        if (!Trim(value).empty()) out.push_back(prefix + p->Name + " = " + value);
        break;
      }
      default:
        if (!p->IsDefault(object)) out.push_back(prefix + p->Name + " = " + GetPropText(object, p->Name));
        break;
    }
  }
}

// Sets one header line's property of the editor.  A path through no object
// fails the read; a last segment the class does not publish, or a value it
// refuses, is traced and skipped (so sheet text never reaches anything but
// the editor's published table).
void SetEditorProperty(TRvcControl& editor, const std::string& path, const std::string& value,
                       const std::string& where) {
  // Walks the path one object at a time. For "RVLink.DataName" the loop steps into the RVLink
  // object and leaves "DataName" as the property to set on it.
  TPersistent* object = &editor;
  std::size_t start = 0;
  for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
    const std::string segment = path.substr(start, dot - start);
    const TPropInfo* p = object->GetClassInfo().FindProperty(segment);
    TPersistent* sub = p && p->Kind == TPropKind::pkObject ? p->GetObject(*object) : nullptr;
    if (!sub) throw EPropertyError(where + ": " + segment + " of " + path + " names no object property");
    object = sub;
    start = dot + 1;
  }
  const std::string name = path.substr(start);
  const TPropInfo* p = object->GetClassInfo().FindProperty(name);
  // A path that ends at an object property is skipped too, since a sub-object cannot be set from a
  // single text.
  if (!p || p->Kind == TPropKind::pkObject) {
    Norv_DebugStr(where + ": the header line " + path + " names no property and is skipped");
    return;
  }
  try {
    // List items are parted by the character 0x1E in the header line and become separate lines
    // again here.
    SetPropText(*object, name, p->Kind == TPropKind::pkStringList ? ReplaceAll(value, "\x1E", "\r\n") : value);
  } catch (const std::exception& e) {
    Norv_DebugStr(where + ": the header line " + path + " is skipped: " + e.what());
  }
}

}  // namespace

// --- the column headers -----------------------------------------------------

TRvcControl* TrvcColumnHdrs::GetColumnControl(int index) const {
  // Out of range gives null; loops that run from 0 to the column count use the result without a
  // check.
  return index >= 0 && index < GetCount() ? columns_[static_cast<std::size_t>(index)].Editor.get() : nullptr;
}
int TrvcColumnHdrs::GetColumnWidth(int index) const {
  return index >= 0 && index < GetCount() ? columns_[static_cast<std::size_t>(index)].Width : 0;
}
std::string TrvcColumnHdrs::GetColumnCaption(int index) const {
  return index >= 0 && index < GetCount() ? columns_[static_cast<std::size_t>(index)].Caption : std::string();
}
// Unlike the getters, the setters raise std::out_of_range for a bad index. They do not call
// OnChange, as a width or caption does not touch the cell links.
void TrvcColumnHdrs::SetColumnWidth(int index, int width) { columns_.at(static_cast<std::size_t>(index)).Width = width; }
void TrvcColumnHdrs::SetColumnCaption(int index, const std::string& caption) {
  columns_.at(static_cast<std::size_t>(index)).Caption = caption;
}

TRVLink* TrvcColumnHdrs::GetColumnLink(int index) const {
  TRvcControl* editor = GetColumnControl(index);
  if (!editor) return nullptr;
  // RVLink comes first; CompanyLink serves editors that publish their link under that name. Null
  // means the column is bound to no field.
  if (TRVLink* link = LinkProperty(*editor, "RVLink")) return link;
  return LinkProperty(*editor, "CompanyLink");
}

int TrvcColumnHdrs::AddColumn(std::unique_ptr<TRvcControl> control) {
  columns_.push_back({std::move(control), kDefaultColumnWidth, {}});
  // Tells the owner, which for the grid means marking its cell links for an update and hooking up
  // the new editor.
  if (OnChange) OnChange();
  return GetCount() - 1;
}

void TrvcColumnHdrs::Clear() { columns_.clear(); }

TDefinedValue TrvcColumnHdrs::WriteHeaders() const {
  TDefinedValue lists;
  for (const TColumn& c : columns_) {
    std::vector<std::string>& list = lists.emplace_back();
    // The class name has to be the first line, as ReadHeaders creates the editor from it; the
    // lines after it are told apart by name.
    list.push_back(c.Editor->GetClassInfo().Name);
    list.push_back("ColumnWidth = " + std::to_string(c.Width));
    if (!c.Caption.empty()) list.push_back("ColumnCaption = " + c.Caption);
    WriteEditorProperties(*c.Editor, "", list, 0);
  }
  return lists;
}

void TrvcColumnHdrs::ReadHeaders(const TDefinedValue& lists, const std::string& owner) {
  // The new columns are gathered here and take the place of the old ones only at the end, so an
  // entry that raises leaves the present columns untouched.
  std::vector<TColumn> read;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const std::vector<std::string>& entry = lists[i];
    const std::string className = entry.empty() ? std::string() : Trim(entry[0]);
    const std::string where = owner + " column " + std::to_string(i) + " (" + className + ")";
    std::unique_ptr<TComponent> made = CreateSheetControl(className);
    auto* editor = dynamic_cast<TRvcControl*>(made.get());
    if (!editor) throw EPropertyError(where + ": the class " + className + " is not a sheet control");
    // Ownership passes to the column only after the cast has succeeded; when it fails, made still
    // frees the component.
    made.release();
    TColumn column{std::unique_ptr<TRvcControl>(editor), kDefaultColumnWidth, {}};
    for (std::size_t k = 1; k < entry.size(); ++k) {
      const std::string& line = entry[k];
      // Only the first "=" parts name from value, so a value may contain more of them. A line
      // without one is a name with an empty value.
      const std::size_t eq = line.find('=');
      const std::string name = Trim(line.substr(0, eq));
      const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
      if (SameText(name, "ColumnWidth")) {
        int width = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), width);
        // The whole value has to be a number: "64" passes, while "64px" and an empty value fail
        // the read.
        if (value.empty() || ec != std::errc() || end != value.data() + value.size())
          throw EPropertyError(where + ": the ColumnWidth " + value + " is not a number");
        column.Width = width;
      } else if (SameText(name, "ColumnCaption")) {
        column.Caption = value;
      } else {
        SetEditorProperty(*editor, name, value, where);
      }
    }
    read.push_back(std::move(column));
  }
  // The earlier editors are destroyed here, so pointers obtained from GetColumnControl or
  // GetColumnLink before the read are no longer valid.
  columns_ = std::move(read);
  if (OnChange) OnChange();
}

// Publishes no properties of its own; the columns are streamed by the grid's Headers property.
const TClassInfo& TrvcColumnHdrs::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TrvcColumnHdrs>("TrvcColumnHdrs", &TPersistent::StaticClassInfo()).Build();
  return info;
}

// --- the grid -------------------------------------------------------------------

TrvcGrid::TrvcGrid() {
  TabStop = true;
  // Set before the first column is added, so that its editor gets its call-backs as well.
  headers_.OnChange = [this] { HeadersChanged(); };
  headers_.AddColumn(std::make_unique<TRvcEdit>());
}

// The cell links carry this grid as their control, so they are released while its other members
// still exist.
TrvcGrid::~TrvcGrid() { cells_.clear(); }

void TrvcGrid::SetNumRows(int rows) {
  if (rows < 0 || rows > kMaxGridRows)
    throw ENorvError("A grid holds 0 to " + std::to_string(kMaxGridRows) + " rows, not " + std::to_string(rows) + ".");
  numRows_ = rows;
  // A pending Rebuild is kept, because it does more than Resize: it discards all cell links, while
  // Resize keeps those that still fit, together with their values.
  if (linkState_ != TLinkState::Rebuild) linkState_ = TLinkState::Resize;
}

void TrvcGrid::SetDynamicLinks(bool on) {
  // Setting the same mode again must not mark a rebuild, which would throw away the cell values.
  if (on == dynamicLinks_) return;
  dynamicLinks_ = on;
  linkState_ = TLinkState::Rebuild;
}

void TrvcGrid::HeadersChanged() {
  // Cell links are kept by column index, so a link already at an index stays and takes on the
  // identity of the column that now stands there.
  if (linkState_ != TLinkState::Rebuild) linkState_ = TLinkState::Resize;
  AttachEditors();
}

void TrvcGrid::PrepareColumns() {
  // The editors are parked before the links are rebuilt, so none stays placed over a cell whose
  // link is replaced.
  for (int c = 0; c < ColCount(); ++c) ParkEditor(*headers_.GetColumnControl(c));
  if (linkState_ != TLinkState::None) BuildLinks();
  AttachEditors();
}

void TrvcGrid::BuildLinks() {
  if (linkState_ == TLinkState::Rebuild) cells_.clear();
  cells_.resize(static_cast<std::size_t>(ColCount()));
  for (int c = 0; c < ColCount(); ++c) {
    auto& column = cells_[static_cast<std::size_t>(c)];
    column.resize(static_cast<std::size_t>(numRows_));
    for (int r = 0; r < numRows_; ++r) {
      auto& link = column[static_cast<std::size_t>(r)];
      // Only missing links are created, but all are initialised again, since the column's field,
      // the table or the start row may have changed.
      if (!link) link = std::make_unique<TRVLink>(this);
      InitCellLink(*link, c, r);
    }
  }
  linkState_ = TLinkState::None;
}

void TrvcGrid::InitCellLink(TRVLink& link, int column, int row) {
  link.SetDataTable(DataTable);
  // A column without a link leaves its cells with just the table and the change call-back.
  if (const TRVLink* source = headers_.GetColumnLink(column)) {
    link.SetDataOldName(source->DataOldName());
    link.SetDataType(source->DataType());
    link.SetDataSize(source->DataSize());
    link.XMLData = source->XMLData;
    link.XMLTagName = source->XMLTagName;
    // With dynamic links the cells of a column share one field name and differ by position: a
    // start row of 1 puts row index 2 at position 3.
    if (dynamicLinks_) {
      link.SetDataName(source->DataName());
      link.SetDataPosition(dataStartRow_ + row);
    } else {
      char number[16];
      // Otherwise each row is a field of its own with a counting suffix of at least three digits:
      // "Price" gives Price001 at row index 0 and Price1001 at row index 1000.
      std::snprintf(number, sizeof number, "%.3d", row + 1);
      link.SetDataName(source->DataName() + number);
      link.SetDataPosition(0);
    }
  }
  // The call-back remembers the indices and not the link. They stay right because a link never
  // changes its place in cells_.
  link.OnDataChange = [this, column, row](TRVLink*, const std::string&) { CellLinkChanged(column, row); };
}

TRVLink* TrvcGrid::GetCellLink(int column, int row) {
  // Every access passes through here, so changes that only set linkState_ take effect before a
  // link is used. Rows here count from 0 without the header, while Row counts the header as 0;
  // hence the Row - 1 in callers.
  if (linkState_ != TLinkState::None) BuildLinks();
  if (column < 0 || column >= static_cast<int>(cells_.size()) || row < 0 || row >= numRows_) return nullptr;
  return cells_[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)].get();
}

std::string TrvcGrid::FormatCellText(int column, int row) {
  TRVLink* link = GetCellLink(column, row);
  IRvcControlInterface* editor = GetRvcControlInterface(headers_.GetColumnControl(column));
  if (!link) return {};
  // The plain value stands as the text when the column's editor offers no control interface to
  // format it.
  std::string text = link->GetDataString();
  if (editor) editor->FormatData(link->GetDataString(), fkGridCell, text, 0);
  return text;
}

void TrvcGrid::ClearRow(int row) {
  for (int c = 0; c < ColCount(); ++c)
    if (TRVLink* link = GetCellLink(c, row)) link->SetData("");
}

void TrvcGrid::ClearRowsFrom(int row) {
  // A negative row counts as 0 and so clears the whole grid.
  for (int r = std::max(row, 0); r < numRows_; ++r) ClearRow(r);
}

void TrvcGrid::ClearColumn(int column) {
  for (int r = 0; r < numRows_; ++r)
    if (TRVLink* link = GetCellLink(column, r)) link->SetData("");
}

void TrvcGrid::ClearAll() {
  for (int c = 0; c < ColCount(); ++c) ClearColumn(c);
}

void TrvcGrid::CopyToColumn(int column, const std::string& value, bool existingRowsOnly) {
  for (int r = 0; r < numRows_; ++r) {
    // A row exists when any of its cells, not just the one in this column, holds more than blanks.
    if (existingRowsOnly && !RowHasData(r)) continue;
    if (TRVLink* link = GetCellLink(column, r)) link->SetData(value);
  }
}

bool TrvcGrid::RowHasData(int row) {
  for (int c = 0; c < ColCount(); ++c)
    if (TRVLink* link = GetCellLink(c, row); link && !Trim(link->GetDataString()).empty()) return true;
  return false;
}

// --- editors -----------------------------------------------------------------------

TGridRect TrvcGrid::CellRect(int column, int gridRow) const {
  // Grid row 0 is the header, and a line of one pixel follows each column and row. With a header
  // height of 20 and rows of 24, grid row 3 starts at 21 + 2 * 25 = 71.
  TGridRect r;
  for (int c = 0; c < column; ++c) r.Left += headers_.GetColumnWidth(c) + 1;
  r.Width = headers_.GetColumnWidth(column);
  r.Top = gridRow <= 0 ? 0 : HeaderHeight + 1 + (gridRow - 1) * (DefaultRowHeight + 1);
  r.Height = gridRow <= 0 ? HeaderHeight : DefaultRowHeight;
  return r;
}

TGridRect TrvcGrid::PlaceEditor(int column, int gridRow, bool move) {
  TRvcControl* editor = headers_.GetColumnControl(column);
  if (!editor) return {};
  const TGridRect cell = CellRect(column, gridRow);
  // A check mark is kept small near the middle of the cell. A cell of 64 by 24 has an inner area
  // of 62 by 22, so the mark is 20 wide and starts 20 into that area.
  if (dynamic_cast<TRvcDraw*>(editor)) {
    const TGridRect inner{cell.Left + 1, cell.Top + 1, cell.Width - 2, cell.Height - 2};
    editor->Width = (inner.Width - inner.Height) / 2;
    editor->Height = inner.Height;
    editor->Left = inner.Left + (inner.Width - inner.Height) / 2;
    if (move) editor->Top = inner.Top;
    return {editor->Left, inner.Top, editor->Width, editor->Height};
  }
  // The size is set in any case and the position only with move; the returned rectangle is the
  // place in this cell either way. The margins keep the editor inside the grid lines: in a cell 64
  // wide it covers 3 to 63.
  editor->Height = DefaultRowHeight - 3;
  editor->Width = cell.Width - 4;
  if (move) {
    editor->Left = cell.Left + 3;
    editor->Top = cell.Top + 2;
  }
  return {cell.Left + 3, cell.Top + 2, editor->Width, editor->Height};
}

void TrvcGrid::ParkEditors() {
  for (int c = 0; c < ColCount(); ++c)
    if (TRvcControl* editor = headers_.GetColumnControl(c); IsPlaced(*editor)) ParkEditor(*editor);
}

void TrvcGrid::LoadEditorFromCell(int column, int gridRow) {
  TRVLink* target = headers_.GetColumnLink(column);
  // Without a link of its own the editor has nowhere to take the cell's value, so such a column
  // raises here.
  if (!target) throw std::runtime_error("TrvcGrid - Could not get CtrlLink[" + std::to_string(column) + "]");
  TRVLink* cell = GetCellLink(column, gridRow - 1);
  // Cleared first, so nothing of the cell shown before remains, even when there is no cell link to
  // load from.
  target->ClearData();
  if (!cell) return;
  target->SetMasterData(cell->MasterData());
  target->SetData(cell->GetDataString());
  target->SetDefaultString(cell->DefaultString());
}

bool TrvcGrid::ShowEditor() {
  // Row 0 is the header and is never edited. In a grid without rows this refuses every row.
  if (!AllowEdit || Row < 1 || Row > numRows_ || Col < 0 || Col >= ColCount()) return false;
  PlaceEditor(Col, Row, true);
  // Packs the cell into one number, column in the upper part and grid row in the lower 16 bits:
  // column 2, row 5 gives 131077.
  headers_.GetColumnControl(Col)->Tag = (Col << 16) + Row;
  LoadEditorFromCell(Col, Row);
  return true;
}

void TrvcGrid::EditorDataChanged(TRvcControl* editor, const std::string& value) {
  // The cell is taken from where the editor stands and not from Col and Row, so the value goes to
  // the cell being edited.
  TRVLink* cell = GetCellLink(EditorColumn(*editor), EditorRow(*editor) - 1);
  if (!cell) return;
  cell->SetData(value);
  // Reports what the cell link gives back after the change, which can differ from the value the
  // editor passed.
  if (OnChangeData) OnChangeData(editor, cell->DataName(), cell->DataPosition(), cell->GetDataString());
  if (auto* list = dynamic_cast<TRvcPopupListEdit*>(editor)) {
    list->RVLink().SetData(value);
    list->Repaint();
  }
}

bool TrvcGrid::ClickCell(int column, int gridRow, int screenX, int screenY) {
  if (gridRow < 1 || gridRow > numRows_ || column < 0 || column >= ColCount()) return false;
  // Parked before Col and Row move on, so that the editor of the cell being left does not stay in
  // place.
  ParkEditors();
  Col = column, Row = gridRow;
  if (!ShowEditor()) return false;
  TRvcControl* editor = headers_.GetColumnControl(column);
  // A check mark and the list, multi-select and fragment editors receive this same click, so one
  // click both selects the cell and works its editor. Other editors are only shown.
  if (auto* mark = dynamic_cast<TRvcDraw*>(editor)) mark->Click();
  else if (dynamic_cast<TRvcPopupListEdit*>(editor) || dynamic_cast<TRvcMultiSelectEdit*>(editor) ||
           dynamic_cast<TRvcXmlFragmentEdit*>(editor))
    static_cast<TRvcEdit*>(editor)->Click(screenX, screenY);
  Repaint();
  return true;
}

std::string TrvcGrid::CopyCellText() {
  TRVLink* cell = GetCellLink(Col, Row - 1);
  auto* edit = dynamic_cast<TRvcEdit*>(headers_.GetColumnControl(Col));
  if (!cell || !edit) return {};
  // A barcode is copied as its stored value, while other edits give the text as they format it.
  // Columns whose editor is no TRvcEdit give ''.
  if (dynamic_cast<TRvcBarcodeEdit*>(edit)) return cell->GetDataString();
  return edit->FormatText(cell->GetDataString());
}

void TrvcGrid::AddressChosen(TRvcControl* editor, const TGUID& id) {
  ParkEditors();
  EditorDataChanged(editor, GUIDToString(id));
}

void TrvcGrid::CellLinkChanged(int column, int) {
  TRvcControl* editor = headers_.GetColumnControl(column);
  // Any changed cell of the column reloads the editor from the row where it stands, so the changed
  // row does not matter. The test for a column link avoids the exception in LoadEditorFromCell.
  if (editor && IsPlaced(*editor) && EditorColumn(*editor) == column && headers_.GetColumnLink(column))
    LoadEditorFromCell(column, EditorRow(*editor));
  Repaint();
}

void TrvcGrid::TabMove(bool shift) {
  // Moves through the cells row by row and wraps at both ends: with 3 columns and 5 rows, Tab at
  // column 2, row 5 goes to column 0, row 1, and Shift+Tab goes back. Without rows, ShowEditor
  // refuses whatever row results.
  ParkEditors();
  if (!shift) {
    if (++Col >= ColCount()) {
      Col = 0;
      if (++Row > numRows_) Row = 1;
    }
  } else if (--Col < 0) {
    Col = ColCount() - 1;
    if (--Row < 1) Row = numRows_;
  }
  ShowEditor();
}

void TrvcGrid::ArrowMove(bool up) {
  ParkEditors();
  // Stops at the first and last row and does not wrap as TabMove does; the editor is shown again
  // even when the row stays.
  if (up && Row > 1) --Row;
  if (!up && Row < numRows_) ++Row;
  ShowEditor();
}

void TrvcGrid::AttachEditors() {
  // Runs after each change of the columns. The call-backs are assigned, not added, so repeating
  // this for an editor already hooked up does no harm.
  for (int c = 0; c < ColCount(); ++c) {
    TRvcControl* editor = headers_.GetColumnControl(c);
    editor->TabStop = false;
    if (auto* edit = dynamic_cast<TRvcEdit*>(editor)) {
      edit->WantTabs = true;
      edit->OnChangeData = [this](TRvcEdit* e, const std::string&, int, const std::string& v) { EditorDataChanged(e, v); };
      // Leaving the edit parks it; the value has already gone to the cell through OnChangeData.
      edit->OnExit = [this](TRvcEdit* e) { ParkEditor(*e); };
      edit->OnBuildPopupMenu = [this](TRvcEdit* e, TRVPopupMenu& menu, bool& handled) {
        BuildEditorPopup(e, menu, handled);
      };
    } else if (auto* mark = dynamic_cast<TRvcDraw*>(editor)) {
      mark->OnChangeData = [this](TRvcDraw* d, const std::string&, int, const std::string& v) { EditorDataChanged(d, v); };
    } else if (auto* label = dynamic_cast<TrvcEnterpriseAddressLabel*>(editor)) {
      // The sender is the address grid, so the label is captured to tell which column was meant.
      label->OnAddressChosen = [this, label](TrvcAddressGrid*, const TRVAddressInfo& address, bool& handled) {
        handled = true;
        AddressChosen(label, address.ID);
      };
    }
  }
}

// --- the context menu ----------------------------------------------------------------

void TrvcGrid::BuildEditorPopup(TPersistent* editor, TRVPopupMenu& menu, bool& handled) {
  handled = true;
  // The grid commands act on the cell the menu is for: the selected one.
  HoverCol = Col;
  HoverRow = Row;
  menu.BuildFor(editor, GetCellLink(Col, Row - 1), Col);
}

bool TrvcGrid::BuildCellPopup() {
  // The header row has no menu. Here the grid itself stands as the menu's editor, where an open
  // edit passes itself.
  if (!AllowEdit || Row < 1 || Col < 0 || Col >= ColCount()) return false;
  bool handled = false;
  BuildEditorPopup(this, popupMenu_, handled);
  return true;
}

// --- state -------------------------------------------------------------------------

void TrvcGrid::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  AllowEdit = !locked;
  for (int c = 0; c < ColCount(); ++c)
    if (IRvcControlInterface* editor = GetRvcControlInterface(headers_.GetColumnControl(c))) editor->SetLocked(locked);
  Repaint();
}

void TrvcGrid::SetReadOnly(bool readOnly) {
  if (readOnly == ReadOnly) return;
  ReadOnly = readOnly;
  AllowEdit = !readOnly;
  for (int c = 0; c < ColCount(); ++c) {
    TRvcControl* editor = headers_.GetColumnControl(c);
    // An edit whose own options make it read-only stays so when the grid becomes writable again.
    if (auto* edit = dynamic_cast<TRvcEdit*>(editor)) edit->ReadOnly = readOnly || (edit->Options() & soReadOnly);
    else if (auto* mark = dynamic_cast<TRvcDraw*>(editor)) mark->ReadOnly = readOnly;
  }
  Repaint();
}

TColor TrvcGrid::CellBackground(int column) const {
  // Locked and read-only come before any column colour, so the whole grid shows its state.
  if (locked_ || ReadOnly) return kLockedCellColor;
  TRvcControl* editor = headers_.GetColumnControl(column);
  if (dynamic_cast<TRvcEdit*>(editor) || dynamic_cast<TRvcDraw*>(editor)) return editor->Color;
  return clCream;
}

// --- IRvcControlInterface -------------------------------------------------------------

void TrvcGrid::FormatData(const std::string& value, int kind, std::string& text, int index) {
  // index is the column here; text stays as passed when that column has no editor to format it.
  if (IRvcControlInterface* editor = GetRvcControlInterface(headers_.GetColumnControl(index)))
    editor->FormatData(value, kind, text, 0);
}

void TrvcGrid::GetCurrentData(int, std::string& data) {
  // The index argument is not used: the current data is that of the selected cell.
  TRVLink* link = GetCellLink(Col, Row - 1);
  data = link ? link->GetDataString() : std::string();
}

void TrvcGrid::ChangeData(TRVLink* link, const std::string& value) {
  // The link is matched by address. One that is not among the cells leaves -1, which finds no
  // editor; then, as for a column whose editor is no TRvcEdit, nothing is stored and only
  // OnChangeData is told.
  int column = -1;
  for (int c = 0; c < static_cast<int>(cells_.size()) && column < 0; ++c)
    for (const auto& cell : cells_[static_cast<std::size_t>(c)])
      if (cell.get() == link) column = c;
  auto* edit = dynamic_cast<TRvcEdit*>(headers_.GetColumnControl(column));
  if (edit) {
    edit->RVLink().SetData(value);
    link->SetData(value);
  }
  if (OnChangeData)
    OnChangeData(edit ? static_cast<TPersistent*>(edit) : this, link->DataName(), link->DataPosition(), value);
  Repaint();
}

void TrvcGrid::ChangeDefault(TRVLink* link, const std::string& value) {
  ParkEditors();
  // The grid stores no default itself; the handler decides what becomes of it.
  if (OnChangeDefault) OnChangeDefault(this, link->DataName(), link->DataPosition(), value);
  Repaint();
}

void TrvcGrid::ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) {
  if (OnApplyDefault) OnApplyDefault(link, value, text);
}

void TrvcGrid::Repaint() {
  // One cell with Notify off holds back the repaint, so a fill made with notification off does not
  // repaint for every value. Whoever switches it on again has to ask for the repaint.
  for (const auto& column : cells_)
    for (const auto& cell : column)
      if (cell && !cell->Notify()) return;
  if (OnRepaint) OnRepaint(this);
}

TRvcControlTraits TrvcGrid::GetControlTraits() const {
  TRvcControlTraits t;
  t.TabStop = TabStop;
  t.TabOrder = TabOrder;
  return t;
}

namespace {
const TEnumInfo& ScrollStyleEnumInfo() {
  static const TEnumInfo info{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
  return info;
}
}  // namespace

const TClassInfo& TrvcGrid::StaticClassInfo() {
  // DataStartRow, NumRows, HeaderHeight, DynamicLinks and FixedColor are
  // always written (FixedColor too, so clBtnFace survives a save).
  static const TClassInfo info =
      TClassBuilder<TrvcGrid>("TrvcGrid", &TRvcControl::StaticClassInfo())
          .Boolean("TabStop", static_cast<bool TrvcGrid::*>(&TrvcGrid::TabStop), true)
          .String("DataTable", &TrvcGrid::DataTable, std::string())
          .OrdinalAccess(
              "DataStartRow", TPropKind::pkInteger, [](const TrvcGrid& g) { return g.DataStartRow(); },
              [](TrvcGrid& g, std::int64_t v) { g.SetDataStartRow(static_cast<int>(std::clamp<std::int64_t>(v, -1, 1 << 30))); })
          .OrdinalAccess(
              "NumRows", TPropKind::pkInteger, [](const TrvcGrid& g) { return g.NumRows(); },
              [](TrvcGrid& g, std::int64_t v) {
                try {
                  // The clamp comes before the cast, which could otherwise turn 4294967301 into a
                  // harmless looking 5. Negative numbers become -1, which SetNumRows refuses.
                  g.SetNumRows(static_cast<int>(std::clamp<std::int64_t>(v, -1, INT32_MAX)));
                } catch (const ENorvError& e) {
                  // Turned into the error type that property reading uses, with the message kept.
                  throw EPropertyError(e.what());
                }
              })
          .Integer("HeaderHeight", &TrvcGrid::HeaderHeight)
          .OrdinalAccess(
              "DynamicLinks", TPropKind::pkEnum, [](const TrvcGrid& g) { return g.DynamicLinks(); },
              [](TrvcGrid& g, std::int64_t v) { g.SetDynamicLinks(v != 0); }, &BooleanEnumInfo())
          .Integer("FixedColor", &TrvcGrid::FixedColor)
          .Idents(ColorIdents())
          .Integer("DefaultRowHeight", &TrvcGrid::DefaultRowHeight, 24)
          .Enum("ScrollBars", &TrvcGrid::ScrollBars, ScrollStyleEnumInfo(), TScrollStyle::ssBoth)
          .Defined(
              "Headers", [](const TrvcGrid& g) { return g.headers_.WriteHeaders(); },
              [](TrvcGrid& g, TDefinedValue v) { g.headers_.ReadHeaders(v, g.Name.empty() ? "TrvcGrid" : g.Name); })
          .Creatable()
          .Build();
  return info;
}

}  // namespace rv
