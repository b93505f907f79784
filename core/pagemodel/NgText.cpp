/*
 * Parses a caption with inline commands into fonts, paragraphs and characters, and gives access to
 * the result. SetCaption stores a changed caption and calls ParseCaption, which pulls characters
 * out through NextChar; that runs the commands in between through RunCommand, on a working font
 * and the current paragraph. Characters refer to fonts by their index in fonts_, so the lists are
 * rebuilt together. The parse starts from Font and HorzAlignment, so a later change to either
 * reaches the parsed lists only after another ParseCaption.
 */
#include "core/pagemodel/NgText.h"

#include <cstdio>

#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/pagemodel/NgDebugTrace.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {
// Even an empty caption gets its first font and paragraph, so neither list is empty from here on.
TNgText::TNgText() { ParseCaption(); }

TNgTextClipping TNgText::Clipping() const {
  return TextType == TNgTextType::ttArtistic ? TNgTextClipping::tcNone : clipping_;
}

void TNgText::SetCaption(const std::string& text) {
  std::string plain = text;
  for (char& c : plain) {
    // Where char is signed, byte 146 reads as -110 and would match none of the tests.
    unsigned char u = static_cast<unsigned char>(c);
    if (u == 146) c = '\'';
    else if (u == 147 || u == 148) c = '"';
  }
  if (plain == caption_) return;
  caption_ = std::move(plain);
  ParseCaption();
}

bool TNgText::RunCommand(std::string_view name, std::string_view argument,
                         TNgParagraph& paragraph, TNgFont& font) const {
  if (SameText(name, "j")) {
    char letter = argument.empty() ? 0 : AsciiUpper(argument[0]);
    if (letter == 'L') paragraph.Alignment = TAlignment::taLeftJustify;
    else if (letter == 'C') paragraph.Alignment = TAlignment::taCenter;
    else if (letter == 'R') paragraph.Alignment = TAlignment::taRightJustify;
    // Alignment belongs to the paragraph, so it must not be reported as a font change.
    return false;
  }
  if (SameText(name, "n")) {
    font.Name = std::string(argument);
    return true;
  }
  if (SameText(name, "s")) {
    double size = 0;
    if (!TryStrToFloatTolerant(argument, size)) {
      DebugTrace("TNgText: font size \"" + std::string(argument) + "\" is not a number in \"" +
              caption_ + "\"", kDefaultTraceThreshold);
      return false;
    }
    font.Size = size;
    return true;
  }
  if (SameText(name, "c")) {
    TColor color = 0;
    if (!TryStrToColorValue(std::string(argument), color)) {
      DebugTrace("TNgText: font colour \"" + std::string(argument) + "\" is not a number in \"" +
              caption_ + "\"", kDefaultTraceThreshold);
      return false;
    }
    font.Color = color;
    return true;
  }
  if (SameText(name, "st")) {
    // Starts from no style, so \st(B) after \st(I) gives bold alone and \st() clears the style.
    font.Style = 0;
    for (char c : argument) {
      if (c == 'B') font.Style |= fsBold;
      else if (c == 'I') font.Style |= fsItalic;
      else if (c == 'U') font.Style |= fsUnderline;
      else if (c == 'S') font.Style |= fsStrikeOut;
    }
    return true;
  }
  return false;
}

int TNgText::NextChar(std::string_view& text, char& ch, TNgParagraph& paragraph,
                      TNgFont& font) const {
  bool fontChanged = false;
  while (!text.empty()) {
    if (text[0] != '\\' || (text.size() > 1 && text[1] == '\\')) {
      ch = text[0];
      text.remove_prefix(text[0] == '\\' ? 2 : 1);
      return fontChanged ? ncAfterFontChange : ncPlain;
    }
    std::size_t open = text.find('(', 1);
    if (open == std::string_view::npos) {
      text.remove_prefix(1);  // a lone backslash is dropped
      continue;
    }
    // The name runs to the next opening parenthesis, however far away: in "a\b c(d)e" the unknown
    // command "b c" is swallowed, and a and e remain.
    std::string_view name = text.substr(1, open - 1);
    std::size_t close = text.find(')', open + 1);
    std::string_view argument =
        close == std::string_view::npos ? text.substr(open + 1) : text.substr(open + 1, close - open - 1);
    // Without a closing parenthesis the argument takes the rest of the caption, and the parse
    // ends.
    text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
    // Remembered over a run of commands: "\s(12)\st(B)A" reports a single change, together with A.
    if (RunCommand(name, argument, paragraph, font)) fontChanged = true;
  }
  return ncEnd;
}

