/*
 * Turns a parameter list's GUI lines into control models and back, and moves values between
 * parameters and the control properties they are bound to. Building runs from the lines through an
 * XML tree and component text to a model that the parent then owns. Values are moved by looking
 * each control up by name at the time of the call, so the controls have to be built before either
 * transfer can reach them. Failures are contained per component and per binding.
 */
#include "output/dialogs/ParamForms.h"

#include <cassert>

#include "core/base/TextTrim.h"
#include "core/xml/ComponentText.h"
#include "core/xml/ComponentXml.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/TraceSink.h"

namespace rv {

namespace {

// The property text a parameter's value gives: Booleans as True or False,
// whatever form the value was saved in.
std::string PropTextOf(const TTaskParam& p, const TPropInfo* prop) {
  // The enum is recognised by the address of its info object. Without a property, or with one of
  // another type, the raw value is passed on.
  if (prop && prop->Kind == TPropKind::pkEnum && prop->Enum == &BooleanEnumInfo())
    return p.AsBoolean() ? "True" : "False";
  return p.Value;
}

// Calls f(parameter, control) for every parameter bound to a control found
// under the container.  List is TTaskParamList, const or not.
template <class List, class F>
void ForEachBound(List& params, TComponent& container, F&& f) {
  for (int i = 0; i < params.Count(); ++i) {
    auto* p = &params.GetParam(i);
    if (Trim(p->CompName).empty() || Trim(p->CompProp).empty()) continue;
    if (TComponent* control = FindControlDeep(container, Trim(p->CompName))) {
      // The try sits inside the loop, so one failing binding does not stop the parameters after
      // it.
      try {
        f(*p, *control);
      } catch (const std::exception&) {
        // A property the control lacks or a value it cannot take leaves
        // both sides as they were.
      }
    }
  }
}

// The model is attached only after it has been read completely, so a failing element leaves
// nothing under the parent and adds one to the count, however much it contains.
void BuildElement(const TNorvXMLNode& element, TComponent& parent, int& failed) {
  try {
    std::vector<std::string> lines;
    XMLNodeToDFMText(element, lines);
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    parent.AddComponent(CreateComponentFromText(text));
  } catch (const std::exception& e) {
    ++failed;
    TraceWrite("Parameter page: component " + element.Name + " \"" + element.GetAttribute("name") +
               "\" left out: " + e.what());
  }
}

}  // namespace

TComponent* FindControlDeep(TComponent& parent, std::string_view name) {
  if (name.empty()) return nullptr;
  // Direct children win over grandchildren of the same name. The search ends at that second level,
  // so a control nested deeper is not found.
  if (TComponent* c = parent.FindComponent(name)) return c;
  for (int i = 0; i < parent.ComponentCount(); ++i)
    if (TComponent* c = parent.GetComponent(i)->FindComponent(name)) return c;
  return nullptr;
}

void AdoptChildren(TComponent& control) {
  for (int i = 0; i < control.ComponentCount(); ++i) {
    TComponent* child = control.GetComponent(i);
    // With NDEBUG defined the assert vanishes and the walk has no effect.
    assert(child->Owner() == &control);
    AdoptChildren(*child);
  }
}

std::unique_ptr<TParamControl> CreateComponentFromText(std::string_view text) {
  TComponentTextOptions options;
  options.SkipUnknownProperties = true;
  // Only the page's own classes: nothing else registered in the process
  // can be made from GUI lines.
  options.ResolveClass = FindParamControlClass;
  std::unique_ptr<TComponent> read = ReadComponentText(text, options);
  // The static_cast below relies on every class that FindParamControlClass yields deriving from
  // TParamControl. Keep that true when extending the class list, because release builds do not
  // check it.
  assert(dynamic_cast<TParamControl*>(read.get()));
  return std::unique_ptr<TParamControl>(static_cast<TParamControl*>(read.release()));
}

int BuildParamControls(const TTaskParamList& params, TComponent& parent) {
  // XML allows one root element, while GUI lines may hold several side by side, hence the wrapper.
  std::string xml = "<GUI>\r\n";
  for (const std::string& l : params.GUILines) xml += l + "\r\n";
  xml += "</GUI>\r\n";
  TNorvXMLReader reader;
  reader.BuildDom = true;
  int failed = 0;
  try {
    reader.ParseString(xml);
  } catch (const std::exception& e) {
    TraceWrite(std::string("Parameter page: GUI lines unreadable: ") + e.what());
    // Parsing finishes before any control is made, so nothing has been added here. The 1 stands
    // for the whole page, not for a number of components.
    return 1;
  }
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  for (int i = 0; root && i < root->ChildCount(); ++i) {
    const TNorvXMLNode* node = root->GetChildNode(i);
    if (!node || node->NodeType != ntElement) continue;
    // A Components element is opened and its children are built straight under parent. With two
    // children inside it and one element beside it, three controls are attempted.
    if (!node->IsNamed("Components")) {
      BuildElement(*node, parent, failed);
      continue;
    }
    for (int k = 0; k < node->ChildCount(); ++k)
      if (const TNorvXMLNode* element = node->GetChildNode(k); element && element->NodeType == ntElement)
        BuildElement(*element, parent, failed);
  }
  return failed;
}

void ReadParamsFromControls(TTaskParamList& params, TComponent& container, bool withGUI) {
  ForEachBound(params, container, [](TTaskParam& p, TComponent& control) {
    // The assignment runs only once GetPropText has returned, so an exception leaves the old value
    // in place.
    p.Value = GetPropText(control, Trim(p.CompProp));
  });
  if (!withGUI) return;
  AdoptChildren(container);
  // The lines are gathered apart and moved in at the end, so an exception while writing leaves the
  // old GUILines whole. No root element is added, since BuildParamControls supplies its own.
  std::vector<std::string> gui;
  for (int i = 0; i < container.ComponentCount(); ++i) {
    TNorvXMLWriter writer;
    writer.Reset(false);
    WriteComponent(writer, *container.GetComponent(i));
    for (std::string& l : writer.Lines()) gui.push_back(std::move(l));
  }
  params.GUILines = std::move(gui);
}

void WriteParamsToControls(const TTaskParamList& params, TComponent& container) {
  ForEachBound(params, container, [](const TTaskParam& p, TComponent& control) {
    // The property is looked up first because its type decides how PropTextOf spells the value.
    const TPropTarget target = FindPropPath(control, Trim(p.CompProp));
    SetPropText(control, Trim(p.CompProp), PropTextOf(p, target.Prop));
  });
}

}  // namespace rv
