/*
 * Shows a page as a scroll area over a box that paints the background picture and carries the
 * control views. The first showing makes the views and draws the picture; the picture is then held
 * as drawn, in screen format and as a pixmap at the shown size, so that a zoom costs one stretch.
 * The box's size follows its contents, and whatever moves or resizes them must be followed by a
 * new fit for the scroll bars to match.
 */
#include "sheets/sheets_widgets/RVPageView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "core/base/Colors.h"
#include "core/widgets/BGRColor.h"
#include "platform/check/Invariant.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/ControlViews.h"
#include "sheets/sheets_widgets/PageBackground.h"

namespace rv {

// Right and bottom are tested first, and each axis moves on its own. With 200 by 100 visible at
// 0,0, a 40 by 20 cell at 250,130 ends at 290,150 and gives a move of 90,50.
QPoint CellScrollDistance(const QRect& visible, const QRect& cell) {
  if (visible.intersects(cell)) return {};
  QPoint by;
  // Right and bottom as the platform counts them: one past the last pixel.
  if (cell.top() + cell.height() > visible.top() + visible.height())
    by.setY(cell.top() + cell.height() - (visible.top() + visible.height()));
  else if (cell.top() < visible.top())
    by.setY(cell.top() - visible.top());
  if (cell.left() + cell.width() > visible.left() + visible.width())
    by.setX(cell.left() + cell.width() - (visible.left() + visible.width()));
  else if (cell.left() < visible.left())
    by.setX(cell.left() - visible.left());
  return by;
}

// --- the scroll box --------------------------------------------------------------

TRVScrollBoxView::TRVScrollBoxView(TRVPage& page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QStringLiteral("ScrollBox"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromBGR(clSilver));
  setPalette(colours);
}

void TRVScrollBoxView::SetBackground(QImage image) {
  image_ = std::move(image);
  // Stretched from the screen's own format: the 24-bit picture is not
  // converted again on every zoom.
  screen_ = image_.isNull() ? QImage() : image_.convertToFormat(QImage::Format_RGB32);
  // Painting compares sizes alone, so without this a new picture of the same size would leave the
  // old one on screen.
  shown_ = QPixmap();
  update();
}

QRect TRVScrollBoxView::BackgroundRect() const {
  const TRvcImage& bg = page_.BGImage();
  if (image_.isNull()) return {};
  // AutoSize wins over Stretch. A negative size becomes 0, an empty rectangle that painting skips.
  if (bg.Stretch && !bg.AutoSize) return QRect(bg.Left, bg.Top, std::max(bg.Width, 0), std::max(bg.Height, 0));
  return QRect(QPoint(bg.Left, bg.Top), image_.size());
}

void TRVScrollBoxView::FitContents() {
  QRect all = BackgroundRect();
  // isHidden is asked, not isVisible, which is false for every child while the page itself is not
  // on screen.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isHidden()) all |= child->geometry();
  // QRect's right and bottom are the last pixel, hence the 1: a picture 800 wide at 0 ends at 799.
  // With nothing to hold they are -1 and the size is 0 by 0.
  const QSize size(std::max(all.right() + 1, 0), std::max(all.bottom() + 1, 0));
  if (this->size() != size) resize(size);
}

void TRVScrollBoxView::paintEvent(QPaintEvent* event) {
  const QRect target = BackgroundRect();
  if (target.isEmpty()) return;
  // Stretched once per size, never drawn again from the graphics.
  if (shown_.size() != target.size())
    shown_ = QPixmap::fromImage(target.size() == screen_.size()
                                    ? screen_
                                    : screen_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  QPainter painter(this);
  painter.setClipRect(event->rect());
  painter.drawPixmap(target.topLeft(), shown_);
}

// --- the page --------------------------------------------------------------------

TRVPageView::TRVPageView(TRVForm& form, int pageIndex, QWidget* parent)
    : QScrollArea(parent), form_(form), pageIndex_(pageIndex), box_(new TRVScrollBoxView(form.GetPage(pageIndex), this)) {
  setObjectName(QStringLiteral("Page%1").arg(pageIndex));
  setFrameStyle(QFrame::NoFrame);
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundRole(QPalette::Window);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromBGR(clSilver));
  setPalette(colours);
  viewport()->setPalette(colours);
  viewport()->setBackgroundRole(QPalette::Window);
  setWidget(box_);
  box_->FitContents();
}

TRVPage& TRVPageView::Page() const { return form_.GetPage(pageIndex_); }

void TRVPageView::MakeControlViews() {
  TRVPage& page = Page();
  for (int i = 0; i < page.RVControlCount(); ++i)
    if (QWidget* view = MakeControlView(*page.GetRVControl(i), box_)) {
      RV_ASSERT(AsControlView(view));  // the page reads every view through it
      views_.push_back(view);
    }
  OrderTabStops();
}

// Sorts a copy, so views_ keeps the page's control order. The stable sort leaves equal TabOrder
// values in that order: A, B, C with 2, 0, 0 are visited B, C, A.
void TRVPageView::OrderTabStops() {
  std::vector<QWidget*> order = views_;
  std::stable_sort(order.begin(), order.end(), [](QWidget* a, QWidget* b) {
    return AsControlView(a)->ControlModel().TabOrder < AsControlView(b)->ControlModel().TabOrder;
  });
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TRVPageView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  DoShow();
}

// Runs at every showing. Views are made once; the picture is drawn whenever the box has none,
// which is also how SetViewGuidelines gets a new one.
void TRVPageView::DoShow() {
  // A page's widgets are made when it is first shown: a sheet opens as
  // fast as its first page.
  if (!viewsMade_) {
    viewsMade_ = true;
    MakeControlViews();
  }
  if (!box_->Background().isNull()) {
    box_->FitContents();
    return;
  }
  const SheetEnvironment& env = form_.Environment();
  TRVPage& page = Page();
  QImage image = DrawPageBackground(page.Background, env.PixelsPerInchX, env.PixelsPerInchY);
  TRvcImage& bg = page.BGImage();
  // A zoom before the first showing stretched the picture already; only an
  // unzoomed page takes the picture's own size.
  if (!bg.Stretch) {
    bg.AutoSize = true;
    bg.Width = image.width();
    bg.Height = image.height();
  }
  box_->SetBackground(std::move(image));
  box_->FitContents();
}

void TRVPageView::SetViewGuidelines(bool on) {
  if (on == viewGuidelines_) return;
  viewGuidelines_ = on;
  TNgGraphicsDocument& graphics = form_.QuoteGraphics();
  if (pageIndex_ < graphics.PageCount()) Page().Background.Assign(graphics.GetPage(pageIndex_));
  // The null picture takes DoShow past its early return; otherwise the old picture would stay.
  box_->SetBackground(QImage());
  DoShow();
  Repaint();
}

void TRVPageView::ScrollCellIntoView(const QRect& cell) {
  const QRect visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                      viewport()->height());
  const QPoint by = CellScrollDistance(visible, cell);
  verticalScrollBar()->setValue(verticalScrollBar()->value() + by.y());
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + by.x());
}

