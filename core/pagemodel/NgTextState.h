// The unit-wide state of text layout.  The rendering hint that screen text
// is drawn with, and two caches of kerning pairs and character widths that
// exist once per process and stay empty: measuring goes through the font
// service, which keeps what it has measured itself.
#pragma once

#include <atomic>

namespace rv {

// 5: grid-fitted, smoothed glyphs (the screen's text).  The text drawer
// reads it; a value below 1 draws glyphs unsmoothed.
extern std::atomic<int> DefaultTextRenderingHint;

class TKerningList {
public:
  int Count() const { return 0; }
};

class TCharWidthList {
public:
  int Count() const { return 0; }
};

// Created empty on first use, once per process.
TKerningList& KerningList();
TCharWidthList& CharWidthList();

}  // namespace rv
