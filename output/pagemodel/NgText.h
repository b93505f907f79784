// TNgText: a caption placed in a box (or on a baseline) in inches, with an
// inline mark-up for font changes and paragraph alignment:
//   \j(L|C|R)  alignment of the current paragraph
//   \n(name)   font name        \s(points)  font size
//   \c(colour) font colour      \st(BIUS)   font style, rebuilt from scratch
//   \\         one backslash
// The caption is parsed into fonts, paragraphs and characters whenever it
// changes; layout into lines comes from the measuring side.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/pagemodel/NgEnums.h"
#include "output/pagemodel/NgFont.h"
#include "output/pagemodel/NgGraphicsObject.h"

namespace rv {

struct TNgCharInfo {
  char Char = 0;
  double Width = -1;        // points, exact width
  double ScreenWidth = -1;  // points, width at the whole point size
  int FontIndex = -1;       // -1: keeps the font of the previous character
  double Ascent = 0;
  double GlyphTop = 0;
};

struct TNgParagraph {
  TAlignment Alignment = TAlignment::taLeftJustify;
};

struct TNgTextLineInfo {
  double Width = -1;
  double LineHeight = -1;
  double Ascent = -1;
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
  const TNgCharInfo& GetChar(int index) const;
  int ParagraphCount() const { return static_cast<int>(paragraphs_.size()); }
  const TNgParagraph& GetParagraph(int index) const;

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

private:
  bool RunCommand(std::string_view name, std::string_view argument, TNgParagraph& paragraph,
                  TNgFont& font) const;
  int FontIndexFor(const TNgFont& font);

  std::string caption_;
  TNgTextClipping clipping_ = TNgTextClipping::tcClip;
  std::vector<TNgFont> fonts_;
  std::vector<TNgParagraph> paragraphs_;
  std::vector<TNgCharInfo> chars_;
  std::vector<TNgTextLineInfo> lines_;
};

// The caption as the Caption attribute carries it: double quote, apostrophe,
// ">", "<" and then "&" escaped one after the other, so that the entities of
// the first four are escaped again ("&amp;quot;").
std::string EscapeCaptionAttribute(const std::string& caption);

}  // namespace rv
