// The administration window's pages, menus and menu commands as data
// (AdminPages.def, AdminMenus.def, AdminActions.def): one enumeration each
// and the tables of their texts and first states.  The widgets make one
// page, menu or QAction per row; the logic names them by these values.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rv {

enum class TAdminPage : int {
#define RV_ADMIN_PAGE(Name, Title) Name,
#include "admin/admin_core/AdminPages.def"
  Count_
};
inline constexpr std::size_t kAdminPageCount = static_cast<std::size_t>(TAdminPage::Count_);
inline constexpr std::array<std::string_view, kAdminPageCount> kAdminPageTitles = {{
#define RV_ADMIN_PAGE(Name, Title) Title,
#include "admin/admin_core/AdminPages.def"
}};
inline std::string_view AdminPageTitle(TAdminPage page) { return kAdminPageTitles[static_cast<std::size_t>(page)]; }

enum class TAdminMenu : int {
#define RV_ADMIN_MENU(Name, Caption) Name,
#include "admin/admin_core/AdminMenus.def"
  Count_
};
inline constexpr std::size_t kAdminMenuCount = static_cast<std::size_t>(TAdminMenu::Count_);
inline constexpr std::array<std::string_view, kAdminMenuCount> kAdminMenuCaptions = {{
#define RV_ADMIN_MENU(Name, Caption) Caption,
#include "admin/admin_core/AdminMenus.def"
}};

enum class TAdminAction : int {
#define RV_ADMIN_ACTION(Name, Menu, Caption, Shortcut, Enabled, Visible) Name,
#include "admin/admin_core/AdminActions.def"
  Count_
};
inline constexpr std::size_t kAdminActionCount = static_cast<std::size_t>(TAdminAction::Count_);

struct TAdminActionInfo {
  std::string_view Name;  // without the "act" prefix
  TAdminMenu Menu;
  std::string_view Caption;  // empty for a separator
  std::string_view Shortcut;
  bool Enabled;
  bool Visible;
};
inline constexpr std::array<TAdminActionInfo, kAdminActionCount> kAdminActions = {{
#define RV_ADMIN_ACTION(Name, Menu, Caption, Shortcut, Enabled, Visible) \
  {#Name, TAdminMenu::Menu, Caption, Shortcut, Enabled, Visible},
#include "admin/admin_core/AdminActions.def"
}};
inline const TAdminActionInfo& AdminActionInfo(TAdminAction action) {
  return kAdminActions[static_cast<std::size_t>(action)];
}

}  // namespace rv
