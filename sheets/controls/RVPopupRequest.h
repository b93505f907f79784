// What an edit asks of its view when a pop-up must open: which pop-up, and
// where.  The models never open windows; the view shows the menu, the
// calendar, the category list or the check list and answers through the
// model's own operations (ChoiceClick, CalendarDateSelected, the category
// requests, CancelMode).
#pragma once

namespace rv {

enum class TRvcPopupKind { ChoiceMenu, Calendar, Categories, CheckList, FabricGrid, PointForm };

// Which date a calendar shows when it opens.
enum class TRvcCalendarStart { KeepLast, Today, Value };

struct TRvcPopupRequest {
  TRvcPopupKind Kind = TRvcPopupKind::ChoiceMenu;
  // True: X and Y are a screen point (the mouse's); false: a point of the
  // edit's client area, which the view maps to the screen.
  bool ScreenPoint = true;
  int X = 0, Y = 0;
  TRvcCalendarStart CalendarStart = TRvcCalendarStart::KeepLast;
  double CalendarDate = 0;  // with CalendarStart Value
};

struct TRvcPopupPlace {
  int Left = 0, Top = 0;
};

// Where a calendar or check list of that size opens for the screen point:
// at the point, or pulled in from the right (margins 12 and 22) and the
// bottom (36 and 46) of the screen.
inline TRvcPopupPlace PlacePopupOnScreen(int x, int y, int width, int height, int screenWidth, int screenHeight) {
  TRvcPopupPlace p{x, y};
  if (x + width > screenWidth - 12) p.Left = screenWidth - width - 22;
  if (y + height > screenHeight - 36) p.Top = screenHeight - height - 46;
  return p;
}

// The category pop-up opens to the left of the point or above it when it
// would pass the right or the bottom edge of the screen.
inline TRvcPopupPlace PlaceCategoryPopup(int x, int y, int width, int height, int screenWidth, int screenHeight) {
  TRvcPopupPlace p{x, y};
  if (x + width > screenWidth) p.Left = x - width;
  if (y + height > screenHeight) p.Top = y - height;
  return p;
}

}  // namespace rv
