// Shapes, pictures and form controls of a workbook's sheets.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/excel/ExcelError.h"
#include "platform/excel/WorkbookParts.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Lists, finds and changes what is drawn on a sheet: shapes, pictures and form controls.
// DrawnObjects walks the drawing part and SheetControls the sheet's own XML, and both turn anchors
// into rectangles in points with ColumnLeft and RowTop. Shapes merges the two lists, while the
// text functions and the control setters look up one object by name. A control's state is kept in
// its properties part, in the legacy drawing and in a linked cell, so the setters write all three.
// Drawing files measure in units of 12700 to the point, so lengths are converted on the way in and
// out.
constexpr double kEmuPerPoint = 12700;
constexpr const char* kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr const char* kActiveXRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/control";

// A corner as a cell plus an offset into it. The offsets are in drawing units, not points.
struct TCellAnchorPoint {
  int Column = 0, Row = 0;  // 0-based, as the drawing writes them
  long long ColumnOffset = 0, RowOffset = 0;
};

// Reads a child that must be there and be a whole number within the bounds. Missing or empty text,
// trailing characters and values outside lo to hi all throw. A number too big for the type is held
// at the type's limit by strtoll and so fails the range check as well.
long long ChildNumber(pugi::xml_node parent, const char* local, long long lo, long long hi, const std::string& part) {
  const char* t = Child(parent, local).text().get();
  char* end = nullptr;
  const long long v = std::strtoll(t, &end, 10);
  if (!*t || *end || v < lo || v > hi) throw EExcelError("part " + part + ": " + local + " \"" + t + "\" is out of range");
  return v;
}

TCellAnchorPoint ReadAnchorPoint(pugi::xml_node n, const std::string& part) {
  TCellAnchorPoint p;
  p.Column = static_cast<int>(ChildNumber(n, "col", 0, MaxSheetColumns - 1, part));
  p.Row = static_cast<int>(ChildNumber(n, "row", 0, MaxSheetRows - 1, part));
  p.ColumnOffset = ChildNumber(n, "colOff", -(1ll << 40), 1ll << 40, part);
  p.RowOffset = ChildNumber(n, "rowOff", -(1ll << 40), 1ll << 40, part);
  return p;
}

// A missing node or attribute reads as 0 here, unlike ChildNumber, which throws.
double AttrNumber(pugi::xml_node n, const char* name) { return n.attribute(name).as_double(0); }

// The rectangle between two cell anchor points (from's corner, to's corner).
TPointRect CellAnchorRect(TWorkbook::TImpl& d, int sheet, const TCellAnchorPoint& from, const TCellAnchorPoint& to) {
  TPointRect r;
  // Anchors count columns and rows from 0, ColumnLeft and RowTop from 1, hence the added one. With
  // columns of 48 points, column 2 and an offset of 127000 give 96 + 10 = 106 points.
  r.Left = d.ColumnLeft(sheet, from.Column + 1) + from.ColumnOffset / kEmuPerPoint;
  r.Top = d.RowTop(sheet, from.Row + 1) + from.RowOffset / kEmuPerPoint;
  r.Width = d.ColumnLeft(sheet, to.Column + 1) + to.ColumnOffset / kEmuPerPoint - r.Left;
  r.Height = d.RowTop(sheet, to.Row + 1) + to.RowOffset / kEmuPerPoint - r.Top;
  return r;
}

// The name sits in a child whose own name depends on the kind of object, such as nvSpPr or
// nvPicPr, so any child that begins with "nv" and ends in "Pr" is taken. The pointer refers into
// the document and is good only while the node is there. Without such a child the name is empty.
const char* ObjectName(pugi::xml_node object) {
  for (pugi::xml_node c : object.children()) {
    const std::string_view local = LocalName(c.name());
    if (local.size() > 3 && local.substr(0, 2) == "nv" && local.substr(local.size() - 2) == "Pr")
      return Child(c, "cNvPr").attribute("name").value();
  }
  return "";
}

bool IsObject(std::string_view local) {
  return local == "sp" || local == "grpSp" || local == "pic" || local == "graphicFrame" || local == "cxnSp";
}

