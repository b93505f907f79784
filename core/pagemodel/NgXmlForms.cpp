/*
 * Turns graphics objects into XML elements and back. Loading picks a class by element name in
 * LoadObjectFromXML, then LoadFromXMLNode hands the children one by one to LoadXMLProperty, where
 * a class calls its base first and then tests its own names. Saving runs the other way:
 * WriteXMLProperties writes a class's own values, then calls the base. Many values are left out
 * when they equal a fixed default, and a child that is absent on loading leaves the object's value
 * as it was, so the defaults tested here must agree with those a new object starts with.
 */
#include "core/pagemodel/NgXmlForms.h"

#include <cmath>

#include "core/xml/XmlDom.h"
#include "core/xml/XmlWriter.h"
#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgText.h"
#include "core/xml/XmlHelpers.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

// Coordinates, sizes, angles and dash lengths go out through here, so the rounding argument sets
// the precision of them all. Winding is an integer and bypasses it.
std::string NgNumberText(double value) { return FloatToStrRounded(3, value); }

double NgTextNumber(const std::string& text) { return StrToFloatTolerant(text); }

// The Type attribute is what ReadXMLPoint insists on, so the two must change together;
// WriteXMLRect and ReadXMLRect are tied in the same way.
void WriteXMLPoint(TNorvXMLWriter& writer, const std::string& name, const TNgPoint& p) {
  writer.StartElementAttrs(name, {"Type=\"TNgPoint\""});
  writer.WriteElement("X", NgNumberText(p.X));
  writer.WriteElement("Y", NgNumberText(p.Y));
  writer.EndElement();
}

void WriteXMLRect(TNorvXMLWriter& writer, const std::string& name, const TNgRect& r) {
  writer.StartElementAttrs(name, {"Type=\"TNgRect\""});
  writer.WriteElement("Left", NgNumberText(r.Left));
  writer.WriteElement("Top", NgNumberText(r.Top));
  writer.WriteElement("Right", NgNumberText(r.Right));
  writer.WriteElement("Bottom", NgNumberText(r.Bottom));
  writer.EndElement();
}

TNgPoint ReadXMLPoint(const TNorvXMLNode& node) {
  // Thrown before a coordinate is read. No function in this file catches it, so one wrong point
  // stops the load of the object that holds it.
  if (!SameText(node.GetAttribute("Type"), "TNgPoint")) throw ENgError("Invalid TNgPoint Node in XML");
  TNgPoint p;
  // Matched by name, so X and Y may come in either order; a repeated one overwrites the earlier,
  // and a missing one keeps the value TNgPoint starts with.
  ForEachChild(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed("X")) p.X = NgTextNumber(child.GetText());
    else if (child.IsNamed("Y")) p.Y = NgTextNumber(child.GetText());
  });
  return p;
}

TNgRect ReadXMLRect(const TNorvXMLNode& node) {
  if (!SameText(node.GetAttribute("Type"), "TNgRect")) throw ENgError("Invalid TNgRect Node in XML");
  TNgRect r;
  ForEachChild(node, [&](const TNorvXMLNode& child) {
    if (child.IsNamed("Left")) r.Left = NgTextNumber(child.GetText());
    else if (child.IsNamed("Top")) r.Top = NgTextNumber(child.GetText());
    else if (child.IsNamed("Right")) r.Right = NgTextNumber(child.GetText());
    else if (child.IsNamed("Bottom")) r.Bottom = NgTextNumber(child.GetText());
  });
  // The edges are returned as read: a Left beyond Right is neither swapped nor refused here.
  return r;
}

