// Drawing of text objects: glyph outlines from the font service, filled one
// character at a time, in points, with the object's rotation about the
// text origin and the draw transform on top.  No display is needed.
#include <QPainter>
#include <QPainterPath>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "core/base/TextTrim.h"
#include "output/pagemodel/NgDebugTrace.h"
#include "output/pagemodel/NgText.h"
#include "output/pagemodel/NgTextState.h"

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

QColor FontColor(TColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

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

  WalkPlacedChars(true, [&](const TPlacedChar& placed) {
    const TNgFont& font = fonts_[static_cast<std::size_t>(placed.Font)];
    const unsigned char code = static_cast<unsigned char>(placed.Info.Char);
    if (font.Size == 0 || !font.Face) return;
    // Laid out from the top of the character (the baseline less its
    // ascent); outlines are drawn from the baseline of their font.
    const double baseline = placed.Baseline - placed.Info.Ascent + font.Ascent;
    if (code >= 32) {
      const double scale = font.Size / font.EmHeight;
      painter.setWorldTransform(QTransform(scale, 0, 0, scale, placed.X, baseline) * world);
      painter.fillPath(TGlyphPaths::Get().PathOf(*font.Face, code), FontColor(font.Color));
      painter.setWorldTransform(world);
    }
    const auto rule = [&](double position, double thickness) {
      QPen pen(FontColor(font.Color));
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
    painter.setClipping(false);
    QPen frame(Qt::black);
    frame.setWidthF(1);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, width - 1, height - 1));
  }
}

}  // namespace rv
