/*
 * Lets the user flip one sheet between two versions of a product and remembers the side last
 * shown. PrepareView loads the sheet, has ViewItem fill localGrid_ and serverGrid_, and ends in
 * ShowSide, which gives the sheet one grid as its values and the other to compare with.
 * ShowingLocal is the shared state: the sheet's event handlers read it to pick addresses,
 * categories and pictures, so it changes before the sheet is filled. Clicks on the panels and
 * wheel turns over the pages arrive through eventFilter. PrepareView comes before showing, and
 * showEvent fills the controls once more.
 */
#include "client/client_widgets/DlgCompareProducts.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <stdexcept>

#include "client/client_widgets/QuoteStatusImages.h"
#include "core/data/QuoteInfo.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/SheetGridRoutines.h"
#include "sheets/sheets_widgets/RVPageView.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/ScreenEnvironment.h"

namespace rv {

namespace {

// The trailing numbers hold the same colours in blue-green-red order: 14215660 is $D8E9EC, which
// reads #ECE9D8 here.
constexpr char kWindowColour[] = "#ECE9D8";  // 14215660
constexpr char kChosenColour[] = "#FFFF7D";  // $7DFFFF
constexpr int kMaxInfoWidth = 230;

QFrame* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  // SetSunken builds its style selector from this name, so each panel needs its own.
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setCursor(Qt::PointingHandCursor);
  panel->setFixedSize(250, 46);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, bool bold = false) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
  return label;
}

void SetSunken(QFrame* panel, bool sunken) {
  panel->setFrameShadow(sunken ? QFrame::Sunken : QFrame::Raised);
  // QLabel is a QFrame too, so a selector without the name would also style the labels inside the
  // panel.
  panel->setStyleSheet(QString("QFrame#%1 { background: %2; }")
                           .arg(panel->objectName(), sunken ? kChosenColour : kWindowColour));
}

}  // namespace

TDlgCompareProducts::TDlgCompareProducts(QWidget* parent)
    : QDialog(parent),
      LocalCompanies(std::make_shared<TRVAddressList>()),
      LocalContacts(std::make_shared<TRVAddressList>()),
      ServerCompanies(std::make_shared<TRVAddressList>()),
      ServerContacts(std::make_shared<TRVAddressList>()) {
  setWindowTitle("View Product Differences");
  setStyleSheet(QString("QDialog { background: %1; }").arg(kWindowColour));
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  top_ = new QFrame(this);
  top_->setFixedHeight(50);
  layout->addWidget(top_);
  area_ = new QWidget(this);
  auto* areaLayout = new QVBoxLayout(area_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area_, 1);

  panelDone_ = MakePanel(top_, "PanelDoneViewing");
  panelDone_->setFixedSize(110, 46);
  auto* done = MakeLabel(panelDone_, "Done Viewing", true);
  done->setAlignment(Qt::AlignCenter);
  (new QHBoxLayout(panelDone_))->addWidget(done);
  panelDone_->move(2, 2);

  // icon and info are references to the pointer members, which build fills in for the side it
  // makes.
  auto build = [this](const char* name, const char* title, QLabel*& icon, QLabel*& info) {
    QFrame* panel = MakePanel(top_, name);
    auto* caption = MakeLabel(panel, title, true);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setGeometry(0, 3, panel->width(), 16);
    icon = new QLabel(panel);
    icon->setFixedSize(11, 11);
    info = MakeLabel(panel, "");
    // A release goes first to the label under the mouse, so the labels are watched as well as the
    // panel; eventFilter climbs from them to the panel.
    for (QWidget* w : std::initializer_list<QWidget*>{caption, icon, info}) w->installEventFilter(this);
    panel->installEventFilter(this);
    return panel;
  };
  panelLocal_ = build("PanelLocal", "Use Local Version", bmpLocal_, lblLocalInfo_);
  panelServer_ = build("PanelServer", "Use Server Version", bmpServer_, lblServerInfo_);
  panelDone_->installEventFilter(this);
  done->installEventFilter(this);
  SetSunken(panelLocal_, false);
  SetSunken(panelServer_, false);

  sheet_ = std::make_unique<TRVForm>(ScreenSheetEnvironment());
  sheet_->SetShowPictures(true);
  // The handlers look at ShowingLocal when they are called, not when they are set, so one sheet
  // serves both sides without being wired again.
  sheet_->Events.OnGetAddressLists = [this](TRVForm&, TAddressListPtr& companies, TAddressListPtr& contacts) {
    companies = ShowingLocal ? LocalCompanies : ServerCompanies;
    contacts = ShowingLocal ? LocalContacts : ServerContacts;
  };
  sheet_->Events.OnGetCategories = [this](TRVForm&, TRVCategoryList*& categories) {
    categories = ShowingLocal ? &LocalCategories : &ServerCategories;
  };
  sheet_->Events.OnNeedPicture = [this](TRVForm&, TrvcPicture& picture) { LoadShownPicture(picture); };
  ShowFailure = [this](const std::string& error) {
    TMessageDlgOptions o;
    o.Kind = mkWarning;
    o.Caption = "Cannot View Versions";
    o.Captions = {"OK"};
    o.Msg = "<fs10>Due to errors encountered, the product versions cannot<fs10>be viewed in order to compare "
            "differences<><Bfs8>ERROR: " +
            error;
    CustomMessageDlg(o);
  };
  resize(900, 640);
}

