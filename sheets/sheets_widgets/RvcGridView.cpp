/*
 * Shows a sheet grid model as a scroll area and turns keys, mouse and focus into calls on that
 * model. One child widget holds the header and all cells and moves as a whole under the scroll
 * bars; the editor widgets, at most one per column, are its children. A column has a single editor
 * model, so painting borrows it: each cell is loaded into it, drawn, and its own value put back.
 * Moving to another cell parks the editors first, then changes Col and Row, then may open the
 * editor there. Grid row 0 is the header and data rows start at 1, while cell links count from 0.
 */
#include "sheets/sheets_widgets/RvcGridView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "core/base/DebugTrace.h"
#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/sheets_widgets/AddressViews.h"
#include "sheets/sheets_widgets/ControlPaint.h"
#include "sheets/sheets_widgets/ModelErrors.h"
#include "sheets/sheets_widgets/PopupMenuView.h"
#include "sheets/sheets_widgets/RVPageView.h"
#include "sheets/sheets_widgets/RvcDrawView.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "sheets/sheets_widgets/SheetFonts.h"

namespace rv {

namespace {

constexpr int kMarkerInset = 2;
constexpr int kTextMargin = 2;
const QColor kGridLineColor(0xA0, 0xA0, 0xA0);

QRect ToRect(const TGridRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

// Models break lines with CR LF, widgets with "\n".
QString ShownText(const std::string& text) { return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// A header caption: the two characters "\" and "n" break the line.
QString CaptionText(const std::string& caption) { return ToQString(caption).replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

// QRect::right() is the last pixel inside, hence the + 1. For a cell with left 100 and width 50,
// right() is 149, so a marker on the right ends where pixel 148 begins, two pixels short of the
// cell's edge.
void PaintMarker(QPainter& painter, const QRect& cell, bool onLeft, const QColor& background) {
  const int left = onLeft ? cell.left() + kMarkerInset : cell.right() + 1 - kMarkerInset - kPopupMarkerSize;
  PaintPopupMarker(painter, QPoint(left, cell.top() + kMarkerInset), background);
}

// The repaint notices of an editor's model, off while the grid paints with
// it (the widget of the editor must not follow the cells it paints).
class TRepaintsOff {
public:
  // Swapping with an empty member both silences the notice and keeps the handler for the
  // destructor. At most one of the three pairs is filled; an editor of another kind, or null,
  // leaves all of them empty and the guard does nothing.
  explicit TRepaintsOff(TRvcControl* editor) {
    if (auto* edit = dynamic_cast<TRvcEdit*>(editor)) std::swap(edit_, edit->OnRepaint), editEditor_ = edit;
    else if (auto* mark = dynamic_cast<TRvcDraw*>(editor)) std::swap(mark_, mark->OnRepaint), markEditor_ = mark;
    else if (auto* address = dynamic_cast<TrvcAddressGrid*>(editor))
      std::swap(address_, address->OnRepaint), addressEditor_ = address;
  }
  // Handlers come back when the scope ends, also by an exception. PaintCell declares its guard
  // before it changes the editor, so its restoring of the value and selection still runs silently.
  ~TRepaintsOff() {
    if (editEditor_) editEditor_->OnRepaint = std::move(edit_);
    if (markEditor_) markEditor_->OnRepaint = std::move(mark_);
    if (addressEditor_) addressEditor_->OnRepaint = std::move(address_);
  }
  // A copy would hand back the same handler twice, the second time overwriting it with a
  // moved-from one.
  TRepaintsOff(const TRepaintsOff&) = delete;
  TRepaintsOff& operator=(const TRepaintsOff&) = delete;

private:
  std::function<void(TRvcEdit*)> edit_;
  std::function<void(TRvcDraw*)> mark_;
  std::function<void(TrvcAddressGrid*)> address_;
  TRvcEdit* editEditor_ = nullptr;
  TRvcDraw* markEditor_ = nullptr;
  TrvcAddressGrid* addressEditor_ = nullptr;
};

}  // namespace

// The cells: painted by the grid view, their mouse handed to it.
class TGridCells : public QWidget {
public:
  explicit TGridCells(TrvcGridView& owner) : QWidget(owner.viewport()), owner_(owner) {
    setObjectName(QStringLiteral("GridCells"));
    // Without tracking, moves arrive only while a button is held, and the hints of the cells would
    // not follow the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so PaintCells has to cover the whole
    // area it is given; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    owner_.PaintCells(painter, event->rect());
  }
  void mousePressEvent(QMouseEvent* event) override { owner_.CellsPressed(event); }
  void mouseMoveEvent(QMouseEvent* event) override { owner_.CellsMoved(event); }

private:
  TrvcGridView& owner_;
};

// The repaint handler is connected only after the editors exist, and the closing Refresh brings
// geometry, scroll bars and editors in line with the model. The model is held by reference and
// must outlive the view.
TrvcGridView::TrvcGridView(TrvcGrid& model, QWidget* parent) : QAbstractScrollArea(parent), model_(model) {
  setObjectName(ToQString(model.Name));
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  cells_ = new TGridCells(*this);
  OnExecMenu = [this](const TRVPopupMenu& menu, const QPoint& at) { return ExecPopupMenu(menu, at, this); };
  Run([&] { model_.PrepareColumns(); });
  MakeEditors();
  model_.OnRepaint = [this](TrvcGrid*) {
    // Painting loads cells into the editor models, which can make the grid model ask for a
    // repaint. Following that would sync the editor widgets to a cell merely being painted and
    // schedule one paint after another.
    if (painting_) return;
    SyncEditors();
    cells_->update();
  };
  Refresh();
}

// The handler captures this view, so it must not stay in the model after the view is gone.
TrvcGridView::~TrvcGridView() { model_.OnRepaint = nullptr; }

// Runs a model call with its errors shown to the user. Callers that need the result treat false as
// failure and leave their own output variables at the initial values.
bool TrvcGridView::Run(const std::function<void()>& operation) { return RunShowingErrors(model_.Environment(), operation); }

void TrvcGridView::MakeEditors() {
  const TrvcColumnHdrs& headers = model_.RVColumnHdrs();
  for (int c = 0; c < headers.GetCount(); ++c) {
    TRvcControl* editor = headers.GetColumnControl(c);
    editor->SetEnvironment(model_.Environment());
    QWidget* view = editor ? MakeControlView(*editor, cells_) : nullptr;
    if (view) {
      // The filter lets EditorKey take Enter, Tab and the arrows before the editor widget handles
      // them itself.
      view->installEventFilter(this);
      // Click focus keeps the editors out of the Tab chain; moving between cells by Tab goes
      // through EditorKey or focusNextPrevChild instead.
      view->setFocusPolicy(Qt::ClickFocus);
    }
    // A column without a widget still gets a null entry, so that the index in editors_ is the
    // column number. EditorView and eventFilter rely on this.
    editors_.push_back(view);
  }
}

QWidget* TrvcGridView::EditorView(int column) const {
  return column >= 0 && column < static_cast<int>(editors_.size()) ? editors_[static_cast<std::size_t>(column)] : nullptr;
}

// Pulls the state of each editor model into its widget. Needed after every step that places, parks
// or changes editors, since the grid does not set the widgets' bounds or visibility itself.
void TrvcGridView::SyncEditors() {
  for (QWidget* view : editors_)
    if (IRvcControlView* control = AsControlView(view)) control->Refresh();
}

// Reads everything back from the model and may be called at any time. Geometry, tool tip and
// visibility are set only when they differ, which avoids needless resize and show events.
void TrvcGridView::Refresh() {
  const QRect bounds(model_.Left, model_.Top, model_.Width, model_.Height);
  if (geometry() != bounds) setGeometry(bounds);
  const auto bars = static_cast<int>(model_.ScrollBars);
  setHorizontalScrollBarPolicy(bars & static_cast<int>(TScrollStyle::ssHorizontal) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(bars & static_cast<int>(TScrollStyle::ssVertical) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  const QString tip = model_.ShowHint ? ToQString(model_.Hint) : QString();
  if (toolTip() != tip) setToolTip(tip);
  // isHidden() tells only whether this widget itself was hidden; isVisible() would also be false
  // under a hidden parent and cause a pointless setVisible. The two values being equal means they
  // disagree.
  if (isHidden() == model_.Visible) setVisible(model_.Visible);
  const int columns = model_.ColCount();
  const TGridRect last = model_.CellRect(std::max(columns - 1, 0), model_.NumRows());
  // The extra pixel leaves room for the closing grid line: a last cell at left 300 with width 80
  // gives a width of 381. Without columns the width is 0.
  cells_->resize(columns > 0 ? last.Left + last.Width + 1 : 0, last.Top + last.Height + 1);
  UpdateScrollBars();
  SyncEditors();
  cells_->update();
}

void TrvcGridView::UpdateScrollBars() {
  const QSize area = viewport()->size();
  // Cells 500 wide in a viewport of 300 give the range 0 to 200; cells that fit give 0 to 0.
  // Setting the range may clamp the current value, so the move at the end reads the values
  // afterwards.
  horizontalScrollBar()->setRange(0, std::max(cells_->width() - area.width(), 0));
  horizontalScrollBar()->setPageStep(area.width());
  verticalScrollBar()->setRange(0, std::max(cells_->height() - area.height(), 0));
  verticalScrollBar()->setPageStep(area.height());
  verticalScrollBar()->setSingleStep(model_.DefaultRowHeight + 1);
  cells_->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void TrvcGridView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// The deltas are ignored: the position follows from the absolute bar values, so it cannot drift.
// The header is part of the moved widget and scrolls away with the rows.
void TrvcGridView::scrollContentsBy(int, int) { cells_->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value()); }

QRect TrvcGridView::CellRect(int column, int gridRow) const { return ToRect(model_.CellRect(column, gridRow)); }

// Takes a point in the coordinates of the cells widget. The line to the right of a cell counts as
// that cell, and the line below a row as that row. On false the outputs may be partly set, so
// callers must not use them.
bool TrvcGridView::CellAt(const QPoint& point, int& column, int& gridRow) const {
  column = -1;
  for (int c = 0; c < model_.ColCount(); ++c) {
    const QRect cell = CellRect(c, 0);
    if (point.x() >= cell.left() && point.x() <= cell.right() + 1) {
      column = c;
      break;
    }
  }
  if (column < 0 || point.y() < 0) return false;
  if (point.y() <= model_.HeaderHeight) {
    gridRow = 0;
    return true;
  }
  // A row takes its height plus one line. With a header of 30 and rows of 20, y 31 to 51 give row
  // 1 and y 52 gives 1 + 21 / 21 = 2.
  gridRow = 1 + (point.y() - model_.HeaderHeight - 1) / (model_.DefaultRowHeight + 1);
  return gridRow <= model_.NumRows();
}

// --- painting ------------------------------------------------------------------------

void TrvcGridView::PaintCells(QPainter& painter, const QRect& area) {
  painting_ = true;
  // The area is filled with the line colour first and the cells are painted over it; the gaps left
  // between them are the grid lines.
  painter.fillRect(area, kGridLineColor);
  // Only rows touching the area are painted. With a header of 30 and rows of 20, an area from y 73
  // to 100 gives 1 + 42 / 21 = 3 and 1 + 69 / 21 = 4. An area starting in the header gives 1 or
  // less, which max raises to 1.
  const int first = std::max(1, 1 + (area.top() - model_.HeaderHeight - 1) / (model_.DefaultRowHeight + 1));
  const int last = std::min(model_.NumRows(), 1 + (area.bottom() - model_.HeaderHeight - 1) / (model_.DefaultRowHeight + 1));
  for (int c = 0; c < model_.ColCount(); ++c) {
    const QRect header = CellRect(c, 0);
    if (header.left() > area.right() || header.right() < area.left()) continue;
    if (area.top() <= header.bottom()) PaintHeader(painter, c);
    for (int r = first; r <= last; ++r) PaintCell(painter, c, r);
  }
  painting_ = false;
}

void TrvcGridView::PaintHeader(QPainter& painter, int column) {
  const QRect cell = CellRect(column, 0);
  painter.fillRect(cell, ShownColor(model_.FixedColor));
  painter.setPen(Qt::black);
  painter.setFont(SheetFont(model_.Font, model_.Environment().PixelsPerInchY));
  // Each line centred, the block of lines centred vertically.
  painter.drawText(cell, Qt::AlignCenter, CaptionText(model_.RVColumnHdrs().GetColumnCaption(column)));
}

// Three cases: a column without a link stays blank and is reported once, an edit now placed in a
// cell is left untouched and its cells are drawn from formatted values, and otherwise the column's
// editor is loaded with the cell, drawn and restored.
void TrvcGridView::PaintCell(QPainter& painter, int column, int gridRow) {
  TRvcControl* editor = model_.RVColumnHdrs().GetColumnControl(column);
  TRVLink* link = model_.RVColumnHdrs().GetColumnLink(column);
  const QRect cell = CellRect(column, gridRow);
  const QColor background = ShownColor(model_.CellBackground(column));
  painter.fillRect(cell, background);
  if (!editor) return;
  auto* edit = dynamic_cast<TRvcEdit*>(editor);
  if (!link) {
    // Shown once; the grid stays usable.
    if (!toldMissingLink_) {
      // The flag is set before the timer fires, so the other cells of this same paint queue no
      // further reports. The failing load runs from the event loop because a message must not open
      // inside a paint event; the guarded pointer covers the view going away meanwhile.
      toldMissingLink_ = true;
      QPointer<TrvcGridView> self(this);
      QTimer::singleShot(0, this, [self, column] {
        if (self) self->Run([&] { self->model_.LoadEditorFromCell(column, 1); });
      });
    }
    return;
  }
  if (edit && model_.IsPlaced(*edit)) {
    // The editor that is being edited keeps what the user typed: the other
    // cells of its column are drawn from their formatted values.
    TRVLink* value = model_.GetCellLink(column, gridRow - 1);
    painter.setFont(SheetFont(edit->Font, model_.Environment().PixelsPerInchY));
    painter.setPen(ShownColor(edit->Font.Color));
    painter.drawText(ToRect(model_.PlaceEditor(column, gridRow, false)).adjusted(kTextMargin, 0, -kTextMargin, 0),
                     ShownAlignment(edit->Alignment) | Qt::AlignVCenter | Qt::TextSingleLine,
                     value ? ShownText(edit->FormatText(value->GetDataString())) : QString());
    return;
  }
  TRepaintsOff quiet(editor);
  // The column's value, master data and selection are kept here, as loading a cell overwrites
  // them. Every way out of the loading below must pass the restoring at the end of this method.
  const std::string keptValue = link->GetDataString();
  const std::string keptMaster = link->MasterData();
  const int keptStart = edit ? edit->SelStart() : 0;
  const int keptLength = edit ? edit->SelLength() : 0;
  // The selection is collapsed while the texts of other cells pass through the editor; its length
  // comes back with the kept value.
  if (edit) edit->SetSelection(keptStart, 0);
  try {
    // Loading must come before the colour, font and alignment are read, as these may depend on the
    // cell's value.
    model_.LoadEditorFromCell(column, gridRow);
    const QRect place = ToRect(model_.PlaceEditor(column, gridRow, false));
    // The editor's colour after loading (its compare state), unless locked.
    const QColor shown = model_.Locked() || model_.IsReadOnly() ? background : ShownColor(model_.CellBackground(column));
    painter.fillRect(cell, shown);
    if (edit) {
      painter.setFont(SheetFont(edit->Font, model_.Environment().PixelsPerInchY));
      painter.setPen(ShownColor(edit->Font.Color));
      painter.drawText(place.adjusted(kTextMargin, 0, -kTextMargin, 0),
                       ShownAlignment(edit->Alignment) | Qt::AlignVCenter | Qt::TextSingleLine, ShownText(edit->Text()));
      if (edit->ShowPopupMarker) PaintMarker(painter, cell, edit->Alignment == TRvcAlignment::RightJustify, shown);
    } else if (auto* mark = dynamic_cast<TRvcDraw*>(editor)) {
      painter.save();
      painter.translate(place.topLeft());
      PaintCheckMark(painter, mark->PaintGeometry(), place.width(), place.height());
      painter.restore();
    } else if (auto* label = dynamic_cast<TrvcEnterpriseAddressLabel*>(editor)) {
      painter.setFont(SheetFont(label->Font, model_.Environment().PixelsPerInchY));
      painter.setPen(Qt::black);
      painter.drawText(place.adjusted(kTextMargin, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       ToQString(label->GetAddressLine()));
      if (!label->FixedData()) PaintMarker(painter, cell, false, shown);
    }
  } catch (const std::exception& e) {
    Norv_DebugStr(std::string("TrvcGrid: a cell could not be painted: ") + e.what());
  }
  link->SetMasterData(keptMaster);
  link->SetData(keptValue);
  if (edit) edit->SetSelection(keptStart, keptLength);
}

// --- editing ---------------------------------------------------------------------------

bool TrvcGridView::ShowEditor() {
  bool shown = false;
  if (!Run([&] { shown = model_.ShowEditor(); }) || !shown) return false;
  // The widget must have its new bounds and visibility before it is scrolled to and given the
  // focus.
  SyncEditors();
  ScrollCellIntoView();
  TRvcControl* editor = model_.RVColumnHdrs().GetColumnControl(model_.Col);
  editor->ShowHint = false;
  QWidget* view = EditorView(model_.Col);
  if (!view) return true;
  if (auto* edit = dynamic_cast<TRvcEdit*>(editor)) {
    // The whole text is selected, so that typing replaces it. The selection is set in the model
    // and the widget refreshed from it, as the widget takes its selection from there.
    edit->SetSelection(0, static_cast<int>(edit->Text().size()));
    AsControlView(view)->Refresh();
  }
  if (!view->hasFocus()) view->setFocus(Qt::OtherFocusReason);
  return true;
}

void TrvcGridView::ParkEditors() {
  // The placed editors are noted before parking, since afterwards IsPlaced no longer tells which
  // ones were in use and whose pop-up may need closing.
  std::vector<int> placed;
  for (int c = 0; c < model_.ColCount(); ++c)
    if (TRvcControl* editor = model_.RVColumnHdrs().GetColumnControl(c); editor && model_.IsPlaced(*editor)) placed.push_back(c);
  model_.ParkEditors();
  // The cancel mode: an open pop-up of a parked editor closes and commits.
  for (int c : placed) {
    QWidget* view = EditorView(c);
    if (auto* edit = dynamic_cast<TRvcEditView*>(view)) edit->CancelMode();
    else if (auto* address = dynamic_cast<TrvcAddressGridView*>(view)) address->CancelMode();
  }
  SyncEditors();
  cells_->update();
}

// Moves the current cell without opening an editor. Parking comes first, while Col and Row still
// name the cell that was being edited.
void TrvcGridView::SelectCell(int column, int gridRow) {
  ParkEditors();
  model_.Col = column;
  model_.Row = gridRow;
  ScrollCellIntoView();
  cells_->update();
}

void TrvcGridView::ScrollCellIntoView() {
  const QRect cell = CellRect(model_.Col, model_.Row);
  const QRect visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(), viewport()->height());
  // Scrolls just far enough: a cell whose last pixel is 519 in a viewport 300 high gives 220,
  // showing 220 to 519. The test of the top follows and so wins for a cell that is too tall to
  // fit.
  if (cell.bottom() > visible.bottom()) verticalScrollBar()->setValue(cell.bottom() + 1 - visible.height());
  if (cell.top() < visible.top() + model_.HeaderHeight && model_.Row > 0)
    verticalScrollBar()->setValue(std::max(cell.top() - model_.HeaderHeight - 1, 0));
  if (cell.right() > visible.right()) horizontalScrollBar()->setValue(cell.right() + 1 - visible.width());
  if (cell.left() < visible.left()) horizontalScrollBar()->setValue(cell.left());
  // The page scrolls the cell into its own sight too.
  for (QWidget* up = parentWidget(); up; up = up->parentWidget())
    if (auto* page = qobject_cast<TRVPageView*>(up)) {
      // Mapped only after the grid's own bars have moved the cells, otherwise the page would
      // scroll to the cell's former place.
      const QRect onPage(cells_->mapTo(&page->ScrollBox(), cell.topLeft()), cell.size());
      page->ScrollCellIntoView(onPage);
      break;
    }
}

// Returns true when the key is used up and the editor must not see it. Each branch parks the
// editors, takes the focus back to the grid, moves if needed and opens the editor again. Keys from
// an editor outside the current column are left alone.
bool TrvcGridView::EditorKey(int column, QKeyEvent* event, bool release) {
  if (column != model_.Col) return false;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int key = event->key();
  if (!release && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    ParkEditors();
    // This focus reason matters here and in the branches below: focusInEvent ignores it, whereas a
    // Tab reason would jump to the first cell.
    setFocus(Qt::OtherFocusReason);
    ShowEditor();
    return true;
  }
  if (!release && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
    ParkEditors();
    setFocus(Qt::OtherFocusReason);
    Run([&] { model_.TabMove(shift || key == Qt::Key_Backtab); });
    // Parks again whatever the move placed, so ShowEditor starts from parked editors at the new
    // Col and Row.
    model_.ParkEditors();
    ShowEditor();
    return true;
  }
  // The arrows act on release, unlike Enter and Tab, so their presses still reach the editor
  // widget.
  if (release && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    ParkEditors();
    setFocus(Qt::OtherFocusReason);
    Run([&] { model_.ArrowMove(key == Qt::Key_Up); });
    model_.ParkEditors();
    ShowEditor();
    return true;
  }
  return false;
}

bool TrvcGridView::eventFilter(QObject* watched, QEvent* event) {
  const auto it = std::find(editors_.begin(), editors_.end(), watched);
  if (it != editors_.end() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    const int column = static_cast<int>(it - editors_.begin());
    if (EditorKey(column, static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyRelease)) return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

bool TrvcGridView::focusNextPrevChild(bool next) {
  // Tab on the grid itself moves from cell to cell; past the last cell it
  // leaves the grid.
  if (hasFocus()) {
    if (next && model_.TabLeavesGrid()) return QAbstractScrollArea::focusNextPrevChild(next);
    // With 4 columns, Tab from column 3 of row 2 goes to column 0 of row 3. Back from column 0 of
    // row 1 gives row 0, the header, so the focus leaves the grid.
    int column = model_.Col + (next ? 1 : -1), row = model_.Row;
    if (column >= model_.ColCount()) column = 0, ++row;
    if (column < 0) column = model_.ColCount() - 1, --row;
    if (row < 1 || row > model_.NumRows()) return QAbstractScrollArea::focusNextPrevChild(next);
    SelectCell(column, row);
    return true;
  }
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void TrvcGridView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) || (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier))) {
    std::string text;
    Run([&] { text = model_.CopyCellText(); });
    // An empty cell or a failed copy leaves the clipboard as it was.
    if (!text.empty()) QApplication::clipboard()->setText(ShownText(text));
    return;
  }
  int column = model_.Col, row = model_.Row;
  switch (event->key()) {
    // The arrows stop at the edges instead of wrapping, and row 1 is the lowest, so the header is
    // never selected. At an edge nothing changes and SelectCell is not called.
    case Qt::Key_Up: row = std::max(row - 1, 1); break;
    case Qt::Key_Down: row = std::min(row + 1, model_.NumRows()); break;
    case Qt::Key_Left: column = std::max(column - 1, 0); break;
    case Qt::Key_Right: column = std::min(column + 1, model_.ColCount() - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: ShowEditor(); return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  if (column != model_.Col || row != model_.Row) SelectCell(column, row);
}

void TrvcGridView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2) {
    ShowEditor();
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void TrvcGridView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Back from one of its own editors, or entered by a click: no move.
  if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason ||
      event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::OtherFocusReason)
    return;
  // Reached when the focus comes by keyboard, such as Tab from another control: editing starts in
  // the first data cell.
  ParkEditors();
  model_.Col = 0;
  model_.Row = 1;
  ShowEditor();
}

void TrvcGridView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Qt has already set the new focus widget when this event arrives. The focus going to one of the
  // grid's own editors must not park it, nor may a pop-up or a switch of windows.
  QWidget* next = QApplication::focusWidget();
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  if (next && isAncestorOf(next)) return;
  ParkEditors();
}

// --- the mouse ---------------------------------------------------------------------------

void TrvcGridView::CellsPressed(QMouseEvent* event) {
  int column = -1, row = -1;
  if (!CellAt(event->position().toPoint(), column, row) || row < 1) return;
  const QPoint screen = event->globalPosition().toPoint();
  if (event->button() == Qt::RightButton) {
    if (!model_.AllowEdit) return;
    SelectCell(column, row);
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    ShowCellMenu(screen);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  mouseDown_ = true;
  // The mouse reason keeps focusInEvent from opening the first cell before the click is handled.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  ParkEditors();
  bool opened = false;
  // The model decides whether the click opens an editor. Col and Row are set to the clicked cell
  // in either case, so a click that opens nothing still selects.
  Run([&] { opened = model_.ClickCell(column, row, screen.x(), screen.y()); });
  mouseDown_ = false;
  model_.Col = column;
  model_.Row = row;
  if (!opened) {
    cells_->update();
    return;
  }
  model_.ParkEditors();
  ShowEditor();
  // An address label opens its pop-up with the same click, once ShowEditor has placed it.
  if (auto* label = dynamic_cast<TrvcAddressLabelView*>(EditorView(column))) label->ShowAddressPopup(0, false);
  cells_->update();
}

void TrvcGridView::ShowCellMenu(const QPoint& screenPoint) {
  bool built = false;
  if (!Run([&] { built = model_.BuildCellPopup(); }) || !built) return;
  // The menu runs its own event loop, in which the view can be destroyed, and the chosen command
  // can destroy it too. Hence the pointer is tested after each of the two.
  QPointer<TrvcGridView> self(this);
  const TRVPopupCommand chosen = OnExecMenu(model_.PopupMenu(), screenPoint);
  if (!self) return;
  Run([&] { model_.PopupMenu().Run(chosen); });
  if (self) Refresh();
}

void TrvcGridView::CellsMoved(QMouseEvent* event) {
  int column = -1, row = -1;
  if (!CellAt(event->position().toPoint(), column, row)) column = row = -1;
  // Moves within one cell end here, so the hint is formatted only when the cell changes. Outside
  // the cells both numbers are -1, which also counts as a change and clears the hint.
  if (column == model_.HoverCol && row == model_.HoverRow) return;
  model_.HoverCol = column;
  model_.HoverRow = row;
  QString hint;
  if (row >= 1) {
    TRVLink* cell = model_.GetCellLink(column, row - 1);
    std::string text;
    if (cell) Run([&] { model_.FormatData(cell->GetDataString(), 4, text, column); });
    hint = ShownText(text);
  }
  // The hint of the cell left behind goes; the new one shows.
  QToolTip::hideText();
  cells_->setToolTip(hint);
}

}  // namespace rv
