/*
 * Walks a page's layers in order and appends PDF operators to Lines, one object after another,
 * flipping y against PageHeight on the way. ConvertObject picks the conversion by type and first
 * sets pen and brush through setters that skip values State already holds. Text goes through
 * ConvertText to ConvertChar, which registers fonts in the caller's list and moves relative to the
 * previous character. PageHeight and the optional Pictures and Shown must be set before Convert.
 */
#include "output/pdf/NorvGraphicsPdf.h"

#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgText.h"
#include "core/pagemodel/PdfNumbers.h"
#include "output/pdf/PdfImages.h"
#include "output/pdf/PdfShownCodes.h"
#include "output/pdf/PdfStrings.h"

namespace rv {

std::string TNorvGfxPDFConvertor::FormatX(double x) const { return FormatPoints(2, x); }
// With PageHeight 11, a y of 1 inch from the top becomes 10 inches from the bottom, 720 points.
std::string TNorvGfxPDFConvertor::FormatY(double y) const { return FormatPoints(2, PageHeight - y); }

std::string TNorvGfxPDFConvertor::Point(double x, double y, int decimals) const {
  return FormatPoints(decimals, x) + " " + FormatPoints(decimals, PageHeight - y);
}

int TNorvGfxPDFConvertor::Convert(TNgGraphicsPage& page, TRVFontList& fonts) {
  // A new stream starts from a fresh state; values left from the page before would suppress
  // operators this page needs.
  State.Reset();
  fonts_ = &fonts;
  // "/F0" below must name a font even in a list nobody filled.
  if (fonts.Count() == 0) fonts.AddFont("Arial", 0);
  Lines.clear();
  Lines.push_back("/F0 12 Tf");
  // Matches the "/F0" selected on the line above, so characters noted before any font change count
  // for font 0.
  font_ = 0;
  for (int n = 0; n < page.LayerCount(); ++n) {
    DebugTrace("TNorvGfxPDFConvertor.Convert List " + std::to_string(n), 7, TraceThreshold);
    const TNgGraphicsList& layer = page.GetLayer(n);
    for (int m = 0; m < layer.Count(); ++m) {
      DebugTrace("TNorvGfxPDFConvertor.Convert CreateObject " + std::to_string(n) + "." + std::to_string(m), 7,
                 TraceThreshold);
      ConvertObject(layer.GetItem(m));
    }
  }
  // Streams listed by one page share the reader's graphics state, so the fill goes back to the
  // black that Reset assumes.
  Lines.push_back("0 0 0 rg");
  fonts_ = nullptr;
  return 0;
}

void TNorvGfxPDFConvertor::ConvertObject(TNgGraphicsObject& object) {
  // Widths and colours go out before the path begins, because PDF allows no such operators between
  // building a path and painting it.
  if (auto* line = dynamic_cast<TNgLine*>(&object)) {
    SetLineWidth(line->PenSize);
    SetStrokeColor(line->PenColor);
  }
  if (auto* shape = dynamic_cast<TNgShape*>(&object)) SetFillColor(shape->Brush.Color);
  // The first matching cast wins, so a class derived from another one tested here has to be tested
  // before its base.
  if (auto* o = dynamic_cast<TNgSingleLine*>(&object)) return ConvertSingleLine(*o);
  if (auto* o = dynamic_cast<TNgBox*>(&object)) return ConvertBox(*o);
  if (auto* o = dynamic_cast<TNgEllipse*>(&object)) return ConvertEllipse(*o);
  if (auto* o = dynamic_cast<TNgPolyShape*>(&object)) return ConvertPolyShape(*o);
  if (auto* o = dynamic_cast<TNgBitmap*>(&object)) return ConvertBitmap(*o);
  if (auto* o = dynamic_cast<TNgCorelShape*>(&object)) return ConvertCorelShape(*o);
  if (auto* o = dynamic_cast<TNgText*>(&object)) return ConvertText(*o);
  throw ENgError("Unknown Graphics Object " + object.ClassName());
}

void TNorvGfxPDFConvertor::SetLineWidth(double width) {
  // A negative width stands for a hairline of 0.003 inch (0.216 points). It is replaced before the
  // comparison, so -1 followed by 0.003 writes one "w".
  if (width < 0) width = 0.003;
  if (State.HasLineWidth && width == State.LineWidth) return;
  State.HasLineWidth = true;
  State.LineWidth = width;
  Lines.push_back(FormatPoints(3, width) + " w");
}

void TNorvGfxPDFConvertor::SetStrokeColor(TColor color) {
  // The state starts black, so a black first stroke writes nothing.
  if (color == State.StrokeColor) return;
  State.StrokeColor = color;
  Lines.push_back(ColorToPDFRGB(color) + " RG");
}

void TNorvGfxPDFConvertor::SetFillColor(TColor color) {
  if (color == State.FillColor) return;
  State.FillColor = color;
  Lines.push_back(ColorToPDFRGB(color) + " rg");
}

void TNorvGfxPDFConvertor::PaintPath(const TNgShape& shape) {
  // "f" fills, "B" fills and strokes, "S" strokes. "n" paints nothing but still ends the path,
  // which would otherwise run on into the next object.
  const bool clear = shape.PenStyle() == TPenStyle::psClear;
  if (shape.Fill) Lines.push_back(clear ? "f" : "B");
  else Lines.push_back(clear ? "n" : "S");
}

void TNorvGfxPDFConvertor::Rectangle(double left, double top, double right, double bottom) {
  // The corner given is the top one, so the height is negative and the rectangle extends down the
  // page. A box from (1, 1) to (3, 2) on an 11 inch page gives "72 720 144 -72 re".
  Lines.push_back(FormatX(left) + " " + FormatY(top) + " " + FormatPoints(2, right - left) + " " +
                  FormatPoints(2, -(bottom - top)) + " re");
}

void TNorvGfxPDFConvertor::ConvertSingleLine(const TNgSingleLine& line) {
  DebugTrace("CreateLine", 5, TraceThreshold);
  Lines.push_back(Point(line.StartX(), line.StartY()) + " m");
  Lines.push_back(Point(line.EndX(), line.EndY()) + " l");
  Lines.push_back("S");
}

void TNorvGfxPDFConvertor::ConvertBox(const TNgBox& box) {
  DebugTrace("CreateBox", 5, TraceThreshold);
  Rectangle(box.Left, box.Top, box.Right, box.Bottom);
  PaintPath(box);
}

void TNorvGfxPDFConvertor::ConvertEllipse(const TNgEllipse& e) {
  DebugTrace("Create Ellipse", 5, TraceThreshold);
  // Four curves run clockwise from the top, with control points half a radius from the axes. In a
  // box 4 wide and 2 high the first goes from (2, 0) by (3, 0) and (4, 0.5) to (4, 1).
  const double cx = e.Left + e.GetWidth() / 2, cy = e.Top + e.GetHeight() / 2;
  const double qx = e.GetWidth() / 4, qy = e.GetHeight() / 4;
  Lines.push_back("% Ellipse");
  Lines.push_back(Point(cx, e.Top) + " m");
  const auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    Lines.push_back(Point(x1, y1) + " " + Point(x2, y2) + " " + Point(x3, y3) + " c");
  };
  curve(cx + qx, e.Top, e.Right, cy - qy, e.Right, cy);
  curve(e.Right, cy + qy, cx + qx, e.Bottom, cx, e.Bottom);
  curve(cx - qx, e.Bottom, e.Left, cy + qy, e.Left, cy);
  curve(e.Left, cy - qy, cx - qx, e.Top, cx, e.Top);
  PaintPath(e);
}

