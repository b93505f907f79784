/*
 * Keeps trees of named components: a parent holds its children by unique_ptr and each child points
 * back to its owner. AddComponent sets both links, and deleting a child destroys everything below
 * it. The owner link also leads to the siblings when a free name is looked for.
 */
#include "core/xml/Component.h"

#include "core/base/TextFields.h"
#include "platform/text/AsciiCase.h"

namespace rv {

TComponent* TComponent::AddComponent(std::unique_ptr<TComponent> child) {
  child->owner_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

bool TComponent::DeleteComponent(TComponent* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      children_.erase(it);
      return true;
    }
  return false;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (const auto& c : children_)
    if (SameText(c->Name, name)) return c.get();
  return nullptr;
}

const TClassInfo& TComponent::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo()).Integer("Tag", &TComponent::Tag, 0).Build();
  return info;
}

std::string SetUniqueComponentName(TComponent& component, const std::string& name) {
  std::string base = FilterChars(name, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_");
  if (base.empty() || (base[0] >= '0' && base[0] <= '9')) base = "_" + base;
  const auto taken = [&](const std::string& candidate) {
    const TComponent* owner = component.Owner();
    if (!owner) return false;
    const TComponent* other = owner->FindComponent(candidate);
    return other && other != &component;
  };
  std::string candidate = base;
  // "2 cols" becomes _2cols; if a sibling has that, _2cols1 is tried next. The component's own
  // present name does not count as taken, and without an owner nothing does.
  for (int n = 1; taken(candidate); ++n) candidate = base + std::to_string(n);
  component.Name = candidate;
  return candidate;
}

}  // namespace rv
