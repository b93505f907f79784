// The top-level menus of the client's main window, in their order.  The
// "Debug" menu is shown only in debug mode.
#pragma once

#include <array>
#include <string_view>

namespace rv {

inline constexpr std::array<std::string_view, 8> kClientMenuCaptions = {
    "&File", "&Edit", "&View", "F&ormat", "&Reports", "&Tools", "&Help", "&Debug",
};
inline constexpr std::string_view kClientDebugMenuCaption = "&Debug";

}  // namespace rv
