// One page of the vector page model as the operator lines of one PDF
// contents stream.  Page-model inches from the top-left corner (y down)
// become points from the bottom-left corner (y up); only what differs from
// the graphics state already written (line width, stroke and fill colour)
// is written again; text goes out one character at a time with relative
// moves, pictures as inline images (or as the document decides, see
// Pictures).  Every layer is converted, whatever its visibility, as
// printing does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/pagemodel/NgColor.h"
#include "core/pagemodel/NgDebugTrace.h"
#include "core/pagemodel/RVFontList.h"

namespace rv {

class TNgGraphicsObject;
class TNgGraphicsPage;
class TNgShape;
class TNgSingleLine;
class TNgBox;
class TNgEllipse;
class TNgPolyShape;
class TNgBitmap;
class TNgCorelShape;
class TNgText;
struct TNgFont;
class TNgPicture;
class TPDFShownCodes;

// Told of each picture of a page, for a document that decides how each is
// written: the line of the stream that is to hold the image (left empty
// between the placement and "Q") and the picture.
using TPDFPictureSink = std::function<void(std::size_t line, const TNgPicture& picture)>;

// What one contents stream has set so far.  The colours start black, as a
// reader's state does; the line width starts unknown (a reader starts at one
// point, which no page-model pen has to mean), so the first width is always
// written.
struct TPDFState {
  bool HasLineWidth = false;
  double LineWidth = 0;  // inches
  TColor StrokeColor = 0;
  TColor FillColor = 0;
  void Reset() { *this = TPDFState{}; }
};

class TNorvGfxPDFConvertor {
public:
  std::vector<std::string> Lines;
  TPDFState State;
  double PageHeight = 11;  // inches
  int TraceThreshold = kDefaultTraceThreshold;
  // Unset: every picture is written inline where it stands.
  TPDFPictureSink Pictures;
  // When set, every character shown is noted there with its font, so that
  // the document need not read the lines for it.
  TPDFShownCodes* Shown = nullptr;

  // Converts the page into Lines (replacing them), registering the fonts
  // of its texts in fonts.  Raises ENgError "Unknown Graphics Object
  // <class>" for an object it has no conversion for.  Returns 0.
  int Convert(TNgGraphicsPage& page, TRVFontList& fonts);

  void ConvertObject(TNgGraphicsObject& object);

private:
  std::string FormatX(double x) const;
  std::string FormatY(double y) const;
  std::string Point(double x, double y, int decimals = 2) const;
  void SetLineWidth(double width);
  void SetStrokeColor(TColor color);
  void SetFillColor(TColor color);
  void PaintPath(const TNgShape& shape);
  void Rectangle(double left, double top, double right, double bottom);

  void ConvertSingleLine(const TNgSingleLine& line);
  void ConvertBox(const TNgBox& box);
  void ConvertEllipse(const TNgEllipse& ellipse);
  void ConvertPolyShape(const TNgPolyShape& group);
  void ConvertBitmap(const TNgBitmap& bitmap);
  void ConvertCorelShape(const TNgCorelShape& shape);
  void ConvertText(TNgText& text);
  void ConvertChar(char ch, double x, double y, bool keepsFont, const TNgFont& font);

  TRVFontList* fonts_ = nullptr;
  int font_ = 0;  // the font the last "Tf" selected
  double prevX_ = 0, prevY_ = 0;
};

}  // namespace rv
