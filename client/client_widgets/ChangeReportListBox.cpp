/*
 * Shows change report results as a tree of sheets and their changes, with one narrow column per
 * report group. The list box owns the results and definitions, and its model reads both by
 * reference without a copy. Data therefore changes first and Refresh follows, which resets the
 * model, then restores the expansion, spanned rows and column widths that the reset discards.
 * Header clicks choose the preferred group in the results, mouse movement marks a hovered row in
 * the model, and a new current row is reported through OnProductSelected if it is a change.
 */
#include "client/client_widgets/ChangeReportListBox.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QHeaderView>
#include <QResizeEvent>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// Row colours as stored values ($00BBGGRR).
constexpr std::uint32_t kSheetRowColor = 0xC0DCC0;     // pale green
constexpr std::uint32_t kCloseoutRowColor = 0xE0E0FF;  // pale red
constexpr std::uint32_t kInactiveRowColor = 0xFFE0E0;  // pale blue
// The highest byte is blue in this order, so 0xFF0000 is blue here where an RGB reading would give
// red. That is why these values go through ColorFromBGR.
constexpr std::uint32_t kChangeTextColor = 0xFF0000;   // blue

// With model A10, dash code B and name Chair this gives "A10 (B) - Chair"; with an empty dash code
// it gives "A10 - Chair", without empty brackets.
std::string ChangeText(const TRVProduct& product) {
  if (product.DashCode.empty()) return product.ModelNumber + " - " + product.ProductName;
  return product.ModelNumber + " (" + product.DashCode + ") - " + product.ProductName;
}

}  // namespace

// Sheets are the top rows (internal id 0); a change row's internal id is
// its sheet's index + 1.
class TChangeReportModel : public QAbstractItemModel {
public:
  // The references point to members of the list box that are declared before its model_, so they
  // are constructed earlier and destroyed later than the model.
  TChangeReportModel(TChangeReportResults& results, const TChangeReportDefinitions& definitions)
      : results_(results), definitions_(definitions) {}

  // Begin and end stand together because the owner has already changed the data. The reset also
  // invalidates persistent indexes, so hovered_ becomes invalid and no row is underlined until the
  // mouse enters one again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void SetHovered(const QModelIndex& index) {
    const QModelIndex old = hovered_;
    // The index is reduced to column 0 so that it stands for the whole row. The old and the new
    // row are then both announced as changed across all columns, since otherwise the old underline
    // would stay painted.
    hovered_ = index.isValid() ? index.sibling(index.row(), 0) : QModelIndex();
    if (old.isValid()) emit dataChanged(old, old.sibling(old.row(), columnCount() - 1));
    if (hovered_.isValid()) emit dataChanged(hovered_, hovered_.sibling(hovered_.row(), columnCount() - 1));
  }
  // The change of a change row, or null.
  const TChangeReportChange* ChangeAt(const QModelIndex& index, const TChangeReportSheet** sheet = nullptr) const {
    // An internal id of 3 leads to the sheet at index 2. For a sheet row or an invalid index the
    // sheet pointer is left unwritten, so callers set it to null beforehand.
    if (!index.isValid() || index.internalId() == 0) return nullptr;
    const TChangeReportSheet& owner = results_.Items(static_cast<int>(index.internalId()) - 1);
    if (sheet) *sheet = &owner;
    return &owner.ViewItems(index.row());
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (!hasIndex(row, column, parent)) return {};
    // The change at row 4 below the sheet at row 2 gets id 3. The added 1 keeps the first sheet's
    // changes apart from the top rows, whose id is 0.
    return createIndex(row, column, parent.isValid() ? static_cast<quintptr>(parent.row() + 1) : 0);
  }
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid() || child.internalId() == 0) return {};
    // Undoes the offset: id 3 gives the sheet in row 2. Parents are built with column 0, the one
    // column that rowCount accepts as having children.
    return createIndex(static_cast<int>(child.internalId()) - 1, 0, quintptr{0});
  }
  int rowCount(const QModelIndex& parent) const override {
    if (!parent.isValid()) return results_.Count();
    if (parent.internalId() != 0 || parent.column() != 0) return 0;
    // Counts the view items and not all of the sheet's changes, matching ChangeAt, which indexes
    // the view items with the same row number.
    return results_.Items(parent.row()).ViewCount();
  }
  int columnCount(const QModelIndex& = {}) const override { return 1 + definitions_.Count(); }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole && section > 0) return int(Qt::AlignCenter);
    // Section 0 is the text column and has no caption, so section 1 belongs to definition 0.
    if (role != Qt::DisplayRole || section == 0) return {};
    return ToQString(definitions_.Items(section - 1).Name);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TChangeReportSheet* sheet = nullptr;
    const TChangeReportChange* change = ChangeAt(index, &sheet);
    // A null change means a sheet row, because the index is already known to be valid.
    if (!change) return SheetData(results_.Items(index.row()), index.column(), role);
    return ChangeData(*change, index, role);
  }

