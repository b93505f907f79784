// The title bar every page of the administration window shows: white
// 13-pixel Arial on a gradient from $D66F1B to $FFC0A0.
#pragma once

class QWidget;

namespace rv {

class TNorvGradientLabel;

TNorvGradientLabel* MakePageTitle(QWidget* parent);

}  // namespace rv
