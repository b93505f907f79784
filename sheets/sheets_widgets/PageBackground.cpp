/*
 * Draws a page into an image sized from its inches, over a fill that is also the result when
 * drawing throws.
 */
#include "sheets/sheets_widgets/PageBackground.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/base/Colors.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/widgets/BGRColor.h"
#include "platform/win/TraceSink.h"

namespace rv {

namespace {

constexpr double kInchesPerMeter = 39.37007874015748;
// 8.5 inches at 96 ppi gives 816 + 1 = 817 pixels. The lower bound of 1 keeps the image valid for
// a zero size.
int Side(double inches, int ppi) { return std::max(1, static_cast<int>(std::lround(inches * ppi)) + 1); }

}  // namespace

QImage DrawPageBackground(const TNgGraphicsPage& page, int ppiX, int ppiY) {
  QImage image(Side(page.Width, ppiX), Side(page.Height, ppiY), QImage::Format_RGB888);
  image.setDotsPerMeterX(static_cast<int>(std::lround(ppiX * kInchesPerMeter)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(ppiY * kInchesPerMeter)));
  image.fill(ColorFromBGR(clMoneyGreen));
  try {
    page.DrawToCanvas(image, nullptr, nullptr);
  } catch (const std::exception& e) {
    TraceWrite(std::string("TRVPage background not drawn: ") + e.what());
    // Filling again wipes whatever was drawn before the exception, so no half-finished picture is
    // returned.
    image.fill(ColorFromBGR(clMoneyGreen));
  }
  return image;
}

}  // namespace rv
