// The XML forms of objects and documents as sheet files carry them, checked
// with xmllint on saved files and by reading them back.
#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgText.h"
#include "core/pagemodel/NgXmlForms.h"
#include "platform/text/ConvertError.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// What the command printed, its errors included.
std::string RunCommand(const std::string& command, int* rc = nullptr) {
  // The test:: qualifier is needed: without it the name would find this function and call it
  // again.
  const auto r = test::RunCommand(command + " 2>&1");
  if (rc) *rc = r.exitCode;
  return r.output;
}

// GoogleTest builds a new fixture for every test, so each one starts with its own folder and with
// the counter at 0. The helpers form a round trip: Save writes a document and has xmllint parse
// it, XPath and Raw look at the file, and Load or Reload reads it back into a second document.
class XmlForms : public ::testing::Test {
protected:
  test::TempFolder folder{"pagemodel_xml_"};
  // Initialised from folder, so it has to be declared after it.
  const fs::path dir = folder.path();
  // Shared by Save and OneObjectDocument, so file names within a test never repeat: doc1.xml may
  // be followed by hand2.xml.
  int saved = 0;

  // Saves the document and checks that it is well-formed XML.
  std::string Save(const TNgGraphicsDocument& doc) {
    TNorvXMLWriter writer;
    writer.Indent = 2;
    doc.SaveToXML(writer);
    std::string path = (dir / ("doc" + std::to_string(++saved) + ".xml")).string();
    writer.SaveToFile(path);
    test::AddFuzzSeed("pagemodel", Raw(path));
    int rc = 0;
    // With --noout xmllint parses the file and prints nothing but errors. The single quotes keep
    // the path one word for the shell.
    std::string out = RunCommand("xmllint --noout '" + path + "'", &rc);
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(rc, 0) << out;
    return path;
  }

