// The line mark-up of the system's messages and labels, as plain text logic
// (the widgets that draw it live in FormattedLabel.h).
//
// A caption is cut into lines at every "<"; a CR LF counts as "<>".  A line
// may start with a style ended by the first ">": "B" bold, "I" italic, "U"
// underline (upper case only) and "fs" followed by the point size, which
// comes last ("<Bfs9>Heading").  A size stays in force for the lines that
// follow; the other styles belong to their own line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// Text alignment of labels and of button rows (the stored values).
enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

struct TMarkupLine {
  std::string Text;  // never empty: an empty text is one blank, so the line keeps its height
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int PointSize = 0;
  friend bool operator==(const TMarkupLine&, const TMarkupLine&) = default;
};

// The raw lines of a caption (style prefix still in place): the piece before
// the first "<" and every piece between two "<" when not empty, the last
// piece when not blank.
std::vector<std::string> SplitMarkupLines(std::string_view caption);

// The style and text of one raw line.  pointSize holds the size in force and
// is changed by a valid "fs" size; a size that is not a whole number from 1
// to 400 leaves it as it was.
TMarkupLine ApplyLineStyle(std::string_view line, int& pointSize);

// Every line of a caption styled, the first starting at baseSize.  Each call
// starts afresh, so the result never depends on an earlier caption.
std::vector<TMarkupLine> ParseMarkup(std::string_view caption, int baseSize);

// Outside text (server errors, parser messages, names from data) made safe to
// place into a mark-up caption: "<" and ">" become reserved bytes that the
// mark-up does not read and that are drawn as "<" and ">" again, and each
// CR LF stays a line break.
std::string EscapeMarkupText(std::string_view text);
// A line's text as it is shown (the reserved bytes back to "<" and ">").
std::string MarkupDisplayText(std::string_view text);
// The lines of a caption as plain text, joined by "\n" (for logs).
std::string MarkupToPlainText(std::string_view caption);

// Outside text made safe to place into HTML: & < > " and ' as entities.
std::string EscapeHtmlText(std::string_view text);

// Vertical layout of styled lines: each line as high as its text, one below
// the other; the block as wide as its widest line.
struct TLineExtent {
  int Width = 0;
  int Height = 0;
};
struct TMarkupLayout {
  std::vector<int> Tops;
  std::vector<TLineExtent> Extents;
  int Width = 0;
  int Height = 0;
};
using TMeasureLine = std::function<TLineExtent(const TMarkupLine&)>;
TMarkupLayout LayoutMarkupLines(const std::vector<TMarkupLine>& lines, const TMeasureLine& measure);

// The left of a line of the given width inside a block of blockWidth.
int AlignedLeft(TAlignment alignment, int lineWidth, int blockWidth);

}  // namespace rv
