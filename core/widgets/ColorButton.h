// TColorButton: a push button that paints its own face in a colour of its
// choosing, with a raised edge, a sunken look while pressed and a dotted
// focus frame; its caption is one line, centred.
#pragma once

#include <QPushButton>
#include <string>

namespace rv {

class TColorButton : public QPushButton {
  Q_OBJECT
public:
  explicit TColorButton(QWidget* parent = nullptr);
  TColorButton(const std::string& caption, QWidget* parent);

  QColor Color() const { return color_; }
  void SetColor(const QColor& color);

  // The button's result when it closes a dialog.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor color_;
  int modalResult_ = 0;
};

}  // namespace rv