  // The expression goes to the shell inside single quotes, so it must not hold one itself; string
  // literals in it use double quotes. A single newline at the end of the output is dropped so that
  // results compare with plain strings.
  static std::string XPath(const std::string& path, const std::string& expr) {
    std::string out = RunCommand("xmllint --xpath '" + expr + "' '" + path + "'");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Opened in binary mode so that carriage returns reach the checks exactly as they were written.
  static std::string Raw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Clears the document's pages before reading, so a test may load into the same document
  // repeatedly. The ASSERT leaves this function alone; the calling test goes on. Exceptions from
  // parsing or loading pass through, which the EXPECT_THROW checks rely on.
  static void Load(const std::string& path, TNgGraphicsDocument& doc,
                   const TNgXMLLoadOptions& options = {}) {
    TNorvXMLReader reader;
    // Has to be set before ParseFile, since the load below works on the DOM tree.
    reader.BuildDom = true;
    reader.ParseFile(path);
    const TNorvXMLNode* root = reader.Dom().DocumentElement();
    ASSERT_NE(root, nullptr);
    doc.LoadFromXML(*root, true, options);
  }

  // One page, one layer holding object; saved and read back.
  std::string SaveOne(std::unique_ptr<TNgGraphicsObject> object) {
    // The object is moved into the layer, so the caller's pointer is empty afterwards and checks
    // have to use the reloaded copy.
    TNgGraphicsDocument doc;
    TNgGraphicsPage& page = doc.GetPage(doc.AddPage());
    page.GetLayer(page.AddLayer("Layer")).Add(std::move(object));
    return Save(doc);
  }
  // The reference returned points into doc, so the caller supplies the document and must keep it
  // alive, and not load it again, while using the object. It expects exactly one page and one
  // object in the first layer.
  TNgGraphicsObject& Reload(const std::string& path, TNgGraphicsDocument& doc,
                            const TNgXMLLoadOptions& options = {}) {
    Load(path, doc, options);
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(doc.GetPage(0).GetLayer(0).Count(), 1);
    return doc.GetPage(0).GetLayer(0).GetItem(0);
  }
  // A document of exactly the given XML text.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // objectXml goes in unescaped and unchecked, so a test can pass several objects, unknown
  // elements or bad values. The layer is visible and editable, and the page has both its sizes, so
  // a load error comes from the object text.
  std::string OneObjectDocument(const std::string& objectXml) {
    return WriteFile("hand" + std::to_string(++saved) + ".xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TNgGraphicsDocument>"
                     "<TNgGraphicsPage Width=\"8.5\" Height=\"11\">"
                     "<TNgGraphicsList Name=\"L\" Visible=\"True\" Editable=\"True\">" +
                         objectXml + "</TNgGraphicsList></TNgGraphicsPage></TNgGraphicsDocument>");
  }
};

// The absolute path of the box in a saved document; tests copy it into a std::string so that it
// can be joined with +.
const char* kBox = "/TNgGraphicsDocument/TNgGraphicsPage/TNgGraphicsList/TNgBox";

TEST_F(XmlForms, BoxChildrenOnlyWhereTheyDiffer) {
  auto box = std::make_unique<TNgBox>();
  // Opposite corners in reverse order. The box sorts them, so the file holds 1,1,2,3 for left,
  // top, right and bottom.
  box->SetBoundsRect(MakeRect(2, 3, 1, 1));
  box->Fill = true;
  box->Brush.Color = clRed;
  box->SetPenStyle(TPenStyle::psClear);
  std::string path = SaveOne(std::move(box));
  std::string b = kBox;
  EXPECT_EQ(XPath(path, "string(" + b + "/BoundsRect/@Type)"), "TNgRect");
  EXPECT_EQ(XPath(path, "concat(" + b + "/BoundsRect/Left,\",\"," + b + "/BoundsRect/Top,\",\"," + b +
                            "/BoundsRect/Right,\",\"," + b + "/BoundsRect/Bottom)"),
            "1,1,2,3");
  EXPECT_EQ(XPath(path, "string(" + b + "/BrushColor)"), "clRed");
  EXPECT_EQ(XPath(path, "string(" + b + "/Fill)"), "True");
  EXPECT_EQ(XPath(path, "string(" + b + "/NgPenStyle/PenStyle)"), "psClear");
  // The union selects whichever of these children exist, so a count of 0 proves that none of the
  // properties left at their defaults was written.
  EXPECT_EQ(XPath(path, "count(" + b + "/PenSize|" + b + "/PenColor|" + b + "/CornerWidth|" + b +
                            "/BrushStyle|" + b + "/Winding|" + b + "/Transform|" + b + "/Smoothing)"),
            "0");
  // The most derived class's children come first.
  EXPECT_EQ(XPath(path, "name(" + b + "/*[1])"), "BoundsRect");
  EXPECT_EQ(XPath(path, "name(" + b + "/*[last()])"), "NgPenStyle");

  TNgGraphicsDocument doc;
  // A cast to a reference throws std::bad_cast when the reader built another class, which fails
  // the test at once.
  auto& back = dynamic_cast<TNgBox&>(Reload(path, doc));
  EXPECT_DOUBLE_EQ(back.Right, 2);
  EXPECT_EQ(back.Brush.Color, clRed);
  EXPECT_TRUE(back.Fill);
  EXPECT_EQ(back.PenStyle(), TPenStyle::psClear);
  // No PenSize element was written, so this is the default of a new box.
  EXPECT_DOUBLE_EQ(back.PenSize, -1);
}

// Gives most properties a value other than the default, so each must be written and read. Some are
// changed on purpose: a corner width of 1.5 is limited to 1 and a height of -0.2 to 0, and
// coordinates are rounded to three decimals, 1.23456 becoming 1.235.
TEST_F(XmlForms, EveryPropertyRoundTrips) {
  auto box = std::make_unique<TNgBox>(1.23456, 0, 8.5, 1);
  box->SetCornerWidth(1.5);
  box->SetCornerHeight(-0.2);
  box->CornerType = TNgCornerType::ctWidth;
  box->Brush.Style = TBrushStyle::bsDiagCross;
  box->Winding = 0;
  box->PenSize = 0.015;
  box->PenColor = 0x123456;
  box->Pen.Style = TPenStyle::psDash;
  // The pairs are dash and gap; the file lists them in one row, giving 3,1.5,1,1.
  box->Pen.AddPair(3, 1.5);
  box->Pen.AddPair(1, 1);
  box->Smoothing = true;
  box->ObjTransform.Rotation = 45;
  box->ObjTransform.ScaleY = 2;
  std::string path = SaveOne(std::move(box));
  std::string b = kBox;
  EXPECT_EQ(XPath(path, "string(" + b + "/BoundsRect/Left)"), "1.235");
  EXPECT_EQ(XPath(path, "string(" + b + "/CornerWidth)"), "1");
  // The height was limited to 0, its default, so it has no element.
  EXPECT_EQ(XPath(path, "count(" + b + "/CornerHeight)"), "0");
  EXPECT_EQ(XPath(path, "string(" + b + "/NgPenStyle/PenPattern)"), "3,1.5,1,1");
  // A colour without a name is written as $ and eight hexadecimal digits, whereas clRed goes out
  // by name.
  EXPECT_EQ(XPath(path, "string(" + b + "/PenColor)"), "$00123456");
  EXPECT_EQ(XPath(path, "string(" + b + "/Smoothing)"), "TRUE");
  // Rotation and ScaleY are the two written; ScaleX stayed at 1 and is left out, yet reads back as
  // 1.
  EXPECT_EQ(XPath(path, "count(" + b + "/Transform/*)"), "2");

  TNgGraphicsDocument doc;
  auto& back = dynamic_cast<TNgBox&>(Reload(path, doc));
  EXPECT_DOUBLE_EQ(back.Left, 1.235);
  EXPECT_DOUBLE_EQ(back.CornerWidth(), 1);
  EXPECT_DOUBLE_EQ(back.CornerHeight(), 0);
  EXPECT_EQ(back.CornerType, TNgCornerType::ctWidth);
  EXPECT_EQ(back.Brush.Style, TBrushStyle::bsDiagCross);
  EXPECT_EQ(back.Winding, 0);
  EXPECT_DOUBLE_EQ(back.PenSize, 0.015);
  EXPECT_EQ(back.PenColor, 0x123456);
  ASSERT_EQ(back.Pen.Pattern.size(), 2u);
  EXPECT_DOUBLE_EQ(back.Pen.Pattern[0].Gap, 1.5);
  EXPECT_TRUE(back.Smoothing);
  EXPECT_DOUBLE_EQ(back.ObjTransform.Rotation, 45);
  EXPECT_DOUBLE_EQ(back.ObjTransform.ScaleY, 2);
  EXPECT_DOUBLE_EQ(back.ObjTransform.ScaleX, 1);
}

TEST_F(XmlForms, PagesDocumentsAndGrid) {
  TNgGraphicsDocument doc;
  doc.AddPage();
  // The reference is taken after the last AddPage, so no later page is added while it is in use.
  TNgGraphicsPage& hidden = doc.GetPage(doc.AddPage());
  hidden.DoNotSave = true;
  hidden.Width = 4;
  std::string path = Save(doc);
  // A new document has a grid of 0 and writes it. That differs from 0.2, the value assumed when
  // the attributes are absent, so leaving it out would change it on reading.
  EXPECT_EQ(XPath(path, "string(/TNgGraphicsDocument/@grid-width)"), "0");
  EXPECT_EQ(XPath(path, "string(/TNgGraphicsDocument/@grid-height)"), "0");
  EXPECT_EQ(XPath(path, "count(//TNgGraphicsPage)"), "1");
  EXPECT_EQ(XPath(path, "concat(//TNgGraphicsPage/@Width,\"x\",//TNgGraphicsPage/@Height)"), "8.5x11");

  // Written on its own with force.
  TNorvXMLWriter writer;
  // Force overrides DoNotSave; without it the same page writes nothing at all.
  hidden.SaveToXML(writer, true);
  std::string page = writer.GetXMLBody();
  EXPECT_NE(page.find("<TNgGraphicsPage Width=\"4\" Height=\"11\">"), std::string::npos) << page;
  TNorvXMLWriter none;
  hidden.SaveToXML(none, false);
  EXPECT_EQ(none.GetXMLBody(), "");

  // A document read without grid attributes has the 0.2 grid and writes none.
  std::string bare = WriteFile("bare.xml", "<TNgGraphicsDocument><TNgGraphicsPage Width=\"8,5\" "
                                           "Height=\"14\"/></TNgGraphicsDocument>");
  TNgGraphicsDocument read;
  Load(bare, read);
  EXPECT_DOUBLE_EQ(read.GridWidth, 0.2);
  ASSERT_EQ(read.PageCount(), 1);
  EXPECT_DOUBLE_EQ(read.GetPage(0).Width, 8.5);  // old files may hold a comma
  std::string again = Save(read);
  EXPECT_EQ(XPath(again, "count(/TNgGraphicsDocument/@*)"), "0");

  // A grid of the 15-digit form.
  TNgGraphicsDocument grid;
  // In binary floating point this sum is 0.30000000000000004; rounding to 15 significant digits
  // gives 0.3.
  grid.GridWidth = 0.1 + 0.2;
  grid.GridHeight = 0.125;
  std::string gridPath = Save(grid);
  EXPECT_EQ(XPath(gridPath, "string(/TNgGraphicsDocument/@grid-width)"), "0.3");
  EXPECT_EQ(XPath(gridPath, "string(/TNgGraphicsDocument/@grid-height)"), "0.125");

  // Pages append to what is there unless cleared first.
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseFile(path);
  // With false the page already in read stays. The file at path holds one page, since the hidden
  // one was not saved, so the count goes from 1 to 2.
  read.LoadFromXML(*reader.Dom().DocumentElement(), false);
  EXPECT_EQ(read.PageCount(), 2);
}

// Separates what is skipped from what is refused. Unknown elements are passed over and the layer
// stays empty; a missing page width, a wrong point type, an unknown style name and a winding that
// is not a number each throw. The one document serves all loads, as Load clears it first.
TEST_F(XmlForms, PageErrorsAndUnknownElements) {
  TNgGraphicsDocument doc;
  std::string noWidth = WriteFile("w.xml", "<TNgGraphicsDocument><TNgGraphicsPage Height=\"1\"/>"
                                           "</TNgGraphicsDocument>");
  EXPECT_THROW(Load(noWidth, doc), EConvertError);
  std::string unknown = OneObjectDocument("<TNgSomething><X>1</X></TNgSomething><Foo/>");
  Load(unknown, doc);
  EXPECT_EQ(doc.GetPage(0).GetLayer(0).Count(), 0);
  std::string badPoint = OneObjectDocument(
      "<TNgSingleLine><StartPoint Type=\"TNgRect\"><X>1</X></StartPoint></TNgSingleLine>");
  // EXPECT_THROW checks the type alone; catching the error by hand lets the test compare its
  // message too.
  try {
    Load(badPoint, doc);
    ADD_FAILURE() << "no error";
  } catch (const ENgError& e) {
    EXPECT_STREQ(e.what(), "Invalid TNgPoint Node in XML");
  }
  // A name outside the enumeration gives EPropertyError, while text that is no number, as in the
  // winding case below, gives EConvertError.
  std::string badStyle = OneObjectDocument(
      "<TNgBox><NgPenStyle><PenStyle>psWavy</PenStyle></NgPenStyle></TNgBox>");
  EXPECT_THROW(Load(badStyle, doc), EPropertyError);
  std::string badWinding = OneObjectDocument("<TNgBox><Winding>one</Winding></TNgBox>");
  EXPECT_THROW(Load(badWinding, doc), EConvertError);
}

TEST_F(XmlForms, LayerNamesAndFlags) {
  TNgGraphicsDocument doc;
  TNgGraphicsPage& page = doc.GetPage(doc.AddPage());
  TNgGraphicsList& layer = page.GetLayer(page.AddLayer("Logo & \"A\" <1>"));
  layer.Editable = false;
  layer.Add(std::make_unique<TNgBox>());
  std::string path = Save(doc);  // well-formed in spite of the name
  // XPath returns the attribute with its entities resolved, so the comparison is with the name as
  // it was set.
  EXPECT_EQ(XPath(path, "string(//TNgGraphicsList/@Name)"), "Logo & \"A\" <1>");
  EXPECT_EQ(XPath(path, "string(//TNgGraphicsList/@Editable)"), "False");
  TNgGraphicsDocument back;
  Load(path, back);
  EXPECT_EQ(back.GetPage(0).GetLayer(0).Name(), "Logo & \"A\" <1>");
  EXPECT_TRUE(back.GetPage(0).GetLayer(0).Visible);
  EXPECT_FALSE(back.GetPage(0).GetLayer(0).Editable);

  // Without Visible a layer is hidden: its objects add no bounds.
  std::string noFlags = WriteFile("nf.xml",
      "<TNgGraphicsDocument><TNgGraphicsPage Width=\"8.5\" Height=\"11\">"
      "<TNgGraphicsList Name=\" Back \"><TNgBox><BoundsRect Type=\"TNgRect\"><Left>1</Left>"
      "<Top>1</Top><Right>2</Right><Bottom>3</Bottom></BoundsRect></TNgBox></TNgGraphicsList>"
      "</TNgGraphicsPage></TNgGraphicsDocument>");
  Load(noFlags, back);
  // Refers to the layer inside back, so it is valid until the next load. The change to Visible
  // below goes through the document because this reference is const.
  const TNgGraphicsList& hidden = back.GetPage(0).GetLayer(0);
  EXPECT_EQ(hidden.Name(), "Back");
  EXPECT_FALSE(hidden.Visible);
  EXPECT_FALSE(hidden.Editable);
  EXPECT_EQ(hidden.Count(), 1);
  TNgRect bounds = back.GetPage(0).GetBoundsRect();
  EXPECT_DOUBLE_EQ(bounds.Right, 0);
  back.GetPage(0).GetLayer(0).Visible = true;
  bounds = back.GetPage(0).GetBoundsRect();
  // The bounds reach 0.1 beyond the box's own right and bottom edges: 2 becomes 2.1 and 3 becomes
  // 3.1.
  EXPECT_DOUBLE_EQ(bounds.Right, 2.1);
  EXPECT_DOUBLE_EQ(bounds.Bottom, 3.1);
}

// Tries each point count with the curve closed and open, because neither the count nor the flag
// may be altered on the way through the file.
TEST_F(XmlForms, OutlinesRoundTrip) {
  struct Case {
    int points;
    bool close;
  } cases[] = {{4, true}, {4, false}, {5, true}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + (c.close ? " closed" : " open"));
    auto shape = std::make_unique<TNgCorelShape>();
    shape->SegmentList.Add(TNgCurveSegment::csLine);
    shape->SegmentList.Add(TNgCurveSegment::csBezier);
    // Each point gets its own coordinates, (0, 10), (0.5, 9), (1, 8) and so on, so a lost or
    // swapped point would show. The last x is 1.5 for four points and 2 for five.
    for (int i = 0; i < c.points; ++i) shape->PointList.Add(MakePoint(i * 0.5, 10 - i));
    shape->CloseCurve = c.close;
    std::string path = SaveOne(std::move(shape));
    const std::string s = "//TNgCorelShape";
    EXPECT_EQ(XPath(path, "count(" + s + "/PointList/Point[@Type=\"TNgPoint\"])"),
              std::to_string(c.points));
    EXPECT_EQ(XPath(path, "concat(" + s + "/Segment[1],\",\"," + s + "/Segment[2])"), "csLine,csBezier");
    // Closed is the default, so the element appears for open curves alone.
    EXPECT_EQ(XPath(path, "count(" + s + "/CloseCurve)"), c.close ? "0" : "1");
    TNgGraphicsDocument doc;
    auto& back = dynamic_cast<TNgCorelShape&>(Reload(path, doc));
    ASSERT_EQ(back.PointCount(), c.points);
    EXPECT_DOUBLE_EQ(back.PointList.GetPoint(c.points - 1).X, (c.points - 1) * 0.5);
    ASSERT_EQ(back.SegmentList.Count(), 2);
    EXPECT_EQ(back.SegmentList.GetSegment(1), TNgCurveSegment::csBezier);
    EXPECT_EQ(back.CloseCurve, c.close);
  }
  // An unknown segment name keeps a value of neither kind.
  std::string odd = OneObjectDocument("<TNgCorelShape><Segment>csArc</Segment></TNgCorelShape>");
  TNgGraphicsDocument doc;
  Load(odd, doc);
  auto& shape = dynamic_cast<TNgCorelShape&>(doc.GetPage(0).GetLayer(0).GetItem(0));
  EXPECT_EQ(shape.SegmentList.GetSegment(0), TNgCurveSegment::csUnknown);
}

