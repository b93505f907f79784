// TrvcGrid: the sheet control that shows a table of linked fields, a
// header row and NumRows data rows, every data cell bound to a field by a
// TRVLink of its own.  Each column owns one editor control of the sheet's
// control family (an edit, a check mark or an address label); that editor
// is the only editor and painter of its column: to edit or paint a cell it
// is loaded with the cell's values and placed over it.  This is the model:
// cells, columns, editor placement and the cell moves of the keys are
// numbers the view reads and feeds in.
//
// The columns stream as the defined property "Headers": per column the
// editor's class name, "ColumnWidth = n", "ColumnCaption = ..." and one
// "path = value" line per published editor property not at its default.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVPopupMenu.h"

namespace rv {

constexpr int kMaxGridRows = 32766;  // EditorRow is a signed 16-bit number
constexpr int kDefaultColumnWidth = 120;
constexpr char kHeaderLineBreak = '\x1E';

class TrvcColumnHdrs : public TPersistent {
public:
  struct TColumn {
    std::unique_ptr<TRvcControl> Editor;
    int Width = kDefaultColumnWidth;
    std::string Caption;
  };

  int GetCount() const { return static_cast<int>(columns_.size()); }
  TRvcControl* GetColumnControl(int index) const;
  int GetColumnWidth(int index) const;
  std::string GetColumnCaption(int index) const;
  void SetColumnWidth(int index, int width);
  void SetColumnCaption(int index, const std::string& caption);
  // The editor's RVLink, else its CompanyLink, else nullptr (also past the
  // last column).
  TRVLink* GetColumnLink(int index) const;
  int AddColumn(std::unique_ptr<TRvcControl> control);
  void Clear();

  // The "Headers" lists, and reading them back (EPropertyError for an
  // unknown class, a bad width or a path through no object property; a
  // bad last property is traced and skipped).  owner names the grid in
  // errors.
  TDefinedValue WriteHeaders() const;
  void ReadHeaders(const TDefinedValue& lists, const std::string& owner);

  std::function<void()> OnChange;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  std::vector<TColumn> columns_;
};

struct TGridRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum class TScrollStyle : int { ssNone = 0, ssHorizontal = 1, ssVertical = 2, ssBoth = 3 };

class TrvcGrid : public TRvcControl, public IRvcControlInterface {
public:
  using TRvcOnChangeData =
      std::function<void(TPersistent* sender, const std::string& dataName, int position, const std::string& data)>;

  TrvcGrid();
  ~TrvcGrid() override;

  // --- published --------------------------------------------------------
  std::string DataTable;
  int DataStartRow() const { return dataStartRow_; }
  void SetDataStartRow(int row) { dataStartRow_ = row < 1 ? 1 : row; }
  int NumRows() const { return numRows_; }
  // 0 leaves the header row alone; above kMaxGridRows raises ENorvError.
  void SetNumRows(int rows);
  int HeaderHeight = 20;
  bool DynamicLinks() const { return dynamicLinks_; }
  void SetDynamicLinks(bool on);
  TColor FixedColor = clMoneyGreen;
  int DefaultRowHeight = 24;
  TScrollStyle ScrollBars = TScrollStyle::ssBoth;
  TrvcColumnHdrs& RVColumnHdrs() { return headers_; }
  const TrvcColumnHdrs& RVColumnHdrs() const { return headers_; }
  int HoverCol = -1, HoverRow = -1;

  // --- cells ---------------------------------------------------------------
  int ColCount() const { return headers_.GetCount(); }
  int RowCount() const { return numRows_ + 1; }
  // Builds the links when a build is pending (window creation).
  void PrepareColumns();
  // Row is the 0-based data row; nullptr outside the grid.
  TRVLink* GetCellLink(int column, int row);
  std::string FormatCellText(int column, int row);
  void ClearRow(int row);
  void ClearRowsFrom(int row);
  void ClearColumn(int column);
  void ClearAll();
  void CopyToColumn(int column, const std::string& value, bool existingRowsOnly);
  bool RowHasData(int row);

