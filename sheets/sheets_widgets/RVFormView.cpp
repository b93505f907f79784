/*
 * Puts a sheet on screen as a tab widget and keeps tabs and control views in step with the sheet.
 * The constructor makes a view per page and hooks itself into the required-field event, passing
 * each call on to the earlier handler; the destructor puts that handler back. The display setters
 * go through one helper that changes the sheet first and refreshes the pages after, so the views
 * read the new state.
 */
#include "sheets/sheets_widgets/RVFormView.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

#include "core/base/Colors.h"
#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/ControlViews.h"
#include "sheets/sheets_widgets/RVPageView.h"
#include "sheets/sheets_widgets/ScriptRunInputGuard.h"

namespace rv {

namespace {

// The caption's place in its tab.
constexpr int kCaptionInset = 4;

}  // namespace

// --- the tabs ----------------------------------------------------------------------

TRVFormTabBar::TRVFormTabBar(TRVForm& form, QWidget* parent) : QTabBar(parent), form_(form) {
  setObjectName(QStringLiteral("Tabs"));
  setDrawBase(false);
}

void TRVFormTabBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  const QColor fill = ColorFromBGR(kSheetTabColor);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    const QRect tab = tabRect(i);
    // Leaves 2 pixels of the tab's shape showing left, top and right, none at the bottom: an 80 by
    // 24 tab gets a 76 by 22 fill.
    painter.fillRect(tab.adjusted(2, 2, -2, 0), fill);
    const bool missing = i < form_.PageCount() && form_.TabShowsMissing(i);
    painter.setPen(ColorFromBGR(missing ? clRed : clBlack));
    painter.drawText(tab.adjusted(kCaptionInset, kCaptionInset, 0, 0), Qt::AlignLeft | Qt::AlignTop, tabText(i));
  }
}

// --- the sheet ---------------------------------------------------------------------

TRVFormView::TRVFormView(TRVForm& form, QWidget* parent) : QTabWidget(parent), form_(form) {
  setObjectName(QStringLiteral("RVForm"));
  setVisible(false);
  // QTabWidget needs its own tab bar set before the first tab is added.
  setTabBar(new TRVFormTabBar(form, this));
  setDocumentMode(true);
  new TScriptRunInputGuard(form, *this);
  for (int i = 0; i < form.PageCount(); ++i) {
    auto* page = new TRVPageView(form, i, this);
    pages_.push_back(page);
    addTab(page, ToQString(form.GetPage(i).Caption));
  }
  previousRequiredChanged_ = form.Events.OnRequiredChanged;
  form.Events.OnRequiredChanged = [this](TRVForm& sheet) {
    if (previousRequiredChanged_) previousRequiredChanged_(sheet);
    tabBar()->update();
  };
  // The tabs start right for values the sheet held before it was shown.
  form.CollectMissingRequired();
}

// The handler holds this view's pointer, so it must not outlive the view. Of two views on one form
// the later must go first, as each puts back the handler it found.
TRVFormView::~TRVFormView() { form_.Events.OnRequiredChanged = previousRequiredChanged_; }

TRVPage* TRVFormView::GetActivePage() const {
  const int index = currentIndex();
  return index >= 0 && index < form_.PageCount() ? &form_.GetPage(index) : nullptr;
}

// Matches by address. A page not yet shown has made no control views, so its controls answer
// nullptr.
QWidget* TRVFormView::ViewOf(const TComponent& control) const {
  for (TRVPageView* page : pages_)
    for (QWidget* view : page->ControlViews())
      if (&AsControlView(view)->ControlModel() == &control) return view;
  return nullptr;
}

void TRVFormView::Switch(const std::function<void()>& change) {
  change();
  RefreshControls();
}

void TRVFormView::SetZoom(double zoom) {
  if (zoom == form_.Zoom()) return;
  Switch([&] { form_.SetZoom(zoom); });
}

void TRVFormView::SetReadOnly(bool flag) {
  Switch([&] { form_.SetReadOnly(flag); });
}

void TRVFormView::SetLocked(bool flag) {
  Switch([&] { form_.SetLocked(flag); });
}

void TRVFormView::SetEnabled(bool flag) {
  Switch([&] { form_.SetEnabled(flag); });
  // The tab bar is no control view, so the refresh in Switch doesn't reach it.
  tabBar()->update();
}

void TRVFormView::SetShowPictures(bool flag) {
  Switch([&] { form_.SetShowPictures(flag); });
}

void TRVFormView::SetPicturesLocked(bool flag) {
  Switch([&] { form_.SetPicturesLocked(flag); });
}

void TRVFormView::RefreshControls() {
  for (TRVPageView* page : pages_) page->RefreshControls();
}

}  // namespace rv
