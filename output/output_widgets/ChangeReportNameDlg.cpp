/*
 * Builds the dialog and keeps its OK button in step with the mode, the typed name and the selected
 * row. Prepare stores the mode and the titles, fills the list and ends in ApplyMode, which puts
 * everything back to the start with OK disabled. From then on typing leads to NameChanged and a
 * click on a row to RowClicked, and these two decide when OK is enabled. The row painter asks the
 * dialog through RowClashesName, so the colours follow the typed text.
 */
#include "output/output_widgets/ChangeReportNameDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/widgets/ColorButton.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "output/reports/RVCustomReports.h"

namespace rv {

namespace {

const QColor kFormColour(0xEC, 0xE9, 0xD8);  // $00D8E9EC
const QColor kCream(0xFF, 0xFB, 0xF0);

struct TModeTexts {
  const char* Caption;
  const char* Button;
  const char* Instructions;
  const char* Prompt;
};
// ApplyMode uses the TReportNameMode value as the index, so the rows must stay in the order of
// that enumeration.
constexpr TModeTexts kModes[] = {
    {"Name Custom Report", "Name Custom Report",
     "Each custom report must have a unique name. The following names of existing custom reports cannot be used:",
     "Type the name of the new custom report:"},
    {"Rename Custom Report", "Rename Custom Report", "Select an existing custom report to rename:",
     "Type the new name of the custom report:"},
    {"Delete Custom Report", "Delete Custom Report", "Select a custom report to delete:", ""},
};

// Only the characters a report name may hold pass the name box.
class TReportNameValidator : public QValidator {
public:
  using QValidator::QValidator;
  // Refuses the whole edit at the first bad character, so typing or pasting it has no effect. The
  // range test comes before the cast, because a value above 7F could turn into a different
  // character when cut to a char. Empty text is acceptable, so the box can be cleared.
  State validate(QString& input, int&) const override {
    for (QChar c : input)
      if (c.unicode() > 0x7F || !IsReportNameChar(static_cast<char>(c.unicode()))) return Invalid;
    return Acceptable;
  }
};

// Rows clashing with the typed name white on red, the selected one on
// cream, 2 pixels in from the row's corner.
class TReportRowDelegate : public QStyledItemDelegate {
public:
  explicit TReportRowDelegate(TdlgChangeReportName& dialog) : QStyledItemDelegate(&dialog), dialog_(dialog) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool clash = dialog_.RowClashesName(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    // A clash wins over the selection: a selected row that clashes is red, not cream.
    painter->fillRect(option.rect, clash ? QColor(Qt::red) : selected ? kCream : kFormColour);
    painter->setPen(clash ? Qt::white : Qt::black);
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data().toString());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
  }

private:
  TdlgChangeReportName& dialog_;
};

}  // namespace

TdlgChangeReportName::TdlgChangeReportName(QWidget* parent) : TModalForm(parent) {
  setFont(MakeFont("MS Sans Serif", 8));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kFormColour);
  // Base colours the list and would also reach the name box, which is set back to white below.
  palette.setColor(QPalette::Base, kFormColour);
  setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 0, 5, 0);
  LblInstructions = new QLabel(this);
  LblInstructions->setObjectName("LblInstructions");
  LblInstructions->setWordWrap(true);
  LblInstructions->setAlignment(Qt::AlignCenter);
  LblInstructions->setFixedHeight(37);
  layout->addWidget(LblInstructions);
  ListBoxCustomReports = new QListWidget(this);
  ListBoxCustomReports->setObjectName("ListBoxCustomReports");
  // Keeps the keyboard in the name box when a row is clicked.
  ListBoxCustomReports->setFocusPolicy(Qt::NoFocus);
  ListBoxCustomReports->setItemDelegate(new TReportRowDelegate(*this));
  layout->addWidget(ListBoxCustomReports, 1);
  PanelNameRetailer = new QWidget(this);
  PanelNameRetailer->setObjectName("PanelNameRetailer");
  PanelNameRetailer->setFixedHeight(62);
  auto* nameLayout = new QVBoxLayout(PanelNameRetailer);
  LblQuoteName = new QLabel(PanelNameRetailer);
  LblQuoteName->setObjectName("LblQuoteName");
  EditQuoteName = new QLineEdit(PanelNameRetailer);
  EditQuoteName->setObjectName("EditQuoteName");
  EditQuoteName->setValidator(new TReportNameValidator(EditQuoteName));
  QPalette white = EditQuoteName->palette();
  white.setColor(QPalette::Base, Qt::white);
  EditQuoteName->setPalette(white);
  nameLayout->addWidget(LblQuoteName);
  nameLayout->addWidget(EditQuoteName);
  layout->addWidget(PanelNameRetailer);
  PanelBottom = new QWidget(this);
  PanelBottom->setObjectName("PanelBottom");
  PanelBottom->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(PanelBottom);
  buttons->addStretch(1);
  BtnOK = new TColorButton("OK", PanelBottom);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setFixedWidth(156);
  BtnCancel = new TColorButton("Cancel", PanelBottom);
  BtnCancel->setObjectName("BtnCancel");
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  buttons->addStretch(1);
  layout->addWidget(PanelBottom);
  connect(BtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(EditQuoteName, &QLineEdit::textChanged, this, [this] { NameChanged(); });
  connect(EditQuoteName, &QLineEdit::returnPressed, this, [this] {
    if (BtnOK->isEnabled()) BtnOK->click();
  });
  // Reacts to clicks and not to changes of the current row, so setCurrentRow(-1) in ApplyMode does
  // not run RowClicked.
  connect(ListBoxCustomReports, &QListWidget::itemClicked, this, [this] { RowClicked(); });
  resize(472, 351);
}

