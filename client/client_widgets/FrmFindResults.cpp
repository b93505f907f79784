#include "client/client_widgets/FrmFindResults.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/ProductSelection.h"
#include "client/client_widgets/ChangeReportListBox.h"
#include "core/widgets/QtText.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

const char* const kTabCaptions[] = {"Review ", "Required Info", "Find", "Notes", "Changes"};

void FillList(QListWidget* list, const std::vector<TRVProduct>& products) {
  list->clear();
  for (const TRVProduct& p : products) list->addItem(ToQString(ProductLabel(p)));
}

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
  connect(btnPin_, &QPushButton::toggled, this, [this](bool down) { SetUnpinned(!down); });

  reviewList_ = new QListWidget;
  auto* review = new QWidget;
  auto* reviewLayout = new QVBoxLayout(review);
  lblReviewComplete_ = new QLabel(QStringLiteral("Review Complete"));
  btnReviewContinue_ = new QPushButton(QStringLiteral("Continue Output"));
  reviewLayout->addWidget(reviewList_, 1);
  reviewLayout->addWidget(lblReviewComplete_);
  reviewLayout->addWidget(btnReviewContinue_);
  auto* reselect = new QPushButton(QStringLiteral("Reselect Products"));
  auto* cancelReview = new QPushButton(QStringLiteral("Cancel Review"));
  reviewLayout->addWidget(reselect);
  reviewLayout->addWidget(cancelReview);
  connect(reselect, &QPushButton::clicked, this, [this] {
    if (OnReselectProducts) OnReselectProducts(outputKind_);
  });
  connect(btnReviewContinue_, &QPushButton::clicked, this, [this] {
    if (OnContinueOutput) OnContinueOutput(outputKind_);
  });
  connect(cancelReview, &QPushButton::clicked, this, &TFrmFindResults::CancelReview);
  MakePage(pgReview, "Click on a product listed below to review:", review);
  missingList_ = new QListWidget;
  MakePage(pgMissingInfo, "The following required information is missing:", missingList_);
  findList_ = new QListWidget;
  auto* find = new QWidget;
  auto* findLayout = new QVBoxLayout(find);
  findLayout->addWidget(findList_, 1);
  findLayout->addWidget(new QPushButton(QStringLiteral("Refine Search")));
  auto* cancelFind = new QPushButton(QStringLiteral("Cancel Find"));
  findLayout->addWidget(cancelFind);
  connect(cancelFind, &QPushButton::clicked, this, [this] {
    findList_->clear();
    UpdatePages();
  });
  MakePage(pgFind, "Click on a product listed below to load:", find);
  memoNotes_ = new QPlainTextEdit;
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
  MakePage(pgNotes, "Type notes for this product in the box below:", notes);
  changeList_ = new TChangeReportListBox;
  changeList_->OnChanged = [this](TChangeReportListBox&) { SetChangeCount(changeCount_ + 1); };
  MakePage(pgChanges, "Click on a product listed below to load:", changeList_);
  resize(sideBarWidth_, 746);
  hide();
}

QWidget* TFrmFindResults::MakePage(int page, const char* instructions, QWidget* body) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  auto* label = new QLabel(QString::fromLatin1(instructions));
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addWidget(body, 1);
  tabPages_[page] = widget;
  return widget;
}

bool TFrmFindResults::PageShown(int page) const { return tabVisible_[page]; }

// Shows or hides one tab; true when it was the first to show and became
// the active page.
bool TFrmFindResults::ShowTab(int page, bool show) {
  if (show == tabVisible_[page]) return false;
  const bool anyVisible = pages_->count() > 0;
  tabVisible_[page] = show;
  if (!show) {
    pages_->removeTab(pages_->indexOf(tabPages_[page]));
    return false;
  }
  // Tabs keep their order whatever order they show in.
  int at = 0;
  for (int p = 0; p < page; ++p) at += tabVisible_[p] ? 1 : 0;
  pages_->insertTab(at, tabPages_[page], QString::fromLatin1(kTabCaptions[page]));
  if (anyVisible) return false;
  pages_->setCurrentIndex(at);
  return true;
}

