// TRVPageView: one page of a sheet on screen, a QScrollArea over the page's
// scroll box (TRVScrollBoxView): the page colour clSilver, the background
// picture where the page's background control stands, and a view of each
// control at the place its model gives.
//
// The background is drawn the first time the page is shown (DoShow) and
// only stretched afterwards: to the background control's size once a zoom
// set it, else at its own size.  Qt paints through a back buffer of its
// own, so the page has no double-buffering switch to turn off.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <vector>

namespace rv {

class TRVForm;
class TRVPage;

// How far the scroll positions move so that a cell (scroll-box
// coordinates) that lies wholly outside the visible rectangle comes in:
// by the distance from the visible bottom to the cell's bottom, or from
// the visible top to the cell's top when the cell is above; then the same
// with right and left.  Nothing for a cell partly visible.
QPoint CellScrollDistance(const QRect& visible, const QRect& cell);

class TRVScrollBoxView : public QWidget {
  Q_OBJECT
public:
  TRVScrollBoxView(TRVPage& page, QWidget* parent);

  // The picture as drawn; null before the page was first shown.
  const QImage& Background() const { return image_; }
  void SetBackground(QImage image);
  // Where the picture is shown and how large.
  QRect BackgroundRect() const;
  // The size that holds the picture and every control shown.
  void FitContents();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TRVPage& page_;
  QImage image_;
  QImage screen_;  // the picture in the screen's format
  QPixmap shown_;  // the picture at the size shown
};

class TRVPageView : public QScrollArea {
  Q_OBJECT
public:
  TRVPageView(TRVForm& form, int pageIndex, QWidget* parent = nullptr);

  TRVPage& Page() const;
  int PageIndex() const { return pageIndex_; }
  TRVScrollBoxView& ScrollBox() const { return *box_; }
  // The view of each control of the page that has one, made when the page
  // is first shown.
  const std::vector<QWidget*>& ControlViews() const { return views_; }

  // The first showing: the control views are made and the background
  // picture is drawn.
  void DoShow();
  // Switching it copies the page's background from the sheet's graphics
  // again and draws the picture anew.
  bool ViewGuidelines() const { return viewGuidelines_; }
  void SetViewGuidelines(bool on);
  // A cell of a grid (scroll-box coordinates) scrolled into sight.
  void ScrollCellIntoView(const QRect& cell);
  // Every control view reads its model again; the page is painted anew.
  void RefreshControls();
  // Repaints the page at once; the time it took goes to the trace.
  void Repaint();

protected:
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;

private:
  void MakeControlViews();
  void OrderTabStops();
  // Focus moved by the keyboard: the focused control is scrolled into
  // sight, except a linked grid, which focus never scrolls.
  void AutoScrollInView(QWidget* focused);

  TRVForm& form_;
  int pageIndex_;
  TRVScrollBoxView* box_;
  std::vector<QWidget*> views_;
  bool viewsMade_ = false;
  bool viewGuidelines_ = false;
};

}  // namespace rv