// The group gets four shapes but three come back, as the empty group leaves no element. The count
// of 2 in the file is the outer group and the inner one that holds an ellipse.
TEST_F(XmlForms, GroupsKeepEveryKind) {
  auto group = std::make_unique<TNgPolyShape>();
  // The argument is a temporary that ends with this statement, so the group has to hold a shape of
  // its own.
  group->AddShape(TNgBox(1, 1, 2, 2));
  TNgCorelShape outline;
  outline.PointList.Add(MakePoint(0, 0));
  group->AddShape(outline);
  TNgPolyShape inner;
  inner.AddShape(TNgEllipse());
  group->AddShape(inner);
  group->AddShape(TNgPolyShape());  // an empty group writes nothing
  group->Fill = true;
  std::string path = SaveOne(std::move(group));
  EXPECT_EQ(XPath(path, "count(//TNgPolyShape)"), "2");
  // The path goes through the layer, so it matches the outer group and not the nested one.
  EXPECT_EQ(XPath(path, "string(//TNgGraphicsList/TNgPolyShape/Fill)"), "True");

  TNgGraphicsDocument doc;
  auto& back = dynamic_cast<TNgPolyShape&>(Reload(path, doc));
  ASSERT_EQ(back.ShapeCount(), 3);
  EXPECT_EQ(back.GetShape(0).ClassName(), "TNgBox");
  EXPECT_EQ(back.GetShape(1).ClassName(), "TNgCorelShape");
  EXPECT_EQ(dynamic_cast<TNgPolyShape&>(back.GetShape(2)).ShapeCount(), 1);
  EXPECT_TRUE(back.Fill);
}

