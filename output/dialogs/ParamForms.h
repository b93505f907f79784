// Parameter pages: building the controls of a task parameter list from its
// GUI lines, moving values between the parameters and the controls, and
// writing the controls back as GUI lines.  These work on the headless
// models of ParamControls.h; output/output_widgets shows them with widgets
// and keeps both in step around these calls.
//
// GUI lines come with plug-ins and report files, so they are read warily:
// only the classes of ParamControlClasses.def are made, properties a class
// lacks are read over, event properties (OnClick = ...) are never bound,
// and a component that fails is left out (and traced) while the rest is
// built.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/TaskParams.h"
#include "output/dialogs/ParamControls.h"

namespace rv {

// The child control of that name (ignoring case) of parent, else the first
// one of that name among the children of parent's children; nullptr for an
// empty name or none.
TComponent* FindControlDeep(TComponent& parent, std::string_view name);

// Keeps every control owned by its parent, so a page writes out as it
// stands.  The models are always owned by their parents, so this only
// checks that invariant.
void AdoptChildren(TComponent& control);

// Reads one component from its component text: only whitelisted classes,
// unknown properties skipped, every bound checked.  Raises EPropertyError.
std::unique_ptr<TParamControl> CreateComponentFromText(std::string_view text);

// Builds the components of the list's GUI lines under parent, in order.
// Answers the number of components left out (each traced).
int BuildParamControls(const TTaskParamList& params, TComponent& parent);

// For every parameter whose control is found under container, its value
// becomes the text of the control's property CompProp (errors leave the
// value as it was).  With withGUI the container's children are written back
// as the list's GUI lines.
void ReadParamsFromControls(TTaskParamList& params, TComponent& container, bool withGUI);

// For every parameter whose control is found, sets the control's property
// CompProp from the value (errors leave the control as it was).
void WriteParamsToControls(const TTaskParamList& params, TComponent& container);

}  // namespace rv