  // --- the editors ----------------------------------------------------------
  // Grid coordinates: row 0 is the header.
  int Col = 0, Row = 1;
  bool AllowEdit = true;
  TGridRect CellRect(int column, int gridRow) const;
  TGridRect PlaceEditor(int column, int gridRow, bool move);
  static int EditorColumn(const TRvcControl& editor) { return editor.Tag >> 16; }
  static int EditorRow(const TRvcControl& editor) { return static_cast<std::int16_t>(editor.Tag & 0xFFFF); }
  bool IsPlaced(const TRvcControl& editor) const { return editor.Top >= 0; }
  void ParkEditors();
  // Raises std::runtime_error "TrvcGrid - Could not get CtrlLink[n]".
  void LoadEditorFromCell(int column, int gridRow);
  // Places and loads the current cell's editor; false when editing is off.
  bool ShowEditor();
  void EditorDataChanged(TRvcControl* editor, const std::string& value);
  void AddressChosen(TRvcControl* editor, const TGUID& id);
  // A left click on a data cell: selects it, opens its editor, and clicks
  // the editors that act at once (a check mark toggles, a list or a
  // check-list, fabric or point-form dialog opens).  False when editing is
  // off or the cell is no data cell.
  bool ClickCell(int column, int gridRow, int screenX, int screenY);
  // What Ctrl+C copies of the selected cell: a bar code's raw value, another
  // edit's shown text, nothing for other editors.
  std::string CopyCellText();
  // Tab on the last cell of the grid itself leaves the grid.
  bool TabLeavesGrid() const { return Col == ColCount() - 1 && Row == numRows_; }
  // Key moves: Tab (with Shift back), the arrows; answer the new cell.
  void TabMove(bool shift);
  void ArrowMove(bool up);

  // --- the context menu ------------------------------------------------------
  // The menu of the selected cell: its field items and the grid commands.
  // A right click on the grid builds it here (false, and no menu, while
  // editing is off); an edit editor's menu is built the same way into its
  // own menu (the editors' OnBuildPopupMenu).
  bool BuildCellPopup();
  void BuildEditorPopup(TPersistent* editor, TRVPopupMenu& menu, bool& handled);
  TRVPopupMenu& PopupMenu() { return popupMenu_; }

  // --- state ------------------------------------------------------------
  bool Locked() const { return locked_; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return ReadOnly; }
  TColor CellBackground(int column) const;

  TRvcOnChangeData OnChangeData;
  TRvcOnChangeData OnChangeDefault;
  std::function<void(TRVLink*, const std::string& value, const std::string& text)> OnApplyDefault;
  std::function<void(TrvcGrid*)> OnRepaint;

  // --- IRvcControlInterface -----------------------------------------------
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  void GetCurrentData(int index, std::string& data) override;
  void ChangeData(TRVLink* link, const std::string& value) override;
  void ChangeDefault(TRVLink* link, const std::string& value) override;
  void ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) override;
  bool GetReadOnly() override { return false; }
  TRVLink* GetLink(int column, int row) override { return GetCellLink(column, row); }
  void CommitEdit() override {}
  void SetLocked(bool locked) override;
  bool GetLocked() override { return locked_; }
  void Repaint() override;
  TRvcControlTraits GetControlTraits() const override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  enum class TLinkState { None, Rebuild, Resize };
  void BuildLinks();
  void InitCellLink(TRVLink& link, int column, int row);
  void CellLinkChanged(int column, int row);
  void AttachEditors();
  void HeadersChanged();
  void ParkEditor(TRvcControl& editor) const { editor.Top = -DefaultRowHeight - 10; }

  int dataStartRow_ = 1;
  int numRows_ = 1;
  bool dynamicLinks_ = true;
  bool locked_ = false;
  TLinkState linkState_ = TLinkState::Rebuild;
  TrvcColumnHdrs headers_;
  std::vector<std::vector<std::unique_ptr<TRVLink>>> cells_;  // [column][row]
  TRVPopupMenu popupMenu_;
};

}  // namespace rv