TShapeKind KindOf(pugi::xml_node object) {
  const std::string_view local = LocalName(object.name());
  if (local == "pic") return TShapeKind::Picture;
  if (local == "cxnSp") return TShapeKind::Connector;
  if (local == "graphicFrame") return TShapeKind::Frame;
  if (local == "grpSp") return TShapeKind::Group;
  // Tested before the geometry, because a text box commonly has a rectangular outline too and
  // would otherwise be reported as a rectangle.
  if (Child(Child(object, "nvSpPr"), "cNvSpPr").attribute("txBox").as_bool()) return TShapeKind::TextBox;
  if (std::string_view(Child(Child(object, "spPr"), "prstGeom").attribute("prst").value()) == "rect") return TShapeKind::Rectangle;
  return TShapeKind::Shape;
}

// The drawing objects of an anchor (the first choice of alternate content).
std::vector<pugi::xml_node> AnchorObjects(pugi::xml_node anchor) {
  // Alternate content holds the same drawing in several forms. Only a choice is entered and the
  // fallback is left out, so an object is not listed twice.
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c : anchor.children()) {
    const std::string_view local = LocalName(c.name());
    if (IsObject(local)) out.push_back(c);
    else if (local == "AlternateContent")
      for (pugi::xml_node inner : Child(c, "Choice").children())
        if (IsObject(LocalName(inner.name()))) out.push_back(inner);
  }
  return out;
}

// One object with its place on the sheet in points, whether it came straight from an anchor or out
// of a group.
struct TDrawnObject {
  pugi::xml_node Node;
  TPointRect Rect;
  bool InGroup = false;
};

// Items of a group in the group's frame: their child offsets map onto the
// frame through the group's child extent.
void WalkGroup(pugi::xml_node group, const TPointRect& frame, std::vector<TDrawnObject>& out) {
  // For a frame at 50 and 100 points wide, with a child offset of 1000 and a child extent of 2000,
  // the scale is 0.05. An item at 1500 that is 500 wide then starts at 50 + 500 * 0.05 = 75 and is
  // 25 points wide.
  pugi::xml_node x = Child(Child(group, "grpSpPr"), "xfrm");
  const double chX = AttrNumber(Child(x, "chOff"), "x"), chY = AttrNumber(Child(x, "chOff"), "y");
  const double chW = AttrNumber(Child(x, "chExt"), "cx"), chH = AttrNumber(Child(x, "chExt"), "cy");
  // Without a child extent there is nothing to scale by, so the items' numbers are taken as plain
  // drawing units. This also avoids a division by zero.
  const double sx = chW > 0 ? frame.Width / chW : 1 / kEmuPerPoint, sy = chH > 0 ? frame.Height / chH : 1 / kEmuPerPoint;
  for (pugi::xml_node item : group.children()) {
    if (!IsObject(LocalName(item.name()))) continue;
    const bool isGroup = LocalName(item.name()) == "grpSp";
    pugi::xml_node props = Child(item, isGroup ? "grpSpPr" : "spPr");
    if (!props) props = Child(item, "xfrm");  // a graphic frame keeps its own
    // Shapes keep their transform inside their properties, while a graphic frame has it as a
    // direct child, which props then already is.
    pugi::xml_node ix = LocalName(props.name()) == "xfrm" ? props : Child(props, "xfrm");
    TPointRect r;
    r.Left = frame.Left + (AttrNumber(Child(ix, "off"), "x") - chX) * sx;
    r.Top = frame.Top + (AttrNumber(Child(ix, "off"), "y") - chY) * sy;
    r.Width = AttrNumber(Child(ix, "ext"), "cx") * sx;
    r.Height = AttrNumber(Child(ix, "ext"), "cy") * sy;
    // A nested group's rectangle becomes the frame for its own items. The group itself is not put
    // in the list, just what it contains.
    if (isGroup) WalkGroup(item, r, out);
    else out.push_back({item, r, true});
  }
}

}  // namespace

