#include "core/xml/Component.h"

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

}  // namespace rv
