// The view and edit modes of the administration window's pages.  A page is
// shown for viewing; its Edit button switches it to editing (and becomes
// "Save").  In view mode the edits show the button-face colour and take no
// input; in edit mode they are white and enabled.
#pragma once

class QWidget;

namespace rv {

class TParamPage;

// Applies the mode to the direct children of container: push buttons and
// title and mark-up labels keep their state; panels and group boxes pass
// the mode to their children; line edits, combo boxes and spin boxes are
// enabled and coloured; grids (QTableWidget) stay enabled, take the colour
// and keep the mode in their property "Tag" (1 editable, 0 not); radio
// groups, check boxes, lists and text boxes are only enabled or disabled.
void SetPageEditable(QWidget& container, bool editable);

// The same switch for a task's parameter page, whose controls its
// description made at run time: every model, depth first, takes the flag,
// and its widget the flag and, unless it shows its parent's colour (labels,
// panels, group boxes), white or the button-face colour.
void SetPropsEnabled(TParamPage& page, bool enabled);

// The property a grid keeps its mode in.
inline constexpr const char* kEditableTag = "Tag";

}  // namespace rv
