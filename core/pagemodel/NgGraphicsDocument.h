// The containers of the page model: a layer (TNgGraphicsList) owns its
// objects, a page owns its layers, a document owns its pages.  Sheets keep
// their page backgrounds as such a document inside their XML.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/pagemodel/NgGraphicsObject.h"

class QPaintDevice;

namespace rv {

class TNgGraphicsList {
public:
  TNgGraphicsList() = default;
  explicit TNgGraphicsList(const std::string& name) { SetName(name); }

  const std::string& Name() const { return name_; }
  // Stored trimmed.
  void SetName(const std::string& name);
  bool Visible = true;
  bool Editable = true;

  // Takes ownership; returns the index.
  int Add(std::unique_ptr<TNgGraphicsObject> object);
  int Count() const { return static_cast<int>(objects_.size()); }
  // Raises EListError for an index outside the list.
  TNgGraphicsObject& GetItem(int index) const;
  void Delete(int index);
  void Clear() { objects_.clear(); }

  // Nothing for a hidden layer.  Each object draws in order; one that
  // raises is skipped (the trace names it) and the others still draw.
  // Traces "TNgGraphicsList.Draw: <name>" at level 5 and each object at 7.
  void Draw(QPainter& painter, const TNgTransform* transform, const TNgRect* clipRect,
            const TNgDrawOptions& options = {}) const;

  void SaveToXML(TNorvXMLWriter& writer) const;
  void LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options = {});

private:
  std::string name_ = "Graphics List";
  std::vector<std::unique_ptr<TNgGraphicsObject>> objects_;
};

// Empties dest and appends a copy of every object of source that the model
// copies (groups with their children).
void CopyObjects(TNgGraphicsList& dest, const TNgGraphicsList& source);

class TNgGraphicsPage {
public:
  double Width = 8.5;   // inches
  double Height = 11;   // inches
  // Left out when the document is saved.
  bool DoNotSave = false;

  int LayerCount() const { return static_cast<int>(layers_.size()); }
  // Raises EListError for an index outside the list.
  TNgGraphicsList& GetLayer(int index) const;
  int AddLayer(const std::string& name);
  void Clear() { layers_.clear(); }

  // The union of the bounds of the objects on visible layers, grown by 0.1
  // inch to the right and bottom; all 0 when there is nothing.
  TNgRect GetBoundsRect() const;
  TNgPoint GetSize() const { return TNgPoint{Width, Height}; }
  // Copies size and layers; the copied layers are visible and editable.
  void Assign(const TNgGraphicsPage& page);

  // Every layer in order, so later layers lie on top.
  void Draw(QPainter& painter, const TNgTransform* transform, const TNgRect* clipRect,
            const TNgDrawOptions& options = {}) const;
  // The same through a painter of its own on a device (an image, a
  // printer, a widget).
  void DrawToCanvas(QPaintDevice& canvas, const TNgTransform* transform, const TNgRect* clipRect,
                    const TNgDrawOptions& options = {}) const;

  // Writes nothing for a DoNotSave page unless force is set.
  void SaveToXML(TNorvXMLWriter& writer, bool force) const;
  void LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options = {});

private:
  std::vector<std::unique_ptr<TNgGraphicsList>> layers_;
};

class TNgGraphicsDocument {
public:
  // The placement grid of the page editor, inches.
  double GridWidth = 0;
  double GridHeight = 0;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Raises EListError for an index outside the list.
  TNgGraphicsPage& GetPage(int index) const;
  int AddPage();
  void Clear() { pages_.clear(); }
  void Assign(const TNgGraphicsDocument& document);

  void SaveToXML(TNorvXMLWriter& writer) const;
  void LoadFromXML(const TNorvXMLNode& node, bool clearFirst,
                   const TNgXMLLoadOptions& options = {});

private:
  std::vector<std::unique_ptr<TNgGraphicsPage>> pages_;
};

}  // namespace rv