TEST_F(XmlForms, TextCaptionsAndProperties) {
  auto text = std::make_unique<TNgText>();
  text->Font.Name = "Courier New";
  text->Font.Size = 9.5;
  text->Font.Style = fsBold | fsItalic;
  text->Font.Color = clRed;
  text->SetBoundsRect(MakeRect(1, 2, 3, 4));
  text->HorzAlignment = TAlignment::taCenter;
  text->TextType = TNgTextType::ttParagraph;
  // Set after TextType, because Clipping() reads tcNone for artistic text whatever is set. Here
  // tcNone is a real choice, as paragraph text otherwise clips.
  text->SetClipping(TNgTextClipping::tcNone);
  text->LineSpacing = 1.5;
  text->WordWrap = true;
  text->SetCaption("Say \"hi\" <b> & 'bye'\r\nnext \\st(B)line");
  std::string path = SaveOne(std::move(text));
  std::string raw = Raw(path);
  // Looks at the bytes of the file instead of using XPath: an XML parser turns line breaks inside
  // an attribute into spaces and resolves the first level of escaping, which would hide both
  // things checked here.
  EXPECT_NE(raw.find("Caption=\"Say &amp;quot;hi&amp;quot; &amp;lt;b&amp;gt; &amp; "
                     "&amp;apos;bye&amp;apos;\r\nnext \\st(B)line\""),
            std::string::npos)
      << raw;
  const std::string t = "//TNgText";
  EXPECT_EQ(XPath(path, "concat(" + t + "/FontName,\"|\"," + t + "/FontSize,\"|\"," + t +
                            "/FontColor,\"|\"," + t + "/FontStyle,\"|\"," + t + "/HorzAlignment)"),
            "Courier New|9.5|clRed|[fsBold,fsItalic]|taCenter");
  EXPECT_EQ(XPath(path, "concat(" + t + "/VertAlignment,\"|\"," + t + "/Clipping,\"|\"," + t +
                            "/TextType,\"|\"," + t + "/LineSpacing,\"|\"," + t + "/WordWrap)"),
            "vaBaseline|tcNone|ttParagraph|1.5|True");
  EXPECT_EQ(XPath(path, "count(" + t + "/Baseline|" + t + "/WordSpacing|" + t + "/DrawRect)"), "0");

  TNgGraphicsDocument doc;
  auto& back = dynamic_cast<TNgText&>(Reload(path, doc));
  // The project's own reader keeps the carriage return and line feed in the attribute, and both
  // levels of escaping are undone.
  EXPECT_EQ(back.Caption(), "Say \"hi\" <b> & 'bye'\r\nnext \\st(B)line");
  EXPECT_EQ(back.Font.Name, "Courier New");
  EXPECT_EQ(back.Font.Style, fsBold | fsItalic);
  EXPECT_EQ(back.Clipping(), TNgTextClipping::tcNone);
  EXPECT_EQ(back.TextType, TNgTextType::ttParagraph);
  EXPECT_TRUE(back.WordWrap);
  // Parsed with the loaded font: the bold font derives from Courier New.
  ASSERT_EQ(back.FontCount(), 2);
  EXPECT_EQ(back.GetFont(1).Name, "Courier New");
  // \st(B) replaces the whole style instead of adding to it, so the italic of the loaded font is
  // gone.
  EXPECT_EQ(back.GetFont(1).Style, fsBold);

  // Captions are 1252 text; the file is UTF-8.
  auto accented = std::make_unique<TNgText>();
  // In Windows-1252 the byte E9 is an accented e and 80 is the euro sign. In UTF-8 they take two
  // and three bytes, C3 A9 and E2 82 AC, and loading has to bring back the single bytes.
  accented->SetCaption("Caf\xE9 \x80 5");
  std::string u = SaveOne(std::move(accented));
  EXPECT_EQ(XPath(u, "string(//TNgText/@Caption)"), "Caf\xC3\xA9 \xE2\x82\xAC 5");
  TNgGraphicsDocument udoc;
  EXPECT_EQ(dynamic_cast<TNgText&>(Reload(u, udoc)).Caption(), "Caf\xE9 \x80 5");

  // Artistic text always writes tcNone; an empty caption writes nothing.
  auto artistic = std::make_unique<TNgText>();
  artistic->SetCaption("A");
  std::string a = SaveOne(std::move(artistic));
  EXPECT_EQ(XPath(a, "string(//TNgText/Clipping)"), "tcNone");
  // With no caption the whole object is left out, not just the attribute, so Reload could not be
  // used on this file.
  std::string empty = SaveOne(std::make_unique<TNgText>());
  EXPECT_EQ(XPath(empty, "count(//TNgText)"), "0");
}

