// Drawing of text objects: glyph outlines from the font service, filled one
// character at a time, in points, with the object's rotation about the
// text origin and the draw transform on top.  No display is needed.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "core/base/TextTrim.h"
#include "core/pagemodel/NgDebugTrace.h"
#include "core/pagemodel/NgText.h"
#include "core/pagemodel/NgTextState.h"

namespace rv {

namespace {

// Glyph outlines in font units, Y down, kept per face and code for the
// life of the process (at most 256 per face).
class TGlyphPaths {
public:
  static TGlyphPaths& Get() {
    static TGlyphPaths paths;
    return paths;
  }

  QPainterPath PathOf(const TFontFace& face, unsigned char code) {
    const auto key = std::make_pair(&face, code);
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (auto it = paths_.find(key); it != paths_.end()) return it->second;
    }
    QPainterPath path = Build(face, code);
    std::lock_guard<std::mutex> hold(lock_);
    return paths_.emplace(key, path).first->second;
  }

private:
  struct THash {
    std::size_t operator()(const std::pair<const TFontFace*, unsigned char>& k) const {
      return std::hash<const void*>()(k.first) * 257 + k.second;
    }
  };

  static QPainterPath Build(const TFontFace& face, unsigned char code) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const TOutlineStep& s : face.Outline(code)) {
      switch (s.Kind) {
        case TOutlineStep::kMove: path.moveTo(s.X1, -s.Y1); break;
        case TOutlineStep::kLine: path.lineTo(s.X1, -s.Y1); break;
        case TOutlineStep::kQuad: path.quadTo(s.X1, -s.Y1, s.X2, -s.Y2); break;
        case TOutlineStep::kCubic: path.cubicTo(s.X1, -s.Y1, s.X2, -s.Y2, s.X3, -s.Y3); break;
      }
    }
    return path;
  }

  std::mutex lock_;
  std::unordered_map<std::pair<const TFontFace*, unsigned char>, QPainterPath, THash> paths_;
};

// Glyphs as small images, kept per face, code, device size and colour, for
// text that is only scaled and moved on its way to the device (all but
// rotated text).  Placing an image at a whole pixel is what a display's
// grid-fitted text does, and far cheaper than filling the outline anew.
class TGlyphImages {
public:
  struct TImage {
    QImage Image;
    QPoint Offset;  // of the image's top-left from the glyph origin, pixels
  };

  static TGlyphImages& Get() {
    static TGlyphImages images;
    return images;
  }

  // ppem64: the em in 1/64 device pixels.
  TImage ImageOf(const TFontFace& face, unsigned char code, int ppem64, QRgb color) {
    const TKey key{&face, code, ppem64, color};
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (auto it = images_.find(key); it != images_.end()) return it->second;
    }
    TImage image = Rasterize(TGlyphPaths::Get().PathOf(face, code),
                             ppem64 / 64.0 / face.Info().UnitsPerEm, color);
    std::lock_guard<std::mutex> hold(lock_);
    // Pages with ever new sizes or colours must not grow the cache without
    // end: when full it starts again.
    if (images_.size() >= kMaxImages) images_.clear();
    return images_.emplace(key, image).first->second;
  }

private:
  static constexpr std::size_t kMaxImages = 8192;

  struct TKey {
    const TFontFace* Face;
    unsigned char Code;
    int Ppem64;
    QRgb Color;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    std::size_t operator()(const TKey& k) const {
      std::size_t h = std::hash<const void*>()(k.Face);
      h = h * 31 + k.Code;
      h = h * 1000003 + static_cast<std::size_t>(k.Ppem64);
      return h * 31 + k.Color;
    }
  };

  static TImage Rasterize(const QPainterPath& outline, double scale, QRgb color) {
    const QPainterPath path = QTransform::fromScale(scale, scale).map(outline);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty()) return {};
    const int x0 = static_cast<int>(std::floor(bounds.left())) - 1;
    const int y0 = static_cast<int>(std::floor(bounds.top())) - 1;
    const int x1 = static_cast<int>(std::ceil(bounds.right())) + 1;
    const int y1 = static_cast<int>(std::ceil(bounds.bottom())) + 1;
    QImage image(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(-x0, -y0);
    painter.fillPath(path, QColor::fromRgb(color));
    return {image, QPoint(x0, y0)};
  }

  std::mutex lock_;
  std::unordered_map<TKey, TImage, THash> images_;
};