void TNorvGfxPDFConvertor::ConvertPolyShape(const TNgPolyShape& group) {
  DebugTrace("Create Poly Shape", 5, TraceThreshold);
  Lines.push_back("% PolyShape");
  // Each member goes through ConvertObject again, so it sets its own pen and brush, and a group
  // may hold groups.
  for (int i = 0; i < group.ShapeCount(); ++i) ConvertObject(group.GetShape(i));
  Lines.push_back("% End PolyShape");
}

void TNorvGfxPDFConvertor::ConvertBitmap(const TNgBitmap& bitmap) {
  DebugTrace("Create Bitmap", 5, TraceThreshold);
  // An empty picture draws nothing on paper either; an image of no pixels
  // is not a valid inline image.
  if (bitmap.Picture.Empty()) return;
  // PDF places an image by its lower left corner, hence the bottom edge: Top 2 and height 3 on an
  // 11 inch page give (11 - 5) * 72 = 432.
  const TPDFImagePlacement placement{bitmap.Width() * 72, bitmap.Height() * 72, bitmap.Left * 72,
                                     (PageHeight - (bitmap.Top + bitmap.Height())) * 72};
  if (Pictures) {
    AppendImagePlacement(Lines, placement, &bitmap.Description);
    // The size before the empty line is added is that line's index. The sink keeps the index and
    // the line is filled later, so nothing may be inserted before it afterwards.
    Pictures(Lines.size(), bitmap.Picture);
    Lines.emplace_back();
    Lines.push_back("Q");
    return;
  }
  const bool jpeg = bitmap.Picture.Format() == "JPEG";
  AppendInlineImage(Lines, placement, &bitmap.Description, bitmap.Picture.Image(),
                    jpeg ? &bitmap.Picture.Data() : nullptr);
}

