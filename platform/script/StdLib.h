// The standard functions every engine offers: strings, conversions, dates,
// arrays and the dialog calls (answered by the engine's DialogHost).  Hosts
// may replace any of them by defining a function of the same name.
#pragma once

namespace rv::script {

class Engine;
void RegisterStandardLibrary(Engine& engine);

}  // namespace rv::script
