// TNgText: a caption placed in a box (or on a baseline) in inches, with an
// inline mark-up for font changes and paragraph alignment:
//   \j(L|C|R)  alignment of the current paragraph
//   \n(name)   font name        \s(points)  font size
//   \c(colour) font colour      \st(BIUS)   font style, rebuilt from scratch
//   \\         one backslash
// The caption is parsed into fonts, paragraphs and characters whenever it
// changes.  Every draw, enumeration and HTML export measures the characters
// through the font service (platform/fonts) at the resolution it is given
// (each font's byte widths are a table filled once per resolution and
// shared) and breaks them into lines with the system's own rules (blanks,
// carriage returns, the box width); drawing then places one glyph at a
// time (NgTextDrawing.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/pagemodel/NgEnums.h"
#include "core/pagemodel/NgFont.h"
#include "core/pagemodel/NgGraphicsObject.h"

namespace rv {

struct TNgCharInfo {
  char Char = 0;
  double Width = -1;        // points, exact width
  double ScreenWidth = -1;  // points, width at the whole point size
  int FontIndex = -1;       // -1: keeps the font of the previous character
  double Ascent = 0;        // points, the font's ascent
  // Points: for artistic text the glyph's own top above the baseline, for
  // paragraph text the Ascent.
  double GlyphTop = 0;
};

// What layout reads of one font at one resolution, in points: each byte's
// widths measured at ten times the font's size (finer than a pixel) and at
// its whole point size (the screen's), filled once and shared by every text
// in that font.  All zero when the font is too small to measure.
struct TNgFontMeasures {
  double Ascent = 0;
  double LineHeight = 0;
  std::array<double, 256> Width{};
  std::array<double, 256> ScreenWidth{};
  std::array<double, 256> GlyphTop{};  // the glyph's own top above the baseline
};

struct TNgParagraph {
  TAlignment Alignment = TAlignment::taLeftJustify;
};

struct TNgTextLineInfo {
  double Width = -1;       // points
  double LineHeight = -1;  // points
  double Ascent = -1;      // points, the tallest character top of the line
  double MaxFontAscent = 0;
  int FirstChar = -1;
  int LastChar = -1;
  int Paragraph = -1;
};

class TNgText : public TNgGraphicsObject {
public:
  TNgText();
  std::string ClassName() const override { return "TNgText"; }
  void Assign(const TNgGraphicsObject& source) override;

  // NextChar results.
  enum { ncEnd = 0, ncAfterFontChange = 1, ncPlain = 2 };

  TNgFont Font;
  double Left = 0, Top = 0, Right = 1, Bottom = 1;
  double BaseLine = -1;
  TAlignment HorzAlignment = TAlignment::taLeftJustify;
  TVertAlignment VertAlignment = TVertAlignment::vaBaseline;
  double LetterSpacing = 0;
  double WordSpacing = 1;
  double LineSpacing = 1;
  bool WordWrap = false;
  bool DrawRect = false;
  TNgTextType TextType = TNgTextType::ttArtistic;
  // Set by sheet rendering: advance by the widths the screen uses.
  bool ScreenWidths = false;
  // The rendering hint the text was given (3, smoothed and grid-fitted);
  // neither stored nor copied: drawing uses DefaultTextRenderingHint.
  int TextRenderingHint = 3;

  // Artistic text is never clipped: it reads tcNone whatever was set.
  TNgTextClipping Clipping() const;
  void SetClipping(TNgTextClipping clipping) { clipping_ = clipping; }

  const std::string& Caption() const { return caption_; }
  // Typographic quotes (146; 147, 148) become plain ones; a changed caption
  // is stored and parsed.
  void SetCaption(const std::string& text);
  // Rebuilds the fonts, paragraphs and characters from the caption.
  void ParseCaption();
  // Takes the next character off the front of text, running the commands
  // before it.  A malformed size or colour argument leaves the font as it
  // was (and is traced).
  int NextChar(std::string_view& text, char& ch, TNgParagraph& paragraph, TNgFont& font) const;

  double GetWidth() const;
  double GetHeight() const;
  // The four sides as given.
  void SetBoundsRect(const TNgRect& r);

  int FontCount() const { return static_cast<int>(fonts_.size()); }
  const TNgFont& GetFont(int index) const;
  int CharCount() const { return static_cast<int>(chars_.size()); }
  // The character with its widths as the last layout measured them (the
  // defaults before the first layout of the caption).
  TNgCharInfo GetChar(int index) const;
  int ParagraphCount() const { return static_cast<int>(paragraphs_.size()); }
  const TNgParagraph& GetParagraph(int index) const;
  int LineCount() const { return static_cast<int>(lines_.size()); }
  const TNgTextLineInfo& GetLine(int index) const;

