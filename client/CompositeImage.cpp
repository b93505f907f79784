/*
 * Lays several pictures out in rows of one common height and draws them into a single image on
 * white. Adding a picture only stores it; arranging works out heights, widths, rows and centring
 * from scratch, and the measures read their answers back from the placed elements. Rendering takes
 * its scale from those measures, resamples the pictures on several threads and paints them on the
 * caller's. The resampler runs two one-dimensional passes over tables of source indexes and
 * weights.
 */
#include "client/CompositeImage.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// ---- the bicubic filter ---------------------------------------------------------

// Catmull-Rom (a = -0.5): sharp without the overshoot of larger a.
double CubicWeight(double x) {
  constexpr double a = -0.5;
  x = std::fabs(x);
  // The curve is 1 at 0 and 0 at distances 1 and 2. Halfway it gives 0.5625 at 0.5 and, from the
  // next branch, -0.0625 at 1.5, so a sum can leave the range of its pixels.
  if (x <= 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

// The source pixels and weights of each target pixel along one axis; the
// weights of a pixel sum to 1.
struct TAxisTaps {
  int Size = 0;                // taps per target pixel
  std::vector<float> Weights;  // Size per target pixel
  std::vector<int> Index;      // the clamped source index of each weight
};

// Builds the table for one axis, which serves every row or column alike. From 100 pixels to 50,
// scale is 0.5, stretch 2 and support 4, so each target pixel has 9 taps; when enlarging, support
// is 2 and there are 5.
TAxisTaps MakeTaps(int source, int target) {
  assert(source > 0 && target > 0);
  const double scale = static_cast<double>(target) / source;
  // Shrinking widens the filter so that it covers every source pixel.
  const double stretch = scale < 1 ? 1 / scale : 1;
  const double support = 2 * stretch;
  TAxisTaps taps;
  taps.Size = static_cast<int>(std::ceil(support * 2)) + 1;
  taps.Weights.assign(static_cast<std::size_t>(target) * taps.Size, 0);
  taps.Index.assign(static_cast<std::size_t>(target) * taps.Size, 0);
  std::vector<double> raw(static_cast<std::size_t>(taps.Size));
  for (int i = 0; i < target; ++i) {
    // Pixel centres lie at half positions, so both ends of the axis line up. In the 100 to 50 case
    // pixel 0 has its centre at 0.5 and its taps run from -3 to 5, the last one 4.5 away and so
    // with weight 0.
    const double centre = (i + 0.5) / scale - 0.5;
    const int first = static_cast<int>(std::floor(centre - support)) + 1;
    double sum = 0;
    for (int k = 0; k < taps.Size; ++k) {
      raw[static_cast<std::size_t>(k)] = CubicWeight((first + k - centre) / stretch);
      sum += raw[static_cast<std::size_t>(k)];
    }
    const std::size_t base = static_cast<std::size_t>(i) * taps.Size;
    for (int k = 0; k < taps.Size; ++k) {
      // Dividing by the sum keeps flat areas at their brightness, since sampled weights need not
      // add up to 1 by themselves.
      taps.Weights[base + k] = static_cast<float>(raw[static_cast<std::size_t>(k)] / sum);
      // Taps beyond an edge repeat the edge pixel: index -3 reads pixel 0, so no read leaves the
      // picture.
      taps.Index[base + k] = std::clamp(first + k, 0, source - 1);
    }
  }
  return taps;
}

// ---- pixel arithmetic: one pixel's four channels as four float lanes ----
// Pixels are premultiplied ARGB, alpha in the fourth byte.  A stored pixel
// is rounded, clamped to 0..255 and each colour to its alpha, as the format
// requires (the filter's lobes can overshoot).

#if defined(__SSE2__)

using TLanes = __m128;

inline TLanes Zero() { return _mm_setzero_ps(); }
inline TLanes MulAdd(TLanes sum, float weight, TLanes value) {
  return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weight), value));
}
inline TLanes Widen(const std::uint8_t* p) {
  int bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  const __m128i zero = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero));
}
// Four pixels from sixteen bytes.
inline void Widen4(const std::uint8_t* p, TLanes out[4]) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
  out[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero));
  out[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero));
  out[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero));
  out[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero));
}
// Rounds to integers, then narrows in two saturating steps, first to signed 16 bits and then to
// 0..255, which does the clamping without a branch.
inline __m128i Pack(const TLanes sums[4]) {
  const __m128i low = _mm_packs_epi32(_mm_cvtps_epi32(sums[0]), _mm_cvtps_epi32(sums[1]));
  const __m128i high = _mm_packs_epi32(_mm_cvtps_epi32(sums[2]), _mm_cvtps_epi32(sums[3]));
  const __m128i pixels = _mm_packus_epi16(low, high);
  // Spreads each pixel's alpha over its four bytes so that one byte-wise minimum caps the colours:
  // 0x80 grows to 0x8080 and then to 0x80808080, and no colour stays above 128.
  __m128i alpha = _mm_srli_epi32(pixels, 24);
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
  return _mm_min_epu8(pixels, alpha);
}
inline void Store4(std::uint8_t* out, const TLanes sums[4]) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Pack(sums));
}
inline void Store1(std::uint8_t* out, TLanes sum) {
  const TLanes sums[4] = {sum, sum, sum, sum};
  const int pixel = _mm_cvtsi128_si32(Pack(sums));
  std::memcpy(out, &pixel, sizeof pixel);
}