// Reuses an equal font, and appends a new one at the end so that indexes already given out stay
// valid.
int TNgText::FontIndexFor(const TNgFont& font) {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].SameAs(font)) return static_cast<int>(i);
  TNgFont copy;
  copy.CopyFrom(font);
  fonts_.push_back(copy);
  return FontCount() - 1;
}

void TNgText::ParseCaption() {
  std::string text = Trim(caption_);
  fonts_.clear();
  TNgFont base;
  base.CopyFrom(Font);
  fonts_.push_back(base);
  lines_.clear();
  paragraphs_.assign(1, TNgParagraph{HorzAlignment});
  chars_.clear();
  // The measures belong to the fonts just replaced, so the next layout has to look them up again.
  measuring_.clear();
  measured_ = false;
  TNgFont working = base;
  std::string_view rest = text;
  char ch = 0;
  int result;
  while ((result = NextChar(rest, ch, paragraphs_.back(), working)) != ncEnd) {
    TParsedChar parsed;
    parsed.Char = ch;
    // The first character has no predecessor to take a font from, so it gets index 0 unless a
    // command before it sets another on the next line. This keeps chars_.back() from being read on
    // an empty list.
    if (chars_.empty()) parsed.FontIndex = 0;
    if (result == ncAfterFontChange) parsed.FontIndex = FontIndexFor(working);
    parsed.Font = parsed.FontIndex >= 0 ? parsed.FontIndex : chars_.back().Font;
    chars_.push_back(parsed);
    // The carriage return itself stays in chars_, and the new paragraph keeps the alignment until
    // a \j command changes it.
    if (ch == '\r') paragraphs_.push_back(TNgParagraph{paragraphs_.back().Alignment});
  }
}

double TNgText::GetWidth() const { return Right > Left ? Right - Left : Left - Right; }
double TNgText::GetHeight() const { return Bottom > Top ? Bottom - Top : Top - Bottom; }

void TNgText::SetBoundsRect(const TNgRect& r) { TNgSides{Left, Top, Right, Bottom}.Set(r); }

const TNgFont& TNgText::GetFont(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(FontCount()));
  return fonts_[static_cast<std::size_t>(index)];
}

TNgCharInfo TNgText::GetChar(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(CharCount()));
  TNgCharInfo info;
  MeasuredChar(static_cast<std::size_t>(index), info);
  return info;
}

const TNgParagraph& TNgText::GetParagraph(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(ParagraphCount()));
  return paragraphs_[static_cast<std::size_t>(index)];
}

void TNgText::Assign(const TNgGraphicsObject& source) {
  if (auto* text = dynamic_cast<const TNgText*>(&source); text && text != this) {
    Font.CopyFrom(text->Font);
    WordSpacing = text->WordSpacing;
    LetterSpacing = text->LetterSpacing;
    LineSpacing = text->LineSpacing;
    HorzAlignment = text->HorzAlignment;
    clipping_ = text->Clipping();
    VertAlignment = text->VertAlignment;
    DrawRect = text->DrawRect;
    SetBoundsRect(text->GetBoundsRect());
    BaseLine = text->BaseLine;
    WordWrap = text->WordWrap;
    TextType = text->TextType;
    // Comes last because a changed caption is parsed at once, with the font and alignment copied
    // above.
    SetCaption(text->caption_);
  }
  TNgGraphicsObject::Assign(source);
}

bool TNgText::ContainsPoint(double x, double y) const {
  return PointInRect(TNgPoint{x, y}, GetBoundsRect());
}

void TNgText::MoveBy(double dx, double dy) {
  TNgSides{Left, Top, Right, Bottom}.Move(dx, dy);
  // The baseline is a position of its own and has to move with the box.
  BaseLine += dy;
}

std::string TNgText::GetTextLine(const TNgScreenResolution& resolution) const {
  std::string text = Trim(caption_);
  std::string flat;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // CR LF becomes one ~, so "A", CR LF, "B" gives "A~B"; a single CR or LF stays as it is, and
    // so do the mark-up commands.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      flat += '~';
      ++i;
    } else {
      flat += text[i];
    }
  }
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "|size:%.1f|x:%.0f|y:%.0f|text:", Font.Size,
                Left * resolution.X, Top * resolution.X);
  return "TXT|font:" + Font.Name + numbers + flat;
}

std::string TNgText::GetDescription() const { return ClassName() + ": " + caption_; }

}  // namespace rv
