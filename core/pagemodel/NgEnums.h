// The enumerations of the page model and their identifier names, which sheet
// files store (psDash, bsClear, ctWidth, csBezier, taCenter, ...).
#pragma once

#include <cstdint>
#include <string>

#include "core/xml/Properties.h"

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

// The member names of each enumeration, as the property model keeps them.
template <typename E> const TEnumInfo& EnumInfoOf();
template <> const TEnumInfo& EnumInfoOf<TPenStyle>();
template <> const TEnumInfo& EnumInfoOf<TBrushStyle>();
template <> const TEnumInfo& EnumInfoOf<TNgCornerType>();
template <> const TEnumInfo& EnumInfoOf<TNgCurveSegment>();
template <> const TEnumInfo& EnumInfoOf<TAlignment>();
template <> const TEnumInfo& EnumInfoOf<TVertAlignment>();
template <> const TEnumInfo& EnumInfoOf<TNgTextClipping>();
template <> const TEnumInfo& EnumInfoOf<TNgTextType>();
template <> const TEnumInfo& EnumInfoOf<TFontStyle>();

// The member's name; a value outside the enumeration (a segment read under
// an unknown name) as its number, so it is written and read back as such.
template <typename E> std::string EnumToText(E value) {
  std::string name = EnumToStr(EnumInfoOf<E>(), static_cast<std::int64_t>(value));
  return name.empty() ? std::to_string(static_cast<long long>(value)) : name;
}

// -1 when the name is none of the type's (ignoring case).
template <typename E> int TextToEnumIndex(const std::string& name) {
  return StrToEnum(EnumInfoOf<E>(), name);
}

// Raises EPropertyError for a name that is none of the type's.
template <typename E> E TextToEnum(const std::string& name) {
  int i = TextToEnumIndex<E>(name);
  if (i < 0)
    throw EPropertyError("Invalid property value '" + name + "' for " + EnumInfoOf<E>().TypeName);
  return static_cast<E>(i);
}

}  // namespace rv
