/*
 * Two dialogs collect the user's choices for a merge or an import and leave the work itself to the
 * caller, who reads the result through the accessors once the dialog is accepted. Both run Prepare
 * each time they are shown, so Edition, SourceKind and DatabaseName have to be set before that. In
 * the merge dialog Fill loads the two lists, an event filter on their viewports passes mouse
 * releases to Clicked, and Clicked sets the checks and then the state of the MERGE button. The
 * flag setting_ tells the itemChanged handler which changes came from this code and must stand.
 */
#include "client/client_widgets/DlgMergeImport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/widgets/QtText.h"
#include "platform/text/AsciiCase.h"

namespace rv {

// ---- Merge ----

TDlgMergeMasters::TDlgMergeMasters(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgMergeMasters");
  setWindowTitle("Merge Products");
  from_ = new QListWidget(this);
  from_->setObjectName("ChkListMergeFrom");
  into_ = new QListWidget(this);
  into_->setObjectName("ChkListMergeInto");
  for (QListWidget* list : {from_, into_}) {
    list->setFixedSize(215, 220);
    // Mouse events of an item view arrive at its viewport, not at the list widget, so the filter
    // goes there.
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
      if (setting_) return;
      // Only the mouse release counts: the list's own change goes back.
      setting_ = true;
      // The list has already flipped the check when itemChanged arrives, so flipping it once more
      // restores the old state. That second flip emits itemChanged again, and without setting_ the
      // handler would call itself endlessly.
      item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      setting_ = false;
    });
  }
  auto* group = new QGroupBox("Options ", this);
  auto* groupColumn = new QVBoxLayout(group);
  for (const char* text : {"Do not overwrite any existing products  (adds only new products)",
                           "Add new products and latest revisions  (overwrite existing products with latest version)",
                           "Overwrite all products"}) {
    // The order of the captions is the value OptionIndex returns: 0 adds new products only, 1
    // takes the latest versions, 2 overwrites all.
    options_.push_back(new QRadioButton(text, group));
    groupColumn->addWidget(options_.back());
  }
  quotes_ = new QCheckBox("Merge all quotes (this will increase the time substantially)", this);
  quotes_->setObjectName("cbMergeQuotes");
  merge_ = new QPushButton("MERGE", this);
  merge_->setObjectName("BtnMerge");
  auto* cancel = new QPushButton("Cancel", this);
  connect(merge_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Merge From", this), 0, 0);
  grid->addWidget(new QLabel("Merge Into", this), 0, 1);
  grid->addWidget(from_, 1, 0);
  grid->addWidget(into_, 1, 1);
  grid->addWidget(group, 2, 0, 1, 2);
  grid->addWidget(quotes_, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(merge_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 4, 0, 1, 2);
}

// Changes a check under setting_, so that the itemChanged handler leaves it alone; a direct
// setCheckState would be undone at once.
void TDlgMergeMasters::SetCheck(QListWidgetItem* item, bool checked) {
  setting_ = true;
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  setting_ = false;
}

void TDlgMergeMasters::Fill(const std::vector<std::string>& available, const std::vector<std::string>& denied,
                            const std::string& destination) {
  for (QListWidget* list : {from_, into_}) {
    // Items join the list as they are constructed, so setting their check emits itemChanged. The
    // guard keeps the destination's initial check from being flipped back.
    setting_ = true;
    list->clear();
    auto add = [&](const std::string& name, bool enabled) {
      auto* item = new QListWidgetItem(ToQString(name), list);
      // Without ItemIsEnabled an item is greyed, and Clicked ignores it.
      item->setFlags(enabled ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
      // The check starts on the destination in "Merge Into" alone, compared without regard to
      // case. A denied destination stays unchecked, which leaves Destination empty until the user
      // picks an item.
      item->setCheckState(list == into_ && enabled && SameText(name, destination) ? Qt::Checked : Qt::Unchecked);
    };
    for (const std::string& name : available) add(name, true);
    for (const std::string& name : denied) add(name, false);
    setting_ = false;
  }
}

void TDlgMergeMasters::Prepare() {
  options_[0]->setChecked(true);
  quotes_->setChecked(false);
  // Prepare reads Edition here, at show time, so a later change has no effect until the next
  // showing.
  quotes_->setEnabled(!SameText(Edition, "RVDataEntry"));
  // Fill checks nothing in "Merge From", so there is no source yet; the first click in either list
  // works the button's state out again.
  merge_->setEnabled(false);
}

void TDlgMergeMasters::showEvent(QShowEvent* event) {
  Prepare();
  QDialog::showEvent(event);
}

bool TDlgMergeMasters::eventFilter(QObject* watched, QEvent* event) {
  for (QListWidget* list : {from_, into_}) {
    if (watched != list->viewport()) continue;
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // itemAt gives null for the empty area below the items; Clicked accepts that.
      if (mouse->button() == Qt::LeftButton) Clicked(list, list->itemAt(mouse->position().toPoint()));
    }
  }
  // The event is passed on, so the list still handles the release after Clicked has run. When the
  // release is on the check mark, the list then flips the check a second time and the itemChanged
  // handler takes that flip back, which leaves one net change.
  return QDialog::eventFilter(watched, event);
}

void TDlgMergeMasters::Clicked(QListWidget* list, QListWidgetItem* item) {
  if (item && (item->flags() & Qt::ItemIsEnabled)) {
    if (list == into_) {
      // Every item is set, not just the clicked one, so at most one stays checked. Clicking the
      // checked item again keeps it checked.
      for (int i = 0; i < into_->count(); ++i) SetCheck(into_->item(i), into_->item(i) == item);
    } else {
      SetCheck(item, item->checkState() != Qt::Checked);
    }
  }
  UpdateMerge();
}

// A merge needs at least one source and a destination.
void TDlgMergeMasters::UpdateMerge() { merge_->setEnabled(!Sources().empty() && !Destination().empty()); }

std::vector<std::string> TDlgMergeMasters::Sources() const {
  std::vector<std::string> names;
  for (int i = 0; i < from_->count(); ++i)
    if (from_->item(i)->checkState() == Qt::Checked) names.push_back(FromQString(from_->item(i)->text()));
  return names;
}

std::string TDlgMergeMasters::Destination() const {
  std::string name;
  for (int i = 0; i < into_->count(); ++i)
    if (into_->item(i)->checkState() == Qt::Checked) name = FromQString(into_->item(i)->text());
  return name;
}

int TDlgMergeMasters::OptionIndex() const {
  for (std::size_t i = 0; i < options_.size(); ++i)
    if (options_[i]->isChecked()) return static_cast<int>(i);
  // Reached when no option is checked, for example before the first Prepare; the option that
  // overwrites nothing is the fallback.
  return 0;
}

// A disabled box counts as off, whatever its check shows.
bool TDlgMergeMasters::MergeQuotes() const { return quotes_->isEnabled() && quotes_->isChecked(); }

// ---- Import ----

TDlgImportDB::TDlgImportDB(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgImportDB");
  auto* group = new QGroupBox("Import Options  ", this);
  instructions_ = new QLabel(group);
  instructions_->setWordWrap(true);
  create_ = new QRadioButton("Create New Database", group);
  mergeDb_ = new QRadioButton("Merge with Current Database", group);
  merge_ = new QRadioButton(group);
  overwrite_ = new QRadioButton(group);
  // All four radio buttons share one parent, where Qt would treat them as a single exclusive set.
  // The two button groups split them into independent pairs, so choosing between merge and
  // overwrite does not clear "Merge with Current Database".
  auto* top = new QButtonGroup(this);
  top->addButton(create_);
  top->addButton(mergeDb_);
  auto* sub = new QButtonGroup(this);
  sub->addButton(merge_);
  sub->addButton(overwrite_);
  auto* column = new QVBoxLayout(group);
  column->addWidget(instructions_);
  column->addWidget(create_);
  column->addWidget(mergeDb_);
  for (QRadioButton* indented : {merge_, overwrite_}) {
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(indented);
    column->addLayout(row);
  }
  connect(mergeDb_, &QRadioButton::toggled, this, [this](bool on) {
    merge_->setEnabled(on);
    overwrite_->setEnabled(on);
  });
  import_ = new QPushButton(this);
  import_->setObjectName("BtnImport");
  auto* cancel = new QPushButton("Cancel", this);
  connect(import_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* main = new QVBoxLayout(this);
  main->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(import_);
  buttons->addWidget(cancel);
  main->addLayout(buttons);
  // Wide enough for the longest option caption (either source kind).
  setFixedWidth(400);
}

void TDlgImportDB::Prepare() {
  // Any value other than 1 is taken as XML.
  const QString kind = SourceKind == 1 ? "CSV" : "XML";
  instructions_->setText(ToQString("The database \"" + DatabaseName + "\" already exists.\r\n") +
                         "Please select from the import options below.");
  setWindowTitle("Import Master Data from " + kind);
  merge_->setText("Merge existing products with data in " + kind);
  overwrite_->setText("Overwrite existing products with data from " + kind);
  import_->setText("Import Master from " + kind);
  mergeDb_->setChecked(true);
  merge_->setChecked(true);
  // toggled fires only when the state changes, so the sub-options are enabled here directly and
  // not left to the handler.
  merge_->setEnabled(true);
  overwrite_->setEnabled(true);
  // The instructions wrap: the height follows the text just set.
  const int width = instructions_->width() > 0 ? instructions_->width() : 360;
  // The label may have no width before the first layout, hence the fallback of 360 above. The
  // minimum height has to be set before adjustSize, which sizes the dialog from it.
  instructions_->setMinimumHeight(instructions_->heightForWidth(width));
  adjustSize();
}

void TDlgImportDB::showEvent(QShowEvent* event) {
  Prepare();
  QDialog::showEvent(event);
}

}  // namespace rv