#else

struct TLanes {
  float Lane[4];
};

inline TLanes Zero() { return {{0, 0, 0, 0}}; }
inline TLanes MulAdd(TLanes sum, float weight, TLanes value) {
  for (int c = 0; c < 4; ++c) sum.Lane[c] += weight * value.Lane[c];
  return sum;
}
inline TLanes Widen(const std::uint8_t* p) { return {{float(p[0]), float(p[1]), float(p[2]), float(p[3])}}; }
inline void Widen4(const std::uint8_t* p, TLanes out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = Widen(p + 4 * i);
}
inline std::uint8_t ClampByte(float value, int most) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, most));
}
inline void Store1(std::uint8_t* out, TLanes sum) {
  const std::uint8_t alpha = ClampByte(sum.Lane[3], 255);
  out[3] = alpha;
  for (int c = 0; c < 3; ++c) out[c] = ClampByte(sum.Lane[c], alpha);
}
inline void Store4(std::uint8_t* out, const TLanes sums[4]) {
  for (int i = 0; i < 4; ++i) Store1(out + 4 * i, sums[i]);
}

#endif

// A picture of premultiplied ARGB pixels in rows of Stride bytes.
struct TPixels {
  std::uint8_t* Bits;
  int Width, Height;
  std::size_t Stride;
  std::uint8_t* Row(int y) const { return Bits + static_cast<std::size_t>(y) * Stride; }
};

// Every row of in resampled to out's width: each target pixel gathers its taps.
void ResampleAcross(const TPixels& in, const TAxisTaps& across, const TPixels& out) {
  for (int y = 0; y < in.Height; ++y) {
    const std::uint8_t* row = in.Row(y);
    std::uint8_t* target = out.Row(y);
    for (int x = 0; x < out.Width; ++x) {
      const std::size_t base = static_cast<std::size_t>(x) * across.Size;
      const float* weights = across.Weights.data() + base;
      const int* index = across.Index.data() + base;
      TLanes sum = Zero();
      for (int k = 0; k < across.Size; ++k) sum = MulAdd(sum, weights[k], Widen(row + index[k] * 4));
      Store1(target + x * 4, sum);
    }
  }
}

// The rows of in resampled to out's height (widths equal): four pixels at
// a time sum their taps in registers.
void ResampleDown(const TPixels& in, const TAxisTaps& down, const TPixels& out) {
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(down.Size));
  for (int y = 0; y < out.Height; ++y) {
    const std::size_t base = static_cast<std::size_t>(y) * down.Size;
    const float* weights = down.Weights.data() + base;
    for (int k = 0; k < down.Size; ++k) rows[static_cast<std::size_t>(k)] = in.Row(down.Index[base + k]);
    std::uint8_t* target = out.Row(y);
    int x = 0;
    for (; x + 4 <= in.Width; x += 4) {
      TLanes sums[4] = {Zero(), Zero(), Zero(), Zero()};
      for (int k = 0; k < down.Size; ++k) {
        TLanes pixels[4];
        Widen4(rows[static_cast<std::size_t>(k)] + x * 4, pixels);
        for (int i = 0; i < 4; ++i) sums[i] = MulAdd(sums[i], weights[k], pixels[i]);
      }
      Store4(target + x * 4, sums);
    }
    for (; x < in.Width; ++x) {
      TLanes sum = Zero();
      for (int k = 0; k < down.Size; ++k) sum = MulAdd(sum, weights[k], Widen(rows[static_cast<std::size_t>(k)] + x * 4));
      Store1(target + x * 4, sum);
    }
  }
}

}  // namespace