TEST_F(XmlForms, OldCaptionsAndMalformedMarkup) {
  // As stored by older writers: escaped twice; a literal "&amp;" that was
  // typed comes back as "&".
  std::string old = OneObjectDocument(
      "<TNgText Caption=\"Say &amp;quot;hi&amp;quot; &amp;amp;amp; \\s(abc)x\\c(red)y\">"
      "<FontSize>8,5</FontSize><VertAlignment>vaTop</VertAlignment></TNgText>");
  // Declared before the capture, whose callback writes into it, so that it is destroyed after the
  // capture.
  std::vector<std::string> traces;
  TTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
  TNgGraphicsDocument doc;
  Load(old, doc);  // the bad size and colour do not fail the load
  auto& text = dynamic_cast<TNgText&>(doc.GetPage(0).GetLayer(0).GetItem(0));
  EXPECT_EQ(text.Caption(), "Say \"hi\" &amp; \\s(abc)x\\c(red)y");
  EXPECT_DOUBLE_EQ(text.Font.Size, 8.5);
  EXPECT_EQ(text.VertAlignment, TVertAlignment::vaTop);
  EXPECT_EQ(text.FontCount(), 1);  // the font stayed as it was
  // One trace line for each bad command, in caption order: the size first, then the colour. The
  // ASSERT guards the two indexed reads below.
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(traces[0].find("abc"), std::string::npos);
  EXPECT_NE(traces[1].find("red"), std::string::npos);
}

