/*
 * Gives a label a link: setting the URL changes how the label looks, and a click passes the URL on
 * for opening. SetURL stores the text without judging it; the address is tested in Click, just
 * before it is handed over. The class info routes Caption and URL through their setters, so a
 * value set as a property also reaches the view.
 */
#include "sheets/controls/RVURLLabel.h"

#include "core/base/TextTrim.h"
#include "core/base/DebugTrace.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr int crDefault = 0;
constexpr int crHandPoint = -21;

const TEnumInfo& LabelAlignmentEnumInfo() {
  static const TEnumInfo info{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
  return info;
}
const TEnumInfo& LayoutEnumInfo() {
  static const TEnumInfo info{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
  return info;
}

}  // namespace

bool IsOpenableURL(const std::string& url) {
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
  // count as a control byte.
  for (char c : url)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  for (std::string_view scheme : {"http://", "https://", "mailto:"})
    if (url.size() > scheme.size() && SameText(std::string_view(url).substr(0, scheme.size()), scheme)) return true;
  return false;
}

TNorvURLLabel::TNorvURLLabel() { Transparent = true; }

void TNorvURLLabel::SetURL(const std::string& url) {
  url_ = Trim(url);
  const std::uint32_t before = Font.Style;
  if (url_.empty()) {
    Font.Style &= ~static_cast<std::uint32_t>(fsUnderline);
    Cursor = crDefault;
  } else {
    Font.Style |= fsUnderline;
    Cursor = crHandPoint;
  }
  // Only a real change of style detaches the font from the parent's: the first URL adds the
  // underline and clears ParentFont, a second one changes nothing here. Font is stored on the
  // condition that ParentFont is false.
  if (Font.Style != before) ParentFont = false;
  if (OnRepaint) OnRepaint(this);
}

void TNorvURLLabel::SetCaption(const std::string& caption) {
  Caption = caption;
  if (OnRepaint) OnRepaint(this);
}

bool TNorvURLLabel::Click() {
  // The handler runs before url_ is read, so a URL it sets is the one tested and opened by this
  // click.
  if (OnClick) OnClick(this);
  if (url_.empty()) return false;
  if (!IsOpenableURL(url_)) {
    Norv_DebugStr("TNorvURLLabel: not opened, only http, https and mailto addresses open: " + url_);
    return false;
  }
  const auto& open = Environment().OpenURL;
  // Without an opener in the environment the click still ran OnClick, but the answer is false.
  if (!open) return false;
  open(url_);
  return true;
}

const TClassInfo& TNorvURLLabel::StaticClassInfo() {
  static const TClassInfo info = [] {
    TClassBuilder<TNorvURLLabel> b("TNorvURLLabel", &TRvcControl::StaticClassInfo());
    b.Enum("Alignment", &TNorvURLLabel::Alignment, LabelAlignmentEnumInfo(), 0)
        .Boolean("AutoSize", &TNorvURLLabel::AutoSize, true)
        .StringAccess("Caption", [](const TNorvURLLabel& l) { return l.Caption; },
                      [](TNorvURLLabel& l, std::string v) { l.SetCaption(v); }, std::string())
        .Object("Font", "TFont", [](const TNorvURLLabel& c) { return const_cast<TRvcFont*>(&c.Font); })
        .StoredWhen([](const TNorvURLLabel& c) { return !c.ParentFont; })
        .Enum("Layout", &TNorvURLLabel::Layout, LayoutEnumInfo(), 0)
        .Boolean("ParentFont", static_cast<bool TNorvURLLabel::*>(&TNorvURLLabel::ParentFont), true)
        .Boolean("ShowAccelChar", &TNorvURLLabel::ShowAccelChar, true)
        .Boolean("Transparent", &TNorvURLLabel::Transparent, false)
        .Boolean("WordWrap", &TNorvURLLabel::WordWrap, false)
        .StringAccess("URL", [](const TNorvURLLabel& l) { return l.URL(); },
                      [](TNorvURLLabel& l, std::string v) { l.SetURL(v); })
        .Creatable();
    return b.Build();
  }();
  return info;
}

}  // namespace rv
