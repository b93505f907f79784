/*
 * Turns a mark-up caption into styled lines and stacks measured lines into a block. ParseMarkup
 * drives the parsing: SplitMarkupLines cuts the text, then ApplyLineStyle reads the style of each
 * piece, with one size variable carried along by reference. Escaped text passes through as
 * reserved bytes, so MarkupDisplayText must run after the parsing and not before it. Widths and
 * heights come from the caller's measuring function.
 */
#include "core/widgets/MarkupText.h"

#include "core/base/MessageMarkup.h"

#include "core/base/TextTrim.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// Bytes that Windows-1252 leaves undefined, so no real text holds them.

std::string ReplaceCrLf(std::string_view caption) {
  std::string text;
  text.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n') {
      // The ">" closes an empty style at once, so a later ">" in the new line stays text. It also
      // makes the piece non-empty, which is how two CR LF in a row keep their blank line.
      text += "<>";
      ++i;
    } else {
      text += caption[i];
    }
  }
  return text;
}

}  // namespace

std::vector<std::string> SplitMarkupLines(std::string_view caption) {
  const std::string text = ReplaceCrLf(caption);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lt = text.find('<'); lt != std::string::npos; lt = text.find('<', start)) {
    // "<<" has nothing between its marks and adds no line.
    if (lt > start) lines.emplace_back(text, start, lt - start);
    start = lt + 1;
  }
  std::string_view rest = std::string_view(text).substr(start);
  if (!Trim(rest).empty()) lines.emplace_back(rest);
  return lines;
}

TMarkupLine ApplyLineStyle(std::string_view line, int& pointSize) {
  TMarkupLine result;
  const std::size_t gt = line.find('>');
  std::string_view text = line;
  // For "Bfs9>Heading" the prefix is "Bfs9": bold, size 9, text "Heading". Without a ">" the whole
  // line is text.
  if (gt != std::string_view::npos) {
    const std::string_view prefix = line.substr(0, gt);
    text = line.substr(gt + 1);
    result.Bold = prefix.find('B') != std::string_view::npos;
    result.Italic = prefix.find('I') != std::string_view::npos;
    result.Underline = prefix.find('U') != std::string_view::npos;
    // Everything after "fs" is read as the number, so in "fs9B" the size is ignored, though the B
    // still makes the line bold.
    if (const std::size_t fs = prefix.find("fs"); fs != std::string_view::npos) {
      std::int32_t size = 0;
      // A damaged size must not stop a message from showing: it is ignored.
      if (TryStrToInt(prefix.substr(fs + 2), size) && size >= 1 && size <= 400) pointSize = size;
    }
  }
  result.Text = text.empty() ? std::string(" ") : std::string(text);
  result.PointSize = pointSize;
  return result;
}

std::vector<TMarkupLine> ParseMarkup(std::string_view caption, int baseSize) {
  std::vector<TMarkupLine> lines;
  int size = baseSize;
  for (const std::string& raw : SplitMarkupLines(caption)) lines.push_back(ApplyLineStyle(raw, size));
  return lines;
}

std::string EscapeMarkupText(std::string_view text) { return EscapeMessageMarkup(text); }

std::string MarkupDisplayText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (c == kMarkupEscapedLess) c = '<';
    else if (c == kMarkupEscapedGreater) c = '>';
  }
  return shown;
}

std::string MarkupToPlainText(std::string_view caption) {
  std::string plain;
  for (const TMarkupLine& line : ParseMarkup(caption, 0)) {
    // Blank lines at the start leave plain empty and so add no line break; a blank line further on
    // does add one.
    if (!plain.empty()) plain += '\n';
    plain += TrimRight(MarkupDisplayText(line.Text));
  }
  return plain;
}

std::string EscapeHtmlText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    // Each input character is replaced once, so the "&" of an entity just written is not escaped
    // again.
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

TMarkupLayout LayoutMarkupLines(const std::vector<TMarkupLine>& lines, const TMeasureLine& measure) {
  TMarkupLayout layout;
  for (const TMarkupLine& line : lines) {
    const TLineExtent extent = measure(line);
    layout.Tops.push_back(layout.Height);
    layout.Extents.push_back(extent);
    layout.Height += extent.Height;
    if (extent.Width > layout.Width) layout.Width = extent.Width;
  }
  return layout;
}

int AlignedLeft(TAlignment alignment, int lineWidth, int blockWidth) {
  switch (alignment) {
    case taRightJustify: return blockWidth - lineWidth;
    case taCenter: return (blockWidth - lineWidth) / 2;
    default: return 0;
  }
}

}  // namespace rv
