/*
 * Defines, through one macro, the name table behind each enumeration's text form; every table is
 * built on the first call and shared from then on.
 */
#include "core/pagemodel/NgEnums.h"

namespace rv {

#define RV_ENUM_INFO(Type, ...)                                   \
  template <> const TEnumInfo& EnumInfoOf<Type>() {               \
    static const TEnumInfo info{#Type, {__VA_ARGS__}};            \
    return info;                                                  \
  }

// Names must stand in the order of the enumerators, since TextToEnum casts the index found here
// straight to the type: psDot is index 2 in both.
RV_ENUM_INFO(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
             "psInsideFrame", "psUserStyle", "psAlternate")
RV_ENUM_INFO(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
             "bsBDiagonal", "bsCross", "bsDiagCross")
RV_ENUM_INFO(TNgCornerType, "ctBoth", "ctWidth", "ctHeight")
RV_ENUM_INFO(TNgCurveSegment, "csLine", "csBezier")
RV_ENUM_INFO(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")
RV_ENUM_INFO(TVertAlignment, "vaTop", "vaCenter", "vaBottom", "vaBaseline")
RV_ENUM_INFO(TNgTextClipping, "tcNone", "tcClip")
RV_ENUM_INFO(TNgTextType, "ttArtistic", "ttParagraph")
RV_ENUM_INFO(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")

#undef RV_ENUM_INFO

}  // namespace rv
