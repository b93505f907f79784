// Published properties of sheet controls as scripts read and write them
// through dotted paths ("Font.Size", "RVLink.Required").  Only what a class
// publishes is reachable: a control's name, owner, parent and call-backs are
// no properties, so a script never reaches them this way.
#pragma once

#include <string_view>

#include "core/xml/Properties.h"
#include "platform/script/Value.h"

namespace rv {

// The value at path: integers, enumerations and sets as their ordinal
// numbers, floats as numbers, texts as texts, lists as lines joined by
// CR LF.  False (out untouched) when a part of the path is no published
// property, an object on the way is not set, or the path ends on an object.
bool ReadScriptProperty(TPersistent& object, std::string_view path, script::Value& out);

// Writes value at path by the property's kind: integers, sets and 64-bit
// integers take it as an integer, characters and texts as text,
// enumerations (Booleans too) by member name, floats as a number; lists,
// bytes and objects are not written.  Answers whether a property really
// changed (a value equal to the current one writes nothing).  An unknown
// path answers false; an enumeration name the type lacks or a value the
// kind cannot take raises script::ScriptFault.
bool WriteScriptProperty(TPersistent& object, std::string_view path, const script::Value& value,
                         const script::FormatSettings& fs);

}  // namespace rv