TDlgCompareProducts::~TDlgCompareProducts() {
  // The view goes before the sheet it shows.
  delete view_;
}

// The address lists are emptied in place and not replaced, so a pointer already handed to the
// sheet still refers to the same list.
void TDlgCompareProducts::ClearLists() {
  LocalCompanies->Clear();
  LocalContacts->Clear();
  ServerCompanies->Clear();
  ServerContacts->Clear();
  LocalCategories.Clear();
  ServerCategories.Clear();
}

void TDlgCompareProducts::LoadSheet(const std::string& category) {
  // An empty loadedSheet_ means that nothing is loaded. Without the first test an empty category
  // would match it and return with no sheet.
  if (!loadedSheet_.empty() && SameText(category, loadedSheet_)) return;
  // The sheet's name comes from the server: only a bare file name is used.
  if (!IsOnePathComponent(category) || category.find(':') != std::string::npos)
    throw std::runtime_error("The sheet name \"" + category + "\" is not a file name");
  // Runs before anything is torn down: if fetching throws, the former sheet, its view and
  // loadedSheet_ still agree.
  if (FetchSheet) FetchSheet(category);
  // The view shows the sheet, so it goes before the sheet is reloaded. The name is cleared as
  // well: if LoadFromFile throws, the next call cannot take the half-done sheet for a loaded one
  // and loads again.
  delete view_;
  view_ = nullptr;
  loadedSheet_.clear();
  sheet_->LoadFromFile(ResolveInside(FormsFolder, category + ".rvx"),
                       {.WithGraphics = true, .Reset = true, .ScaleToScreen = true});
  loadedSheet_ = category;
  view_ = new TRVFormView(*sheet_, area_);
  view_->setObjectName("Sheet");
  for (int i = 0; i < view_->PageViewCount(); ++i) view_->PageView(i).viewport()->installEventFilter(this);
  wheel_.Reset();
  area_->layout()->addWidget(view_);
  // Stays disabled until showEvent enables it; ScrollPage ignores the wheel meanwhile.
  view_->setEnabled(false);
  view_->show();
}

// Centres the text in the panel and puts the icon to its left. In a panel 250 wide, a text of 100
// starts at 75 and the 11 pixel icon at 55, which leaves a gap of 9. Longer texts are cut at
// kMaxInfoWidth.
void TDlgCompareProducts::PlaceInfo(QFrame* panel, QLabel* icon, QLabel* label, const std::string& text) {
  label->setText(ToQString(text));
  const int width = std::min(label->sizeHint().width(), kMaxInfoWidth);
  label->setFixedWidth(width);
  const int left = (panel->width() - width) / 2;
  label->move(left, 24);
  icon->move(left - 20, 26);
}

bool TDlgCompareProducts::PrepareView(const std::string& database, const std::string& token, bool keepLocal,
                                      const std::string& serverText, const std::string& localText,
                                      const TRVProduct& entry) {
  product_ = entry;
  database_ = database;
  token_ = token;
  setWindowTitle(ToQString("View Product Differences   [Database: " + database + "]"));
  // Emptied first, so a failed load does not leave the previous product's values behind.
  localGrid_.Clear();
  serverGrid_.Clear();
  try {
    // Has to come before ViewItem, because the table name and the picture fields are read from the
    // loaded sheet.
    LoadSheet(product_.Category);
    std::vector<std::string> pictureFields;
    GetPictureFieldNames(*sheet_, pictureFields);
    if (ViewItem) ViewItem(sheet_->QuoteInfo().MainTable, token_, product_, localGrid_, serverGrid_, pictureFields);
    const std::uint8_t status = product_.GetQuoteStatus();
    // Any status other than 1 or 2 shows as 0. The server panel gets image 0 whatever the status.
    localIcon_ = status == 1 ? 1 : status == 2 ? 2 : 0;
    const QList<QPixmap>& images = QuoteStatusImageList();
    bmpLocal_->setPixmap(images.value(localIcon_));
    bmpServer_->setPixmap(images.value(0));
    PlaceInfo(panelLocal_, bmpLocal_, lblLocalInfo_, localText);
    PlaceInfo(panelServer_, bmpServer_, lblServerInfo_, serverText);
    // Forced, because ShowingLocal may already equal keepLocal from the previous product and the
    // new grids would then not reach the sheet. Inside the try, so a failure while filling is
    // reported like one while loading.
    ShowSide(keepLocal, true);
  } catch (const std::exception& e) {
    if (ShowFailure) ShowFailure(e.what());
    return false;
  }
  return true;
}