// Returns the sheet's drawing part. If there is none, it gives an empty name, or with create makes
// an empty drawing and ties it to the sheet.
std::string TWorkbook::TImpl::DrawingPart(int sheet, bool create) {
  const std::string& part = Sheets.at(static_cast<std::size_t>(sheet)).Part;
  // A drawing may so far exist only as a loaded document, so both the package and the documents
  // are asked before a relation counts as usable.
  for (const TRelation& r : Relations(part))
    if (r.Type == rel::kDrawing && !r.External && (Package.Has(r.Target) || Docs.count(r.Target))) return r.Target;
  if (!create) return {};
  const std::string drawing = FreePartName("xl/drawings/drawing", ".xml");
  PutDoc(drawing,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><xdr:wsDr "
         "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>",
         kDrawingType);
  // The empty drawing goes into the package at once, so checks that ask the package for this name
  // find it from now on.
  Package.Put(drawing, WritePart(Doc(drawing)));
  const std::string rid = AddRelation(part, rel::kDrawing, drawing);
  pugi::xml_node root = SheetRoot(sheet);
  // The id attribute below uses the r prefix, which must be declared or the sheet would not be
  // valid XML. Both the relation and the drawing element that carries its id are needed for the
  // sheet to show the drawing.
  if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = rel::kRelNs;
  SheetChild(root, "drawing", true).append_attribute("r:id") = rid.c_str();
  Touch(part);
  return drawing;
}

namespace {

// Everything drawn on a sheet with its geometry, groups entered.
std::vector<TDrawnObject> DrawnObjects(TWorkbook::TImpl& d, int sheet) {
  // The objects come in document order, and a sheet without a drawing gives an empty list. An
  // anchor's rectangle applies to each object in it; a group spreads it over its items through
  // WalkGroup.
  std::vector<TDrawnObject> out;
  const std::string part = d.DrawingPart(sheet, false);
  if (part.empty()) return out;
  for (pugi::xml_node anchor : d.Doc(part).document_element().children()) {
    const std::string_view kind = LocalName(anchor.name());
    TPointRect r;
    if (kind == "twoCellAnchor") {
      r = CellAnchorRect(d, sheet, ReadAnchorPoint(Child(anchor, "from"), part), ReadAnchorPoint(Child(anchor, "to"), part));
    } else if (kind == "oneCellAnchor") {
      const TCellAnchorPoint from = ReadAnchorPoint(Child(anchor, "from"), part);
      // Passing the same corner twice yields the position with no size; the size is then taken
      // from the anchor's own extent.
      r = CellAnchorRect(d, sheet, from, from);
      r.Width = AttrNumber(Child(anchor, "ext"), "cx") / kEmuPerPoint;
      r.Height = AttrNumber(Child(anchor, "ext"), "cy") / kEmuPerPoint;
    } else if (kind == "absoluteAnchor") {
      r.Left = AttrNumber(Child(anchor, "pos"), "x") / kEmuPerPoint;
      r.Top = AttrNumber(Child(anchor, "pos"), "y") / kEmuPerPoint;
      r.Width = AttrNumber(Child(anchor, "ext"), "cx") / kEmuPerPoint;
      r.Height = AttrNumber(Child(anchor, "ext"), "cy") / kEmuPerPoint;
    } else {
      // Other children of the drawing root have no known geometry and are passed over.
      continue;
    }
    for (pugi::xml_node object : AnchorObjects(anchor)) {
      if (LocalName(object.name()) == "grpSp") WalkGroup(object, r, out);
      else out.push_back({object, r, false});
    }
  }
  return out;
}

// The first object with the name wins, items of groups included, and a null node means there is
// none. The sheet's rectangles are worked out on the way, so a bad anchor throws here too.
pugi::xml_node FindShape(TWorkbook::TImpl& d, int sheet, std::string_view name) {
  for (const TDrawnObject& o : DrawnObjects(d, sheet))
    if (SameText(PartTextTo1252(ObjectName(o.Node)), name)) return o.Node;
  return {};
}

// A control as found in the sheet, with what its setters need later: the node, for its shape id,
// and the part that stores its state. An empty PropsPart marks a control whose state this code
// does not change.
struct TSheetControl {
  pugi::xml_node Control;  // the sheet's <control>
  std::string PropsPart;   // "" for ActiveX
  TControlInfo Info;
};

TControlType TypeOf(std::string_view objectType) {
  if (SameText(objectType, "CheckBox")) return TControlType::CheckBox;
  if (SameText(objectType, "Radio")) return TControlType::OptionButton;
  if (SameText(objectType, "Drop")) return TControlType::DropDown;
  if (SameText(objectType, "List")) return TControlType::ListBox;
  if (SameText(objectType, "Button")) return TControlType::Button;
  if (SameText(objectType, "GBox")) return TControlType::GroupBox;
  return TControlType::Other;
}

// Edges that touch count as inside, so a button exactly as large as its box still belongs to it.
bool Encloses(const TPointRect& outer, const TPointRect& inner) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Left + inner.Width <= outer.Left + outer.Width &&
         inner.Top + inner.Height <= outer.Top + outer.Height;
}

