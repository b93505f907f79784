/*
 * Builds the bar's five pages once, as children of the form, and moves them in and out of the tab
 * widget as their contents come and go. The setters fill a tree, a list or the memo and then call
 * UpdatePages, which works out from those contents which tabs show, whether the bar shows, how
 * wide it is and where the pointer goes. Clicks travel the other way, to the host or to the
 * caller's handlers. tabVisible_ mirrors the tab widget and changes in ShowTab alone, so tabs must
 * not be added or removed elsewhere.
 */
#include "client/client_widgets/FrmFindResults.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/ProductChanges.h"
#include "client/ProductSelection.h"
#include "client/client_widgets/ChangeReportListBox.h"
#include "client/client_widgets/QuoteStatusImages.h"
#include "core/base/ValueScope.h"
#include "core/data/ProgramSettings.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

// Indexed by TPage, so the order must follow that enum.
const char* const kTabCaptions[] = {"Review ", "Required Info", "Find", "Notes", "Changes"};

void CopyInto(TRVProductList& list, const std::vector<TRVProduct>& products) {
  list.Clear();
  for (const TRVProduct& p : products) list.AddCopy(p);
}

// Asks for tree nodes, not for FoundList: a tree given products but showing none of them counts as
// empty, and that is how a review comes to its end.
bool TreeHoldsProducts(const TRVFindTree* tree) { return !tree->Model().Nodes().Empty(); }

// Required Info rows: page names bold black, entries blue 6 pixels in; both
// underlined, entries answering clicks.
constexpr int kEntryRole = Qt::UserRole + 1;

// An entry "Pricing|List Price" shows as "List Price" and keeps its whole text under kEntryRole,
// while "Pricing" alone is a page name and gets no such data. The delegate, the hover cursor and
// the click handler all tell the two kinds apart by whether that role is set.
QListWidgetItem* MissingInfoItem(const std::string& entry) {
  const std::size_t bar = entry.find('|');
  const bool isField = bar != std::string::npos;
  auto* item = new QListWidgetItem(ToQString(isField ? entry.substr(bar + 1) : entry));
  QFont font = item->font();
  font.setUnderline(true);
  font.setBold(!isField);
  item->setFont(font);
  item->setForeground(isField ? QColor(Qt::blue) : QColor(Qt::black));
  item->setSizeHint(QSize(0, isField ? 16 : 22));
  if (isField) item->setData(kEntryRole, ToQString(entry));
  return item;
}

// Entries sit 6 pixels in, page names 2.
class TMissingInfoDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The option arrives const, so the indent is made on a copy; moving only the left edge keeps
    // the right edge of the row in place.
    QStyleOptionViewItem indented(option);
    indented.rect.adjust(index.data(kEntryRole).isValid() ? 6 : 2, 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
  }
};

}  // namespace