void TRVPageView::RefreshControls() {
  for (QWidget* view : views_) AsControlView(view)->Refresh();
  // Comes after the views, since a refresh may have moved, resized or hidden some.
  box_->FitContents();
  box_->update();
}

void TRVPageView::Repaint() {
  if (!isVisible()) return;
  QElapsedTimer timer;
  timer.start();
  // repaint() paints before it returns, unlike update(), so the time covers the painting itself.
  box_->repaint();
  TraceWrite("TRVScrollBox.Repaint " + Page().Caption + ": " + std::to_string(timer.nsecsElapsed() / 1000) + " us");
}

bool TRVPageView::focusNextPrevChild(bool next) {
  // The scroll area's own would scroll every focused widget into sight.
  if (!QWidget::focusNextPrevChild(next)) return false;
  if (QWidget* focused = QApplication::focusWidget()) AutoScrollInView(focused);
  return true;
}

void TRVPageView::AutoScrollInView(QWidget* focused) {
  // Focus may have gone to a widget outside this page, which its scroll bars cannot reach.
  if (!box_->isAncestorOf(focused)) return;
  // Focus may sit in a widget inside a control view, so the nearest view up the parents decides
  // whether this is a grid.
  for (QWidget* w = focused; w && w != box_; w = w->parentWidget())
    if (IRvcControlView* view = AsControlView(w)) {
      if (dynamic_cast<TrvcGrid*>(&view->ControlModel())) return;
      break;
    }
  ensureWidgetVisible(focused);
}

}  // namespace rv