// Returns null for a name that is no object class. TNgPolyShape relies on this to tell its child
// objects from its plain properties. A class that is to be loaded needs a branch here.
std::unique_ptr<TNgGraphicsObject> LoadObjectFromXML(const TNorvXMLNode& node,
                                                     const TNgXMLLoadOptions& options) {
  std::unique_ptr<TNgGraphicsObject> object;
  if (node.IsNamed("TNgSingleLine")) object = std::make_unique<TNgSingleLine>();
  else if (node.IsNamed("TNgText")) object = std::make_unique<TNgText>();
  else if (node.IsNamed("TNgBox")) object = std::make_unique<TNgBox>();
  else if (node.IsNamed("TNgEllipse")) object = std::make_unique<TNgEllipse>();
  else if (node.IsNamed("TNgCorelShape")) object = std::make_unique<TNgCorelShape>();
  else if (node.IsNamed("TNgPolyShape")) object = std::make_unique<TNgPolyShape>();
  else if (node.IsNamed("TNgBitmap")) object = std::make_unique<TNgBitmap>();
  else return nullptr;
  object->LoadFromXMLNode(node, options);
  return object;
}

// ---- the object classes' own children ----

void TNgGraphicsObject::SaveToXML(TNorvXMLWriter& writer) const {
  // The class name becomes the element name, so it must equal the name tested in LoadObjectFromXML
  // for the object to come back.
  writer.StartElement(ClassName());
  WriteXMLProperties(writer);
  writer.EndElement();
}

void TNgGraphicsObject::LoadFromXMLNode(const TNorvXMLNode& node, const TNgXMLLoadOptions& options) {
  ForEachChild(node, [&](const TNorvXMLNode& child) { LoadXMLProperty(child, options); });
}

void TNgGraphicsObject::WriteXMLProperties(TNorvXMLWriter& writer) const {
  if (Smoothing) writer.WriteElement("Smoothing", "TRUE");
  const TNgTransform& t = ObjTransform;
  // An identity transform is written as no element at all. This return also ends the method, so a
  // property added below it would be lost for objects without a transform.
  if (t.IsIdentity()) return;
  writer.StartElement("Transform");
  // Parts at their neutral value, 0 for rotation and moves and 1 for scales, are skipped: a
  // rotation of 90 alone gives a Transform with the single child Rotation.
  if (t.Rotation != 0) writer.WriteElement("Rotation", NgNumberText(t.Rotation));
  if (t.TranslateX != 0) writer.WriteElement("TranslateX", NgNumberText(t.TranslateX));
  if (t.TranslateY != 0) writer.WriteElement("TranslateY", NgNumberText(t.TranslateY));
  if (t.ScaleX != 1) writer.WriteElement("ScaleX", NgNumberText(t.ScaleX));
  if (t.ScaleY != 1) writer.WriteElement("ScaleY", NgNumberText(t.ScaleY));
  writer.EndElement();
}

void TNgGraphicsObject::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions&) {
  if (child.IsNamed("Smoothing")) {
    Smoothing = TextIsTrue(child.GetText());
  } else if (child.IsNamed("Transform")) {
    ForEachChild(child, [&](const TNorvXMLNode& c) {
      if (c.IsNamed("Rotation")) ObjTransform.Rotation = NgTextNumber(c.GetText());
      else if (c.IsNamed("TranslateX")) ObjTransform.TranslateX = NgTextNumber(c.GetText());
      else if (c.IsNamed("TranslateY")) ObjTransform.TranslateY = NgTextNumber(c.GetText());
      else if (c.IsNamed("ScaleX")) ObjTransform.ScaleX = NgTextNumber(c.GetText());
      else if (c.IsNamed("ScaleY")) ObjTransform.ScaleY = NgTextNumber(c.GetText());
    });
  }
}

void TNgLine::WriteXMLProperties(TNorvXMLWriter& writer) const {
  if (PenSize != -1) writer.WriteElement("PenSize", NgNumberText(PenSize));
  if (Pen.Style != TPenStyle::psSolid) {
    writer.StartElement("NgPenStyle");
    writer.WriteElement("PenStyle", EnumToText(Pen.Style));
    // Only a dashed pen has its pattern written; pairs held under another style do not reach the
    // file.
    if (Pen.Style == TPenStyle::psDash) {
      std::string pattern;
      for (const TNgDash& d : Pen.Pattern)
        pattern += NgNumberText(d.Dash) + "," + NgNumberText(d.Gap) + ",";
      // Removes the comma left after the last gap. The test is needed because pop_back on an empty
      // string is undefined.
      if (!pattern.empty()) pattern.pop_back();
      writer.WriteElement("PenPattern", pattern);
    }
    writer.EndElement();
  }
  if (PenColor != 0) writer.WriteElement("PenColor", ColorToString(PenColor));
  TNgGraphicsObject::WriteXMLProperties(writer);
}