int TdlgChangeReportName::Execute(const std::vector<std::string>& files, TReportNameMode mode) {
  std::vector<std::string> titles;
  for (const std::string& file : files) titles.push_back(TRVCustomReport::ReadCustomReportFileInfo(file).Title);
  Prepare(titles, mode);
  return exec();
}

void TdlgChangeReportName::Prepare(const std::vector<std::string>& titles, TReportNameMode mode) {
  mode_ = mode;
  // Kept in the same order as the rows of the list, because row numbers from the list index this
  // vector.
  rows_ = titles;
  ListBoxCustomReports->clear();
  for (const std::string& title : titles) ListBoxCustomReports->addItem(ToQString(title));
  ApplyMode();
}

std::string TdlgChangeReportName::Name() const { return FromQString(EditQuoteName->text()); }

bool TdlgChangeReportName::RowClashesName(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  const std::string name = Name();
  // An empty name clashes with nothing, so no row is red before something is typed.
  return !name.empty() && RowClashes(mode_, rows_[static_cast<std::size_t>(row)], name);
}

void TdlgChangeReportName::showEvent(QShowEvent* event) {
  TModalForm::showEvent(event);
  if (mode_ != rnmDelete) EditQuoteName->setFocus();
}

void TdlgChangeReportName::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (BtnOK->isEnabled()) BtnOK->click();
    // Return and Enter end here even when OK is disabled, so the base form does not get to act on
    // them.
    return;
  }
  TModalForm::keyPressEvent(event);
}

void TdlgChangeReportName::ApplyMode() {
  const TModeTexts& texts = kModes[mode_];
  setWindowTitle(texts.Caption);
  BtnOK->setText(texts.Button);
  LblInstructions->setText(texts.Instructions);
  LblQuoteName->setText(texts.Prompt);
  PanelNameRetailer->setVisible(mode_ != rnmDelete);
  PanelBottom->setVisible(true);
  BtnOK->setEnabled(false);
  ListBoxCustomReports->setCurrentRow(-1);
  ListBoxCustomReports->clearSelection();
  EditQuoteName->clear();
}

void TdlgChangeReportName::NameChanged() {
  const std::string typed = Name();
  const std::string name = StripLeadingBlanks(typed);
  // Typing a blank before "Sales" sets the text back to "Sales", and textChanged calls this method
  // again, which sets the button and repaints. The return keeps the outer call from doing the same
  // work twice.
  if (name != typed) {
    EditQuoteName->setText(ToQString(name));  // comes back here
    return;
  }
  BtnOK->setEnabled(
      ReportNameAcceptable(mode_, rows_, ListBoxCustomReports->currentRow(), name, BtnOK->isEnabled()));
  // The whole list is repainted, because the colour of any row may change with the name.
  ListBoxCustomReports->viewport()->update();
}

void TdlgChangeReportName::RowClicked() {
  const int row = ListBoxCustomReports->currentRow();
  if (row < 0) return;
  EditQuoteName->setText(ToQString(ReportNameOfRow(rows_[static_cast<std::size_t>(row)])));
  // setText signals only when the text really changes. Two rows may give the same name, and the
  // check also depends on the selected row, so it is run directly here as well.
  if (mode_ == rnmRename) NameChanged();
  // Comes after setText, whose signal runs NameChanged and may set the button by the name rules.
  // In delete mode a chosen row is enough.
  if (mode_ == rnmDelete) BtnOK->setEnabled(true);
}

}  // namespace rv