TFrmFindResults::TFrmFindResults(int sideBarWidth, QWidget* parent)
    : QWidget(parent), sideBarWidth_(sideBarWidth) {
  setWindowTitle(QStringLiteral("Products Found"));
  pages_ = new QTabWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);
  btnPin_ = new QPushButton(QStringLiteral("Pin"), this);
  btnPin_->setCheckable(true);
  btnPin_->setToolTip(QStringLiteral("Pin Sidebar Window"));
  layout->addWidget(btnPin_, 0, Qt::AlignRight);
  // Runs when the button's state changes by a click; SetUnpinned blocks this signal while it sets
  // the button itself, so reading the preference does not write it back.
  connect(btnPin_, &QPushButton::toggled, this, [this](bool down) {
    SetUnpinned(!down);
    if (prefs_) prefs_->PinSideBarOpen = down;
  });

  // Shared by the review and find trees. host_ is looked up at the time of the choice, so a host
  // set after construction is the one that gets it.
  const auto chosen = [this](std::shared_ptr<TRVProduct> product, bool) {
    if (product) host_->SelectProduct(*product);
  };
  reviewTree_ = new TRVFindTree;
  // FillTree reads this flag to decide whether to reset the review, so it is set before any
  // products arrive.
  reviewTree_->Model().Review = true;
  reviewTree_->SetImages(QuoteStatusImageList());
  reviewTree_->Model().OnSelectProduct = chosen;
  auto* review = new QWidget;
  auto* reviewLayout = new QVBoxLayout(review);
  lblReviewComplete_ = new QLabel(QStringLiteral("Review Complete"));
  btnReviewContinue_ = new QPushButton(QStringLiteral("Continue Output"));
  reviewLayout->addWidget(reviewTree_, 1);
  reviewLayout->addWidget(lblReviewComplete_);
  reviewLayout->addWidget(btnReviewContinue_);
  lblReviewComplete_->setWordWrap(true);
  btnReviewReselect_ = new QPushButton(QStringLiteral("Reselect Products"));
  btnReviewCancel_ = new QPushButton(QStringLiteral("Cancel Review"));
  reviewLayout->addWidget(btnReviewReselect_);
  reviewLayout->addWidget(btnReviewCancel_);
  connect(btnReviewReselect_, &QPushButton::clicked, this, [this] {
    if (OnReselectProducts) OnReselectProducts(outputKind_);
  });
  connect(btnReviewContinue_, &QPushButton::clicked, this, &TFrmFindResults::ContinueOutput);
  connect(btnReviewCancel_, &QPushButton::clicked, this, &TFrmFindResults::CancelReview);
  MakePage(pgReview, "Click on a product listed below to review:", review);
  missingList_ = new QListWidget;
  // Without tracking, itemEntered comes only while a mouse button is held, and the hand cursor
  // would not follow a plain hover.
  missingList_->setMouseTracking(true);
  missingList_->setItemDelegate(new TMissingInfoDelegate(missingList_));
  connect(missingList_, &QListWidget::itemClicked, this, &TFrmFindResults::MissingInfoClicked);
  connect(missingList_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
    if (item->data(kEntryRole).isValid())
      missingList_->viewport()->setCursor(Qt::PointingHandCursor);
    else
      missingList_->viewport()->unsetCursor();
  });
  MakePage(pgMissingInfo, "The following required information is missing:", missingList_);
  findTree_ = new TRVFindTree;
  findTree_->Model().OnSelectProduct = chosen;
  findTree_->SetImages(QuoteStatusImageList());
  auto* find = new QWidget;
  auto* findLayout = new QVBoxLayout(find);
  findLayout->addWidget(findTree_, 1);
  auto* refine = new QPushButton(QStringLiteral("Refine Search"));
  refine->setObjectName("BtnFindAgain");
  findLayout->addWidget(refine);
  auto* cancelFind = new QPushButton(QStringLiteral("Cancel Find"));
  findLayout->addWidget(cancelFind);
  connect(cancelFind, &QPushButton::clicked, this, [this] {
    findTree_->Model().Clear();
    UpdatePages();
  });
  MakePage(pgFind, "Click on a product listed below to load:", find);
  BuildFindPopup();
  memoNotes_ = new QPlainTextEdit;
  // settingNotes_ is raised only by SetNotes. The texts written by AddUserEntry and DeleteNotes
  // pass through here to OnNotesChanged like typing does.
  connect(memoNotes_, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingNotes_ && OnNotesChanged) OnNotesChanged(Notes());
  });
  auto* notes = new QWidget;
  auto* notesLayout = new QVBoxLayout(notes);
  notesLayout->addWidget(memoNotes_, 1);
  auto* warning = new QLabel(QStringLiteral(
      "Please be aware that product notes are for internal use only, and will never appear on quote sheets."));
  warning->setWordWrap(true);
  notesLayout->addWidget(warning);
  auto* addEntry = new QPushButton(QStringLiteral("Add User Entry"));
  notesLayout->addWidget(addEntry);
  connect(addEntry, &QPushButton::clicked, this, &TFrmFindResults::AddUserEntry);
  auto* deleteNotes = new QPushButton(QStringLiteral("Delete Notes"));
  notesLayout->addWidget(deleteNotes);
  connect(deleteNotes, &QPushButton::clicked, this, &TFrmFindResults::DeleteNotes);
  MakePage(pgNotes, "Type notes for this product in the box below:", notes);
  changeList_ = new TChangeReportListBox;
  // Each change the list reports raises the count by one and re-evaluates the pages, so the
  // Changes page follows a run as it goes.
  changeList_->OnChanged = [this](TChangeReportListBox&) { SetChangeCount(changeCount_ + 1); };
  MakePage(pgChanges, "Click on a product listed below to load:", changeList_);
  resize(sideBarWidth_, 746);
  hide();
}

