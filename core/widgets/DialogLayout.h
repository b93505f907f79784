// Layout rules of the system's dialogs built at run time, as plain numbers so
// they can be checked without widgets: the row of buttons along the bottom
// and the size of the message dialog around its text.
#pragma once

#include <vector>

#include "core/widgets/MarkupText.h"

namespace rv {

struct TButtonRowLayout {
  int ButtonWidth = 0;
  int ClientWidth = 0;     // widened when the row did not fit
  int Top = 0;             // of every button
  std::vector<int> Lefts;  // one per button
};

// Buttons at least 75 pixels wide, or the widest caption + 10; 10 pixels
// apart; 35 pixels above the client bottom.  A row that leaves less than 10
// pixels on either side widens the client area to n x (width + 10) + 10.
TButtonRowLayout LayoutButtonRow(const std::vector<int>& captionWidths, int clientWidth, int clientHeight,
                                 TAlignment alignment);

struct TMessageDialogLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  TButtonRowLayout Buttons;
};

// The message dialog's client area: the text's bottom + 45 high, its right
// edge + 20 wide, at least minWidth by minHeight; then the centred buttons.
TMessageDialogLayout LayoutMessageDialog(int textLeft, int textTop, int textWidth, int textHeight,
                                         const std::vector<int>& captionWidths, int minWidth, int minHeight);

}  // namespace rv