namespace {

// "d1,g1,d2,g2,..." taken in pairs; at most kMaxPairs pairs are kept.
void ReadPenPattern(const std::string& text, TNgPenStyle& pen) {
  std::vector<double> items;
  std::size_t pos = 0;
  // Stops reading at two numbers per allowed pair. A trailing comma adds no item: for "4,2," pos
  // reaches 4, the length of the text, after two numbers.
  while (pos < text.size() && items.size() < 2 * TNgPenStyle::kMaxPairs) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    items.push_back(NgTextNumber(text.substr(pos, end - pos)));
    pos = end + 1;
  }
  // A number without a partner is dropped: "4,2,3" gives the one pair 4 and 2. Written as i + 1 <
  // size because size - 1 would wrap round for an empty list.
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) pen.AddPair(items[i], items[i + 1]);
}

}  // namespace

void TNgLine::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgGraphicsObject::LoadXMLProperty(child, options);
  if (child.IsNamed("PenSize")) {
    PenSize = NgTextNumber(child.GetText());
  } else if (child.IsNamed("PenColor")) {
    PenColor = StringToColor(child.GetText());
  } else if (child.IsNamed("NgPenStyle")) {
    // Starts from a fresh pen, so that neither the style nor the pairs of the former one mix with
    // those read below.
    Pen = TNgPenStyle();
    ForEachChild(child, [&](const TNorvXMLNode& c) {
      if (c.IsNamed("PenStyle")) Pen.Style = TextToEnum<TPenStyle>(c.GetText());
      else if (c.IsNamed("PenPattern")) ReadPenPattern(c.GetText(), Pen);
    });
  }
}

void TNgSingleLine::WriteXMLProperties(TNorvXMLWriter& writer) const {
  // Both points are written even when zero, as there is no default to compare them with.
  WriteXMLPoint(writer, "StartPoint", start_);
  WriteXMLPoint(writer, "EndPoint", end_);
  TNgLine::WriteXMLProperties(writer);
}

void TNgSingleLine::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgLine::LoadXMLProperty(child, options);
  if (child.IsNamed("StartPoint")) SetStartPoint(ReadXMLPoint(child));
  else if (child.IsNamed("EndPoint")) SetEndPoint(ReadXMLPoint(child));
}

void TNgShape::WriteXMLProperties(TNorvXMLWriter& writer) const {
  if (Brush.Style != TBrushStyle::bsSolid) writer.WriteElement("BrushStyle", EnumToText(Brush.Style));
  if (Brush.Color != clWhite) writer.WriteElement("BrushColor", ColorToString(Brush.Color));
  if (Fill) writer.WriteElement("Fill", "True");
  if (Winding != 1) writer.WriteElement("Winding", std::to_string(Winding));
  TNgLine::WriteXMLProperties(writer);
}

void TNgShape::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgLine::LoadXMLProperty(child, options);
  if (child.IsNamed("BrushStyle")) Brush.Style = TextToEnum<TBrushStyle>(child.GetText());
  else if (child.IsNamed("BrushColor")) Brush.Color = StringToColor(child.GetText());
  else if (child.IsNamed("Fill")) Fill = TextIsTrue(child.GetText());
  else if (child.IsNamed("Winding")) Winding = StrToInt(child.GetText());
}

