/*
 * Runs a task page's script against the controls of that page. The constructor limits the steps,
 * adds the libraries and registers the script's extra names; Bind then supplies the two objects,
 * and Run compiles and executes a source. Controls cross into the script as plain pointers marked
 * with one shared class record, so the bound window must outlive the runs that use it. Property
 * writes go through the published property information.
 */
#include "admin/admin_core/TaskScripter.h"

#include <utility>

#include "core/settings/TaskParams.h"
#include "core/xml/Component.h"
#include "output/dialogs/DialogScriptLibrary.h"
#include "platform/text/AsciiCase.h"
#include "sheets/calc/NorvScriptLibrary.h"

namespace rv {

namespace {

constexpr const char* kControlClass = "TWinControl";
constexpr const char* kParamListClass = "TTaskParamList";
constexpr const char* kPortClass = "TRVClientPort";

// Controls travel as TComponent pointers, so every method can take them
// back the same way whatever model class the control is.
script::Value ControlValue(TComponent* control, const script::ClassInfo& cls) {
  return control ? script::Value::Object(control, &cls) : script::Value::Nothing();
}

TComponent* ControlOf(const script::Value& value, const script::ClassInfo& cls) {
  // Class records are compared by address before the cast, because a script can pass any object
  // here, ClientPort for one, whose pointer is no TComponent.
  if (!value.IsObject() || value.IsNothing() || value.ObjectClass() != &cls) return nullptr;
  return static_cast<TComponent*>(value.ObjectPtr());
}

}  // namespace

void SetObjectProperty(TPersistent& object, std::string_view path, const script::Value& value) {
  const TPropTarget target = FindPropPath(object, path);
  if (!target.Prop) return;
  const TPropInfo& p = *target.Prop;
  TPersistent& at = *target.Object;
  // A property without the setter its kind needs is passed over silently, so a script cannot write
  // a read-only property.
  switch (p.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64:
      if (p.SetOrd) p.SetOrd(at, value.ToInt64());
      break;
    case TPropKind::pkChar:
    case TPropKind::pkString:
      // Works on the object the path ended at and the property's own name, not the whole path: for
      // "Font.Name" that is the font and "Name".
      if (p.SetOrd || p.SetStr) SetPropText(at, p.Name, value.ToString());
      break;
    case TPropKind::pkEnum: {
      const int member = StrToEnum(*p.Enum, value.ToString());
      // A negative member means the text names no value of the enumeration; the property then
      // keeps its value.
      if (member >= 0 && p.SetOrd) p.SetOrd(at, member);
      break;
    }
    case TPropKind::pkFloat:
      if (p.SetFloat) p.SetFloat(at, value.ToDouble());
      break;
    case TPropKind::pkSet:
      if (p.SetOrd) p.SetOrd(at, TextToSet(*p.Enum, value.ToString()));
      break;
    case TPropKind::pkStringList:
    case TPropKind::pkBinary:
    case TPropKind::pkObject: break;  // no text form a script could mean
  }
}

std::string DatabaseNamesText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  return text;
}

TTaskScripter::TTaskScripter(std::shared_ptr<TScriptDialogHost> dialogs) {
  // Starts from the engine's own limits so that only the step count changes.
  script::Limits limits = engine_.GetLimits();
  limits.maxSteps = kTaskScriptSteps;
  engine_.SetLimits(limits);
  engine_.AddLibrary(std::make_shared<TNorvScriptLibrary>());
  engine_.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>(std::move(dialogs)));
  RegisterTaskNames();
}

void TTaskScripter::RegisterTaskNames() {
  // Changes a parameter the list already holds; a name that Find does not know is ignored and no
  // parameter is added.
  engine_.Class(kParamListClass).Method("SetParam", 2, [](script::CallContext& c) {
    if (TTaskParam* param = c.Self<TTaskParamList>().Find(c.Arg(0).ToString())) param->Value = c.Arg(1).ToString();
    return script::Value();
  });
  // Captures this, so the scripter must stay at its address. databases_ is read at each call
  // because Bind sets it after this registration; without a function the text is empty.
  engine_.Class(kPortClass).Method("GetDBs", 0, [this](script::CallContext&) {
    return script::Value(DatabaseNamesText(databases_ ? databases_() : std::vector<std::string>()));
  });
  script::ClassInfo& control = engine_.Class(kControlClass);
  control.Method("FindControl", 1, [&control](script::CallContext& c) {
    const TComponent& self = c.Self<TComponent>();
    const std::string name = c.Arg(0).ToString();
    // Searches the direct components only, ignoring case, and the first match wins. A miss gives
    // Nothing, which SetObjectProp ignores through ControlOf, so a script may chain the two
    // unchecked.
    for (int i = 0; i < self.ComponentCount(); ++i)
      if (SameText(self.GetComponent(i)->Name, name)) return ControlValue(self.GetComponent(i), control);
    return script::Value::Nothing();
  });
  engine_.DefineFunction("SetObjectProp", 3, [&control](script::CallContext& c) {
    if (TComponent* object = ControlOf(c.Arg(0), control)) SetObjectProperty(*object, c.Arg(1).ToString(), c.Arg(2));
    return script::Value();
  });
}

void TTaskScripter::Bind(TComponent& taskWindow, TDatabaseNames databases) {
  databases_ = std::move(databases);
  engine_.BindObject("TaskWindow", ControlValue(&taskWindow, engine_.Class(kControlClass)));
  // The port object is the scripter itself: only GetDBs is registered on it.
  engine_.BindObject("ClientPort", script::Value::Object(this, &engine_.Class(kPortClass)));
}

void TTaskScripter::Run(const std::string& source) {
  engine_.SetSource(source);
  // Raised before the run starts, so a script with compile errors changes nothing on the page.
  if (!engine_.Compile().empty()) throw script::CompileError(engine_.Errors());
  engine_.Run();
}

}  // namespace rv