// Where a sheet has group boxes, the program groups option buttons by
// them: the buttons lying wholly inside a box (the smallest one when boxes
// nest) form its group, and the buttons outside every box form one group of
// the sheet.  Without boxes, groups follow the firstButton marks.  Groups
// are numbered in the order their first button comes.
void GroupByBoxes(std::vector<TSheetControl>& controls) {
  // The pointers refer into controls, which must therefore not grow or move while they are in use.
  std::vector<const TSheetControl*> boxes;
  for (const TSheetControl& c : controls)
    if (c.Info.Type == TControlType::GroupBox) boxes.push_back(&c);
  // Without boxes the group numbers already set by SheetControls stay as they are.
  if (boxes.empty()) return;
  std::map<const TSheetControl*, int> numbers;  // nullptr: the sheet's own group
  for (TSheetControl& c : controls) {
    if (c.Info.Type != TControlType::OptionButton) continue;
    const TSheetControl* box = nullptr;
    // Keeps the smallest box around the button by area. Of two equal boxes the earlier stays, and
    // a button outside all of them leaves box null, which stands for the sheet's own group.
    for (const TSheetControl* b : boxes)
      if (Encloses(b->Info.Rect, c.Info.Rect) &&
          (!box || b->Info.Rect.Width * b->Info.Rect.Height < box->Info.Rect.Width * box->Info.Rect.Height))
        box = b;
    // A box gets the next number when its first button is met, and later buttons find that entry.
    // If the buttons lie in box A, outside, and in A again, their groups are 1, 2 and 1.
    const auto [at, fresh] = numbers.emplace(box, static_cast<int>(numbers.size()) + 1);
    c.Info.Group = at->second;
  }
}

// Walks the sheet for control elements, follows each one's relation to its properties part and
// reads type, state and linked ranges from there. The list keeps the order of the sheet, on which
// both the group numbers and the button numbers in a group depend.
std::vector<TSheetControl> SheetControls(TWorkbook::TImpl& d, int sheet) {
  std::vector<TSheetControl> out;
  const std::string& part = d.Sheets.at(static_cast<std::size_t>(sheet)).Part;
  const std::vector<TRelation> rels = d.Relations(part);
  int group = 0;
  std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
    for (pugi::xml_node c : n.children()) {
      const std::string_view local = LocalName(c.name());
      if (local == "sheetData") continue;
      if (local != "control") {
        // Controls may be wrapped in alternate content. Just these wrappers are entered, so a
        // fallback copy of a control is not listed a second time.
        if (local == "controls" || local == "AlternateContent" || local == "Choice") walk(c);
        continue;
      }
      TSheetControl sc;
      sc.Control = c;
      sc.Info.Name = PartTextTo1252(c.attribute("name").value());
      const std::string id = Attr(c, "id").value();
      const auto r = std::find_if(rels.begin(), rels.end(), [&](const TRelation& x) { return x.Id == id; });
      if (r != rels.end() && r->Type == rel::kCtrlProp && !r->External && d.Package.Has(r->Target)) {
        sc.PropsPart = r->Target;
        pugi::xml_node pr = d.Doc(r->Target).document_element();
        sc.Info.Type = TypeOf(pr.attribute("objectType").value());
        sc.Info.Checked = SameText(pr.attribute("checked").value(), "Checked");
        // The selection is held between 0 and 16777216, so the cast to int cannot overflow
        // whatever the part says.
        sc.Info.Selected = static_cast<int>(std::clamp<long long>(pr.attribute("sel").as_llong(0), 0, 1 << 24));
        sc.Info.FillRange = PartTextTo1252(pr.attribute("fmlaRange").value());
        sc.Info.LinkedCell = PartTextTo1252(pr.attribute("fmlaLink").value());
        if (sc.Info.Type == TControlType::OptionButton) {
          // The first button opens group 1 even if it is not marked, so no button is left with
          // group 0. Buttons marked yes, no, yes get the groups 1, 1 and 2.
          if (group == 0 || pr.attribute("firstButton").as_bool()) ++group;
          sc.Info.Group = group;
        }
      } else {
        sc.Info.Type = r != rels.end() && r->Type == kActiveXRel ? TControlType::ActiveX : TControlType::Other;
      }
      // The anchor gives the control's place. Without one, the rectangle keeps its default.
      pugi::xml_node anchor = Child(Child(c, "controlPr"), "anchor");
      if (anchor)
        sc.Info.Rect = CellAnchorRect(d, sheet, ReadAnchorPoint(Child(anchor, "from"), part), ReadAnchorPoint(Child(anchor, "to"), part));
      out.push_back(std::move(sc));
    }
  };
  walk(d.SheetRoot(sheet));
  // This has to wait until all controls are read, since a box may come after the buttons that lie
  // in it.
  GroupByBoxes(out);
  return out;
}

