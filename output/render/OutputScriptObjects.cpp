/*
 * Connects an output script to the sheet's controls in two steps. Declaring makes the script
 * classes and puts empty placeholders under the names, so that a script mentioning any control can
 * be compiled. Binding then replaces the placeholders with one real control and its link just
 * before a routine runs. Both steps work on the scripter's engine, which holds the classes and
 * names between calls.
 */
#include "output/render/OutputScriptObjects.h"

#include "core/xml/Properties.h"
#include "platform/script/Engine.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLink.h"

namespace rv {

namespace {

using script::CallContext;
using script::Value;

const char* const kLinkClass = "TRVOutputLink";
const char* const kControlClass = "TRVOutputControl";

// The engine keeps the class between calls, and finding "Data" shows that its members are already
// registered. This makes the function cheap enough to call for each control that is bound.
script::ClassInfo& LinkClass(script::Engine& e) {
  script::ClassInfo& c = e.Class(kLinkClass);
  int depth = 0;
  if (!c.Find("Data", depth)) {
    c.Property("Data", [](CallContext& x) { return Value(x.Self<TRVLink>().GetDataString()); },
               [](CallContext& x, const Value& v) { x.Self<TRVLink>().SetData(v.ToString()); });
    c.Property("DataName", [](CallContext& x) { return Value(x.Self<TRVLink>().DataName()); });
    c.Property("DataTable", [](CallContext& x) { return Value(x.Self<TRVLink>().DataTable()); });
    c.Property("DataPosition", [](CallContext& x) { return Value::Int(x.Self<TRVLink>().DataPosition()); });
    c.Property("Required", [](CallContext& x) { return Value(x.Self<TRVLink>().Required); });
  }
  return c;
}

script::ClassInfo& ControlClass(script::Engine& e) {
  script::ClassInfo& c = e.Class(kControlClass);
  int depth = 0;
  if (!c.Find("ClassName", depth)) {
    c.Property("ClassName", [](CallContext& x) { return Value(x.Self<TComponent>().GetClassInfo().Name); });
    // Published properties by name, as the sheet file streams them.
    c.DynamicMembers([](CallContext& x) { return Value(GetPropText(x.Self<TComponent>(), x.member)); },
                     [](CallContext& x, const Value& v) { SetPropText(x.Self<TComponent>(), x.member, v.ToString()); });
  }
  return c;
}

}  // namespace

void DeclareOutputScriptNames(TRVOutputScripter& scripter, const TRVForm& sheet) {
  script::Engine& e = scripter.Scripter();
  LinkClass(e);
  ControlClass(e);
  // An existing variable is left alone, so declaring again for the same engine does not define it
  // twice.
  if (!e.HasHostName("CtrlType")) e.DefineVariable("CtrlType", Value(std::string()));
  e.BindObject("DataLink", Value::Nothing());
  for (int p = 0; p < sheet.PageCount(); ++p)
    sheet.GetPage(p).ForEachControl([&](TComponent& control) {
      // A name that occurs on several pages is bound once, and names the engine already knows are
      // not replaced by a placeholder.
      if (!control.Name.empty() && !e.HasHostName(control.Name)) e.BindObject(control.Name, Value::Nothing());
    });
}

void BindOutputScriptControl(TRVOutputScripter& scripter, TComponent& control, TRVLink& link) {
  script::Engine& e = scripter.Scripter();
  e.SetVariable("CtrlType", Value(control.GetClassInfo().Name));
  // The script gets the addresses of the link and the control, so both must outlive the script's
  // use of them. Names bound for earlier controls are not cleared here.
  e.BindObject("DataLink", Value::Object(&link, &LinkClass(e)));
  if (!control.Name.empty()) e.BindObject(control.Name, Value::Object(&control, &ControlClass(e)));
}

}  // namespace rv