TEST_F(XmlForms, PenPatternKeepsAtMostOneHundredPairs) {
  std::string pattern;
  // Builds 0,1,1,1,2,1 and so on up to 149,1. With the single 7 at the end there are 301 items,
  // well over the limit of 200 that make a hundred pairs.
  for (int i = 0; i < 150; ++i) pattern += std::to_string(i) + ",1,";
  pattern += "7";  // an odd item count: the last item has no partner
  std::string path = OneObjectDocument("<TNgSingleLine><NgPenStyle><PenStyle>psDash</PenStyle><PenPattern>" +
                                       pattern + "</PenPattern></NgPenStyle></TNgSingleLine>");
  TNgGraphicsDocument doc;
  Load(path, doc);
  auto& line = dynamic_cast<TNgSingleLine&>(doc.GetPage(0).GetLayer(0).GetItem(0));
  EXPECT_EQ(line.PenStyle(), TPenStyle::psDash);
  ASSERT_EQ(line.Pen.Pattern.size(), 100u);
  // Pair i has a dash of i, so 99 in the last place shows that the first hundred pairs were kept
  // in order and the rest dropped.
  EXPECT_DOUBLE_EQ(line.Pen.Pattern[99].Dash, 99);
}

std::string EncodeImage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  // The length is passed explicitly because image data holds zero bytes, at which a plain C string
  // would end.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The colour depends on the position, so the picture is not uniform. At 37 x 21 the largest values
// are 36 * 5 = 180 and 20 * 7 = 140, within the range of a colour channel.
QImage TestImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 5, y * 7, 100));
  return image;
}