// Returns a copy of the control, or throws with the reason, so callers need no check for a missing
// one. What it returns has a properties part that can be written. The first control of that name
// decides, even if it is of an unsupported kind.
TSheetControl FindControl(TWorkbook::TImpl& d, int sheet, std::string_view name) {
  for (TSheetControl& c : SheetControls(d, sheet))
    if (SameText(c.Info.Name, name)) {
      if (c.Info.Type == TControlType::ActiveX)
        throw EExcelError("control \"" + c.Info.Name + "\" is an ActiveX control: filling it is not supported");
      if (c.PropsPart.empty()) throw EExcelError("control \"" + c.Info.Name + "\" has no form control properties: not supported");
      return c;
    }
  throw EExcelError("sheet " + std::to_string(sheet + 1) + " has no form control named \"" + std::string(name) + "\"");
}

}  // namespace

std::vector<TShapeInfo> TWorkbook::Shapes(int sheet) {
  d_->CheckSheet(sheet);
  std::vector<TShapeInfo> out;
  const std::vector<TSheetControl> controls = SheetControls(*d_, sheet);
  // A drawn object is left out when its name equals that of a control. The controls follow after
  // the shapes in the result.
  const auto isControl = [&](const std::string& name) {
    return std::any_of(controls.begin(), controls.end(), [&](const TSheetControl& c) { return SameText(c.Info.Name, name); });
  };
  for (const TDrawnObject& o : DrawnObjects(*d_, sheet)) {
    TShapeInfo s{PartTextTo1252(ObjectName(o.Node)), KindOf(o.Node), o.Rect, o.InGroup};
    // A form control's stand-in shape is listed once, as the control.
    if (!isControl(s.Name)) out.push_back(std::move(s));
  }
  for (const TSheetControl& c : controls) out.push_back({c.Info.Name, TShapeKind::Control, c.Info.Rect, false});
  return out;
}

// Searches in the order of Shapes, so a drawn shape is found before a control with the same
// rectangle. An empty result means no match, or a match that has no name.
std::string TWorkbook::FindShapeByRect(int sheet, const TPointRect& rect) {
  for (const TShapeInfo& s : Shapes(sheet))
    if (s.Rect == rect) return s.Name;
  return {};
}

// Replaces all text of a shape with one paragraph per line. Returns false, with nothing changed,
// if there is no such object or it is of a kind other than "sp", such as a picture.
bool TWorkbook::SetShapeText(int sheet, std::string_view name, std::string_view text) {
  d_->CheckSheet(sheet);
  pugi::xml_node shape = FindShape(*d_, sheet, name);
  if (!shape || LocalName(shape.name()) != "sp") return false;
  const std::string xdr = PrefixOf(shape);
  pugi::xml_node body = Child(shape, "txBody");
  if (!body) {
    body = shape.append_child((xdr + "txBody").c_str());
    body.append_child("a:bodyPr");
    body.append_child("a:lstStyle");
  }
  // The first paragraph's and run's formatting carry over to every line.
  pugi::xml_document keep;
  pugi::xml_node firstP = Child(body, "p");
  const std::string a = firstP ? PrefixOf(firstP) : "a:";
  // The old paragraphs are removed below, which would destroy these nodes, so copies are kept in a
  // document of their own. Copying a missing node gives a null one, which the checks further down
  // skip.
  pugi::xml_node pPr = keep.append_copy(Child(firstP, "pPr"));
  pugi::xml_node rPr = Child(Child(firstP, "r"), "rPr");
  // A paragraph without a run can still carry formatting for its end, which then serves for the
  // new runs. It is renamed when it is copied into them.
  if (!rPr) rPr = Child(firstP, "endParaRPr");
  pugi::xml_node runProps = keep.append_copy(rPr);
  for (pugi::xml_node p = Child(body, "p"); p; p = Child(body, "p")) body.remove_child(p);
  std::string utf8 = ShapeTextToPart(text);
  // Drops the carriage return of each pair, so that only the line feed splits lines.
  for (std::size_t at; (at = utf8.find("\r\n")) != std::string::npos;) utf8.erase(at, 1);
  std::size_t start = 0;
  // The body runs at least once, so an empty text still leaves one empty paragraph. Since start
  // may equal the size, a final line break counts too: "a\n" gives a paragraph with "a" and an
  // empty one.
  do {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    pugi::xml_node p = body.append_child((a + "p").c_str());
    if (pPr) p.append_copy(pPr);
    // An empty line becomes a paragraph without a run.
    if (end > start) {
      pugi::xml_node r = p.append_child((a + "r").c_str());
      if (runProps) r.append_copy(runProps).set_name((a + "rPr").c_str());
      r.append_child((a + "t").c_str()).text().set(utf8.substr(start, end - start).c_str());
    }
    start = end + 1;
  } while (start <= utf8.size());
  d_->Touch(d_->DrawingPart(sheet, false));
  return true;
}

