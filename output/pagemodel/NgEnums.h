// The enumerations of the page model and their identifier names, which sheet
// files store (psDash, bsClear, ctWidth, csBezier, taCenter, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rv {

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame,
                       psUserStyle, psAlternate };
enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
                         bsCross, bsDiagCross };
enum class TNgCornerType { ctBoth, ctWidth, ctHeight };
// Stored as an integer so that a segment read under an unknown name keeps a
// value of neither kind (it adds nothing when walked).
enum class TNgCurveSegment : std::int32_t { csLine = 0, csBezier = 1, csUnknown = -1 };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TVertAlignment { vaTop, vaCenter, vaBottom, vaBaseline };
enum class TNgTextClipping { tcNone, tcClip };
enum class TNgTextType { ttArtistic, ttParagraph };
enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A property value given by a name that is not one of its type.
class EPropertyError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

template <typename E> struct TEnumNames;
template <> struct TEnumNames<TPenStyle> {
  static constexpr const char* names[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot",
                                          "psClear", "psInsideFrame", "psUserStyle", "psAlternate"};
};
template <> struct TEnumNames<TBrushStyle> {
  static constexpr const char* names[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                          "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
};
template <> struct TEnumNames<TNgCornerType> {
  static constexpr const char* names[] = {"ctBoth", "ctWidth", "ctHeight"};
};
template <> struct TEnumNames<TNgCurveSegment> {
  static constexpr const char* names[] = {"csLine", "csBezier"};
};
template <> struct TEnumNames<TAlignment> {
  static constexpr const char* names[] = {"taLeftJustify", "taRightJustify", "taCenter"};
};
template <> struct TEnumNames<TVertAlignment> {
  static constexpr const char* names[] = {"vaTop", "vaCenter", "vaBottom", "vaBaseline"};
};
template <> struct TEnumNames<TNgTextClipping> {
  static constexpr const char* names[] = {"tcNone", "tcClip"};
};
template <> struct TEnumNames<TNgTextType> {
  static constexpr const char* names[] = {"ttArtistic", "ttParagraph"};
};
template <> struct TEnumNames<TFontStyle> {
  static constexpr const char* names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
};

// Index of name among names ignoring case, -1 when absent.
int FindEnumName(const char* const* names, std::size_t count, const std::string& name);

template <typename E> std::string EnumToText(E value) {
  const auto& names = TEnumNames<E>::names;
  auto i = static_cast<std::size_t>(value);
  return i < std::size(names) ? names[i] : std::to_string(static_cast<long long>(value));
}

// -1 when the name is none of the type's.
template <typename E> int TextToEnumIndex(const std::string& name) {
  const auto& names = TEnumNames<E>::names;
  return FindEnumName(names, std::size(names), name);
}

// Raises EPropertyError for a name that is none of the type's.
template <typename E> E TextToEnum(const std::string& name) {
  int i = TextToEnumIndex<E>(name);
  if (i < 0) throw EPropertyError("Invalid property value '" + name + "'");
  return static_cast<E>(i);
}

}  // namespace rv