void TNgBox::WriteXMLProperties(TNorvXMLWriter& writer) const {
  // Written ahead of the corner sizes, without a default test.
  WriteXMLRect(writer, "BoundsRect", GetBoundsRect());
  if (cornerWidth_ != 0) writer.WriteElement("CornerWidth", NgNumberText(cornerWidth_));
  if (cornerHeight_ != 0) writer.WriteElement("CornerHeight", NgNumberText(cornerHeight_));
  if (CornerType != TNgCornerType::ctBoth) writer.WriteElement("CornerType", EnumToText(CornerType));
  TNgShape::WriteXMLProperties(writer);
}

void TNgBox::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgShape::LoadXMLProperty(child, options);
  if (child.IsNamed("BoundsRect")) SetBoundsRect(ReadXMLRect(child));
  else if (child.IsNamed("CornerWidth")) SetCornerWidth(NgTextNumber(child.GetText()));
  else if (child.IsNamed("CornerHeight")) SetCornerHeight(NgTextNumber(child.GetText()));
  else if (child.IsNamed("CornerType")) CornerType = TextToEnum<TNgCornerType>(child.GetText());
}

void TNgEllipse::WriteXMLProperties(TNorvXMLWriter& writer) const {
  WriteXMLRect(writer, "BoundsRect", GetBoundsRect());
  TNgShape::WriteXMLProperties(writer);
}

void TNgEllipse::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgShape::LoadXMLProperty(child, options);
  if (child.IsNamed("BoundsRect")) SetBoundsRect(ReadXMLRect(child));
}

void TNgPolyShape::SaveToXML(TNorvXMLWriter& writer) const {
  // A shape without children leaves no element, so an empty one nested in another is gone after
  // saving and loading.
  if (shapes_.empty()) return;
  TNgShape::SaveToXML(writer);
}

void TNgPolyShape::WriteXMLProperties(TNorvXMLWriter& writer) const {
  // Children stand directly among the shape's own properties, with no element around them. A
  // nested poly shape recurses through its own SaveToXML.
  for (const auto& child : shapes_) child->SaveToXML(writer);
  TNgShape::WriteXMLProperties(writer);
}

// The child is tried as a property and then as an object. Property names match no class in
// LoadObjectFromXML and give null there; a new property must therefore not share its name with an
// object class.
void TNgPolyShape::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgShape::LoadXMLProperty(child, options);
  // Every object kind the writer writes comes back, not only outlines.
  if (auto object = LoadObjectFromXML(child, options)) AddOwnedShape(std::move(object));
}

void TNgCorelShape::WriteXMLProperties(TNorvXMLWriter& writer) const {
  if (PointList.Count() > 0) {
    writer.StartElement("PointList");
    for (const TNgPoint& p : PointList.Items()) WriteXMLPoint(writer, "Point", p);
    writer.EndElement();
  }
  // One sibling element per segment, not wrapped as the points are, so the order of these elements
  // is the order of the segments.
  for (TNgCurveSegment s : SegmentList.Items()) writer.WriteElement("Segment", EnumToText(s));
  if (!CloseCurve) writer.WriteElement("CloseCurve", "FALSE");
  TNgShape::WriteXMLProperties(writer);
}

void TNgCorelShape::LoadXMLProperty(const TNorvXMLNode& child, const TNgXMLLoadOptions& options) {
  TNgShape::LoadXMLProperty(child, options);
  if (child.IsNamed("PointList")) {
    ForEachChild(child, [&](const TNorvXMLNode& c) {
      // Points are added to the list without clearing it first, so a second PointList extends the
      // first.
      if (c.IsNamed("Point")) PointList.Add(ReadXMLPoint(c));
    });
  } else if (child.IsNamed("Segment")) {
    int kind = TextToEnumIndex<TNgCurveSegment>(child.GetText());
    // An unknown name still adds an entry, as csUnknown, so the segments after it keep their
    // positions in the list.
    SegmentList.Add(kind < 0 ? TNgCurveSegment::csUnknown : static_cast<TNgCurveSegment>(kind));
  } else if (child.IsNamed("CloseCurve")) {
    CloseCurve = TextIsTrue(child.GetText());
  }
}

}  // namespace rv
