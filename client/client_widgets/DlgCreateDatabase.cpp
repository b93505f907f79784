/*
 * Asks for a database name and keeps the form from being confirmed until that name is usable. The
 * caller sets the names, Mode, InitialName and the edit's text before showing; showEvent then runs
 * Prepare, which picks the wording from Mode. After that a change of the edit goes through
 * NameChanged, which sets the button and recolours the list in Repaint, and accept checks the name
 * once more before the dialog closes. The list is also the only store of the taken names: Names
 * reads them back from its items.
 */
#include "client/client_widgets/DlgCreateDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "client/DatabaseNames.h"
#include "core/base/TextTrim.h"
#include "core/widgets/QtText.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

constexpr char kProduct[] = "Ravlen Enterprise";

// The rule's characters only; a text that breaks it is refused whole and
// beeps, so a pasted "-" or "/" changes nothing.
class TNameValidator : public QRegularExpressionValidator {
public:
  TNameValidator(QObject* parent, std::function<void()>& beep)
      : QRegularExpressionValidator(QRegularExpression(QString("[A-Za-z0-9 ()_]{0,%1}").arg(kDatabaseNameMaxLength)),
                                    parent),
        beep_(beep) {}
  // An Intermediate result is turned into Invalid, which makes the line edit refuse the change.
  // The empty text stays Acceptable because the pattern allows zero characters, so a name can
  // still be erased.
  State validate(QString& input, int& pos) const override {
    const State state = QRegularExpressionValidator::validate(input, pos);
    if (state != Acceptable && beep_) beep_();
    return state == Acceptable ? Acceptable : Invalid;
  }

private:
  // A reference to the dialog's OnBeep, so a beep assigned after construction is the one that
  // sounds.
  std::function<void()>& beep_;
};

std::string Quoted(const QString& text) { return "\"" + FromQString(text) + "\""; }

}  // namespace