// Puts the painter back as the text found it, however the drawing ends.
struct TPainterState {
  QPainter& Painter;
  explicit TPainterState(QPainter& painter) : Painter(painter) { Painter.save(); }
  ~TPainterState() { Painter.restore(); }
};

}  // namespace

void TNgText::DrawContent(const TNgTransform* transform, const TNgRect* clipRect) {
  if (Trim(caption_).empty() || !IntersectsRect(clipRect)) return;
  try {
    LayoutLines(DrawOptions().Resolution);
    PrepareFonts(DrawOptions().Resolution.Y);
    DrawCaption(*Graphics(), transform);
  } catch (const std::exception& e) {
    DebugTrace("TNgText.Draw failed for \"" + caption_ + "\": " + e.what(), 7, DrawOptions().TraceThreshold);
  }
}

void TNgText::DrawCaption(QPainter& painter, const TNgTransform* transform) {
  TPainterState state(painter);
  const QPaintDevice* device = painter.device();
  // Points: rotated about the text origin, moved to the text's place,
  // scaled and moved by the draw transform, then to device pixels.
  const double y0 = VertAlignment == TVertAlignment::vaBaseline ? BaseLine : Top;
  QTransform world = QTransform().rotate(ObjTransform.Rotation) * QTransform::fromTranslate(Left * 72, y0 * 72);
  if (transform)
    world = world * QTransform::fromScale(transform->ScaleX, transform->ScaleY) *
            QTransform::fromTranslate(transform->TranslateX * 72, transform->TranslateY * 72);
  world = world * QTransform::fromScale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
  painter.setWorldTransform(world);
  painter.setRenderHint(QPainter::Antialiasing, DefaultTextRenderingHint.load() > 0);
  const double width = GetWidth() * 72, height = GetHeight() * 72;
  if (Clipping() == TNgTextClipping::tcClip) painter.setClipRect(QRectF(0, 0, width, height));

  // Glyph images serve text drawn upright at the same scale both ways and
  // smoothed; anything else fills the outlines.
  const bool asImages = world.type() <= QTransform::TxScale && world.m11() == world.m22() &&
                        world.m11() > 0 && DefaultTextRenderingHint.load() > 0;
  WalkPlacedChars(true, [&](const TPlacedChar& placed) {
    const TNgFont& font = fonts_[static_cast<std::size_t>(placed.Font)];
    const unsigned char code = static_cast<unsigned char>(placed.Info.Char);
    if (font.Size == 0 || !font.Face) return;
    // Laid out from the top of the character (the baseline less its
    // ascent); outlines are drawn from the baseline of their font.
    const double baseline = placed.Baseline - placed.Info.Ascent + font.Ascent;
    if (code >= 32) {
      const double scale = font.Size / font.EmHeight;
      if (asImages) {
        const int ppem64 = static_cast<int>(std::lround(font.Size * world.m11() * 64));
        const auto glyph = TGlyphImages::Get().ImageOf(*font.Face, code, ppem64, ToQColor(font.Color).rgb());
        const QPointF origin = world.map(QPointF(placed.X, baseline));
        if (!glyph.Image.isNull()) {
          painter.setWorldTransform(QTransform());
          painter.drawImage(QPoint(static_cast<int>(std::lround(origin.x())) + glyph.Offset.x(),
                                   static_cast<int>(std::lround(origin.y())) + glyph.Offset.y()),
                            glyph.Image);
          painter.setWorldTransform(world);
        }
      } else {
        painter.setWorldTransform(QTransform(scale, 0, 0, scale, placed.X, baseline) * world);
        painter.fillPath(TGlyphPaths::Get().PathOf(*font.Face, code), ToQColor(font.Color));
        painter.setWorldTransform(world);
      }
    }
    const auto rule = [&](double position, double thickness) {
      QPen pen(ToQColor(font.Color));
      pen.setWidthF(font.Size * thickness);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      const double y = placed.Baseline - font.Size * position;
      painter.drawLine(QPointF(placed.X, y), QPointF(placed.NextX, y));
    };
    if (font.Style & fsUnderline) rule(font.UnderlinePosition, font.UnderlineThickness);
    if (font.Style & fsStrikeOut) {
      const TFontFaceInfo& info = font.Face->Info();
      rule(static_cast<double>(info.StrikeoutPosition) / info.UnitsPerEm,
           static_cast<double>(info.StrikeoutSize) / info.UnitsPerEm);
    }
  });

  if (DrawRect) {
    QPen frame(Qt::black);
    frame.setWidthF(1);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, width - 1, height - 1));
  }
}

}  // namespace rv