// Joins the paragraphs with line feeds, and within each the text of runs and fields. A missing
// shape reads as empty text, the same as a shape that has none.
std::string TWorkbook::ShapeText(int sheet, std::string_view name) {
  d_->CheckSheet(sheet);
  pugi::xml_node shape = FindShape(*d_, sheet, name);
  std::string out;
  bool first = true;
  for (pugi::xml_node p : Child(shape, "txBody").children()) {
    if (LocalName(p.name()) != "p") continue;
    if (!first) out += '\n';
    first = false;
    for (pugi::xml_node r : p.children())
      if (LocalName(r.name()) == "r" || LocalName(r.name()) == "fld") out += Child(r, "t").text().get();
  }
  return PartTextTo1252(out);
}

// Stores the image, makes sure its type is declared, links it to the drawing and anchors it
// between two cells. The arguments are checked before anything is written. The new picture's name
// is returned and can be used to find it again.
std::string TWorkbook::AddPicture(int sheet, const std::string& jpeg, const TPointRect& at) {
  d_->CheckSheet(sheet);
  if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8)
    throw EExcelError("the picture is not a JPEG image");
  if (!(at.Width > 0 && at.Height > 0 && at.Left >= 0 && at.Top >= 0)) throw EExcelError("a picture needs a position and a size");
  const std::string drawing = d_->DrawingPart(sheet, true);
  const std::string media = d_->FreePartName("xl/media/image", ".jpeg");
  d_->Package.Put(media, jpeg);
  // The package must state a type for each part. A default for the extension is added only if the
  // new name does not already resolve to JPEG.
  if (d_->ContentType(media) != "image/jpeg") {
    pugi::xml_node types = d_->Doc("[Content_Types].xml").document_element();
    pugi::xml_node def = types.prepend_child("Default");
    def.append_attribute("Extension") = "jpeg";
    def.append_attribute("ContentType") = "image/jpeg";
    d_->Touch("[Content_Types].xml");
  }
  const std::string rid = d_->AddRelation(drawing, rel::kImage, media);
  pugi::xml_node root = d_->Doc(drawing).document_element();
  if (!root.attribute("xmlns:a")) root.append_attribute("xmlns:a") = "http://schemas.openxmlformats.org/drawingml/2006/main";
  if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = rel::kRelNs;
  // Object ids should be unique in a drawing, so the highest one is sought at any depth, groups
  // included. The name uses the same number: with a highest id of 7 the picture is called "Picture
  // 8", however many pictures there are.
  int maxId = 0;
  for (pugi::xpath_node n : root.select_nodes("//*[local-name()='cNvPr']")) maxId = std::max(maxId, n.node().attribute("id").as_int());
  const std::string name = "Picture " + std::to_string(maxId + 1);
  const std::string x = PrefixOf(root);
  pugi::xml_node anchor = root.append_child((x + "twoCellAnchor").c_str());
  // With this setting the picture moves with its first cell but keeps its size when rows or
  // columns are resized.
  anchor.append_attribute("editAs") = "oneCell";
  // Turns a position in points into a cell and an offset, the reverse of CellAnchorRect. With
  // columns of 48 points, 100 falls in column 3, which starts at 96: the drawing gets column 2,
  // counted from 0, and an offset of 4 * 12700 = 50800.
  const auto point = [&](const char* local, double px, double py) {
    double ox = 0, oy = 0;
    const int col = d_->ColumnAt(sheet, px, ox), row = d_->RowAt(sheet, py, oy);
    pugi::xml_node n = anchor.append_child((x + local).c_str());
    n.append_child((x + "col").c_str()).text().set(col - 1);
    n.append_child((x + "colOff").c_str()).text().set(std::llround(ox * kEmuPerPoint));
    n.append_child((x + "row").c_str()).text().set(row - 1);
    n.append_child((x + "rowOff").c_str()).text().set(std::llround(oy * kEmuPerPoint));
  };
  point("from", at.Left, at.Top);
  point("to", at.Left + at.Width, at.Top + at.Height);
  pugi::xml_node pic = anchor.append_child((x + "pic").c_str());
  pugi::xml_node nv = pic.append_child((x + "nvPicPr").c_str());
  pugi::xml_node c = nv.append_child((x + "cNvPr").c_str());
  c.append_attribute("id") = maxId + 1;
  c.append_attribute("name") = name.c_str();
  nv.append_child((x + "cNvPicPr").c_str()).append_child("a:picLocks").append_attribute("noChangeAspect") = 1;
  pugi::xml_node fill = pic.append_child((x + "blipFill").c_str());
  fill.append_child("a:blip").append_attribute("r:embed") = rid.c_str();
  fill.append_child("a:stretch").append_child("a:fillRect");
  pugi::xml_node sp = pic.append_child((x + "spPr").c_str());
  // Repeats the position and size in drawing units from the sheet's corner, next to the cell
  // anchor.
  pugi::xml_node xfrm = sp.append_child("a:xfrm");
  pugi::xml_node off = xfrm.append_child("a:off");
  off.append_attribute("x") = std::llround(at.Left * kEmuPerPoint);
  off.append_attribute("y") = std::llround(at.Top * kEmuPerPoint);
  pugi::xml_node ext = xfrm.append_child("a:ext");
  ext.append_attribute("cx") = std::llround(at.Width * kEmuPerPoint);
  ext.append_attribute("cy") = std::llround(at.Height * kEmuPerPoint);
  pugi::xml_node geom = sp.append_child("a:prstGeom");
  geom.append_attribute("prst") = "rect";
  geom.append_child("a:avLst");
  // The drawing format demands this element at the end of an anchor, even when it is empty.
  anchor.append_child((x + "clientData").c_str());
  d_->Touch(drawing);
  return name;
}

