// What an output script sees of the control whose value it is asked for:
// CtrlType (the control's class name), DataLink (its link: DataName,
// DataTable, DataPosition, Required, Data to read or set) and the control
// itself under its component name, whose published properties read and set
// by name (Left, Visible, Font.Size ...).
#pragma once

#include <string>

namespace rv {

class TComponent;
class TRVForm;
class TRVLink;
class TRVOutputScripter;

// Makes the names known before the output script is compiled: CtrlType,
// DataLink and every control name of the sheet.
void DeclareOutputScriptNames(TRVOutputScripter& scripter, const TRVForm& sheet);
// Points the names at this control and link for the next routine call.
void BindOutputScriptControl(TRVOutputScripter& scripter, TComponent& control, TRVLink& link);

}  // namespace rv
