#include "client/CompositeImage.h"

#include <QPainter>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// ---- the bicubic filter ---------------------------------------------------------

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// Catmull-Rom (a = -0.5): sharp without the overshoot of larger a.
double CubicWeight(double x) {
  constexpr double a = -0.5;
  x = std::fabs(x);
  if (x <= 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

// The source pixels and fixed-point weights of each target pixel along one
// axis; the weights of a pixel sum to kWeightOne.
struct TAxisTaps {
  int Size = 0;  // taps per target pixel
  std::vector<int> First;
  std::vector<int> Weights;  // Size per target pixel, for First .. First + Size - 1 (clamped)
  std::vector<int> Index;    // the clamped source index of each weight
};

TAxisTaps MakeTaps(int source, int target) {
  assert(source > 0 && target > 0);
  const double scale = static_cast<double>(target) / source;
  // Shrinking widens the filter so that it covers every source pixel.
  const double stretch = scale < 1 ? 1 / scale : 1;
  const double support = 2 * stretch;
  TAxisTaps taps;
  taps.Size = static_cast<int>(std::ceil(support * 2)) + 1;
  taps.First.resize(static_cast<std::size_t>(target));
  taps.Weights.assign(static_cast<std::size_t>(target) * taps.Size, 0);
  taps.Index.assign(static_cast<std::size_t>(target) * taps.Size, 0);
  std::vector<double> raw(static_cast<std::size_t>(taps.Size));
  for (int i = 0; i < target; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    const int first = static_cast<int>(std::floor(centre - support)) + 1;
    double sum = 0;
    for (int k = 0; k < taps.Size; ++k) {
      raw[static_cast<std::size_t>(k)] = CubicWeight((first + k - centre) / stretch);
      sum += raw[static_cast<std::size_t>(k)];
    }
    int given = 0, largest = 0;
    const std::size_t base = static_cast<std::size_t>(i) * taps.Size;
    for (int k = 0; k < taps.Size; ++k) {
      const int w = static_cast<int>(std::lround(raw[static_cast<std::size_t>(k)] / sum * kWeightOne));
      taps.Weights[base + k] = w;
      taps.Index[base + k] = std::clamp(first + k, 0, source - 1);
      given += w;
      if (w > taps.Weights[base + largest]) largest = k;
    }
    taps.Weights[base + largest] += kWeightOne - given;  // rounding leaves the sum exact
    taps.First[static_cast<std::size_t>(i)] = first;
  }
  return taps;
}

inline std::uint8_t ClampByte(int value, int most) {
  value = (value + kWeightOne / 2) >> kWeightBits;
  return static_cast<std::uint8_t>(std::clamp(value, 0, most));
}

// Premultiplied ARGB: each colour stays at most its alpha, as the format
// requires (the filter's lobes can overshoot).
inline void StorePixel(std::uint8_t* out, const int* sum) {
  const std::uint8_t alpha = ClampByte(sum[3], 255);
  out[3] = alpha;
  for (int c = 0; c < 3; ++c) out[c] = ClampByte(sum[c], alpha);
}

}  // namespace

QImage ResampleBicubic(const QImage& source, int width, int height) {
  if (source.isNull() || width <= 0 || height <= 0) return {};
  const QImage in = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int sw = in.width(), sh = in.height();
  const TAxisTaps across = MakeTaps(sw, width);
  const TAxisTaps down = MakeTaps(sh, height);

  // Across: every source row to the target width.
  std::vector<std::uint8_t> middle(static_cast<std::size_t>(width) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* row = in.constScanLine(y);
    std::uint8_t* out = middle.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      int sum[4] = {0, 0, 0, 0};
      const std::size_t base = static_cast<std::size_t>(x) * across.Size;
      for (int k = 0; k < across.Size; ++k) {
        const int w = across.Weights[base + k];
        if (w == 0) continue;
        const std::uint8_t* p = row + across.Index[base + k] * 4;
        for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
      }
      StorePixel(out + x * 4, sum);
    }
  }

  // Down: the rows of the middle image to the target height.
  QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
  std::vector<int> sums(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const std::size_t base = static_cast<std::size_t>(y) * down.Size;
    for (int k = 0; k < down.Size; ++k) {
      const int w = down.Weights[base + k];
      if (w == 0) continue;
      const std::uint8_t* row = middle.data() + static_cast<std::size_t>(down.Index[base + k]) * width * 4;
      for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += w * row[i];
    }
    std::uint8_t* out = result.scanLine(y);
    for (int x = 0; x < width; ++x) StorePixel(out + x * 4, sums.data() + x * 4);
  }
  return result;
}

// ---- the arrangement -----------------------------------------------------------------

TCompositeElement& TCompositeImage::Add(const QImage& graphic, const std::string& name) {
  auto element = std::make_unique<TCompositeElement>();
  element->Graphic = graphic;
  element->Name = name;
  elements_.push_back(std::move(element));
  Changed();
  return *elements_.back();
}

void TCompositeImage::Clear() {
  elements_.clear();
  ShowNames = true;
  Changed();
}

void TCompositeImage::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  elements_.erase(elements_.begin() + index);
  Arrange();
  if (elements_.empty()) Changed();
}

