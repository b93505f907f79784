// TNorvWindowedLabel: a label with a window of its own, so it can take mouse
// events and sit above other controls.  Descendants override GetLabelText to
// draw another text than the caption (the URL label of the quote sheets).
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "core/widgets/MarkupText.h"

namespace rv {

enum TTextLayout : std::uint8_t { tlTop = 0, tlCenter = 1, tlBottom = 2 };

class TNorvWindowedLabel : public QWidget {
  Q_OBJECT
public:
  explicit TNorvWindowedLabel(QWidget* parent = nullptr);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool show);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  QWidget* FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget* control) { focusControl_ = control; }
  QColor Color() const;
  void SetColor(const QColor& color);

  virtual std::string GetLabelText() const { return caption_; }

  // The drawing flags of the text.
  int TextFlags() const;
  // The text's rectangle within a width, as drawn (an empty text, or "&"
  // alone while accelerators show, measures as one blank).
  QRect MeasureText(int width) const;

signals:
  void Clicked();
  void DoubleClicked();
  void MouseEnter();
  void MouseLeave();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  // Re-sizes to the text when AutoSize is on (the right edge stays for
  // right-aligned text); descendants call it when their text changes.
  void AdjustBounds();

private:
  void UpdateShortcut();

  std::string caption_;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  bool wordWrap_ = false;
  QPointer<QWidget> focusControl_;
  int shortcutId_ = 0;
};

}  // namespace rv