private:
  QVariant SheetData(const TChangeReportSheet& sheet, int column, int role) const {
    switch (role) {
      case Qt::DisplayRole:
        if (column != 0) return {};
        // A sheet with 3 of its 8 changes in view reads "(3/8) " followed by its caption.
        return ToQString("(" + std::to_string(sheet.ViewCount()) + "/" + std::to_string(sheet.Count()) + ") " +
                         sheet.QuoteInfo.GetCaption());
      case Qt::BackgroundRole:
        return ColorFromBGR(kSheetRowColor);
      default:
        return {};
    }
  }

  QVariant ChangeData(const TChangeReportChange& change, const QModelIndex& index, int role) const {
    const int column = index.column();
    switch (role) {
      case Qt::DisplayRole:
        if (column == 0) return ToQString(ChangeText(change.Product));
        return change.HasGroup(definitions_.Items(column - 1).Name) ? QStringLiteral("X") : QString();
      case Qt::TextAlignmentRole:
        return column == 0 ? QVariant() : QVariant(int(Qt::AlignCenter));
      case Qt::ForegroundRole:
        return ColorFromBGR(kChangeTextColor);
      case Qt::BackgroundRole:
        return RowColor(change.Product);
      case Qt::FontRole: {
        // Row numbers start again below each sheet, so the parent is compared too; otherwise the
        // same row under other sheets would be underlined. The column is left out, which makes the
        // font apply to the whole row.
        if (!hovered_.isValid() || hovered_.row() != index.row() || hovered_.parent() != index.parent()) return {};
        QFont font;
        font.setUnderline(true);
        return font;
      }
      default:
        return {};
    }
  }

  // The product status goes before the product's own highlight colour, which counts only when the
  // status is neither 1 nor 2. An empty result leaves the default background.
  static QVariant RowColor(const TRVProduct& product) {
    switch (product.GetProductStatus()) {
      case 1:
        return ColorFromBGR(kCloseoutRowColor);
      case 2:
        return ColorFromBGR(kInactiveRowColor);
      default:
        if (product.HighlightColor == clNone) return {};
        return ColorFromBGR(static_cast<std::uint32_t>(product.HighlightColor));
    }
  }

  TChangeReportResults& results_;
  const TChangeReportDefinitions& definitions_;
  QPersistentModelIndex hovered_;
};

TChangeReportListBox::TChangeReportListBox(QWidget* parent)
    : QTreeView(parent), model_(std::make_unique<TChangeReportModel>(results_, definitions_)) {
  setModel(model_.get());
  setHeaderHidden(false);
  setIndentation(9);
  setRootIsDecorated(true);
  // Lets the view measure one row and use that height for the rest, which matters as the tree is
  // rebuilt after each added change.
  setUniformRowHeights(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The entered signal is sent without a pressed button only when mouse tracking is on, and the
  // hover underline depends on it.
  setMouseTracking(true);
  // Stretching would widen the last group column, while SizeColumns gives the spare width to the
  // text column.
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setSectionResizeMode(QHeaderView::Fixed);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { ClickHeader(column); });
  connect(this, &QTreeView::entered, this, [this](const QModelIndex& index) { model_->SetHovered(index); });
}

// Members are destroyed before the QTreeView base, so the view lets go of the model while it still
// exists.
TChangeReportListBox::~TChangeReportListBox() { setModel(nullptr); }

void TChangeReportListBox::SetDefinitions(const TChangeReportDefinitions& definitions) {
  definitions_.Clear();
  definitions_ = definitions;
  Refresh();
}

void TChangeReportListBox::AddChange(const TRVQuoteInfo& quoteInfo, const TRVProduct& product,
                                     const TChangeReportGroupList* groups, const std::string& groupsText) {
  results_.AddChange(quoteInfo, product, groups, groupsText);
  // The list is refreshed before OnChanged runs, so the handler sees rows that already include the
  // new change.
  Refresh();
  if (OnChanged) OnChanged(*this);
}

void TChangeReportListBox::Clear() {
  results_.Clear();
  Refresh();
}

// Sheets stay expanded across a refresh; their rows span the group columns.
void TChangeReportListBox::Refresh() {
  model_->Reset();
  for (int row = 0; row < results_.Count(); ++row) {
    // The reset has dropped the view's spans and expansion, so both are applied again for each
    // sheet; this has to come after Reset.
    setFirstColumnSpanned(row, QModelIndex(), true);
    expand(model_->index(row, 0, QModelIndex()));
  }
  SizeColumns();
  viewport()->update();
}

void TChangeReportListBox::ClickHeader(int column) {
  // Column 2 selects the name of definition 1. Column 0 and columns beyond the last group give an
  // empty name, which clears the preference.
  results_.SetPreferredGroup(column <= 0 || column > definitions_.Count() ? std::string()
                                                                          : definitions_.Items(column - 1).Name);
  Refresh();
}

void TChangeReportListBox::SizeColumns() {
  const int groups = definitions_.Count();
  for (int column = 1; column <= groups; ++column) setColumnWidth(column, kGroupColumnWidth);
  // With a viewport 500 wide and 3 groups, the groups take 120 and the text column gets 380. At a
  // width of 100 the difference is -20 and is held at 0.
  setColumnWidth(0, std::max(0, viewport()->width() - kGroupColumnWidth * groups));
}

void TChangeReportListBox::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  SizeColumns();
}

void TChangeReportListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  const TChangeReportSheet* sheet = nullptr;
  const TChangeReportChange* change = model_->ChangeAt(current, &sheet);
  // Moving to a sheet row or to no row at all yields a null change and no call. The sheet pointer
  // is set whenever the change is, so it needs no test of its own.
  if (change && OnProductSelected) OnProductSelected(*this, sheet->QuoteInfo, change->Product);
}

}  // namespace rv
