/*
 * Holds the member tables of the native classes that scripts see, and answers dialogs without
 * showing any. Each registration fills a table or a link and raises one process-wide generation
 * count, by which a cached look-up can be seen to be stale. Find walks from a class up through its
 * parents and counts the steps; UpcastBy then takes the same steps with the object pointer, so the
 * depth from one must go unchanged to the other.
 */
#include "platform/script/Host.h"

#include <atomic>

namespace rv::script {

namespace {
std::atomic<std::uint64_t> gGeneration{1};
void Bump() { gGeneration.fetch_add(1, std::memory_order_relaxed); }

// Replacing destroys the old Member, so a pointer kept from an earlier Find is dead once the
// generation has changed.
Member& Put(std::map<std::string, std::unique_ptr<Member>, TextLess>& map, std::string_view name) {
  auto& slot = map[std::string(name)];
  slot = std::make_unique<Member>();  // a second registration replaces the first
  slot->name = std::string(name);
  Bump();
  return *slot;
}
}  // namespace

std::uint64_t ClassInfo::Generation() { return gGeneration.load(std::memory_order_relaxed); }

ClassInfo& ClassInfo::Inherits(const ClassInfo& parent, Upcast upcast) {
  // Checked before anything changes: with a cycle, Find would loop forever on an unknown name. If
  // B inherits A, A.Inherits(B) throws.
  for (const ClassInfo* c = &parent; c; c = c->parent_)
    if (c == this) throw std::logic_error("class " + name_ + " cannot inherit from itself");
  parent_ = &parent;
  upcast_ = upcast;
  Bump();
  return *this;
}

ClassInfo& ClassInfo::Method(std::string_view name, int argCount, NativeFn fn) {
  return Method(name, argCount, argCount, std::move(fn));
}

ClassInfo& ClassInfo::Method(std::string_view name, int minArgs, int maxArgs, NativeFn fn) {
  Member& m = Put(methods_, name);
  m.kind = Member::Kind::Method;
  m.minArgs = minArgs;
  m.maxArgs = maxArgs;
  m.fn = std::move(fn);
  return *this;
}

ClassInfo& ClassInfo::Property(std::string_view name, NativeFn getter, NativeSetter setter,
                               bool indexed) {
  Member& m = Put(properties_, name);
  m.kind = Member::Kind::Property;
  m.minArgs = m.maxArgs = indexed ? 1 : 0;
  m.fn = std::move(getter);
  m.setter = std::move(setter);
  return *this;
}

ClassInfo& ClassInfo::Constructor(std::string_view name, int argCount, NativeFn fn) {
  Member& m = Put(constructors_, name);
  m.kind = Member::Kind::Constructor;
  m.minArgs = m.maxArgs = argCount;
  m.fn = std::move(fn);
  return *this;
}

// One slot per class: a second call replaces both handlers. Find never answers this member;
// callers ask Dynamic(), which is null while the getter is empty.
ClassInfo& ClassInfo::DynamicMembers(NativeFn getter, NativeSetter setter) {
  dynamic_.kind = Member::Kind::Property;
  dynamic_.name.assign(1, '*');  // (a literal here trips a false -Wrestrict of GCC 12)
  dynamic_.minArgs = 0;
  dynamic_.maxArgs = kAnyCount;
  dynamic_.fn = std::move(getter);
  dynamic_.setter = std::move(setter);
  Bump();
  return *this;
}

const Member* ClassInfo::Find(std::string_view name, int& depth, bool preferProperty) const {
  depth = 0;
  for (const ClassInfo* c = this; c; c = c->parent_, ++depth) {
    auto m = c->methods_.find(name);
    auto p = c->properties_.find(name);
    const Member* method = m == c->methods_.end() ? nullptr : m->second.get();
    const Member* property = p == c->properties_.end() ? nullptr : p->second.get();
    // Reached only when one class holds both kinds. Otherwise the nearest class wins, so a child's
    // property hides its parent's method even without preferProperty.
    if (method && property) return preferProperty ? property : method;
    if (method || property) return method ? method : property;
  }
  return nullptr;
}

void* ClassInfo::UpcastBy(void* self, int depth) const {
  const ClassInfo* c = this;
  for (int i = 0; i < depth && c; ++i) {
    // Each step uses the link of the class it leaves; a null upcast keeps the address.
    if (c->upcast_) self = c->upcast_(self);
    c = c->parent_;
  }
  return self;
}

const Member* ClassInfo::FindConstructor(std::string_view name) const {
  auto it = constructors_.find(name);
  return it == constructors_.end() ? nullptr : it->second.get();
}

bool ClassInfo::IsA(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

void DialogHost::ShowMessage(const std::string&) {}

int DialogHost::MsgBox(const std::string&, int buttons, const std::string&) {
  // Answer the default button of the style without showing anything.
  static const int kFirst[] = {1, 1, 3, 6, 6, 4};   // OK, OK, Abort, Yes, Yes, Retry
  static const int kSecond[] = {1, 2, 4, 7, 7, 2};  // -, Cancel, Retry, No, No, Cancel
  static const int kThird[] = {1, 2, 5, 2, 7, 2};   // -, -, Ignore, Cancel, -, -
  const int style = buttons & 7;
  // Styles 6 and 7 would index past the six entries.
  if (style > 5) return 1;
  // Example: 260 is 4 + 256, so style 4 and which 1 answer kSecond[4], 7 (No).
  const int which = (buttons >> 8) & 3;
  if (which == 1) return kSecond[style];
  if (which == 2) return kThird[style];
  return kFirst[style];
}

std::string DialogHost::InputBox(const std::string&, const std::string&, const std::string& defaultText) {
  return defaultText;
}

}  // namespace rv::script
