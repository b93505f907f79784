// The environment of a sheet shown on screen: its questions asked with the
// message dialog, its texts measured with the fonts the edits show, and
// the screen's pixels per inch.  Output keeps the sheet's own resolution;
// only sheets made for the screen read the screen's.
#pragma once

#include <QFontMetrics>
#include <map>
#include <memory>
#include <tuple>

#include "sheets/controls/SheetEnvironment.h"

namespace rv {

// The primary screen's logical dots per inch into PixelsPerInchX and Y
// (left as they are when there is no screen).
void ReadScreenResolution(SheetEnvironment& env);

// A copy of base with the screen's resolution, the message dialog as its
// prompt service and a font-metrics measurer at that resolution.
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