void TCompositeImage::SetTargetAspect(double aspect) {
  targetAspect_ = aspect;
  Arrange();
}

int TCompositeImage::ElementAt(int x, int y) const {
  for (int i = 0; i < Count(); ++i)
    if (Element(i).Placed() && Element(i).Rect().contains(x, y)) return i;
  return -1;
}

int TCompositeImage::CommonHeight() const {
  for (const auto& e : elements_)
    if (e->Placed()) return e->Height;
  return 0;
}

int TCompositeImage::RowRight(int row) const {
  const int h0 = CommonHeight();
  int right = 0;
  for (const auto& e : elements_)
    if (e->Placed() && e->Top == row * h0) right = std::max(right, e->Left + e->Width);
  return right;
}

int TCompositeImage::RowCount() const {
  const int h0 = CommonHeight();
  if (h0 <= 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(Bounds().height()) / h0));
}

int TCompositeImage::ShortestRow() const {
  int shortest = 0;
  for (int r = 1; r < RowCount(); ++r)
    if (RowRight(r) < RowRight(shortest)) shortest = r;
  return shortest;
}

int TCompositeImage::LongestRow() const {
  int longest = 0;
  for (int r = 1; r < RowCount(); ++r)
    if (RowRight(r) > RowRight(longest)) longest = r;
  return longest;
}

QSize TCompositeImage::Bounds() const {
  int width = 0, height = 0;
  for (const auto& e : elements_) {
    if (!e->Placed()) continue;
    width = std::max(width, e->Left + e->Width);
    height = std::max(height, e->Top + e->Height);
  }
  return {width, height};
}

double TCompositeImage::CurrentAspect() const {
  const QSize bounds = Bounds();
  return bounds.height() == 0 ? 0 : static_cast<double>(bounds.width()) / bounds.height();
}

void TCompositeImage::Place(TCompositeElement& element, int row) {
  const int h0 = CommonHeight() > 0 ? CommonHeight() : element.Height;
  element.Left = RowRight(row) + 1;
  element.Top = row * h0;
}

void TCompositeImage::Arrange() {
  if (elements_.empty()) return;
  // Pictures without pixels take no place: their height would divide.
  int height = 0;
  for (const auto& e : elements_) {
    e->Left = -1;
    const int h = e->Graphic.height();
    if (e->Graphic.width() > 0 && h > 0) height = height == 0 ? h : std::min(height, h);
  }
  std::vector<TCompositeElement*> order;
  for (const auto& e : elements_) {
    if (e->Graphic.width() <= 0 || e->Graphic.height() <= 0) {
      e->Width = e->Height = 0;
      continue;
    }
    e->Height = height;
    e->Width = static_cast<int>(std::lround(static_cast<double>(e->Graphic.width()) / e->Graphic.height() * height));
    order.push_back(e.get());
  }
  std::stable_sort(order.begin(), order.end(), [](const TCompositeElement* a, const TCompositeElement* b) {
    if (a->Width != b->Width) return a->Width > b->Width;
    return CompareText(a->Name, b->Name) > 0;
  });
  for (TCompositeElement* e : order) Place(*e, CurrentAspect() >= targetAspect_ ? RowCount() : ShortestRow());
  // Rows are centred under the longest.
  const int width = Bounds().width();
  const int longest = LongestRow();
  const int rows = RowCount();
  std::vector<int> shift(static_cast<std::size_t>(rows), 0);
  for (int r = 0; r < rows; ++r)
    if (r != longest) shift[static_cast<std::size_t>(r)] = (width - RowRight(r)) / 2;
  const int h0 = CommonHeight();
  for (TCompositeElement* e : order) e->Left += shift[static_cast<std::size_t>(e->Top / h0)];
  Changed();
}

double TCompositeImage::RenderScale(int maxSize) const {
  const int width = RowRight(LongestRow());
  const int height = CommonHeight() * RowCount();
  if (width <= 0 || height <= 0) return 0;
  return std::min(1.0, std::max(static_cast<double>(maxSize) / width, static_cast<double>(maxSize) / height));
}

QSize TCompositeImage::RenderSize(int maxSize) const {
  const double scale = RenderScale(maxSize);
  if (scale <= 0) return {};
  return {static_cast<int>(std::lround(RowRight(LongestRow()) * scale)),
          static_cast<int>(std::lround(CommonHeight() * RowCount() * scale))};
}

bool TCompositeImage::RenderTo(QImage& target, int maxSize) const {
  const QSize size = RenderSize(maxSize);
  if (size.isEmpty()) return false;
  const double scale = RenderScale(maxSize);
  QImage canvas(size, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  for (const auto& e : elements_) {
    if (e->Left <= 0) continue;
    const int w = static_cast<int>(std::lround(e->Width * scale));
    const int h = static_cast<int>(std::lround(e->Height * scale));
    if (w <= 0 || h <= 0) continue;
    painter.drawImage(QPoint(static_cast<int>(std::lround(e->Left * scale)), static_cast<int>(std::lround(e->Top * scale))),
                      ResampleBicubic(e->Graphic, w, h));
  }
  painter.end();
  target = canvas;
  return true;
}

}  // namespace rv
