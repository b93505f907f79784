// The background picture of a sheet page: the page's vector graphics drawn
// once onto a 24-bit image at the screen's pixels per inch, on the page
// colour clMoneyGreen.  Zooming stretches that image; it is never drawn
// again for a zoom.
#pragma once

#include <QImage>

namespace rv {

class TNgGraphicsPage;

// round(Width x ppi) + 1 by round(Height x ppi) + 1 pixels, its dots per
// inch the ppi.  Graphics that fail to draw leave the page colour (the
// failure is traced).
QImage DrawPageBackground(const TNgGraphicsPage& page, int ppiX, int ppiY);

}  // namespace rv