// A page is a hidden child of the form while its tab is not shown, so that
// the form deletes it with itself whichever tabs are showing then.
QWidget* TFrmFindResults::MakePage(int page, const char* instructions, QWidget* body) {
  auto* widget = new QWidget(this);
  widget->hide();
  auto* layout = new QVBoxLayout(widget);
  auto* label = new QLabel(QString::fromLatin1(instructions));
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addWidget(body, 1);
  tabPages_[page] = widget;
  instructions_[page] = label;
  return widget;
}

bool TFrmFindResults::PageShown(int page) const { return tabVisible_[page]; }

// Shows or hides one tab; true when it was the first to show and became
// the active page.
bool TFrmFindResults::ShowTab(int page, bool show) {
  // A page already in the wanted state is left alone, so repeated calls from UpdatePages do not
  // disturb the current tab.
  if (show == tabVisible_[page]) return false;
  const bool anyVisible = pages_->count() > 0;
  tabVisible_[page] = show;
  if (!show) {
    // removeTab does not delete the page widget, so the same one can be inserted again later.
    pages_->removeTab(pages_->indexOf(tabPages_[page]));
    return false;
  }
  // Tabs keep their order whatever order they show in.
  int at = 0;
  // The position is the number of visible pages before this one: with Review and Find showing,
  // Notes (3) goes in at index 2.
  for (int p = 0; p < page; ++p) at += tabVisible_[p] ? 1 : 0;
  pages_->insertTab(at, tabPages_[page], QString::fromLatin1(kTabCaptions[page]));
  if (anyVisible) return false;
  pages_->setCurrentIndex(at);
  return true;
}

// Each ShowTab call stands before the || because it has a side effect that short-circuiting would
// skip. The order matters too: when several pages appear at once in an empty bar, the first one
// shown here becomes active, so Notes comes before Find.
void TFrmFindResults::UpdatePages() {
  bool activated = ShowTab(pgNotes, !memoNotes_->toPlainText().isEmpty());
  activated = ShowTab(pgFind, TreeHoldsProducts(findTree_)) || activated;
  activated = ShowTab(pgMissingInfo, missingList_->count() > 0) || activated;
  activated = ShowTab(pgChanges, reportRunning_ || changeCount_ > 0) || activated;
  const bool reviewing = TreeHoldsProducts(reviewTree_);
  // The review page cannot appear without products, but once shown it stays when the tree runs
  // empty and turns into the "Review Complete" text. Only CancelReview takes it away.
  activated = ShowTab(pgReview, reviewing || (tabVisible_[pgReview] && !reviewing)) || activated;
  reviewTree_->setVisible(reviewing);
  instructions_[pgReview]->setVisible(reviewing);
  lblReviewComplete_->setVisible(!reviewing);
  // Kinds 0 to 2 index this table, 4 is a review without output, and other values get the general
  // caption.
  static const char* continueCaptions[] = {"Continue Printing", "Continue Output to Excel", "Continue Output to PDF"};
  const QString caption = outputKind_ >= 0 && outputKind_ <= 2 ? QString::fromLatin1(continueCaptions[outputKind_])
                          : outputKind_ == 4                   ? QStringLiteral("Finished Review")
                                                               : QStringLiteral("Continue Output");
  btnReviewContinue_->setText(caption);
  // For kind 4 the button appears only when nothing is left to review; for the other kinds it
  // shows throughout, and ContinueOutput decides whether to go on.
  btnReviewContinue_->setVisible(outputKind_ != 4 || !reviewing);
  // Review only: once everything is reviewed the finish button shows alone.
  btnReviewReselect_->setVisible(reviewing || outputKind_ != 4);
  btnReviewCancel_->setVisible(reviewing || outputKind_ != 4);
  // The label holds mark-up, so the caption is escaped before it goes in.
  if (!reviewing)
    lblReviewComplete_->setText(QStringLiteral("<b>Review Complete</b><br>The information, for all the products you "
                                               "selected, has been reviewed and approved (by you or another user on "
                                               "your Ravlen network).<br><br>Click \"%1\" button below")
                                    .arg(caption.toHtmlEscaped()));
  if (pages_->count() == 0) {
    hide();
    ReturnFocus();
    return;
  }
  const bool onNotes = OnNotesPage();
  // A bar already showing, with no page newly activated, keeps its width and leaves the pointer
  // alone; otherwise each refresh of the contents would pull the pointer over.
  if (!isHidden() && !activated) return;
  ApplyWidth();
  show();
  // Best effort: the pointer on the bar keeps an unpinned bar open.
  QPoint target;
  // Comes after ApplyWidth because PointerTarget takes the middle of the current width. The notes
  // page is left out, since unpinned it rests as a strip.
  if (!onNotes && unpinned_ && PointerTarget(target)) {
    lastPointerMove_ = target;
    QCursor::setPos(target);
  }
}

