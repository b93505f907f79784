// The base of every drawable object of the vector page model: its own
// transform, smoothing flag and draw events, and the operations every object
// answers (bounds, hit test, moving, copying, its XML, HTML, text-record and
// description forms).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/pagemodel/NgDebugTrace.h"
#include "core/pagemodel/NgGeometry.h"

class QImage;
class QPainter;

namespace rv {

class TNorvXMLWriter;
class TNorvXMLNode;

// Errors of the page model's own checks (bad XML forms, groups and layers
// given no object, pictures that cannot be read).
class ENgError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Pixels per inch of the text-record forms.  They come from the caller (a
// display where there is one; 96 without).
struct TNgScreenResolution {
  int X = 96;
  int Y = 96;
};

// What one draw works with besides the painter: the trace threshold of the
// job that draws (so one print job's level does not leak into others) and
// the resolution text is measured at.
struct TNgDrawOptions {
  int TraceThreshold = kDefaultTraceThreshold;
  TNgScreenResolution Resolution;
};

// Where the XML of a sheet may name picture files ("ExternalFile"): the
// folders a name is resolved in, in order (the forms folder, the picture
// folder).  Without folders every external file is refused.
struct TNgXMLLoadOptions {
  std::vector<std::string> PictureFolders;
};

class TNgGraphicsObject {
public:
  using TNotifyEvent = std::function<void(TNgGraphicsObject& sender)>;

  TNgGraphicsObject() = default;
  virtual ~TNgGraphicsObject();
  TNgGraphicsObject(const TNgGraphicsObject&) = delete;
  TNgGraphicsObject& operator=(const TNgGraphicsObject&) = delete;

  // The class name, also the element name of the object's XML.
  virtual std::string ClassName() const { return "TNgGraphicsObject"; }

  // Copies the parts of source that this object's classes share with it.
  // Events are not copied.
  virtual void Assign(const TNgGraphicsObject& source);

  virtual TNgRect GetBoundsRect() const { return TNgRect{}; }
  // True without a clip rectangle; else when it overlaps the bounds
  // (touching edges count).
  bool IntersectsRect(const TNgRect* clipRect) const;
  virtual bool ContainsPoint(double /*x*/, double /*y*/) const { return false; }
  virtual void MoveBy(double /*dx*/, double /*dy*/) {}

  // One line of HTML describing the object.
  virtual void WriteHTML(std::vector<std::string>& lines) const;
  // The one-line text record, in pixels of the given resolution.
  virtual std::string GetTextLine(const TNgScreenResolution& /*resolution*/) const { return ""; }
  virtual std::string GetDescription() const { return ClassName(); }

  // Writes the object's element.
  virtual void SaveToXML(TNorvXMLWriter& writer) const;
  // Reads every child element of the object's element in document order.
  virtual void LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options);

  // Draws the object in inches onto the painter's device: BeginDraw,
  // OnBeforeDraw, DrawContent, OnAfterDraw, then EndDraw, which also runs
  // when anything before it raises (the exception then propagates).  The
  // draw transform (print scale and margins, preview zoom) and the clip
  // rectangle (inches) may be absent.
  void Draw(QPainter& painter, const TNgTransform* transform, const TNgRect* clipRect,
            const TNgDrawOptions& options = {});
  // The same onto an image through a painter of the object's own: a pen is
  // exactly PenSize wide and dashes follow the stored pattern.
  void DrawToImage(QImage& image, const TNgTransform* transform, const TNgRect* clipRect,
                   const TNgDrawOptions& options = {});

  TNgTransform ObjTransform;
  bool Smoothing = false;
  TNotifyEvent OnBeforeDraw;
  TNotifyEvent OnAfterDraw;

protected:
  // Keeps the painter, sets the page unit to inches (the device's dots per
  // inch) and drops any world transform.
  virtual void BeginDraw(QPainter& painter);
  // Makes a painter of the object's own on the image, page unit inches.
  virtual void BeginDrawDC(QImage& image);
  virtual void DrawContent(const TNgTransform* /*transform*/, const TNgRect* /*clipRect*/) {}
  // Turns smoothing off and forgets the painter.
  virtual void EndDraw();

  // The painter of the draw in progress (null outside a draw).
  QPainter* Graphics() const { return graphics_; }
  // True while drawing through DrawToImage.
  bool DrawingOnImage() const { return ownsGraphics_; }
  const TNgDrawOptions& DrawOptions() const { return drawOptions_; }

  // Reads one child element; each class passes it to its parent first, then
  // handles its own names (ignoring case).  Unknown names are ignored.
  virtual void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options);
  // Writes the children of this class and its parents, most derived first.
  virtual void WriteXMLProperties(TNorvXMLWriter& writer) const;

private:
  template <typename Begin>
  void DrawWith(Begin begin, const TNgTransform* transform, const TNgRect* clipRect,
                const TNgDrawOptions& options);

  QPainter* graphics_ = nullptr;
  bool ownsGraphics_ = false;
  TNgDrawOptions drawOptions_;
};

// A new default object of the same class as object, or null for a class the
// model does not copy.
std::unique_ptr<TNgGraphicsObject> CreateObjectLike(const TNgGraphicsObject& object);

}  // namespace rv
