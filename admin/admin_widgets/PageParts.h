// What the account pages share: the title bar (white 13-pixel Arial on a
// gradient from $D66F1B to $FFC0A0) and the Edit and Cancel buttons at the
// bottom right.
#pragma once

class QBoxLayout;
class QVBoxLayout;
class QPushButton;
class QWidget;

namespace rv {

class TNorvGradientLabel;

// The title bar of every page of the window.
TNorvGradientLabel* MakePageTitle(QWidget* parent);
// The page's title bar at the top and a body layout below it, which the
// page fills.
QVBoxLayout* MakePageFrame(QWidget& page, TNorvGradientLabel*& title);
// "Edit" and "Cancel" in a row of their own at the end of layout.
void AddEditCancel(QBoxLayout& layout, QWidget* parent, QPushButton*& edit, QPushButton*& cancel);

}  // namespace rv