bool TFrmFindResults::OnNotesPage() const { return pages_->currentWidget() == tabPages_[pgNotes]; }

// Unpinned on the notes page the bar is a strip with unwrapped notes.
void TFrmFindResults::ApplyWidth() {
  const bool strip = OnNotesPage() && unpinned_;
  // The width is fixed, not merely suggested, so a layout cannot stretch the strip beyond 44
  // pixels; enterEvent widens it again.
  setFixedWidth(strip ? kCollapsedWidth : sideBarWidth_);
  memoNotes_->setLineWrapMode(strip ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

bool TFrmFindResults::PointerTarget(QPoint& target) {
  int toolbarBottom = 0, statusButtonY = 0;
  if (!host_->PointerBand(toolbarBottom, statusButtonY)) return false;
  // With the toolbar's bottom at 100 and the status button at 700, y is 100 + 600 / 3 = 300.
  target = QPoint(mapToGlobal(QPoint(width() / 2, 0)).x(), toolbarBottom + (statusButtonY - toolbarBottom) / 3);
  return true;
}

void TFrmFindResults::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  memoNotes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  if (width() < sideBarWidth_) setFixedWidth(sideBarWidth_);
  // Remembered before the focus moves to the page below, and only when nothing is held yet: coming
  // back onto the bar keeps the first control until ReturnFocus or a Required Info click clears
  // it.
  if (!returnControl_) returnControl_ = host_->SheetFocusControl();
  host_->RefreshProductLists();
  QWidget* list = ActivePageList();
  // A list that already has the focus is skipped, so the pointer's return does not set it again.
  if (list && list->isVisible() && list->isEnabled() && !list->hasFocus()) list->setFocus(Qt::MouseFocusReason);
}

QWidget* TFrmFindResults::ActivePageList() const {
  // In TPage order, like tabPages_; a new page needs its place in both.
  QWidget* const lists[] = {reviewTree_, missingList_, findTree_, memoNotes_, changeList_};
  for (int page = 0; page < 5; ++page)
    if (pages_->currentWidget() == tabPages_[page]) return lists[page];
  return nullptr;
}

// The bar closed: the focus goes back where it was taken from, once.
void TFrmFindResults::ReturnFocus() {
  // returnControl_ is a QPointer and turns null if the control has been destroyed, so a sheet
  // closed in the meantime is simply not focused.
  QWidget* control = returnControl_;
  returnControl_ = nullptr;
  if (control && control->isVisible() && control->isEnabled()) control->setFocus(Qt::OtherFocusReason);
}

// Needs findTree_, so the constructor calls it after building the find page.
void TFrmFindResults::BuildFindPopup() {
  findPopup_ = new QMenu(this);
  findPopup_->setObjectName("PopupFindTree");
  connect(findPopup_->addAction(QStringLiteral("Create Batch from Find Results")), &QAction::triggered, this,
          [this] { host_->CreateBatchFromFind(); });
  addToBatch_ = findPopup_->addAction(QStringLiteral("Add Find Results to Current Batch"));
  addToBatch_->setVisible(false);
  connect(addToBatch_, &QAction::triggered, this, [this] { host_->AddFindToBatch(); });
  findTree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(findTree_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { findPopup_->popup(findTree_->viewport()->mapToGlobal(at)); });
}

void TFrmFindResults::SetAddToBatchVisible(bool visible) { addToBatch_->setVisible(visible); }

// Products missing information stop the output only when it goes to the buyer; for other output
// they are counted and let through. After the warning the review stays as it was, so the user can
// correct the products and try again.
void TFrmFindResults::ContinueOutput() {
  int missing = 0;
  for (const auto& product : reviewTree_->Model().FoundList.Snapshot())
    if (product->ReviewState & kReviewMissingInfo) ++missing;
  if (missing != 0 && OutputForBuyer) {
    TMessageDlgOptions warning;
    warning.Caption = "Review Products";
    warning.Kind = mkWarning;
    warning.Alignment = taCenter;
    warning.Msg = "<Bfs9>" +
                  (missing == 1 ? std::string("<Bfs9>1 product is missing required information")
                                : "<Bfs9>" + std::to_string(missing) + " products are missing required information") +
                  "<><fs8>Products highlighted in red on the review list<>must be corrected before output can continue.";
    warning.Captions = {"OK"};
    warning.Results = {mrOk};
    (prompts_ ? *prompts_ : UserPrompts()).Message(warning);
    return;
  }
  // The handler runs before the review is cleared, so it can still read the review tree.
  if (OnContinueOutput) OnContinueOutput(outputKind_);
  CancelReview();
}

// Setting nullptr keeps the present pin state, and later clicks on the pin are then not stored.
void TFrmFindResults::SetPrefs(TRVClientPrefs* prefs) {
  prefs_ = prefs;
  if (prefs_) SetUnpinned(!prefs_->PinSideBarOpen);
}

void TFrmFindResults::SetUnpinned(bool unpinned) {
  unpinned_ = unpinned;
  // Without the blocker setChecked would emit toggled, which calls back into this method and
  // writes the preference.
  const QSignalBlocker block(btnPin_);
  btnPin_->setChecked(!unpinned);
  // With no page showing the width is left for UpdatePages, which applies it when the bar next
  // appears.
  if (pages_->count() > 0) ApplyWidth();
}

// The tree rebuilds around no product; its OnUpdateTree is not needed, as
// the pages follow here.
void TFrmFindResults::FillTree(TRVFindTree* tree, const std::vector<TRVProduct>& products,
                               const std::vector<TRVProduct>* database) {
  // Both lists are filled and the review reset before UpdateTree builds the nodes, because
  // UpdatePages then judges the page by those nodes. Without a database list the products are
  // compared with themselves.
  TRVFindTreeModel& model = tree->Model();
  CopyInto(model.FoundList, products);
  CopyInto(model.DatabaseList, database ? *database : products);
  if (model.Review) model.ResetReview();
  model.UpdateTree({}, {});
  UpdatePages();
}

void TFrmFindResults::SetReviewProducts(const std::vector<TRVProduct>& products, int outputKind,
                                        const std::vector<TRVProduct>* database) {
  // Set first, as the UpdatePages at the end of FillTree picks the button captions from it.
  outputKind_ = outputKind;
  FillTree(reviewTree_, products, database);
}

void TFrmFindResults::SetMissingInfo(const std::vector<std::string>& entries) {
  missingList_->clear();
  for (const std::string& e : entries) missingList_->addItem(MissingInfoItem(e));
  UpdatePages();
}

void TFrmFindResults::MissingInfoClicked(QListWidgetItem* item) {
  const QVariant entry = item ? item->data(kEntryRole) : QVariant();
  if (!entry.isValid()) return;  // a page name
  // The text is taken out of the item before the host is called, so it stays valid if the host
  // refills the list.
  const std::string text = FromQString(entry.toString());
  // The user is being sent to a field of the sheet; forgetting the old control keeps a closing bar
  // from pulling the focus away again.
  returnControl_ = nullptr;
  const std::size_t bar = text.find('|');
  host_->FocusSheetField(text.substr(0, bar), text.substr(bar + 1));
}

void TFrmFindResults::SetFindResults(const std::vector<TRVProduct>& products,
                                     const std::vector<TRVProduct>* database) {
  FillTree(findTree_, products, database);
}

void TFrmFindResults::ShowFoundProducts(const std::vector<TRVProduct>& products,
                                         const std::vector<TRVProduct>* database) {
  // When Find is the only page, taking its tab out empties the bar, so UpdatePages sees it newly
  // activated and places the pointer again. The bar itself is not hidden in between.
  if (unpinned_) ShowTab(pgFind, false);
  SetFindResults(products, database);
}

void TFrmFindResults::SetNotes(const std::string& notes) {
  // Equal text is not set again, since setPlainText would lose the cursor position and the undo
  // history.
  if (memoNotes_->toPlainText() != ToQString(notes)) {
    const TValueScope<bool> setting(settingNotes_, true);
    memoNotes_->setPlainText(ToQString(notes));
  }
  UpdatePages();
}

std::string TFrmFindResults::Notes() const { return FromQString(memoNotes_->toPlainText()); }

// The server's time is preferred. If ServerTime raises, or neither function is set, the handler
// falls back to LocalTime, or to 0 without one, so an entry is still added.
void TFrmFindResults::AddUserEntry() {
  TDateTime when;
  try {
    when = ServerTime ? ServerTime() : LocalTime();
  } catch (const std::exception&) {
    when = LocalTime ? LocalTime() : 0;
  }
  const std::string stamp = FormatDateTime(ProgramSettings().DisplayDateFormat() + " tt", when);
  std::string text = Notes();
  // "Call back" with the user Ann becomes "Call back", then "Ann on" and the time, then "->" on a
  // line of its own for the text to follow.
  text += "\n" + UserName + " on " + stamp + "\n->";
  memoNotes_->setPlainText(ToQString(text));
  // setPlainText clears the modified flag, so it is raised only afterwards.
  memoNotes_->document()->setModified(true);
  UpdatePages();
}

void TFrmFindResults::DeleteNotes() {
  TMessageDlgOptions question;
  question.Caption = "Delete Product Notes?";
  question.Kind = mkConfirmation;
  question.Alignment = taCenter;
  question.Msg = "<Bfs9>Are you sure you want to delete all notes for this product?";
  question.Captions = {"Yes", "No"};
  question.Results = {mrYes, mrNo};
  // Any answer but Yes leaves the notes untouched.
  if ((prompts_ ? *prompts_ : UserPrompts()).Message(question) != mrYes) return;
  memoNotes_->clear();
  memoNotes_->document()->setModified(true);
  UpdatePages();
}

void TFrmFindResults::CancelReview() {
  reviewTree_->Model().Clear();
  // UpdatePages alone would keep a visible review page as "Review Complete", so the tab is taken
  // out explicitly first.
  ShowTab(pgReview, false);
  UpdatePages();
}

void TFrmFindResults::ShowProductChanges(const TRVQuoteInfo& sheet, const std::string& model, const std::string& dash,
                                         const TRVControlLinkList& links) {
  // The count is taken from the list only when an entry changed; the pages are re-evaluated either
  // way.
  if (UpdateProductChange(changeList_->Results(), sheet, model, dash, links)) {
    changeCount_ = changeList_->Results().Count();
    changeList_->Refresh();
  }
  UpdatePages();
}

// While report runs, reportRunning_ keeps the Changes page visible even with no changes yet. A
// call made from inside report gets -2 and leaves the current list as it is.
int TFrmFindResults::RunChangeReport(const std::function<int()>& report) {
  if (reportRunning_) return -2;
  reportRunning_ = true;
  changeCount_ = 0;
  changeList_->Clear();
  UpdatePages();
  struct TDone {
    TFrmFindResults* self;
    // As a destructor this also runs when report throws, so the bar does not stay locked; a run
    // that found nothing then loses its page.
    ~TDone() {
      self->reportRunning_ = false;
      self->UpdatePages();
    }
  } done{this};
  return report();
}

// A count of 0 hides the Changes page, unless a report is still running.
void TFrmFindResults::SetChangeCount(int count) {
  changeCount_ = count;
  UpdatePages();
}

}  // namespace rv
