// What the host registers on an engine: native functions, classes with their
// methods and properties (indexed ones too), constructors, and objects that
// resolve member names at run time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/script/Value.h"
#include "platform/text/AsciiCase.h"

namespace rv::script {

class Engine;

// Everything a native handler learns about one call.
struct CallContext {
  enum class Access { Call, Get, Set };

  Engine& engine;
  void* self = nullptr;              // the target object, cast to the class the member is on
  std::span<Value> args;             // the arguments by position (for a setter: the index)
  std::string_view member;           // the member's name as the script wrote it
  std::string_view objectName;       // the script name the object was reached through, or ""
  Access access = Access::Call;
  bool brackets = false;             // the arguments were written in [ ]

  template <class T>
  T& Self() const { return *static_cast<T*>(self); }
  const Value& Arg(std::size_t i) const { return args[i]; }
};

using NativeFn = std::function<Value(CallContext&)>;
using NativeSetter = std::function<void(CallContext&, const Value&)>;

// Argument counts: a function or method takes from minArgs to maxArgs
// arguments; kAnyCount as maxArgs takes any number from minArgs on.
inline constexpr int kAnyCount = -1;

struct Member {
  enum class Kind { Method, Property, Constructor };
  Kind kind = Kind::Method;
  std::string name;
  int minArgs = 0;
  int maxArgs = 0;      // a property: 0, or 1 when it takes an index
  NativeFn fn;          // method, constructor or property getter
  NativeSetter setter;  // property setter; empty for read-only properties
};

// A native class as scripts see it.  Members of a parent class apply to the
// objects of its descendants.  Owned by its engine, which hands out stable
// references: registrations stay for the life of the engine, and a member
// registered again replaces the earlier one.
class ClassInfo {
public:
  using Upcast = void* (*)(void*);

  explicit ClassInfo(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  // Makes this class a descendant of parent; upcast turns a pointer to an
  // object of this class into a pointer to its parent part (see UpcastOf).
  ClassInfo& Inherits(const ClassInfo& parent, Upcast upcast);
  ClassInfo& Method(std::string_view name, int argCount, NativeFn fn);
  ClassInfo& Method(std::string_view name, int minArgs, int maxArgs, NativeFn fn);
  // A property; with indexed, it takes one index: obj.Name[i] or obj.Name(i).
  // A method and a property may share a name; registering the same kind
  // again replaces the earlier one.
  ClassInfo& Property(std::string_view name, NativeFn getter, NativeSetter setter = {},
                      bool indexed = false);
  // A class-level routine called on the class name: TWriter.Create(...).
  ClassInfo& Constructor(std::string_view name, int argCount, NativeFn fn);
  // Members the class does not declare are resolved by these handlers with
  // CallContext::member naming the member; the getter answers reads and
  // calls (args hold the index or call arguments), the setter assignments.
  ClassInfo& DynamicMembers(NativeFn getter, NativeSetter setter = {});

  // The member of that name on this class or its ancestors, with the number
  // of parent steps to the class that holds it; null when none.  A name may
  // be both a method and a property (M.Price and M.Price[2]); preferProperty
  // says which one wins when both exist (the script wrote [ ] or assigns).
  const Member* Find(std::string_view name, int& depth, bool preferProperty = false) const;
  // Turns a pointer to an object of this class into one to the part that a
  // member found depth steps up expects.
  void* UpcastBy(void* self, int depth) const;
  const Member* FindConstructor(std::string_view name) const;
  const Member* Dynamic() const { return dynamic_.fn ? &dynamic_ : nullptr; }
  const ClassInfo* Parent() const { return parent_; }
  bool IsA(const ClassInfo* other) const;

  // Bumped on every registration of any class, so that call sites can cache
  // look-ups and see when they went stale.
  static std::uint64_t Generation();

private:
  std::string name_;
  const ClassInfo* parent_ = nullptr;
  Upcast upcast_ = nullptr;
  std::map<std::string, std::unique_ptr<Member>, TextLess> methods_;
  std::map<std::string, std::unique_ptr<Member>, TextLess> properties_;
  std::map<std::string, std::unique_ptr<Member>, TextLess> constructors_;
  Member dynamic_;
};

template <class Derived, class Base>
void* UpcastOf(void* p) {
  return static_cast<Base*>(static_cast<Derived*>(p));
}

// A set of functions, constants and class members added in one go.  The
// engine keeps the library alive as long as itself, so a library can hold
// state that the scripts' calls share (a store of globals, say).
class Library {
public:
  virtual ~Library() = default;
  virtual void Register(Engine& engine) = 0;
};

// The answers of dialogs that scripts ask for (ShowMessage, MsgBox,
// InputBox).  A program without a display answers without showing anything:
// that is what the default does.
class DialogHost {
public:
  virtual ~DialogHost() = default;
  virtual void ShowMessage(const std::string& text);
  // buttons is the MsgBox style (vbOKOnly 0 .. vbRetryCancel 5, plus
  // vbDefaultButton2 256 / vbDefaultButton3 512 and icon flags); answers a
  // button code (vbOK 1 .. vbNo 7).  The default answers the default button.
  virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title);
  // Answers the text entered; the default answers defaultText.
  virtual std::string InputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText);
};

}  // namespace rv::script
