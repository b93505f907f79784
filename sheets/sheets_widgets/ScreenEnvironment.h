// The environment of a sheet shown on screen: its questions asked with the
// message dialog, its texts measured with the fonts the edits show, and
// the screen's pixels per inch.  Output keeps the sheet's own resolution;
// only sheets made for the screen read the screen's.
#pragma once

#include <QFontMetrics>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "sheets/controls/SheetEnvironment.h"

namespace rv {

// The primary screen's logical dots per inch into PixelsPerInchX and Y
// (left as they are when there is no screen).
void ReadScreenResolution(SheetEnvironment& env);

// The opener that screen environments made from now on get for the
// addresses their URL labels may open, unless base has its own.  None until
// the program sets one (the desktop's), so tests open nothing they did not
// set themselves.
void SetScreenURLOpener(std::function<void(const std::string& url)> opener);

// A copy of base with the screen's resolution, the message dialog as its
// prompt service, a font-metrics measurer at that resolution and the
// screen's URL opener.
std::shared_ptr<SheetEnvironment> ScreenSheetEnvironment(const SheetEnvironment& base = SheetEnvironment());

// Measures with QFontMetrics of the fonts the edits are shown in.  Used
// from the GUI thread only (it keeps the metrics of each font it met).
class TFontMetricsMeasurer : public ITextMeasurer {
public:
  explicit TFontMetricsMeasurer(int pixelsPerInch) : pixelsPerInch_(pixelsPerInch) {}
  int TextWidth(const TMeasureFont& font, const std::string& text) const override;
  int TextHeight(const TMeasureFont& font, const std::string& text) const override;

private:
  const QFontMetrics& Metrics(const TMeasureFont& font) const;

  int pixelsPerInch_;
  mutable std::map<std::tuple<std::string, int, bool, bool>, QFontMetrics> metrics_;
};

}  // namespace rv
