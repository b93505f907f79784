// The main window's toolbar as data: its buttons with their commands,
// images, hints and left edges on screens 800 pixels and wider and on
// narrower ones, and the second row's two combos.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "client/ClientActions.h"

namespace rv {

enum class TToolbarImages { Toolbar, Find };

struct TToolbarButtonInfo {
  std::string_view Name;  // the button's object name
  TClientAction Action;
  int Image;              // first of its four images in its list
  TToolbarImages Images;
  int WideLeft;           // screens of 800 pixels and wider
  int NarrowLeft;
  std::string_view Hint;
  bool SecondRow;         // 22 by 22 in the row of the combos; else 36 by 36
};

std::span<const TToolbarButtonInfo> ToolbarButtons();

inline constexpr int kToolbarWideScreen = 800;
inline constexpr int kToolbarSecondRowTop = 38;

struct TToolbarComboPlace {
  int Left, Width;
};
struct TToolbarPlaces {
  std::vector<int> ButtonLefts;  // one per ToolbarButtons() entry
  TToolbarComboPlace RetailerCombo, ProductCombo;
};

// Where everything sits for that screen width.
TToolbarPlaces ArrangeToolbarPlaces(int screenWidth);

}  // namespace rv
