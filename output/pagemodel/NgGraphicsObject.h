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

#include "output/pagemodel/NgGeometry.h"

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
  virtual ~TNgGraphicsObject() = default;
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

  TNgTransform ObjTransform;
  bool Smoothing = false;
  TNotifyEvent OnBeforeDraw;
  TNotifyEvent OnAfterDraw;

protected:
  // Reads one child element; each class passes it to its parent first, then
  // handles its own names (ignoring case).  Unknown names are ignored.
  virtual void LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options);
  // Writes the children of this class and its parents, most derived first.
  virtual void WriteXMLProperties(TNorvXMLWriter& writer) const;
};

// A new default object of the same class as object, or null for a class the
// model does not copy.
std::unique_ptr<TNgGraphicsObject> CreateObjectLike(const TNgGraphicsObject& object);

}  // namespace rv
