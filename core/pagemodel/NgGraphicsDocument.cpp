/*
 * Holds a tree of document, pages, layers and graphics objects, and copies, saves and loads it by
 * having each level call the one below. Drawing starts at a page and goes through its visible
 * layers to the objects, all with the same painter, transform, clip rectangle and options.
 * Children are reached by an index that is checked first; loading and copying add an empty page or
 * layer, then fill it through the index just returned. Copying clears the target first, so each
 * copy rules out its own source beforehand.
 */
#include "core/pagemodel/NgGraphicsDocument.h"

#include <algorithm>
#include <exception>

#include <QPainter>

#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlWriter.h"
#include "core/pagemodel/NgDebugTrace.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgText.h"
#include "core/pagemodel/NgXmlForms.h"
#include "platform/text/NumberText.h"

namespace rv {
void TNgGraphicsList::SetName(const std::string& name) { name_ = Trim(name); }

int TNgGraphicsList::Add(std::unique_ptr<TNgGraphicsObject> object) {
  // Refusing null here lets drawing, saving and GetItem dereference every entry without a test.
  if (!object) throw ENgError("A layer cannot hold an empty object");
  objects_.push_back(std::move(object));
  return Count() - 1;
}

TNgGraphicsObject& TNgGraphicsList::GetItem(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  return *objects_[static_cast<std::size_t>(index)];
}

void TNgGraphicsList::Delete(int index) {
  CheckListIndex(index, static_cast<std::size_t>(Count()));
  // The list owns its objects, so erasing the entry destroys the object, and those behind it move
  // down one index.
  objects_.erase(objects_.begin() + index);
}

void CopyObjects(TNgGraphicsList& dest, const TNgGraphicsList& source) {
  // Without this test, Clear would empty the source before its first object was copied.
  if (&dest == &source) return;
  dest.Clear();
  for (int i = 0; i < source.Count(); ++i) {
    if (auto copy = CopyObject(source.GetItem(i))) dest.Add(std::move(copy));
  }
}

TNgGraphicsList& TNgGraphicsPage::GetLayer(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(LayerCount()));
  return *layers_[static_cast<std::size_t>(index)];
}

int TNgGraphicsPage::AddLayer(const std::string& name) {
  layers_.push_back(std::make_unique<TNgGraphicsList>(name));
  return LayerCount() - 1;
}

void TNgGraphicsList::Draw(QPainter& painter, const TNgTransform* transform, const TNgRect* clipRect,
                           const TNgDrawOptions& options) const {
  // A hidden layer returns before its trace line, so it leaves nothing in the trace either.
  if (!Visible) return;
  const int threshold = options.TraceThreshold;
  DebugTrace("TNgGraphicsList.Draw: " + name_, 5, threshold);
  // Traces of objects are rare (a print job's); their text is made only
  // when it is written.
  const bool traced = 7 >= threshold;
  const auto describe = [](const TNgGraphicsObject& object) {
    std::string what = object.ClassName() + " Draw";
    // The caption tells text objects apart, which would otherwise all trace the same class name.
    if (auto* text = dynamic_cast<const TNgText*>(&object)) what += " " + text->Caption();
    return what;
  };
  for (const auto& object : objects_) {
    if (traced) DebugTrace(describe(*object), 7, threshold);
    try {
      object->Draw(painter, transform, clipRect, options);
    } catch (const std::exception& e) {
      // One object must not cost the rest of the page.
      if (traced) DebugTrace(describe(*object) + " failed: " + e.what(), 7, threshold);
    }
  }
}

void TNgGraphicsPage::Draw(QPainter& painter, const TNgTransform* transform, const TNgRect* clipRect,
                           const TNgDrawOptions& options) const {
  // Layers are drawn in list order, so a later one paints over an earlier one.
  for (const auto& layer : layers_) layer->Draw(painter, transform, clipRect, options);
}

void TNgGraphicsPage::DrawToCanvas(QPaintDevice& canvas, const TNgTransform* transform,
                                   const TNgRect* clipRect, const TNgDrawOptions& options) const {
  // The painter lives only for this call; its destructor ends painting on the device.
  QPainter painter(&canvas);
  Draw(painter, transform, clipRect, options);
}

TNgRect TNgGraphicsPage::GetBoundsRect() const {
  // The start value is inside out, so the first object within these limits replaces all four
  // sides. Objects from 1,1 to 2,3 and from 0.5,2 to 4,2.5 give 0.5,1 to 4,3, returned as 0.5,1 to
  // 4.1,3.1.
  TNgRect r{999, 999, -999, -999};
  for (const auto& layer : layers_) {
    if (!layer->Visible) continue;
    for (int i = 0; i < layer->Count(); ++i) {
      UnionRect(r, layer->GetItem(i).GetBoundsRect());
    }
  }
  if (r.Left < 999 && r.Top < 999 && r.Right > -999 && r.Bottom > -999) {
    r.Right += 0.1;
    r.Bottom += 0.1;
    return r;
  }
  // Reached when no visible layer holds an object: the start value is still in place, and an
  // all-zero rectangle is returned instead of it.
  return TNgRect{};
}

