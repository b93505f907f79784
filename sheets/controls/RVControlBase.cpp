/*
 * Describes fonts, margins and the common control properties to the class-information system, so
 * that they can be stored and reached by name. Each StaticClassInfo builds its description once,
 * on first use, and links it to that of its parent class. The enum and identifier helpers supply
 * the names that stand for numeric values; charsets and cursors share one table-driven map, while
 * colors go through conversion functions of their own.
 */
#include "sheets/controls/RVControlBase.h"

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// One name and number pair of an identifier table. The name is not copied, so it must point to
// text that outlives the table, as string literals do.
struct IdentValue {
  const char* name;
  int value;
};

// Builds the two directions of a name map over one table. Both lambdas hold the table by
// reference, so it must live as long as the map; pass only arrays with static storage, never a
// local one.
template <std::size_t N>
TIdentMap MakeIdentMap(const IdentValue (&table)[N]) {
  return TIdentMap{[&table](std::int64_t v) {
                     // The first entry with the value wins, so the table order decides which of
                     // several names is given. A value with no entry yields an empty string.
                     for (const auto& e : table)
                       if (e.value == v) return std::string(e.name);
                     return std::string();
                   },
                   [&table](std::string_view name, std::int64_t& v) {
                     // Letter case does not matter when a name is looked up. An unknown name
                     // returns false and leaves v as it was.
                     for (const auto& e : table)
                       if (SameText(e.name, name)) {
                         v = e.value;
                         return true;
                       }
                     return false;
                   }};
}

const IdentValue kCharsets[] = {
    {"ANSI_CHARSET", 0},       {"DEFAULT_CHARSET", 1},   {"SYMBOL_CHARSET", 2},   {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130},  {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},   {"ARABIC_CHARSET", 178},  {"BALTIC_CHARSET", 186}, {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// crSizeAll and crSize share the value -22. With crSizeAll listed first, -22 turns into that name,
// while crSize is still understood when read; swapping the two would change the name given.
const IdentValue kCursors[] = {
    {"crDefault", 0},     {"crNone", -1},      {"crArrow", -2},     {"crCross", -3},    {"crIBeam", -4},
    {"crSizeNESW", -6},   {"crSizeNS", -7},    {"crSizeNWSE", -8},  {"crSizeWE", -9},   {"crUpArrow", -10},
    {"crHourGlass", -11}, {"crDrag", -12},     {"crNoDrop", -13},   {"crHSplit", -14},  {"crVSplit", -15},
    {"crMultiDrag", -16}, {"crSQLWait", -17},  {"crNo", -18},       {"crAppStart", -19}, {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22},  {"crSize", -22},
};

}  // namespace

// A name's position is its ordinal, so the order must follow the style enumeration: fsBold is 0
// and fsStrikeOut 3.
const TEnumInfo& FontStyleEnumInfo() {
  static const TEnumInfo info{"TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
  return info;
}

const TEnumInfo& HelpTypeEnumInfo() {
  static const TEnumInfo info{"THelpType", {"htKeyword", "htContext"}};
  return info;
}

// Adapts the color functions to the 64-bit signature of the map. The name is converted into a
// local TColor first, so v changes only when the name is known.
const TIdentMap& ColorIdents() {
  static const TIdentMap map{[](std::int64_t v) { return ColorToIdent(static_cast<TColor>(v)); },
                             [](std::string_view name, std::int64_t& v) {
                               TColor c = 0;
                               if (!IdentToColor(name, c)) return false;
                               v = c;
                               return true;
                             }};
  return map;
}

// The map is created on the first call, so other static class descriptions can use it whatever
// order files are initialised in. The table it refers to holds only constants and is ready by
// then.
const TIdentMap& CharsetIdents() {
  static const TIdentMap map = MakeIdentMap(kCharsets);
  return map;
}

const TIdentMap& CursorIdents() {
  static const TIdentMap map = MakeIdentMap(kCursors);
  return map;
}

// Registered as TFont, not under the C++ name. In the chain, Idents and StoredWhen qualify the
// property just before them, so a property inserted between would take over the qualifier.
const TClassInfo& TRvcFont::StaticClassInfo() {
  // No declared defaults: a stored font writes every property.
  static const TClassInfo info = TClassBuilder<TRvcFont>("TFont", &TPersistent::StaticClassInfo())
                                     .Integer("Charset", &TRvcFont::Charset)
                                     .Idents(CharsetIdents())
                                     .Integer("Color", &TRvcFont::Color)
                                     .Idents(ColorIdents())
                                     .Integer("Height", &TRvcFont::Height)
                                     .String("Name", &TRvcFont::Name)
                                     // Published for scripts, never stored:
                                     // Height carries the size.
                                     .OrdinalAccess(
                                         "Size", TPropKind::pkInteger, [](const TRvcFont& f) { return f.Size(); },
                                         [](TRvcFont& f, std::int64_t points) { f.SetSize(static_cast<int>(points)); })
                                     .StoredWhen([](const TRvcFont&) { return false; })
                                     .Set("Style", &TRvcFont::Style, FontStyleEnumInfo())
                                     .Build();
  return info;
}

// Here 3 is a declared default, and a margin equal to it need not be stored. The members of
// TRvcMargins must therefore start at 3 too, or an omitted margin would read back with another
// value.
const TClassInfo& TRvcMargins::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TRvcMargins>("TMargins", &TPersistent::StaticClassInfo())
                                     .Integer("Left", &TRvcMargins::Left, 3)
                                     .Integer("Top", &TRvcMargins::Top, 3)
                                     .Integer("Right", &TRvcMargins::Right, 3)
                                     .Integer("Bottom", &TRvcMargins::Bottom, 3)
                                     .Build();
  return info;
}

// Position and size declare no default, unlike Cursor or HelpContext, whose 0 is the value assumed
// when nothing is stored. Margins is published as a nested object: the getter receives a const
// control, and the cast lets the margins be filled in place. The pointer refers to a member, so
// the control keeps ownership and nobody may delete it.
const TClassInfo& TRvcControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcControl>("TControl", &TComponent::StaticClassInfo())
          .Boolean("AlignWithMargins", &TRvcControl::AlignWithMargins, false)
          .Integer("Left", &TRvcControl::Left)
          .Integer("Top", &TRvcControl::Top)
          .Integer("Width", &TRvcControl::Width)
          .Integer("Height", &TRvcControl::Height)
          .Integer("Cursor", &TRvcControl::Cursor, 0)
          .Idents(CursorIdents())
          .String("Hint", &TRvcControl::Hint)
          .Enum("HelpType", &TRvcControl::HelpType, HelpTypeEnumInfo(), THelpType::htContext)
          .String("HelpKeyword", &TRvcControl::HelpKeyword)
          .Integer("HelpContext", &TRvcControl::HelpContext, 0)
          .Object("Margins", "TMargins", [](const TRvcControl& c) { return const_cast<TRvcMargins*>(&c.Margins); })
          .Build();
  return info;
}

}  // namespace rv
