// Measuring and drawing texts with mark-up (bold, italic, underline, font,
// paragraph alignment) in a rectangle, as report output does on printers
// and previews.
#pragma once

#include <string_view>

class QPainter;
class QRect;

namespace rv {

struct THtmlTextSize {
  int Width = 0;
  int Height = 0;
};

enum : unsigned char { htVertTop = 0, htVertCenter = 1, htVertBottom = 2 };
enum : unsigned char { htHorzLeft = 0, htHorzRight = 1, htHorzCenter = 2 };

// Lays the Windows-1252 text out in rect's width with the painter's font
// and device and answers the size it needs.  With draw the text is painted
// as well, clipped to rect; a text lower than rect moves down by half the
// free height (vertAlign centre) or all of it (bottom).  Pictures and other
// resources the mark-up names are never loaded.
THtmlTextSize DrawHTMLText(QPainter& painter, const QRect& rect, std::string_view text, bool draw,
                           unsigned char vertAlign, unsigned char horzAlign);

}  // namespace rv