TDlgCreateDatabase::TDlgCreateDatabase(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgCreateDatabase");
  setWindowTitle("Create New Database");
  OnBeep = [] { QApplication::beep(); };
  comments_ = new QLabel(this);
  comments_->setAlignment(Qt::AlignCenter);
  comments_->setWordWrap(true);
  comments_->setFixedWidth(299);
  list_ = new QListWidget(this);
  list_->setObjectName("DBList");
  list_->setSortingEnabled(true);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  instructions_ = new QLabel(this);
  QFont bold = instructions_->font();
  bold.setBold(true);
  instructions_->setFont(bold);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("EditDBName");
  edit_->setMaxLength(kDatabaseNameMaxLength);
  edit_->setValidator(new TNameValidator(edit_, OnBeep));
  create_ = new QPushButton("Create Database", this);
  create_->setObjectName("BtnCreateDB");
  create_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  retail_ = new QCheckBox("Include retailer products in the duplicate database", this);
  retail_->setObjectName("ChkIncludeRetailQuotes");
  retail_->setChecked(true);
  connect(edit_, &QLineEdit::textChanged, this, &TDlgCreateDatabase::NameChanged);
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    if (create_->isEnabled()) create_->click();
  });
  connect(create_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addWidget(comments_);
  column->addWidget(list_, 1);
  column->addWidget(instructions_);
  column->addWidget(edit_);
  column->addWidget(retail_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(create_);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  comments_->setMinimumHeight(comments_->fontMetrics().height() * 3);
  // The form takes the size of what it shows: the first database's form
  // has no list, the duplicate form a check box more.
  column->setSizeConstraint(QLayout::SetFixedSize);
}

void TDlgCreateDatabase::SetNames(const std::vector<std::string>& names) {
  list_->clear();
  for (const std::string& name : names) list_->addItem(ToQString(name));
}

std::vector<std::string> TDlgCreateDatabase::Names() const {
  std::vector<std::string> names;
  for (int i = 0; i < list_->count(); ++i) names.push_back(FromQString(list_->item(i)->text()));
  return names;
}

void TDlgCreateDatabase::Prepare() {
  // Read before the switch, whose create case clears the edit. Duplicate and rename quote this
  // text, so "Lamps" gives: Rename database "Lamps".
  const QString proposed = edit_->text();
  retail_->hide();
  // Mode is unsigned, so this one test catches every value outside 0 to 3; 7 becomes 0, for
  // example.
  if (Mode > 3) Mode = 0;
  // With no listed names the form falls back to create whatever the caller asked, and Mode itself
  // is changed: a 2 is 0 afterwards.
  if (list_->count() == 0) Mode = 0;
  const bool first = list_->count() == 0;
  list_->setVisible(!first);
  list_->clearSelection();
  if (first) {
    comments_->setText(QString(kProduct) +
                       " requires a database in order to proceed. You may wish to use the name of a manufacturer "
                       "or a product line you represent");
    setWindowTitle("Create First Database");
  } else {
    comments_->setText("Each database must have a unique name. The following names of the existing databases "
                       "cannot be used:");
  }
  switch (Mode) {
    case 1:
      if (!first) setWindowTitle("Duplicate Database");
      instructions_->setText(ToQString("Duplicate database " + Quoted(proposed)));
      create_->setText("Duplicate Database");
      retail_->show();
      retail_->setChecked(true);
      break;
    case 2:
      setWindowTitle("Rename Database");
      instructions_->setText(ToQString("Rename database " + Quoted(proposed)));
      create_->setText("Rename Database");
      break;
    case 3:
      setWindowTitle("Name Database");
      instructions_->setText("Enter a new name for database being loaded:");
      create_->setText("Name Database");
      break;
    default:
      if (!first) setWindowTitle("Create New Database");
      instructions_->setText("Enter a name for the new database");
      create_->setText("Create Database");
      edit_->clear();
      InitialName.clear();
      break;
  }
  // Called even if the text did not change, as the edit then sends no signal. In create mode it
  // also repaints the list after InitialName was cleared, which removes an old dark blue row.
  NameChanged();
  edit_->setFocus();
  // The captions and the hidden list change the form's size now, not
  // after the first paint.
  layout()->invalidate();
  layout()->activate();
}

void TDlgCreateDatabase::showEvent(QShowEvent* event) {
  Prepare();
  QDialog::showEvent(event);
}

void TDlgCreateDatabase::NameChanged() {
  // Leading blanks go one at a time through nested calls: "  Lamps" becomes " Lamps", then
  // "Lamps", and only the innermost call reaches the button and the list.
  if (edit_->text().startsWith(' ')) {
    edit_->setText(edit_->text().mid(1));
    return;  // the change of setText comes back here
  }
  create_->setEnabled(IsUsableDatabaseName(FromQString(edit_->text()), Names()));
  Repaint();
}

// Marks the rows by comparing trimmed text without regard to case. The typed name is tested first,
// so red wins over dark blue: with InitialName "Lamps", typing "lamps" turns that row red, and
// typing "Lamps 2" turns it back to dark blue.
void TDlgCreateDatabase::Repaint() {
  const std::string typed = Trim(FromQString(edit_->text()));
  const std::string initial = Trim(InitialName);
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const std::string name = FromQString(item->text());
    if (!typed.empty() && SameText(name, typed)) {
      item->setBackground(Qt::red);
      item->setForeground(Qt::white);
    } else if (!initial.empty() && SameText(name, initial)) {
      item->setBackground(QColor(0, 0, 128));
      item->setForeground(Qt::white);
    } else {
      item->setBackground(QBrush());
      item->setForeground(Qt::black);
    }
  }
}

// Trimming comes first so that the name checked is the name the caller reads. The check is
// repeated because accept can be called without the button; a name that fails beeps and leaves the
// dialog open.
void TDlgCreateDatabase::accept() {
  edit_->setText(ToQString(TrimRight(FromQString(edit_->text()))));
  if (!IsUsableDatabaseName(FromQString(edit_->text()), Names())) {
    if (OnBeep) OnBeep();
    return;
  }
  QDialog::accept();
}

}  // namespace rv