QImage ResampleBicubic(const QImage& source, int width, int height) {
  if (source.isNull() || width <= 0 || height <= 0) return {};
  // RGB32 is premultiplied ARGB with every alpha 255: read as it is.
  const QImage in = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied
                        ? source
                        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int sw = in.width(), sh = in.height();
  const TAxisTaps across = MakeTaps(sw, width);
  const TAxisTaps down = MakeTaps(sh, height);
  QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
  // Only read: the shared pixels are not detached.
  const TPixels from{const_cast<std::uint8_t*>(in.constBits()), sw, sh, static_cast<std::size_t>(in.bytesPerLine())};
  const TPixels to{result.bits(), width, height, static_cast<std::size_t>(result.bytesPerLine())};
  // The pass that gathers pixel by pixel (across) runs on the fewer rows:
  // after the rows were reduced when shrinking, before they grow when not.
  const bool downFirst = height < sh;
  // The buffer between the passes has one side already at its target size. From 1000x800 to
  // 500x400 it is 1000x400, so the pass across handles 400 rows instead of 800; from 100x100 to
  // 200x200 it is 200x100.
  std::vector<std::uint8_t> middle(static_cast<std::size_t>(downFirst ? sw : width) * (downFirst ? height : sh) * 4);
  const TPixels between{middle.data(), downFirst ? sw : width, downFirst ? height : sh,
                        static_cast<std::size_t>(downFirst ? sw : width) * 4};
  if (downFirst) {
    ResampleDown(from, down, between);
    ResampleAcross(between, across, to);
  } else {
    ResampleAcross(from, across, between);
    ResampleDown(between, down, to);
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
  // The reference stays good while more pictures are added, because the vector holds pointers and
  // only those move; removing the element or clearing ends it.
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
  // Arrange returns before its notification when nothing is left, so the removal of the last
  // picture is reported here; otherwise Arrange has reported it.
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

// Puts the element one free pixel after the row's right edge: with a picture 100 wide at Left 1
// the edge is 101 and the next one gets Left 102. Until something is placed there is no common
// height, so the element's own is used.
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
    // Unplaces everything first, since the measures used below count placed elements only and must
    // not see the old layout.
    e->Left = -1;
    const int h = e->Graphic.height();
    // The lowest picture sets the common height, so none is enlarged.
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
  // Widest first; equal widths go by name in descending order, and equal names keep the order in
  // which they were added.
  std::stable_sort(order.begin(), order.end(), [](const TCompositeElement* a, const TCompositeElement* b) {
    if (a->Width != b->Width) return a->Width > b->Width;
    return CompareText(a->Name, b->Name) > 0;
  });
  // While the layout is too narrow the shortest row grows, otherwise a new row opens. With 400x300
  // and 200x100 the height is 100 and the widths 133 and 200. The 200 goes first into row 0, as
  // the aspect is still 0; that makes 201 by 100, or 2.01, above 1.33, so the 133 starts row 1.
  for (TCompositeElement* e : order) Place(*e, CurrentAspect() >= targetAspect_ ? RowCount() : ShortestRow());
  // Rows are centred under the longest.
  const int width = Bounds().width();
  const int longest = LongestRow();
  const int rows = RowCount();
  // All shifts are computed before any element moves, because moving one would change the row
  // edges they are measured from. In that example row 1 ends at 134 and moves by (201 - 134) / 2 =
  // 33.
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
  // The larger ratio wins, so the shorter side ends at maxSize: 2000x1000 with 500 gives 0.5 and
  // 1000x500. For 2000x400 the ratio of the heights is 1.25, which the cap of 1 turns into no
  // scaling.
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
  const auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  std::vector<const TCompositeElement*> drawn;
  // Pictures that would shrink to no pixels are left out here, as the resampler answers those with
  // a null image.
  for (const auto& e : elements_)
    if (e->Left > 0 && at(e->Width) > 0 && at(e->Height) > 0) drawn.push_back(e.get());
  // The pictures are resampled side by side, each on one thread; the
  // painting stays on the caller's.
  std::vector<QImage> resampled(drawn.size());
  // Shared work counter: each thread takes the next index in one atomic step and writes only that
  // slot of resampled, so no lock is needed.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < drawn.size();)
      resampled[i] = ResampleBicubic(drawn[i]->Graphic, at(drawn[i]->Width), at(drawn[i]->Height));
  };
  {
    // The caller works too, so 8 hardware threads and 3 pictures make 2 helpers. The hardware
    // count may be reported as 0, which the max turns into 1.
    const std::size_t helpers =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), drawn.size()) - (drawn.empty() ? 0 : 1);
    // The threads join when this block ends, so every picture is finished before painting starts.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
    work();
  }
  QPainter painter(&canvas);
  for (std::size_t i = 0; i < drawn.size(); ++i)
    painter.drawImage(QPoint(at(drawn[i]->Left), at(drawn[i]->Top)), resampled[i]);
  painter.end();
  target = canvas;
  return true;
}

}  // namespace rv
