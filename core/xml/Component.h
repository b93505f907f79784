// TComponent: a named object with published properties that owns a list of
// child components.  Forms, sheet pages and parameter pages are trees of
// components streamed as component text (ComponentText.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/Properties.h"

namespace rv {

class TComponent : public TPersistent {
public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The instance name (written in the object line, not as a property).
  std::string Name;
  int Tag = 0;

  TComponent* Owner() const { return owner_; }
  // Takes the component over as the last child and returns it.
  TComponent* AddComponent(std::unique_ptr<TComponent> child);
  int ComponentCount() const { return static_cast<int>(children_.size()); }
  TComponent* GetComponent(int index) const { return children_.at(static_cast<std::size_t>(index)).get(); }
  // Destroys a child of this component; false when it is none.
  bool DeleteComponent(TComponent* child);
  // The first child of that name, ignoring case; nullptr when none.
  TComponent* FindComponent(std::string_view name) const;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  TComponent* owner_ = nullptr;
  std::vector<std::unique_ptr<TComponent>> children_;
};

// Names the component after name filtered to letters, digits and "_"; while
// a sibling has that name, name + "1", name + "2" and so on.  A name that no
// number makes valid (empty, or beginning with a digit) is prefixed with
// "_" first.  Answers the name given.
std::string SetUniqueComponentName(TComponent& component, const std::string& name);

}  // namespace rv
