/*
 * Supplies the default behaviour of graphics objects and creates a new object of the same kind as
 * a given one. The new object is default-constructed; its content has to be copied separately.
 */
#include "output/pagemodel/NgGraphicsObject.h"

#include "output/pagemodel/NgBitmap.h"
#include "output/pagemodel/NgPolyShape.h"
#include "output/pagemodel/NgText.h"

namespace rv {

void TNgGraphicsObject::Assign(const TNgGraphicsObject& source) {
  ObjTransform.Assign(source.ObjTransform);
  Smoothing = source.Smoothing;
}

bool TNgGraphicsObject::IntersectsRect(const TNgRect* clipRect) const {
  // Null means no clipping, so every object counts as intersecting.
  return !clipRect || RectsOverlap(*clipRect, GetBoundsRect());
}

void TNgGraphicsObject::WriteHTML(std::vector<std::string>& lines) const {
  lines.push_back("<!-- " + ClassName() + " -->");
}

namespace {

template <typename T> bool Is(const TNgGraphicsObject& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}

}  // namespace

// The order of the tests matters: dynamic_cast also accepts derived classes, so a base class
// tested too early would take its descendants' place. A kind that matches none gives null, which
// callers must expect.
std::unique_ptr<TNgGraphicsObject> CreateObjectLike(const TNgGraphicsObject& object) {
  // Tested from the most specific classes the model copies.
  if (Is<TNgSingleLine>(object)) return std::make_unique<TNgSingleLine>();
  if (Is<TNgText>(object)) return std::make_unique<TNgText>();
  if (Is<TNgBox>(object)) return std::make_unique<TNgBox>();
  if (Is<TNgEllipse>(object)) return std::make_unique<TNgEllipse>();
  if (Is<TNgCorelShape>(object)) return std::make_unique<TNgCorelShape>();
  if (Is<TNgBitmap>(object)) return std::make_unique<TNgBitmap>();
  if (Is<TNgPolyShape>(object)) return std::make_unique<TNgPolyShape>();
  return nullptr;
}

}  // namespace rv
