// TCompositeImage: several pictures arranged as one, in rows of equal
// height aiming at a target width/height ratio, and rendered into one
// image with a bicubic filter of our own (Qt's smooth scaling is bilinear).
// The layout is in composition pixels: every placed element has Left of at
// least 1 (one pixel gap before it) and Top a multiple of the common
// height.  Pictures without pixels (null, or 0 high or wide) are never
// placed, so no measure divides by their size.  The view that paints the
// arrangement and takes the mouse lives in the client's widgets.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {

struct TCompositeElement {
  QImage Graphic;  // shares the caller's pixels
  std::string Name;
  int Left = -1;  // -1: not placed
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Placed() const { return Left >= 0; }
  QRect Rect() const { return {Left, Top, Width, Height}; }
};

class TCompositeImage {
public:
  static constexpr double kDefaultAspect = 1.33;

  // A new unplaced element, appended; OnChange.
  TCompositeElement& Add(const QImage& graphic, const std::string& name = {});
  // The layout; OnChange.  Nothing without elements.
  void Arrange();
  // All elements removed, ShowNames set; OnChange.
  void Clear();
  // Removes the element and arranges again.
  void Remove(int index);
  void SetTargetAspect(double aspect);
  double TargetAspect() const { return targetAspect_; }
  int Count() const { return static_cast<int>(elements_.size()); }
  const TCompositeElement& Element(int index) const { return *elements_.at(static_cast<std::size_t>(index)); }
  TCompositeElement& Element(int index) { return *elements_.at(static_cast<std::size_t>(index)); }
  // The first placed element whose rectangle holds the point; -1.
  int ElementAt(int x, int y) const;

  // ---- measures over the placed elements ----
  int CommonHeight() const;
  int RowRight(int row) const;
  int RowCount() const;
  int ShortestRow() const;
  int LongestRow() const;
  QSize Bounds() const;
  double CurrentAspect() const;

  // The size RenderTo gives: reduced (keeping proportions) only when both
  // sides exceed maxSize, then until the shorter side equals it.  Empty
  // when nothing is placed.
  QSize RenderSize(int maxSize) const;
  // The arrangement on white at RenderSize; false (target untouched) when
  // nothing is placed.
  bool RenderTo(QImage& target, int maxSize) const;

  bool ShowNames = false;
  std::function<void()> OnChange;

private:
  void Changed() const {
    if (OnChange) OnChange();
  }
  void Place(TCompositeElement& element, int row);
  // 0 when nothing is placed.
  double RenderScale(int maxSize) const;

  std::vector<std::unique_ptr<TCompositeElement>> elements_;
  double targetAspect_ = kDefaultAspect;
};

// The image resampled to width x height with a bicubic (Catmull-Rom)
// filter, widened when shrinking so that every source pixel counts.
QImage ResampleBicubic(const QImage& source, int width, int height);

}  // namespace rv