  // Measures one character at the resolution given in the font of the
  // index (its own FontIndex when it has one); returns its line height in
  // points.
  double MeasureChar(TNgCharInfo& info, int fontIndex, const TNgScreenResolution& resolution = {}) const;
  // Measures every character and breaks the caption into lines.
  void LayoutLines(const TNgScreenResolution& resolution = {}) const;

  // One drawn character for the PDF conversion: the character, its place
  // on the baseline (inches), whether it keeps the font of the character
  // before it, and the font in effect.
  using TCharCallback = std::function<void(char ch, double x, double y, bool keepsFont, const TNgFont& font)>;
  // Lays out and calls back once per drawn character, in order.  A text on
  // a baseline is turned into a top-aligned one (it stays so).
  void EnumerateChars(const TCharCallback& callback, const TNgScreenResolution& resolution = {});

  // One span per paragraph, tops advancing by the line heights.
  void WriteHTML(std::vector<std::string>& lines) const override;

  TNgRect GetBoundsRect() const override { return TNgRect{Left, Top, Right, Bottom}; }
  bool ContainsPoint(double x, double y) const override;
  void MoveBy(double dx, double dy) override;
  std::string GetTextLine(const TNgScreenResolution& resolution) const override;
  std::string GetDescription() const override;

  // Nothing at all for an empty caption.
  void SaveToXML(TNorvXMLWriter& writer) const override;
  // The caption attribute is unescaped once more and set after the children
  // are read, so it is parsed with the loaded font.
  void LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options) override;

protected:
  void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) override;
  void WriteXMLProperties(TNorvXMLWriter& writer) const override;
  // Lays out and draws one character at a time in points, rotated about
  // the text origin.  Never raises: a failure draws nothing more of the
  // text and is traced.
  void DrawContent(const TNgTransform* transform, const TNgRect* clipRect) override;

private:
  // What the drawer and the enumeration share: for each character to
  // place, its record, the index of the font in effect, x at its start and
  // the baseline of its line (points, from the text origin).
  struct TPlacedChar {
    TNgCharInfo Info;
    int Font;
    double X;
    double NextX;
    double Baseline;
  };
  // withSpacing: blanks and letters advance with the word and letter
  // spacing, as drawn; without, by their advance width only.
  void WalkPlacedChars(bool withSpacing, const std::function<void(const TPlacedChar&)>& visit) const;
  // How far a character moves the pen: the screen's width when the text
  // follows the screen ("w" keeps its exact width), else the exact one.
  double AdvanceOf(const TNgCharInfo& info) const { return AdvanceOf(info, ScreenWidths); }
  static double AdvanceOf(const TNgCharInfo& info, bool screenWidths) {
    return screenWidths && info.Char != 'w' ? info.ScreenWidth : info.Width;
  }
  // Fills a character's record as the last layout measures it; returns its
  // line height.
  double MeasuredChar(std::size_t index, TNgCharInfo& info) const;
  // The fonts' measures at a resolution, looked up again only when the
  // resolution or the caption changes.
  void PrepareMeasuring(int pixelsPerInch) const;
  double FirstBaseline() const;
  void PrepareFonts(int pixelsPerInch);
  void DrawCaption(QPainter& painter, const TNgTransform* transform);

  bool RunCommand(std::string_view name, std::string_view argument, TNgParagraph& paragraph,
                  TNgFont& font) const;
  int FontIndexFor(const TNgFont& font);

  std::string caption_;
  TNgTextClipping clipping_ = TNgTextClipping::tcClip;
  std::vector<TNgFont> fonts_;
  std::vector<TNgParagraph> paragraphs_;
  // One parsed character: its own font change (-1 for none) and the font
  // in effect, which a wrap that scans again behind a change still needs.
  struct TParsedChar {
    char Char = 0;
    int FontIndex = -1;
    int Font = 0;
  };
  std::vector<TParsedChar> chars_;
  // Broken into lines afresh by every layout, which export and drawing run
  // on a text they do not change.  A character's widths are not stored: a
  // byte's advance is a lookup in its font's table at the last layout's
  // resolution.
  mutable std::vector<TNgTextLineInfo> lines_;
  mutable std::vector<std::shared_ptr<const TNgFontMeasures>> measuring_;
  mutable bool measured_ = false;  // laid out since the caption was parsed
  mutable int measuredPpi_ = 0;
  mutable bool measuredArtistic_ = false;
};

// The caption as the Caption attribute carries it: double quote, apostrophe,
// ">", "<" and then "&" escaped one after the other, so that the entities of
// the first four are escaped again ("&amp;quot;").
std::string EscapeCaptionAttribute(const std::string& caption);

}  // namespace rv
