/*
 * Runs a draw of an object from begin to end and makes empty objects of a matching class. Draw and
 * DrawToImage differ only in the begin step they hand to DrawWith, which then calls the virtual
 * DrawContent between the two events. The painter pointer and its ownership flag are shared by
 * these steps, and EndDraw resets both so that the object can be drawn again.
 */
#include "core/pagemodel/NgGraphicsObject.h"

#include <QImage>
#include <QPainter>

#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgText.h"

namespace rv {

TNgGraphicsObject::~TNgGraphicsObject() {
  if (ownsGraphics_) delete graphics_;
}

template <typename Begin>
void TNgGraphicsObject::DrawWith(Begin begin, const TNgTransform* transform, const TNgRect* clipRect,
                                 const TNgDrawOptions& options) {
  drawOptions_ = options;
  // The guard exists before begin() runs, so EndDraw also follows a begin step or event handler
  // that raises. It runs inside a destructor, so an override of EndDraw must not let an exception
  // out.
  struct TEndGuard {
    TNgGraphicsObject& Object;
    ~TEndGuard() { Object.EndDraw(); }
  } guard{*this};
  begin();
  if (OnBeforeDraw) OnBeforeDraw(*this);
  DrawContent(transform, clipRect);
  if (OnAfterDraw) OnAfterDraw(*this);
}

void TNgGraphicsObject::Draw(QPainter& painter, const TNgTransform* transform, const TNgRect* clipRect,
                             const TNgDrawOptions& options) {
  DrawWith([&] { BeginDraw(painter); }, transform, clipRect, options);
}

void TNgGraphicsObject::DrawToImage(QImage& image, const TNgTransform* transform, const TNgRect* clipRect,
                                    const TNgDrawOptions& options) {
  DrawWith([&] { BeginDrawDC(image); }, transform, clipRect, options);
}

namespace {

void SetPageUnitInches(QPainter& painter) {
  painter.resetTransform();
  const QPaintDevice* device = painter.device();
  // One unit becomes one logical inch: at 96 dots per inch, x = 2 lands on pixel 192.
  painter.scale(device->logicalDpiX(), device->logicalDpiY());
}

}  // namespace

void TNgGraphicsObject::BeginDraw(QPainter& painter) {
  graphics_ = &painter;
  SetPageUnitInches(painter);
}

void TNgGraphicsObject::BeginDrawDC(QImage& image) {
  graphics_ = new QPainter(&image);
  ownsGraphics_ = true;
  SetPageUnitInches(*graphics_);
}

void TNgGraphicsObject::EndDraw() {
  // The painter is still null when the begin step raised before setting it.
  if (!graphics_) return;
  graphics_->setRenderHint(QPainter::Antialiasing, false);
  if (ownsGraphics_) delete graphics_;
  graphics_ = nullptr;
  ownsGraphics_ = false;
}

void TNgGraphicsObject::Assign(const TNgGraphicsObject& source) {
  ObjTransform.Assign(source.ObjTransform);
  Smoothing = source.Smoothing;
}

bool TNgGraphicsObject::IntersectsRect(const TNgRect* clipRect) const {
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

// dynamic_cast also accepts derived classes, so a class tested ahead of one derived from it would
// catch that one too and yield an object of the wrong class. The result holds defaults only;
// Assign fills it.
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
