// The scripter of task parameter pages.  A task plug-in's description may
// carry a BeforeSetParams script that completes the page RVAdmin built
// from its GUI lines: it fills lists with the server's databases, finds
// controls and sets their properties.  The script comes from the server,
// so the scripter offers only that: the interpreter's standard library,
// the general and dialog script libraries and four names of its own
// (SetParam, GetDBs, SetObjectProp, FindControl).  No file, process or
// network routine is registered, "ClientPort" reaches nothing but the
// database names, and a run stops after kTaskScriptSteps statements.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Engine.h"

namespace rv {

class TComponent;
class TPersistent;
class TScriptDialogHost;

inline constexpr std::int64_t kTaskScriptSteps = 1'000'000;

class TTaskScripter {
public:
  // The names of the server's databases (request 1024).
  using TDatabaseNames = std::function<std::vector<std::string>()>;

  // dialogs shows the dialog library's forms; nullptr answers them as a
  // program without a display does.
  explicit TTaskScripter(std::shared_ptr<TScriptDialogHost> dialogs = nullptr);

  // Binds "TaskWindow" (the page's control models) and "ClientPort".
  void Bind(TComponent& taskWindow, TDatabaseNames databases);
  // Compiles and runs the main block; compile and run errors propagate
  // (script::CompileError, script::RuntimeError).
  void Run(const std::string& source);

  script::Engine& Engine() { return engine_; }

private:
  void RegisterTaskNames();

  script::Engine engine_;
  TDatabaseNames databases_;
};

// SetObjectProp's walk: the published property that path names on object
// (through sub-objects such as Font.Size) set from value by the property's
// kind.  A name that is no property, a sub-object that is nil and kinds
// without a text form (lists, objects) leave everything as it was.
void SetObjectProperty(TPersistent& object, std::string_view path, const script::Value& value);

// The GetDBs text: every name followed by CR LF.
std::string DatabaseNamesText(const std::vector<std::string>& names);

}  // namespace rv