std::vector<TControlInfo> TWorkbook::Controls(int sheet) {
  d_->CheckSheet(sheet);
  std::vector<TControlInfo> out;
  for (TSheetControl& c : SheetControls(*d_, sheet)) out.push_back(std::move(c.Info));
  return out;
}

namespace {

constexpr const char* kVmlRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";

// Older readers take a form control's state from the legacy drawing: its
// shape there (o:spid "_x0000_s<shapeId>") gets the same state.  A legacy
// drawing that is not well-formed XML is left as it is.
void SyncLegacyState(TWorkbook::TImpl& d, int sheet, const TSheetControl& c, const char* element, const std::string* value) {
  // A null value removes the state element from the shape's client data; any other value sets it,
  // adding the element if needed. Shapes without client data are left alone.
  const std::string spid = std::string("_x0000_s") + c.Control.attribute("shapeId").value();
  for (const TRelation& r : d.Relations(d.Sheets.at(static_cast<std::size_t>(sheet)).Part)) {
    if (r.Type != kVmlRel || r.External || !d.Package.Has(r.Target)) continue;
    pugi::xml_document* vml = nullptr;
    try {
      vml = &d.Doc(r.Target);
    } catch (const EExcelError&) {
      // Failing to read the legacy drawing must not stop the change, as the control's properties
      // part has been updated by then.
      continue;
    }
    for (pugi::xml_node shape : vml->document_element().children()) {
      if (LocalName(shape.name()) != "shape" ||
          (spid != shape.attribute("o:spid").value() && spid != shape.attribute("id").value()))
        continue;
      pugi::xml_node data = Child(shape, "ClientData");
      if (!data) continue;
      pugi::xml_node node = Child(data, element);
      if (!value) {
        if (node) data.remove_child(node);
      } else {
        if (!node) node = data.append_child((PrefixOf(data) + element).c_str());
        node.text().set(value->c_str());
      }
      d.Touch(r.Target);
    }
  }
}

// Writes a control's state to the cell it is linked to, as the program does.
void WriteLinkedCell(TWorkbook& wb, int sheet, const std::string& link, const std::string& entry) {
  if (link.empty()) return;
  // A link that does not resolve is ignored. Of a larger range only the first cell is written, and
  // the entry is read as if it had been typed there.
  if (auto r = wb.ResolveRange(link, sheet)) wb.SetCellEntry(r->Sheet, r->First.Row, r->First.Column, entry);
}

}  // namespace

