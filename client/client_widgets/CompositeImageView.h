// TCompositeImageView: shows a TCompositeImage scaled to fit (never
// enlarged) on white, each picture with its name across its foot while the
// names are shown; the picture under the mouse carries a delete icon, and
// releasing a button on it removes that picture.  Pictures dragged from the
// compositor's list are accepted as drops (OnDropPicture).
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "client/CompositeImage.h"

namespace rv {

class TCompositeImageView : public QWidget {
  Q_OBJECT
public:
  // The mime type of a list entry dragged onto the composition: its row.
  static const char* const kPictureMime;

  explicit TCompositeImageView(TCompositeImage& composite, QWidget* parent = nullptr);

  TCompositeImage& Composite() const { return composite_; }
  // The display scale of the last paint.
  double Scale() const { return scale_; }
  int Hovered() const { return hovered_; }
  // The delete icon's rectangle over the element, in widget pixels.
  QRect DeleteIconRect(int element) const;
  static QImage DeleteIcon();

  // A dragged list row was dropped.
  std::function<void(int row)> OnDropPicture;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  double CurrentScale() const;
  QRect Scaled(const QRect& rect) const;

  TCompositeImage& composite_;
  double scale_ = 1;
  int hovered_ = -1;
};

}  // namespace rv