TEST_F(XmlForms, JpegLogoIsWrittenAsBitmapAndKept) {
  TNgGraphicsDocument saved;
  TNgGraphicsPage& page = saved.GetPage(saved.AddPage());
  auto owned = std::make_unique<TNgBitmap>();
  // Taken before ownership moves to the layer. The object itself stays where it is, so the
  // reference is good for as long as saved keeps it.
  TNgBitmap& bitmap = *owned;
  page.GetLayer(page.AddLayer("Logo")).Add(std::move(owned));
  std::string jpeg = EncodeImage(TestImage(37, 21), "JPEG");
  bitmap.Picture.LoadFromBytes(jpeg);
  ASSERT_EQ(bitmap.Picture.Format(), "JPEG");
  std::string path = Save(saved);
  // Saving converts a copy to BMP; the JPEG bytes in memory must be untouched.
  EXPECT_EQ(bitmap.Picture.Format(), "JPEG");  // the object keeps its picture
  EXPECT_EQ(bitmap.Picture.Data(), jpeg);

  std::string data = XPath(path, "string(//TNgBitmap/Data)");
  std::string dataFile = WriteFile("data.b64", data);
  // Checks the data with a decoder independent of the program: the BM mark, the file length stored
  // at byte 2, and the width and height stored from byte 18. Pillow opens the picture as well
  // where it is installed. The height is printed without its sign, because a negative one in a BMP
  // means that the rows run from the top down.
  std::string script = WriteFile("bmp.py",
      "import base64,struct,sys\n"
      "raw=base64.b64decode(open(sys.argv[1],'rb').read())\n"
      "assert raw[:2]==b'BM', raw[:2]\n"
      "assert struct.unpack('<I',raw[2:6])[0]==len(raw), 'file size field'\n"
      "w,h=struct.unpack('<ii',raw[18:26])\n"
      "try:\n"
      "  from PIL import Image; import io\n"
      "  im=Image.open(io.BytesIO(raw)); assert im.format=='BMP'; w,h=im.size\n"
      "except ImportError: pass\n"
      "print('%dx%d'%(w,abs(h)))\n");
  EXPECT_EQ(RunCommand("python3 " + script + " " + dataFile), "37x21\n");
  // The lines of the Data text are 76 characters.
  std::string raw = Raw(path);
  // Adds the six characters of the <Data> tag to reach the first character of the text.
  std::size_t start = raw.find("<Data>") + 6;
  EXPECT_EQ(raw.find("\r\n", start) - start, 76u);

  TNgGraphicsDocument doc;
  auto& back = dynamic_cast<TNgBitmap&>(Reload(path, doc));
  EXPECT_EQ(back.Picture.Format(), "BMP");
  EXPECT_EQ(back.Picture.Width(), 37);
  EXPECT_EQ(back.Picture.Height(), 21);
  // A bitmap goes out as it is, byte for byte.
  TNgGraphicsDocument again;
  // The picture is a BMP by now, so the second save has nothing to convert and must not encode it
  // anew.
  auto& twice = dynamic_cast<TNgBitmap&>(Reload(Save(doc), again));
  EXPECT_EQ(twice.Picture.Data(), back.Picture.Data());
}

TEST_F(XmlForms, BitmapDataIsBounded) {
  TNgGraphicsDocument doc;
  // Not a bitmap at all.
  EXPECT_THROW(Load(OneObjectDocument("<TNgBitmap><Data>aGVsbG8gd29ybGQ=</Data></TNgBitmap>"), doc),
               ENgError);
  // A BMP header that claims 60000 x 60000 pixels.
  std::string header = EncodeImage(TestImage(2, 2), "BMP");
  // Overwrites four bytes in little-endian order, as BMP headers store them: 60000 is EA60 in
  // hexadecimal and goes in as 60 EA 00 00.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  // Bytes 18 and 22 hold the width and the height. Together they claim 3.6 billion pixels, while
  // the data holds four, so the load has to fail on the claim.
  put32(18, 60000);
  put32(22, 60000);
  QByteArray b64 = QByteArray(header.data(), static_cast<qsizetype>(header.size())).toBase64();
  EXPECT_THROW(Load(OneObjectDocument("<TNgBitmap><Data>" + b64.toStdString() + "</Data></TNgBitmap>"), doc),
               ENgError);
  // A bitmap cut short of the length its header names.
  std::string whole = EncodeImage(TestImage(8, 8), "BMP");
  // The header stays whole and still names the full length, so the ten missing bytes are the fault
  // to be found.
  std::string cut = whole.substr(0, whole.size() - 10);
  QByteArray cut64 = QByteArray(cut.data(), static_cast<qsizetype>(cut.size())).toBase64();
  EXPECT_THROW(Load(OneObjectDocument("<TNgBitmap><Data>" + cut64.toStdString() + "</Data></TNgBitmap>"), doc),
               ENgError);
  // Characters outside the alphabet are skipped; an empty Data is an empty picture.
  std::string small = EncodeImage(TestImage(3, 2), "BMP");
  std::string spaced;
  // The loop runs over the string made by toStdString, which it keeps alive itself; the QByteArray
  // temporaries are no longer needed by then.
  for (char c : QByteArray(small.data(), static_cast<qsizetype>(small.size())).toBase64().toStdString())
    spaced += std::string(1, c) + "\t";
  // Two bitmaps in one layer: item 0 has a tab after every character of its data, item 1 has none
  // at all.
  Load(OneObjectDocument("<TNgBitmap><Data>" + spaced + "</Data></TNgBitmap><TNgBitmap><Data></Data></TNgBitmap>"), doc);
  EXPECT_EQ(dynamic_cast<TNgBitmap&>(doc.GetPage(0).GetLayer(0).GetItem(0)).Picture.Width(), 3);
  EXPECT_TRUE(dynamic_cast<TNgBitmap&>(doc.GetPage(0).GetLayer(0).GetItem(1)).Picture.Empty());
}