// Sets the control's own state first, then that of the rest of its group, and last the linked
// cell. A check box has no group, so its part ends after its own link.
void TWorkbook::SetControlChecked(int sheet, std::string_view name, bool checked) {
  d_->CheckSheet(sheet);
  const TSheetControl target = FindControl(*d_, sheet, name);
  if (target.Info.Type != TControlType::CheckBox && target.Info.Type != TControlType::OptionButton)
    throw EExcelError("control \"" + target.Info.Name + "\" is neither a check box nor an option button");
  const auto set = [&](const TSheetControl& c, bool on) {
    pugi::xml_node pr = d_->Doc(c.PropsPart).document_element();
    // Off is expressed by the absence of the attribute, in the properties part as well as in the
    // legacy drawing, where a null value removes the element.
    if (on) SetAttr(pr, "checked", "Checked");
    else pr.remove_attribute("checked");
    d_->Touch(c.PropsPart);
    const std::string one = "1";
    SyncLegacyState(*d_, sheet, c, "Checked", on ? &one : nullptr);
  };
  set(target, checked);
  if (target.Info.Type == TControlType::CheckBox) {
    WriteLinkedCell(*this, sheet, target.Info.LinkedCell, checked ? "TRUE" : "FALSE");
    return;
  }
  // Option buttons: one of a group is on; the link holds its number.
  int number = 0, index = 0;
  std::string link = target.Info.LinkedCell;
  // Goes through the target's group in sheet order, counting buttons from 1 and switching off the
  // others that are on. If the second of three is checked, the first and third are cleared and the
  // linked cell gets 2.
  for (const TSheetControl& c : SheetControls(*d_, sheet)) {
    if (c.Info.Type != TControlType::OptionButton || c.Info.Group != target.Info.Group) continue;
    ++index;
    // The link may be stored with just one button of the group, so the first one found serves if
    // the target has none.
    if (link.empty()) link = c.Info.LinkedCell;
    if (SameText(c.Info.Name, target.Info.Name)) number = checked ? index : 0;
    else if (checked && c.Info.Checked) set(c, false);
  }
  WriteLinkedCell(*this, sheet, link, std::to_string(number));
}

void TWorkbook::SetControlSelected(int sheet, std::string_view name, int index) {
  d_->CheckSheet(sheet);
  const TSheetControl c = FindControl(*d_, sheet, name);
  if (c.Info.Type != TControlType::DropDown && c.Info.Type != TControlType::ListBox)
    throw EExcelError("control \"" + c.Info.Name + "\" is not a drop-down or list");
  // A count of -1 means that the fill range does not resolve; the upper bound is then not checked.
  int count = -1;
  if (auto r = ResolveRange(c.Info.FillRange, sheet)) count = r->Last.Row - r->First.Row + 1;
  // Items count from 1, and 0 stands for no selection. A list filled from rows 3 to 7 has 5 items,
  // so 0 to 5 are accepted and 6 throws, before anything is written.
  if (index < 0 || (count >= 0 && index > count))
    throw EExcelError("control \"" + c.Info.Name + "\" has no item " + std::to_string(index));
  pugi::xml_node pr = d_->Doc(c.PropsPart).document_element();
  SetAttr(pr, "sel", std::to_string(index));
  d_->Touch(c.PropsPart);
  const std::string sel = std::to_string(index);
  SyncLegacyState(*d_, sheet, c, "Sel", &sel);
  WriteLinkedCell(*this, sheet, c.Info.LinkedCell, std::to_string(index));
}

}  // namespace rv
