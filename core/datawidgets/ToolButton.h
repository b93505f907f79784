// TRVToolButton: an image button that lights up under the mouse.  Its image
// list holds four images per button from ImageIndex on: normal, hot,
// pressed, disabled.  With a text, only the image and the text are active.
// A click triggers its action (when one is set) and emits clicked.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "core/datawidgets/ToolButtonLogic.h"

namespace rv {

class TRVToolButton : public QWidget {
  Q_OBJECT
public:
  explicit TRVToolButton(QWidget* parent = nullptr);

  bool HotTrack() const { return state_.HotTrack; }
  void SetHotTrack(bool value);
  bool Executing() const { return state_.Executing; }
  void SetExecuting(bool value);
  bool Hot() const { return state_.Hot; }
  void SetHot(bool value);
  bool Pressed() const { return state_.Pressed; }
  void SetPressed(bool value);

  void SetImageList(QList<QPixmap> images);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  const QString& Text() const { return text_; }
  void SetText(const QString& text);
  // The action a click triggers; its enabled state is the button's.
  void SetAction(QAction* action);
  QAction* Action() const { return action_; }
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }

  // The button's state and sizes as the logic sees them.
  TRVToolButtonMetrics Metrics() const;
  TRVToolButtonState State() const;

signals:
  void clicked();

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  bool HasImage() const { return imageIndex_ >= 0 && !images_.isEmpty(); }

  TRVToolButtonState state_;
  QList<QPixmap> images_;
  int imageIndex_ = -1;
  QString text_;
  QPointer<QAction> action_;
  QPointer<QMenu> popup_;
};

}  // namespace rv
