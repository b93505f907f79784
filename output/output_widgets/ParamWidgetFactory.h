// The widget of each parameter-control model, and the two directions of
// keeping them in step.  One switch per direction over the classes of
// output/dialogs/ParamControlClasses.def.
#pragma once

#include <QWidget>

#include "output/dialogs/ParamControls.h"

namespace rv {

// Makes the widget for the model as a child of parent, placed and filled.
// Labelled edits also make their caption label beside the edit.
QWidget* MakeParamWidget(const TParamControl& model, QWidget& parent);
void ShowModelInWidget(const TParamControl& model, QWidget& widget);
void ReadWidgetIntoModel(const QWidget& widget, TParamControl& model);

}  // namespace rv