TEST_F(XmlForms, ExternalFilesStayInsideTheirFolders) {
  fs::path forms = dir / "Forms";
  fs::path pictures = dir / "Pictures";
  fs::create_directories(forms);
  fs::create_directories(pictures / "Logos");
  std::string bmp = EncodeImage(TestImage(5, 4), "BMP");
  std::ofstream(pictures / "Logos" / "Acme.bmp", std::ios::binary) << bmp;
  // Lies beside the two folders, exactly where ..\secret.bmp leads from either of them. The file
  // exists and is a valid picture, so an empty result means that the name was refused.
  std::ofstream(dir / "secret.bmp", std::ios::binary) << bmp;
  TNgXMLLoadOptions options;
  // The logo is in the second folder, so a name has to be tried beyond the first one.
  options.PictureFolders = {forms.string(), pictures.string()};

  struct Case {
    std::string name;
    int width;  // 0: refused or not found, the picture stays empty
  } cases[] = {
      {"Logos\\acme.BMP", 5},  // Windows separators, case ignored
      {"Logos/Acme.bmp", 5},
      {"..\\secret.bmp", 0},
      {(dir / "secret.bmp").string(), 0},
      {"C:\\Logos\\Acme.bmp", 0},
      {"Logos/Missing.bmp", 0},
  };
  std::vector<std::string> traces;
  TTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so that the check below sees the lines of this load alone.
    traces.clear();
    TNgGraphicsDocument doc;
    Load(OneObjectDocument("<TNgBitmap><ExternalFile>" + c.name + "</ExternalFile></TNgBitmap>"), doc,
         options);
    auto& bitmap = dynamic_cast<TNgBitmap&>(doc.GetPage(0).GetLayer(0).GetItem(0));
    EXPECT_EQ(bitmap.Picture.Width(), c.width);
    // A picture that was found leaves no trace line, while a refused or missing one leaves at
    // least one. None of them makes the load throw.
    EXPECT_EQ(traces.empty(), c.width != 0);
  }
  // Without folders nothing is read.
  TNgGraphicsDocument doc;
  // Passes no options, so the folder list is empty and even the name that worked above finds
  // nothing.
  Load(OneObjectDocument("<TNgBitmap><ExternalFile>Logos/Acme.bmp</ExternalFile></TNgBitmap>"), doc);
  EXPECT_TRUE(dynamic_cast<TNgBitmap&>(doc.GetPage(0).GetLayer(0).GetItem(0)).Picture.Empty());
}

TEST_F(XmlForms, LinesAndEllipsesRoundTrip) {
  TNgGraphicsDocument doc;
  TNgGraphicsPage& page = doc.GetPage(doc.AddPage());
  TNgGraphicsList& layer = page.GetLayer(page.AddLayer("L"));
  // Runs from right to left, from (3, 1) to (1, 2.0004). The end point's y is rounded to three
  // decimals and so is written as 2.
  auto line = std::make_unique<TNgSingleLine>(3, 1, 1, 2.0004);
  line->PenColor = clBlue;
  layer.Add(std::move(line));
  auto ellipse = std::make_unique<TNgEllipse>();
  // The corners are reversed again; after loading, Left is the smaller x, 2, and Bottom the larger
  // y, 4.
  ellipse->SetBoundsRect(MakeRect(4, 4, 2, 3));
  layer.Add(std::move(ellipse));
  std::string path = Save(doc);
  EXPECT_EQ(XPath(path, "string(//TNgSingleLine/EndPoint/Y)"), "2");
  TNgGraphicsDocument back;
  Load(path, back);
  const TNgGraphicsList& l = back.GetPage(0).GetLayer(0);
  auto& b = dynamic_cast<TNgSingleLine&>(l.GetItem(0));
  EXPECT_DOUBLE_EQ(b.StartX(), 3);
  // The start point keeps its place on the right, and LeftPoint gives the end point, whose x is 1.
  EXPECT_DOUBLE_EQ(b.LeftPoint().X, 1);  // derived data follows the loaded points
  EXPECT_EQ(b.PenColor, clBlue);
  auto& e = dynamic_cast<TNgEllipse&>(l.GetItem(1));
  EXPECT_DOUBLE_EQ(e.Left, 2);
  EXPECT_DOUBLE_EQ(e.Bottom, 4);
}

}  // namespace
}  // namespace rv