void TNorvGfxPDFConvertor::ConvertCorelShape(const TNgCorelShape& shape) {
  DebugTrace("Create Corel Shape", 5, TraceThreshold);
  Lines.push_back("% Complex Shape");
  // A shape without points has no path to paint.
  if (shape.PointCount() == 0) return;
  const TNgPoint first = shape.PointList.GetPoint(0);
  Lines.push_back(Point(first.X, first.Y, 6) + " m");
  TNgCorelShape::TWalker walker;
  // The walker's start point is unused: the path already stands there after the "m" or the segment
  // before.
  walker.Line = [&](const TNgPoint&, const TNgPoint& b) { Lines.push_back(Point(b.X, b.Y, 6) + " l"); };
  walker.Bezier = [&](const TNgPoint&, const TNgPoint& p1, const TNgPoint& p2, const TNgPoint& p3) {
    Lines.push_back(Point(p1.X, p1.Y, 6) + " " + Point(p2.X, p2.Y, 6) + " " + Point(p3.X, p3.Y, 6) + " c");
  };
  // Closing draws a line back to the first point of the outline.
  walker.Close = [&](const TNgPoint&, const TNgPoint& f) { Lines.push_back(Point(f.X, f.Y, 6) + " l"); };
  shape.WalkOutline(walker);
  PaintPath(shape);
}

void TNorvGfxPDFConvertor::ConvertText(TNgText& text) {
  DebugTrace("Create Text - " + text.Caption(), 5, TraceThreshold);
  SetFillColor(text.Font.Color);
  const bool clip = text.Clipping() == TNgTextClipping::tcClip;
  if (clip) {
    Lines.push_back("q");
    Rectangle(text.Left, text.Top, text.Right, text.Bottom);
    // "W n" makes the rectangle the clip and ends the path without painting it. The clip lasts
    // until "Q".
    Lines.push_back("W n");
  }
  try {
    Lines.push_back("BT");
    // These must equal the origin set by "Tm" below (x 0, the top of the text), since the first
    // character's move is taken from them.
    prevX_ = 0;
    prevY_ = text.Top;
    Lines.push_back("1 0 0 1 0 " + FormatY(text.Top) + " Tm");
    text.EnumerateChars(
        [this](char ch, double x, double y, bool keepsFont, const TNgFont& font) { ConvertChar(ch, x, y, keepsFont, font); });
    Lines.push_back("ET");
    if (text.DrawRect) {
      Rectangle(text.Left, text.Top, text.Right, text.Bottom);
      Lines.push_back("S");
    }
  } catch (...) {
    if (clip) Lines.push_back("Q");
    throw;
  }
  if (clip) Lines.push_back("Q");
}

void TNorvGfxPDFConvertor::ConvertChar(char ch, double x, double y, bool keepsFont, const TNgFont& font) {
  if (!keepsFont) {
    // Underline and strikeout are masked out because they are not separate faces; keeping them
    // would register the same font twice.
    font_ = fonts_->AddFont(font.Name, font.Style & (fsBold | fsItalic));
    Lines.push_back("/F" + std::to_string(font_) + " " + FormatTruncated(2, font.Size) + " Tf");
    // A colour set in the caption's mark-up shows as on paper.
    SetFillColor(font.Color);
  }
  // Two lines per character: each is made in place.
  std::string& move = Lines.emplace_back();
  // "Td" counts from the previous "Td", not from the end of the glyph, so glyph widths play no
  // part. From x 1 to 1.1 on the same line gives "7.2 0 Td".
  AppendTruncated(move, 2, (x - prevX_) * 72);
  move += ' ';
  AppendTruncated(move, 2, -(y - prevY_) * 72);
  move += " Td";
  std::string& show = Lines.emplace_back();
  AppendPDFString(show, std::string_view(&ch, 1));
  show += " Tj";
  // The cast keeps codes above 127 from turning negative where char is signed.
  if (Shown) Shown->Note(font_, static_cast<unsigned char>(ch));
  prevX_ = x;
  prevY_ = y;
}

}  // namespace rv
