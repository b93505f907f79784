/*
 * Computes dialog geometry from plain numbers and keeps no state between calls.
 * LayoutMessageDialog derives the height and a provisional width from the text and hands both to
 * LayoutButtonRow. The row may need more room than that, so the final width is read back from its
 * result.
 */
#include "core/widgets/DialogLayout.h"

#include <algorithm>

namespace rv {

TButtonRowLayout LayoutButtonRow(const std::vector<int>& captionWidths, int clientWidth, int clientHeight,
                                 TAlignment alignment) {
  TButtonRowLayout row;
  row.ClientWidth = clientWidth;
  row.Top = clientHeight - 35;
  const int n = static_cast<int>(captionWidths.size());
  if (n == 0) return row;
  row.ButtonWidth = 75;
  for (int w : captionWidths) row.ButtonWidth = std::max(row.ButtonWidth, w + 10);
  // Three buttons of 75 take 3 x 85 - 10 = 245 pixels; any client width below 265 then becomes 3 x
  // 85 + 10 = 265.
  const int total = n * (row.ButtonWidth + 10) - 10;
  if (clientWidth - 20 < total) row.ClientWidth = n * (row.ButtonWidth + 10) + 10;
  int left = (row.ClientWidth - total) / 2;
  if (alignment == taLeftJustify) left = 10;
  else if (alignment == taRightJustify) left = row.ClientWidth - total - 10;
  for (int i = 0; i < n; ++i) row.Lefts.push_back(left + i * (row.ButtonWidth + 10));
  return row;
}

TMessageDialogLayout LayoutMessageDialog(int textLeft, int textTop, int textWidth, int textHeight,
                                         const std::vector<int>& captionWidths, int minWidth, int minHeight) {
  TMessageDialogLayout layout;
  layout.ClientHeight = std::max(textTop + textHeight + 45, minHeight);
  const int width = std::max(textLeft + textWidth + 20, minWidth);
  layout.Buttons = LayoutButtonRow(captionWidths, width, layout.ClientHeight, taCenter);
  layout.ClientWidth = layout.Buttons.ClientWidth;
  return layout;
}

}  // namespace rv
