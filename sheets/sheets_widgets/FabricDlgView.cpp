/*
 * An editable three-column table that works on a copy of the model's rows. Load fills the cells
 * and the pick lists, the user edits through one delegate per column, and Store ends an open
 * editor and writes the cells back, so edits live in the table items until then. The percent rule
 * sits in FabricPercentText, which the validator and the percent delegate both call, so what the
 * editor accepts and what reaches the cell agree.
 */
#include "sheets/sheets_widgets/FabricDlgView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QValidator>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/QtText.h"
#include "sheets/controls/RVXmlFragmentEdits.h"
#include "sheets/sheets_widgets/DialogPopup.h"

namespace rv {

namespace {

// A number above zero; what could still become one is left to the typing.
class TPositiveValidator : public QValidator {
public:
  using QValidator::QValidator;
  // "12.5" is Acceptable. "0" is Intermediate, since it may grow into "0.5", and so is "1.2.3",
  // which passes the character test but does not convert. "-1" and "1e3" are Invalid, because only
  // digits and dots pass.
  State validate(QString& input, int&) const override {
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QStringLiteral(".")) return Intermediate;
    for (const QChar c : t)
      if (!c.isDigit() && c != '.') return Invalid;
    QString stored;
    return FabricPercentText(t, stored) ? Acceptable : Intermediate;
  }
};

// Names is read when an editor is created, so a new list reaches the editors opened after it was
// set.
class TNamesDelegate : public QStyledItemDelegate {
public:
  TNamesDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  QStringList Names;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->addItems(Names);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    // A cell text that is not among the names gives index -1, so the box opens with nothing
    // selected.
    box->setCurrentIndex(box->findText(index.data().toString()));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }
};

class TPercentDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* line = new QLineEdit(parent);
    line->setValidator(new TPositiveValidator(line));
    return line;
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // An editor whose text is refused never gets here (it keeps the focus).
    QString stored;
    // The cell receives the normalised text, not the typed one: 7.5 becomes 7.50.
    if (FabricPercentText(static_cast<QLineEdit*>(editor)->text(), stored)) model->setData(index, stored);
  }
};

QStringList Names(const std::vector<std::string>& names) {
  QStringList list;
  for (const std::string& name : names) list << ToQString(name);
  return list;
}

}  // namespace

// stored is written only on success, so a caller's string survives a refusal. The test is !(value
// > 0) so that NaN is refused along with zero and negatives.
bool FabricPercentText(const QString& typed, QString& stored) {
  bool ok = false;
  const double value = typed.trimmed().toDouble(&ok);
  if (!ok || !(value > 0)) return false;
  stored = QString::asprintf("%.2f", value);
  return true;
}

TRVKWXFabricDlgView::TRVKWXFabricDlgView(QWidget* parent)
    : QTableWidget(0, 3, parent) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("KWX Canada Fabric Dialog"));
  setObjectName(QStringLiteral("FabricGrid"));
  setFont(MakeFont("Tahoma", 8));
  setHorizontalHeaderLabels({QStringLiteral("Fabric Content"), QStringLiteral("Fabric Type"), QStringLiteral("Percent")});
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The columns take 116 + 116 + 101 = 333 of the 338 pixels. The sections are fixed and there is
  // no horizontal scroll bar, so a wider column would push the others out of reach.
  setColumnWidth(TRVKWXFabricDlg::colContent, kContentWidth);
  setColumnWidth(TRVKWXFabricDlg::colType, kTypeWidth);
  setColumnWidth(TRVKWXFabricDlg::colPercent, kPercentWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // The table does not own its delegates, so each has the table as its parent. Load casts the
  // first two back to TNamesDelegate, so these columns must keep that type.
  setItemDelegateForColumn(TRVKWXFabricDlg::colContent, new TNamesDelegate(this));
  setItemDelegateForColumn(TRVKWXFabricDlg::colType, new TNamesDelegate(this));
  setItemDelegateForColumn(TRVKWXFabricDlg::colPercent, new TPercentDelegate(this));
  resize(kWidth, kHeight);
}

void TRVKWXFabricDlgView::Load(const TRVKWXFabricDlg& model) {
  static_cast<TNamesDelegate*>(itemDelegateForColumn(TRVKWXFabricDlg::colContent))->Names = Names(model.ContentNames());
  static_cast<TNamesDelegate*>(itemDelegateForColumn(TRVKWXFabricDlg::colType))->Names = Names(model.TypeNames());
  const auto& rows = model.Rows();
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c)
      setItem(r, c, new QTableWidgetItem(ToQString(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
  setCurrentCell(0, TRVKWXFabricDlg::colContent);
}

void TRVKWXFabricDlgView::FinishEditing() {
  // Moving off the cell commits its editor through the delegate.
  if (state() == QAbstractItemView::EditingState) setCurrentIndex(QModelIndex());
}

void TRVKWXFabricDlgView::Store(TRVKWXFabricDlg& model) {
  // An open editor holds text that is not in its item yet; without this step the loop below would
  // store the old value.
  FinishEditing();
  auto& rows = model.Rows();
  // The table decides the row count. A cell without an item is stored as an empty string.
  rows.resize(static_cast<std::size_t>(rowCount()));
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) {
      const QTableWidgetItem* cell = item(r, c);
      rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cell ? FromQString(cell->text()) : std::string();
    }
}

void TRVKWXFabricDlgView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // While an editor is open these keys go on to the base class. Otherwise they ask the owner to
  // close, and are consumed even when no handler is set.
  if (state() != QAbstractItemView::EditingState &&
      (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    if (OnCloseRequested) OnCloseRequested();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

std::unique_ptr<IEditPopup> MakeFabricPopup(TRvcKWXFabricEdit& model, QWidget& edit) {
  return std::make_unique<TDialogPopup<TRVKWXFabricDlgView, TRvcKWXFabricEdit>>(model, edit);
}

}  // namespace rv
