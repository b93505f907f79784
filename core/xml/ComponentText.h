// The component text: a component tree in the textual form-file notation.
//
//   object Name: TClass          ("object TClass" for a component without name)
//     Prop = 12
//     Caption = 'It''s'#13#10'two lines'
//     Style = fsBold              (an enumeration member)
//     Options = [opA, opB]        (a set)
//     Font.Size = 9               (a sub-object's property)
//     Lines.Strings = (
//       'first'
//       'second')
//     Data = {
//       0A0B0C}
//     Headers = (                 (a defined property: lists of strings,
//       (                          written after the published ones)
//         'TRvcEdit'
//         'ColumnWidth = 120'))
//     object Child: TChildClass
//     end
//   end
//
// Properties are written when stored and not at their default (see
// Properties.h); reading looks classes up by name among the registered
// ones and sets properties by path.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/xml/Component.h"

namespace rv {

// The text of a component and its children, lines ended by CR LF.
std::string ComponentToDFMText(const TComponent& component);

struct TComponentTextOptions {
  // Read over properties the class does not have (files written by other
  // versions), whatever form their value takes, instead of failing.
  bool SkipUnknownProperties = false;
  // Where class names are looked up: the process's registry (FindClass)
  // when empty.  Readers of outside text pass their own short list, so
  // that nothing else registered in the process can be made from it.
  std::function<const TClassInfo*(std::string_view)> ResolveClass;
};

// Reads one object of component text.  The classes must be registered and
// creatable; an unknown class, an unknown property (unless skipped) or a
// value the property cannot take raises EPropertyError naming the line.
// Collections ("<" item ... end ">") are read over: no property holds one.
// Character codes above 255 (#8364) are Unicode characters, stored as their
// Windows-1252 byte or "?".
std::unique_ptr<TComponent> ReadComponentText(std::string_view text, const TComponentTextOptions& options = {});

}  // namespace rv
