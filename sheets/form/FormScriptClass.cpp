/*
 * Gives sheet scripts four methods on the form object for finding linked fields, reading and
 * writing control properties, and marking fields as required. Controls are looked up by name in
 * the form the script object stands for, links through the calculator's host. Both walks ignore
 * case in names and simply find nothing when there is no match or no host. Changes end by
 * refreshing the compare states of the links concerned.
 */
#include "sheets/form/FormScriptClass.h"

#include <string>

#include "platform/script/Engine.h"
#include "platform/text/AsciiCase.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/ScriptProperties.h"

namespace rv {

using script::CallContext;
using script::ClassInfo;
using script::Value;

namespace {

std::string Text(const CallContext& c, std::size_t i) { return c.Arg(i).ToString(c.engine.Formats()); }

// The sheet's controls whose name is name (ignoring case), page by page and
// control by control; f answers false to stop.
template <class F>
void EachNamedControl(const TRVForm& form, const std::string& name, F f) {
  for (int p = 0; p < form.PageCount(); ++p) {
    const TRVPage& page = form.GetPage(p);
    for (int i = 0; i < page.RVControlCount(); ++i) {
      TComponent* control = page.GetRVControl(i);
      if (control && SameText(control->Name, name) && !f(*control)) return;
    }
  }
}

template <class F>
void EachLink(TRVControlLinkList* links, F f) {
  // A missing host or one without fields arrives here as null, so callers need no check of their
  // own.
  if (!links) return;
  for (int i = 0; i < links->Count(); ++i) {
    const TRVLinkList& list = *links->GetLinkList(i);
    for (int j = 0; j < list.Count(); ++j)
      if (TRVLink* link = list.GetLink(j)) f(*link);
  }
}

void RefreshCompareStates(TRVControlLinkList* links) {
  EachLink(links, [](TRVLink& link) { link.RefreshCompareState(link.GetDataString()); });
}

}  // namespace

void RegisterFormScriptClass(TRVInternalCalculator& calculator) {
  script::Engine& e = calculator.Scripter();
  TRVCalcLibrary& lib = calculator.CalcLibrary();
  ClassInfo& linkList = e.Class(kLinkListClass);
  e.Class(kFormClass)
      .Method("Link", 2,
              [&lib, &linkList](CallContext& c) {
                // The host is looked up on each call, not when the class is registered, so the
                // lambda keeps only the library, which must live as long as the engine.
                TRVControlLinkList* links = lib.Host ? lib.Host->CalcLinks() : nullptr;
                const int index = links ? links->IndexOf(Text(c, 0), c.Arg(1).ToInt()) : -1;
                return index < 0 ? Value::Nothing() : Value::Object(links->GetLinkList(index), &linkList);
              })
      .Method("SetControlProperty", 3,
              [&lib](CallContext& c) {
                const std::string path = Text(c, 1);
                // Returning true goes on to further controls of the same name, so one call sets
                // them all; GetControlProperty stops at the first. A failed write skips both the
                // refresh and the repaint.
                EachNamedControl(c.Self<TRVForm>(), Text(c, 0), [&](TComponent& control) {
                  if (WriteScriptProperty(control, path, c.Arg(2), c.engine.Formats())) {
                    RefreshCompareStates(lib.Host ? lib.Host->CalcLinks() : nullptr);
                    // A property changes silently: the control shows it anew.
                    if (IRvcControlInterface* shown = GetRvcControlInterface(&control)) shown->Repaint();
                  }
                  return true;
                });
                return Value();
              })
      .Method("GetControlProperty", 2,
              [](CallContext& c) {
                // 1 stands for a missing control or path, as scripts expect.
                Value result = Value(1);
                const std::string path = Text(c, 1);
                EachNamedControl(c.Self<TRVForm>(), Text(c, 0), [&](TComponent& control) {
                  ReadScriptProperty(control, path, result);
                  return false;
                });
                return result;
              })
      .Method("SetRequired", 2, [&lib](CallContext& c) {
        const std::string field = Text(c, 0);
        const bool required = c.Arg(1).ToBool();
        EachLink(lib.Host ? lib.Host->CalcLinks() : nullptr, [&](TRVLink& link) {
          // Only the field name is compared, so links in different lists are marked together if
          // they share it.
          if (!SameText(link.DataName(), field)) return;
          link.Required = required;
          link.RefreshCompareState(link.GetDataString());
        });
        return Value();
      });
}

}  // namespace rv
