// TNorvGradientLabel: a title bar that fills itself with a horizontal
// gradient from its colour to ColorEnd and draws its caption on it, placed
// at the top, centre or bottom.  The gradient is worked out per column here
// rather than by QLinearGradient, whose interpolation lands one level off
// the colours the title bars have always shown.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "core/widgets/MarkupText.h"
#include "core/widgets/WindowedLabel.h"

namespace rv {

// Column x of a gradient width columns wide: each channel is
// start x (1 - t) + end x t with t = x / width, rounded half to even.
// Colours are $00BBGGRR.
std::uint32_t GradientColumnColor(std::uint32_t startBGR, std::uint32_t endBGR, int x, int width);

class TNorvGradientLabel : public QWidget {
  Q_OBJECT
public:
  explicit TNorvGradientLabel(QWidget* parent = nullptr);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The gradient's start ($00BBGGRR).
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t bgr);
  // The gradient's end; white unless set.
  std::uint32_t ColorEnd() const { return colorEnd_; }
  void SetColorEnd(std::uint32_t bgr);
  std::uint32_t FontColor() const;
  void SetFontColor(std::uint32_t bgr);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  // A transparent label draws only its text over what lies beneath.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  // The drawing flags of the caption.
  int TextFlags() const;
  // Where the caption is drawn: the client rectangle moved down for a
  // centre or bottom layout.
  QRect TextArea() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void PaintGradient(QPainter& painter) const;

  std::string caption_;
  std::uint32_t color_ = 0xFFFFFF;
  std::uint32_t colorEnd_ = 0xFFFFFF;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
};

}  // namespace rv