void TFrmFindResults::UpdatePages() {
  bool activated = ShowTab(pgNotes, !memoNotes_->toPlainText().isEmpty());
  activated = ShowTab(pgFind, findList_->count() > 0) || activated;
  activated = ShowTab(pgMissingInfo, missingList_->count() > 0) || activated;
  activated = ShowTab(pgChanges, reportRunning_ || changeCount_ > 0) || activated;
  const bool reviewing = reviewList_->count() > 0;
  activated = ShowTab(pgReview, reviewing || (tabVisible_[pgReview] && !reviewing)) || activated;
  reviewList_->setVisible(reviewing);
  lblReviewComplete_->setVisible(!reviewing);
  static const char* continueCaptions[] = {"Continue Printing", "Continue Output to Excel", "Continue Output to PDF"};
  btnReviewContinue_->setText(outputKind_ >= 0 && outputKind_ <= 2 ? QString::fromLatin1(continueCaptions[outputKind_])
                                                                   : QStringLiteral("Continue Output"));
  btnReviewContinue_->setVisible(outputKind_ != 4 || !reviewing);
  if (pages_->count() == 0) {
    hide();
    return;
  }
  const bool onNotes = pages_->currentWidget() == tabPages_[pgNotes];
  setFixedWidth(onNotes && unpinned_ ? kCollapsedWidth : sideBarWidth_);
  memoNotes_->setLineWrapMode(onNotes && unpinned_ ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  if (isHidden() || activated) show();
}

void TFrmFindResults::SetUnpinned(bool unpinned) {
  unpinned_ = unpinned;
  const QSignalBlocker block(btnPin_);
  btnPin_->setChecked(!unpinned);
  if (pages_->count() > 0) UpdatePages();
}

void TFrmFindResults::SetReviewProducts(const std::vector<TRVProduct>& products, int outputKind) {
  outputKind_ = outputKind;
  FillList(reviewList_, products);
  UpdatePages();
}

void TFrmFindResults::SetMissingInfo(const std::vector<std::string>& entries) {
  missingList_->clear();
  for (const std::string& e : entries) {
    const std::size_t bar = e.find('|');
    missingList_->addItem(ToQString(bar == std::string::npos ? e : "    " + e.substr(bar + 1)));
  }
  UpdatePages();
}

void TFrmFindResults::SetFindResults(const std::vector<TRVProduct>& products) {
  FillList(findList_, products);
  UpdatePages();
}

void TFrmFindResults::SetNotes(const std::string& notes) {
  memoNotes_->setPlainText(ToQString(notes));
  UpdatePages();
}

std::string TFrmFindResults::Notes() const { return FromQString(memoNotes_->toPlainText()); }

void TFrmFindResults::AddUserEntry() {
  TDateTime when;
  try {
    when = ServerTime ? ServerTime() : LocalTime();
  } catch (const std::exception&) {
    when = LocalTime ? LocalTime() : 0;
  }
  const std::string stamp = FormatDateTime("mm/dd/yyyy h:nn AM/PM", when);
  std::string text = Notes();
  text += "\n" + UserName + " on " + stamp + "\n->";
  memoNotes_->setPlainText(ToQString(text));
  memoNotes_->document()->setModified(true);
  UpdatePages();
}

void TFrmFindResults::CancelReview() {
  reviewList_->clear();
  ShowTab(pgReview, false);
  UpdatePages();
}

int TFrmFindResults::RunChangeReport(const std::function<int()>& report) {
  if (reportRunning_) return -2;
  reportRunning_ = true;
  changeCount_ = 0;
  changeList_->Clear();
  UpdatePages();
  struct TDone {
    TFrmFindResults* self;
    ~TDone() {
      self->reportRunning_ = false;
      self->UpdatePages();
    }
  } done{this};
  return report();
}

void TFrmFindResults::SetChangeCount(int count) {
  changeCount_ = count;
  UpdatePages();
}

}  // namespace rv
