// TRvcDrawView: the widget of a check mark.  It draws the model's paint
// geometry (frame and cross, ring or strike line) and hands clicks, the
// mouse entering and leaving and the context menu to the model.  A
// transparent mark fills nothing: the page behind it shows through, as a
// child widget paints over its parent.
#pragma once

#include <QWidget>

#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVPopupMenu.h"
#include "sheets/sheets_widgets/ControlViews.h"

class QPainter;

namespace rv {

// Draws one paint of a mark with its top left corner at the painter's
// origin; the grid's check mark cells are drawn with it too.
void PaintCheckMark(QPainter& painter, const TCheckMarkPaint& paint, int width, int height);

class TRvcDrawView : public QWidget, public IRvcControlView {
  Q_OBJECT
public:
  TRvcDrawView(TRvcDraw& model, QWidget* parent = nullptr);
  ~TRvcDrawView() override;

  TRvcDraw& Model() const { return model_; }
  TRvcControl& ControlModel() const override { return model_; }
  void Refresh() override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void SetMouseOver(bool over);
  void ShowContextMenu(const QPoint& screenPoint);

  TRvcDraw& model_;
  TRVPopupMenu menu_;
};

}  // namespace rv
