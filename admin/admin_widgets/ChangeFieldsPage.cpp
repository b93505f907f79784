/*
 * Lets the user choose which fields of one database the change report covers. The choice lives in
 * lists_; the two list widgets only show it and are refilled after each move. Opening the page
 * loads the preferences through the shared TChangeReportDesk, fills lists_ from them and ends in
 * view mode. The Edit button toggles: its first click unlocks the page, its second stores the
 * selection and saves through the desk. The panel holding the lists has no Qt layout and is
 * arranged by LayOutPanel whenever it is resized or shown.
 */
#include "admin/admin_widgets/ChangeFieldsPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/admin_widgets/ChangeReportDesk.h"
#include "admin/admin_widgets/PageEditMode.h"
#include "admin/admin_widgets/PageParts.h"
#include "admin/admin_widgets/WaitCursor.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

constexpr int kMargin = 8;
constexpr int kHeadingHeight = 18;
// Measured from the top of ">" to the top of "Clear >", not as a gap between them.
constexpr int kClearBelowSelect = 75;

// Returns row numbers, which lists_ can use because Fill adds the items in the order of its
// vectors. Qt does not promise that selected items come from top to bottom.
std::vector<int> SelectedRows(const QListWidget& list) {
  std::vector<int> rows;
  for (const QListWidgetItem* item : list.selectedItems()) rows.push_back(list.row(item));
  return rows;
}

void Fill(QListWidget& list, const std::vector<std::string>& items) {
  list.clear();
  for (const std::string& item : items) list.addItem(ToQString(item));
}

}  // namespace

TChangeFieldsPage::TChangeFieldsPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::ChangeDatabasePrefs, parent) {
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(kMargin, 0, kMargin, kMargin);
  panel_ = new QWidget(Body());
  panel_->setObjectName("pnlChangeDBPrefs");
  // The panel's children are placed by hand, so the page has to hear of the panel's size changes;
  // see eventFilter.
  panel_->installEventFilter(this);
  layout->addWidget(panel_, 1);
  masterHeading_ = new QLabel("Master Fields", panel_);
  selectedHeading_ = new QLabel("Selected Fields (Leave blank to use all fields)", panel_);
  for (QLabel* heading : {masterHeading_, selectedHeading_}) {
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  }
  master_ = new QListWidget(panel_);
  master_->setObjectName("lbMasterFields");
  master_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  selected_ = new QListWidget(panel_);
  selected_->setObjectName("lbSelectedFields");
  selected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  select_ = new QPushButton(">", panel_);
  select_->setToolTip("Select Master Field(s)");
  deselect_ = new QPushButton("<", panel_);
  deselect_->setToolTip("Deselect Field(s)");
  clear_ = new QPushButton("Clear >", panel_);
  clear_->setToolTip("Clear Selected Fields");
  AddEditCancel(*layout, Body(), edit_, cancel_);
  connect(edit_, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(select_, &QPushButton::clicked, this, [this] { SelectClick(); });
  connect(deselect_, &QPushButton::clicked, this, [this] { DeselectClick(); });
  connect(clear_, &QPushButton::clicked, this, [this] { SelectAllClick(); });
  SetViewMode();
}

TChangeReportDesk& TChangeFieldsPage::Desk() const { return TChangeReportDesk::Of(Window()); }

void TChangeFieldsPage::Open(const TAdminRoute& route) {
  TitleBar()->SetCaption("Selected Fields: " + route.Name);
  ShowChangeFieldsPage(route.Name);
}

void TChangeFieldsPage::Leave() {
  // Leaving in the middle of an edit saves nothing. The moves made so far stay in lists_ until the
  // next Open loads it again.
  if (editing_) SetViewMode();
}

void TChangeFieldsPage::ShowChangeFieldsPage(const std::string& database) {
  TWaitCursor wait;
  database_ = database;
  TChangeReportDesk& desk = Desk();
  // Must come before lists_.Load, which reads the preferences held by the desk's work object.
  desk.LoadPrefs();
  lists_.Load(desk.Work().Admin.Prefs, database_);
  ShowLists();
  SetViewMode();
}

void TChangeFieldsPage::ShowLists() {
  Fill(*master_, lists_.Master());
  Fill(*selected_, lists_.Selected());
}

void TChangeFieldsPage::SetViewMode() {
  editing_ = false;
  SetPageEditable(*Body(), false);
  for (QPushButton* button : {select_, deselect_, clear_}) button->setEnabled(false);
  edit_->setText("Edit");
  cancel_->setEnabled(false);
}

// One button serves as Edit and Save, and editing_ decides which. The first click only unlocks the
// page and returns; the second runs the save below.
void TChangeFieldsPage::EditClick() {
  if (!editing_) {
    editing_ = true;
    SetPageEditable(*Body(), true);
    for (QPushButton* button : {select_, deselect_, clear_}) button->setEnabled(true);
    edit_->setText("Save");
    cancel_->setEnabled(true);
    return;
  }
  const std::string fields = lists_.SelectedText();
  SetViewMode();
  TWaitCursor wait;
  TChangeReportDesk& desk = Desk();
  // The preferences are loaded again before the save, so this database's fields are put into the
  // current values and not into those read when the page was opened.
  desk.LoadPrefs();
  StoreSelectedFields(desk.Work().Admin.Prefs, database_, fields);
  desk.SavePrefs();
}

// The reload replaces lists_, which drops every move made since Edit was clicked.
void TChangeFieldsPage::CancelClick() {
  SetViewMode();
  ShowChangeFieldsPage(database_);
}

void TChangeFieldsPage::SelectClick() {
  // The method is public, so it checks the mode itself and does not rely on the button being
  // disabled. The two methods below do the same.
  if (!editing_) return;
  lists_.Select(SelectedRows(*master_));
  ShowLists();
}

void TChangeFieldsPage::DeselectClick() {
  if (!editing_) return;
  lists_.Deselect(SelectedRows(*selected_));
  ShowLists();
}

void TChangeFieldsPage::SelectAllClick() {
  if (!editing_) return;
  // Empties the selection, which the report takes as "use all fields".
  lists_.Clear();
  ShowLists();
}

bool TChangeFieldsPage::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on afterwards, so the panel still handles it. Placing the children does
  // not resize the panel, so this does not call itself again.
  if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) LayOutPanel();
  return TAdminPageBase::eventFilter(watched, event);
}