void TDlgCompareProducts::ShowSide(bool local, bool force) {
  if (!force && local == ShowingLocal) return;
  // Set before SetCompareData, since the sheet's handlers read it to choose the side's lists and
  // pictures.
  ShowingLocal = local;
  SetSunken(panelLocal_, local);
  SetSunken(panelServer_, !local);
  // With no sheet loaded only the choice and the look of the panels change.
  if (loadedSheet_.empty()) return;
  // Override cursors stack, so this one needs exactly one restore on each way out; the catch does
  // it before passing the error on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (local)
      sheet_->SetCompareData(localGrid_, serverGrid_, 0);
    else
      sheet_->SetCompareData(serverGrid_, localGrid_, 0);
    if (view_) view_->RefreshControls();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TDlgCompareProducts::showEvent(QShowEvent* event) {
  if (view_) {
    view_->setEnabled(true);
    view_->show();
    sheet_->SetLocked(true);
    // Forced, because ShowingLocal already names this side and the call would otherwise return at
    // once.
    ShowSide(ShowingLocal, true);  // the shown controls take the values
  }
  PlacePanels();
  QDialog::showEvent(event);
}

void TDlgCompareProducts::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlacePanels();
}

// The two panels meet at the middle of the window: at a width of 900 the local one starts at 200
// and the server one at 450.
void TDlgCompareProducts::PlacePanels() {
  const int left = std::max(width() / 2 - panelLocal_->width(), 85);
  panelLocal_->move(left, 2);
  panelServer_->move(left + panelServer_->width(), 2);
}

void TDlgCompareProducts::LoadShownPicture(TrvcPicture& picture) {
  TRVDataGrid& grid = ShowingLocal ? localGrid_ : serverGrid_;
  const int col = grid.IndexOfColumn("Picture", picture.RVLink().DataName());
  // With no column for this field or no row, the picture stays as it is. Row 0 is the product's
  // row.
  if (col < 0 || grid.RowCount() == 0) return;
  try {
    picture.LoadFromPackedData(grid.GetCell(col, 0));
  } catch (const std::exception&) {
    // A value that holds no picture leaves the slot empty, as on any sheet.
    picture.Clear();
  }
}

// True means the page was moved and the event is used up. False, for a panel, a disabled view or a
// page without a visible bar, lets the event go on to the watched widget.
bool TDlgCompareProducts::ScrollPage(QObject* watched, QWheelEvent* wheel) {
  if (!view_ || !view_->isEnabled() || !view_->isVisible()) return false;
  for (int i = 0; i < view_->PageViewCount(); ++i) {
    TRVPageView& page = view_->PageView(i);
    if (page.viewport() != watched) continue;
    QScrollBar* bar = page.verticalScrollBar();
    if (!bar->isVisible()) return false;
    bar->setValue(bar->value() + WheelScrollPixels(wheel_.Add(wheel->angleDelta().y())));
    return true;
  }
  return false;
}

bool TDlgCompareProducts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) return ScrollPage(watched, static_cast<QWheelEvent*>(event));
  if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  // Climbs from the clicked object through its parents, so a hit on a label counts as a hit on its
  // panel.
  auto inside = [watched](QWidget* panel) {
    for (auto* o = watched; o; o = o->parent())
      if (o == panel) return true;
    return false;
  };
  if (inside(panelDone_)) {
    // Records nothing further: the choice is whatever ShowingLocal holds at this moment.
    accept();
  } else if (inside(panelLocal_)) {
    ShowSide(true);
  } else if (inside(panelServer_)) {
    ShowSide(false);
  }
  // Releases end here even when no panel was hit, so the page viewports, watched for the wheel, do
  // not get them.
  return true;
}

}  // namespace rv