void TNgGraphicsPage::Assign(const TNgGraphicsPage& page) {
  if (&page == this) return;
  Clear();
  Width = page.Width;
  Height = page.Height;
  for (const auto& layer : page.layers_) {
    int index = AddLayer(layer->Name());
    CopyObjects(GetLayer(index), *layer);
  }
}

TNgGraphicsPage& TNgGraphicsDocument::GetPage(int index) const {
  CheckListIndex(index, static_cast<std::size_t>(PageCount()));
  return *pages_[static_cast<std::size_t>(index)];
}

int TNgGraphicsDocument::AddPage() {
  pages_.push_back(std::make_unique<TNgGraphicsPage>());
  return PageCount() - 1;
}

void TNgGraphicsDocument::Assign(const TNgGraphicsDocument& document) {
  if (&document == this) return;
  Clear();
  GridWidth = document.GridWidth;
  GridHeight = document.GridHeight;
  // AddPage returns the new page's index, so pages keep their order. Unlike saving, this copies
  // pages marked DoNotSave too.
  for (const auto& page : document.pages_) GetPage(AddPage()).Assign(*page);
}

// ---- XML form ----


void TNgGraphicsList::SaveToXML(TNorvXMLWriter& writer) const {
  // The name is escaped as any attribute value: a name holding a quote,
  // "<" or "&" would otherwise make the whole sheet unreadable.  Readers
  // decode entities, so files stay compatible.
  TNorvXMLAttributeList attributes;
  attributes.AddAttribute("Name", name_);
  attributes.AddAttribute("Visible", BoolToText(Visible));
  attributes.AddAttribute("Editable", BoolToText(Editable));
  writer.StartElementList("TNgGraphicsList", attributes);
  for (const auto& object : objects_) object->SaveToXML(writer);
  writer.EndElement();
}

void TNgGraphicsList::LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options) {
  SetName(node.GetAttribute("Name"));
  // Only "True", in any case, switches a flag on; every other text reads as false.
  Visible = TextIsTrue(node.GetAttribute("Visible"));
  Editable = TextIsTrue(node.GetAttribute("Editable"));
  ForEachChild(node, [&](const TNorvXMLNode& child) {
    // A child for which no object comes back is skipped, and the rest of the layer still loads.
    if (auto object = LoadObjectFromXML(child, options)) Add(std::move(object));
  });
}

void TNgGraphicsPage::SaveToXML(TNorvXMLWriter& writer, bool force) const {
  // The document saves its pages with force false, so a marked page is left out of the document's
  // XML; a caller that wants it passes true.
  if (DoNotSave && !force) return;
  writer.StartElementAttrs("TNgGraphicsPage", {"Width=\"" + NgNumberText(Width) + "\"",
                                               "Height=\"" + NgNumberText(Height) + "\""});
  for (const auto& layer : layers_) layer->SaveToXML(writer);
  writer.EndElement();
}

void TNgGraphicsPage::LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options) {
  Width = NgTextNumber(node.GetAttribute("Width"));
  Height = NgTextNumber(node.GetAttribute("Height"));
  ForEachChild(node, [&](const TNorvXMLNode& child) {
    // The layer starts without a name and takes it from its own element; children with other names
    // are ignored.
    if (child.IsNamed("TNgGraphicsList")) GetLayer(AddLayer("")).LoadFromXMLNode(child, options);
  });
}

namespace {

// The grid read from a file without the attribute.
constexpr double kStoredDefaultGrid = 0.2;

}  // namespace

void TNgGraphicsDocument::SaveToXML(TNorvXMLWriter& writer) const {
  TNorvXMLAttributeList attributes;
  // Written only when it differs from 0.2, the value LoadFromXML assumes for a missing attribute:
  // 0.25 is stored, 0.2 is not. Both sides must keep using the same constant, or files without the
  // attribute would load with another grid.
  if (GridWidth != kStoredDefaultGrid) attributes.AddAttribute("grid-width", FloatToStr(GridWidth));
  if (GridHeight != kStoredDefaultGrid) attributes.AddAttribute("grid-height", FloatToStr(GridHeight));
  writer.StartElementList("TNgGraphicsDocument", attributes);
  for (const auto& page : pages_) page->SaveToXML(writer, false);
  writer.EndElement();
}

void TNgGraphicsDocument::LoadFromXML(const TNorvXMLNode& node, bool clearFirst,
                                      const TNgXMLLoadOptions& options) {
  // Without clearing, the loaded pages are appended to those already there, but the grid is still
  // replaced by the one from this node.
  if (clearFirst) Clear();
  GridWidth = node.GetAttributeFloat("grid-width", kStoredDefaultGrid);
  GridHeight = node.GetAttributeFloat("grid-height", kStoredDefaultGrid);
  ForEachChild(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed("TNgGraphicsPage")) GetPage(AddPage()).LoadFromXMLNode(child, options);
  });
}

}  // namespace rv