// The panel split at its middle m: a middle column half of ("Clear >"
// width + 10) wide on each side, the lists left and right of it below
// their headings (centred over them, on two lines when one is too narrow),
// the buttons centred on m around the lists' vertical middle.
void TChangeFieldsPage::LayOutPanel() {
  const int width = panel_->width(), height = panel_->height();
  const int m = width / 2;
  const int buttonWidth = std::max(clear_->sizeHint().width(), 60);
  // With a width of 400 and buttons 60 wide, m is 200 and half is 35: the lists cover 0 to 165 and
  // 235 to 400, and the buttons 170 to 230, with 5 pixels free on each side.
  const int half = (buttonWidth + 10) / 2;
  // The page's layout keeps the side margins.
  const QRect left(0, 0, std::max(0, m - half), 0);
  const QRect right(m + half, 0, std::max(0, width - (m + half)), 0);
  int headingHeight = kHeadingHeight;
  // Besides placing a heading, this raises headingHeight to the taller of the two, so both lists
  // start at the same top. It must run for both headings before top is computed.
  const auto place = [&](QLabel* heading, const QRect& column) {
    const int w = std::min(heading->sizeHint().width(), column.width());
    const int h = std::max(kHeadingHeight, heading->heightForWidth(w));
    heading->setGeometry(column.x() + (column.width() - w) / 2, kMargin, w, h);
    headingHeight = std::max(headingHeight, h);
  };
  place(masterHeading_, left);
  place(selectedHeading_, right);
  const int top = kMargin + headingHeight;
  // A panel lower than its headings gives a height of 0 instead of a negative one.
  const int listHeight = std::max(0, height - top - kMargin);
  master_->setGeometry(left.x(), top, left.width(), listHeight);
  selected_->setGeometry(right.x(), top, right.width(), listHeight);
  const int buttonHeight = select_->sizeHint().height();
  const int middle = top + listHeight / 2;
  const int x = m - buttonWidth / 2;
  select_->setGeometry(x, middle - 3 - buttonHeight, buttonWidth, buttonHeight);
  // "<" is set between the two others. With buttons 24 high, ">" starts at middle - 27, "<" at
  // middle and "Clear >" at middle + 48.
  clear_->setGeometry(x, select_->y() + kClearBelowSelect, buttonWidth, buttonHeight);
  deselect_->setGeometry(x, middle, buttonWidth, buttonHeight);
}

}  // namespace rv
