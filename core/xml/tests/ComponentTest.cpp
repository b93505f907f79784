/*
 * Checks that components survive the trip to form text and to XML and back, and that their
 * properties can be reached by name. The small classes describe their fields through TClassBuilder
 * and are registered before reading, because reading creates objects from the class names found in
 * the text. Page() builds one tree that the writing and round-trip tests share, so a change to its
 * values or to the order of the property declarations also changes the expected texts. Other tests
 * cover error messages, skipped properties, named integers and unique component names.
 */
#include "core/xml/Component.h"
#include "core/xml/ComponentText.h"
#include "core/xml/ComponentXml.h"

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "core/xml/XmlReader.h"

namespace rv {
namespace {

enum TAlign { alNone, alLeft, alClient };
// The names stand in the order of TAlign, because a value's number is its index here: alClient is
// 2.
const TEnumInfo AlignInfo{"TAlign", {"alNone", "alLeft", "alClient"}};
// A set is kept as a bit mask in which a name's position is its bit: 5 is bits 0 and 2, hence
// fsBold and fsUnderline.
const TEnumInfo StyleInfo{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline"}};

class TTestFont : public TPersistent {
public:
  // The initial values must equal the defaults declared below. A value equal to its default is not
  // written, so reading back relies on a new object already holding it.
  std::string Name = "Arial";
  int Size = 12;
  std::uint32_t Style = 0;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassBuilder<TTestFont>("TTestFont", &TPersistent::StaticClassInfo())
                                       .String("Name", &TTestFont::Name, "Arial")
                                       .Integer("Size", &TTestFont::Size, 12)
                                       .Set("Style", &TTestFont::Style, StyleInfo, 0)
                                       .Build();
    return info;
  }
};

// Puts the property kinds side by side; the set kind comes in through Font. Form text follows the
// order of the builder calls, after the inherited Tag.
class TTestEdit : public TComponent {
public:
  int MaxLength = 0;
  int MinValue = 0;  // declared without a default: always written
  bool ReadOnly = false;
  TAlign Align = alNone;
  std::string Caption;
  double Ratio = 0;
  char Letter = 'a';
  std::int64_t Big = 0;
  std::vector<std::string> Lines;
  std::string Data;
  TTestFont Font;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TTestEdit>("TTestEdit", &TComponent::StaticClassInfo())
            .Integer("MaxLength", &TTestEdit::MaxLength, 0)
            .Integer("MinValue", &TTestEdit::MinValue)
            .Boolean("ReadOnly", &TTestEdit::ReadOnly, false)
            .Enum("Align", &TTestEdit::Align, AlignInfo, alNone)
            .String("Caption", &TTestEdit::Caption)
            .Float("Ratio", &TTestEdit::Ratio)
            .Char("Letter", &TTestEdit::Letter, 'a')
            .Int64("Big", &TTestEdit::Big, 0)
            .StringList("Lines", &TTestEdit::Lines)
            .Binary("Data", &TTestEdit::Data)
            .Object("Font", "TTestFont", [](const TTestEdit& e) { return const_cast<TTestFont*>(&e.Font); })
            .Creatable()
            .Build();
    return info;
  }
};

class TPicture : public TPersistent {
public:
  std::string Data;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TPicture>("TPicture", &TPersistent::StaticClassInfo()).Binary("Data", &TPicture::Data).Build();
    return info;
  }
};

class TImage : public TComponent {
public:
  TPicture Picture;
  int Width = 0;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TImage>("TImage", &TComponent::StaticClassInfo())
            .Object("Picture", "TPicture", [](const TImage& i) { return const_cast<TPicture*>(&i.Picture); })
            .Integer("Width", &TImage::Width, 0)
            .Creatable()
            .Build();
    return info;
  }
};

class TTestBox : public TComponent {
public:
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TTestBox>("TTestBox", &TComponent::StaticClassInfo()).Creatable().Build();
    return info;
  }
};

class ComponentTest : public ::testing::Test {
protected:
  // Runs before each test of the fixture, so the same three infos are registered repeatedly in one
  // process.
  void SetUp() override {
    RegisterClass(TTestEdit::StaticClassInfo());
    RegisterClass(TImage::StaticClassInfo());
    RegisterClass(TTestBox::StaticClassInfo());
  }

  // A page: an unnamed box with a background image and one edit.
  static std::unique_ptr<TTestBox> Page() {
    auto box = std::make_unique<TTestBox>();
    // AddComponent takes over the new object and returns a plain pointer of the base type, which
    // the cast turns back into the class just created. The pointer is good while box keeps the
    // child.
    auto* image = static_cast<TImage*>(box->AddComponent(std::make_unique<TImage>()));
    image->Name = "BGImage";
    image->Width = 640;
    // Forty bytes fill one row of 32 (64 hex digits) in the expected text and leave 8 for a second
    // row.
    image->Picture.Data = std::string(40, '\x5A');
    auto* edit = static_cast<TTestEdit*>(box->AddComponent(std::make_unique<TTestEdit>()));
    edit->Name = "edPrice";
    edit->Tag = 3;
    edit->MaxLength = 10;
    edit->ReadOnly = true;
    edit->Align = alClient;
    // Holds what needs care in one of the formats: the quote and the line break for form text, the
    // markup characters for XML, and 1252 letters for the conversion to UTF-8.
    edit->Caption = "It's <5> & \"x\"\r\n\xE9t\xE9";
    edit->Ratio = 1.25;
    edit->Letter = 'Z';
    edit->Big = 1LL << 40;
    edit->Lines = {"one", "two's"};
    edit->Data = "\x01\xFF";
    edit->Font.Size = 9;
    edit->Font.Style = 5;
    return box;
  }
};

// The unnamed box is written with its class alone, a named component as name and class. In strings
// a quote is doubled and the line break stands outside the quotes as #13#10; the letter Z becomes
// its code 90. Font.Name is absent because it still is Arial.
TEST_F(ComponentTest, ComponentTextWritesWhatDiffersFromTheDefaults) {
  const std::string expected =
      "object TTestBox\r\n"
      "  object BGImage: TImage\r\n"
      "    Picture.Data = {\r\n"
      "      5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A\r\n"
      "      5A5A5A5A5A5A5A5A}\r\n"
      "    Width = 640\r\n"
      "  end\r\n"
      "  object edPrice: TTestEdit\r\n"
      "    Tag = 3\r\n"
      "    MaxLength = 10\r\n"
      "    MinValue = 0\r\n"
      "    ReadOnly = True\r\n"
      "    Align = alClient\r\n"
      "    Caption = 'It''s <5> & \"x\"'#13#10'\xE9t\xE9'\r\n"
      "    Ratio = 1.25\r\n"
      "    Letter = 90\r\n"
      "    Big = 1099511627776\r\n"
      "    Lines.Strings = (\r\n"
      "      'one'\r\n"
      "      'two''s')\r\n"
      "    Data = {\r\n"
      "      01FF}\r\n"
      "    Font.Size = 9\r\n"
      "    Font.Style = [fsBold,fsUnderline]\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_EQ(ComponentToDFMText(*Page()), expected);
}

TEST_F(ComponentTest, ComponentTextReadsBack) {
  auto page = Page();
  const std::string text = ComponentToDFMText(*page);
  std::unique_ptr<TComponent> back = ReadComponentText(text);
  EXPECT_EQ(ComponentToDFMText(*back), text);
  auto* edit = dynamic_cast<TTestEdit*>(back->FindComponent("EDPRICE"));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Owner(), back.get());
  EXPECT_EQ(edit->Caption, page->FindComponent("edPrice") ? "It's <5> & \"x\"\r\n\xE9t\xE9" : "");
  EXPECT_EQ(edit->Font.Style, 5u);
  // Strings continued with "+" on the next line, as form files hold them.
  auto joined = ReadComponentText("object e: TTestEdit\n Caption = 'ab' +\n  'cd'#9\n Ratio = -2.5E+3\nend\n");
  // The + joins 'ab' to the literal on the next line, and #9 adds a tab to the same string.
  EXPECT_EQ(static_cast<TTestEdit&>(*joined).Caption, "abcd\t");
  EXPECT_EQ(static_cast<TTestEdit&>(*joined).Ratio, -2500);
}

TEST_F(ComponentTest, ReadingErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"object a: TNoSuchClass\nend", "line 1: class TNoSuchClass not found"},
      {"object a: TTestEdit\n  Nothing = 1\nend", "line 2: property Nothing does not exist in TTestEdit"},
      {"object a: TTestEdit\n  Align = alTop\nend", "line 2: Invalid property value 'alTop' for Align"},
      {"object a: TTestEdit\n  MaxLength = 'x'\nend", "line 2: invalid value for property MaxLength"},
      {"object a: TTestEdit\n  Font.Style = [fsBold, fsWide]\nend", "fsWide' is not a member of TFontStyle"},
      {"object a: TTestEdit\n  Caption = 'open\nend", "unterminated string"},
      {"object a: TTestEdit\n", "expecting a property, object or end"},
  };
  for (const auto& c : cases) {
    try {
      ReadComponentText(c.text);
      // Reached when no error was raised. It records a failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const EPropertyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ComponentTest, ComponentsXmlLeavesTheBackgroundPictureOutAndReadsBack) {
  TNorvXMLWriter w;
  w.StartElement("TRVPage");
  WriteComponent(w, *Page());
  w.EndElement();
  // Lines() returns a new vector, and binding it to a const reference keeps it alive to the end of
  // the test. Index 0 is the declaration and 1 the TRVPage start tag, so the component XML begins
  // at 2.
  const std::vector<std::string>& lines = w.Lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "<Components>");
  EXPECT_EQ(lines[3], "<TTestBox name=\"\">");
  EXPECT_EQ(lines[4], "<TImage name=\"BGImage\">");
  // Properties are text inside the component's element, and this entry keeps the property's own CR
  // LF.
  EXPECT_EQ(lines[5], "Width = 640\r\n");
  EXPECT_EQ(lines[7], "<TTestEdit name=\"edPrice\">");
  const std::string doc = w.GetXMLText();
  EXPECT_EQ(doc.find("5A5A"), std::string::npos);
  EXPECT_TRUE(xmltest::XmllintAccepts("components.xml", doc));

  TNorvXMLReader r;
  r.BuildDom = true;
  r.ParseString(doc);
  const TNorvXMLNode* element = r.Dom().SelectNode("TRVPage/Components/TTestBox");
  ASSERT_TRUE(element);
  std::vector<std::string> text;
  // Gives form text lines without line ends and, for this document, without indentation.
  XMLNodeToDFMText(*element, text);
  EXPECT_EQ(text.front(), "object TTestBox");
  EXPECT_EQ(text[1], "object BGImage: TImage");
  auto back = ReadComponentXML(*element);
  auto* edit = dynamic_cast<TTestEdit*>(back->FindComponent("edPrice"));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Caption, "It's <5> & \"x\"\r\n\xE9t\xE9");
  EXPECT_EQ(edit->Lines, (std::vector<std::string>{"one", "two's"}));
  // The picture comes back empty because its bytes were left out on writing, while Width next to
  // it is kept.
  EXPECT_EQ(static_cast<TImage*>(back->FindComponent("BGImage"))->Picture.Data, "");
  EXPECT_EQ(static_cast<TImage*>(back->FindComponent("BGImage"))->Width, 640);
}

// Names ignore case and a dot steps into a nested object. A variant is converted to the property's
// kind: the number 1 sets Align by index to alLeft, and 2.5 given to Caption becomes its text.
TEST_F(ComponentTest, PropertiesByNameAndPath) {
  TTestEdit e;
  EXPECT_EQ(GetPropText(e, "align"), "alNone");
  EXPECT_EQ(GetPropText(e, "Font.Name"), "Arial");
  SetPropText(e, "Font.Size", "14");
  SetPropText(e, "Font.Style", "[fsItalic]");
  SetPropText(e, "ReadOnly", "true");
  SetPropText(e, "Ratio", "0,5");
  EXPECT_EQ(e.Font.Size, 14);
  EXPECT_EQ(GetPropText(e, "Font.Style"), "[fsItalic]");
  EXPECT_TRUE(e.ReadOnly);
  EXPECT_EQ(e.Ratio, 0.5);
  SetPropVariant(e, "MaxLength", TVariant(std::int64_t{7}));
  SetPropVariant(e, "Align", TVariant(std::int64_t{1}));
  SetPropVariant(e, "Caption", TVariant(2.5));
  SetPropVariant(e, "ReadOnly", TVariant(false));
  EXPECT_EQ(e.MaxLength, 7);
  EXPECT_EQ(e.Align, alLeft);
  EXPECT_EQ(e.Caption, "2.5");
  EXPECT_FALSE(e.ReadOnly);
  EXPECT_THROW(GetPropText(e, "Font.Nothing"), EPropertyError);
  EXPECT_THROW(SetPropText(e, "Align", "alTop"), EPropertyError);
  EXPECT_THROW(SetPropText(e, "MaxLength", "12x"), EPropertyError);
  EXPECT_THROW(SetPropText(e, "MaxLength", "99999999999"), EPropertyError);
  EXPECT_THROW(SetPropVariant(e, "Align", TVariant(std::int64_t{9})), EPropertyError);
  EXPECT_EQ(SetToText(StyleInfo, 0), "[]");
  EXPECT_EQ(SetToText(StyleInfo, 6, false, ", "), "fsItalic, fsUnderline");
  EXPECT_EQ(StrToEnum(AlignInfo, "ALCLIENT"), 2);
  EXPECT_EQ(StrToEnum(AlignInfo, "x"), -1);
  EXPECT_EQ(EnumToStr(AlignInfo, 1), "alLeft");
  // Compares addresses: the lookup, which ignores case, must return the very info object that was
  // registered.
  EXPECT_EQ(FindClass("ttestedit"), &TTestEdit::StaticClassInfo());
  // Properties are listed ancestors first.
  EXPECT_EQ(TTestEdit::StaticClassInfo().Properties().front()->Name, "Tag");
}


// Stored sheets hold properties this version may not know, in every value
// form; the reader can step over them and keep what it knows.
TEST_F(ComponentTest, UnknownPropertiesOfEveryFormAreSkippedWhenAsked) {
  // The two known properties stand last, so their values show that the reader found the right
  // place again after the skipped forms, among them nested and empty collections.
  const char* text =
      "object e: TTestEdit\n"
      "  Gone = 12\n"
      "  Gone.Name = 'x'#13#10 +\n    'y'\n"
      "  Flags = [a, b]\n"
      "  Items.Strings = (\n    'one'\n    'two')\n"
      "  Points = (1 2 3)\n"
      "  Glyph.Data = {\n    0A0B\n    0C}\n"
      "  Columns = <\n    item\n      Width = 3\n      Title.Caption = 'a'\n    end\n    item\n    end>\n"
      "  Empty = <>\n"
      "  Caption = 'kept'#8364\n"
      "  MaxLength = 7\n"
      "end\n";
  TComponentTextOptions skip;
  skip.SkipUnknownProperties = true;
  auto back = ReadComponentText(text, skip);
  auto* e = dynamic_cast<TTestEdit*>(back.get());
  ASSERT_NE(e, nullptr);
  // 8364 is the Unicode number of the euro sign, which Windows-1252 keeps in the single byte 0x80.
  EXPECT_EQ(e->Caption, "kept\x80");
  EXPECT_EQ(e->MaxLength, 7);
  EXPECT_THROW(ReadComponentText(text), EPropertyError);
  // A collection on a known property is read over too; a broken one fails.
  EXPECT_NO_THROW(ReadComponentText("object e: TTestEdit\n  Caption = <item end>\nend\n"));
  // The end closes the item, but no > follows to close the collection, so an error is raised even
  // with skipping on.
  EXPECT_THROW(ReadComponentText("object e: TTestEdit\n  Gone = <item Width = 1\nend\n", skip), EPropertyError);
}

// The first function turns a value into its name and gives an empty string when there is none; the
// second turns a name into its value and returns false for an unknown one.
const TIdentMap& ColourIdents() {
  static const TIdentMap map{
      [](std::int64_t v) { return v == 0xFF ? std::string("clRed") : std::string(); },
      [](std::string_view name, std::int64_t& v) {
        if (name != "clRed") return false;
        v = 0xFF;
        return true;
      }};
  return map;
}

class TIdentHolder : public TComponent {
public:
  int Colour = 0;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Idents takes no property name: it applies to the Integer property declared just before it,
    // so it has to follow that call.
    static const TClassInfo info = TClassBuilder<TIdentHolder>("TIdentHolder", &TComponent::StaticClassInfo())
                                       .Integer("Colour", &TIdentHolder::Colour, 0)
                                       .Idents(ColourIdents())
                                       .Creatable()
                                       .Build();
    return info;
  }
};

// The map has no name for 5, so the number is written instead. When reading, an identifier the map
// refuses is an error.
TEST_F(ComponentTest, IntegersWithIdentifiersAreWrittenAndReadByName) {
  RegisterClass(TIdentHolder::StaticClassInfo());
  TIdentHolder h;
  h.Colour = 0xFF;
  EXPECT_NE(ComponentToDFMText(h).find("Colour = clRed"), std::string::npos);
  h.Colour = 5;
  EXPECT_NE(ComponentToDFMText(h).find("Colour = 5"), std::string::npos);
  auto back = ReadComponentText("object TIdentHolder\n  Colour = clRed\nend\n");
  EXPECT_EQ(dynamic_cast<TIdentHolder&>(*back).Colour, 0xFF);
  EXPECT_EQ(GetPropText(*back, "Colour"), "clRed");
  EXPECT_THROW(ReadComponentText("object TIdentHolder\n  Colour = clBlue\nend\n"), EPropertyError);
}

// Characters that do not fit a name, such as the blank and the exclamation mark, are dropped
// first; a number is then added when a sibling already has the result.
TEST(ComponentNames, UniqueAmongSiblingsIgnoringCase) {
  TComponent owner;
  TComponent* a = owner.AddComponent(std::make_unique<TComponent>());
  TComponent* b = owner.AddComponent(std::make_unique<TComponent>());
  TComponent* c = owner.AddComponent(std::make_unique<TComponent>());
  EXPECT_EQ(SetUniqueComponentName(*a, "Sheet A!"), "SheetA");
  EXPECT_EQ(SetUniqueComponentName(*b, "sheeta"), "sheeta1");  // names compare ignoring case
  // Without the hyphen the name is SheetA, which the first component has. SheetA1 equals sheeta1
  // when case is ignored, so the number goes on to 2.
  EXPECT_EQ(SetUniqueComponentName(*c, "Sheet-A"), "SheetA2");
  EXPECT_EQ(SetUniqueComponentName(*a, "SheetA"), "SheetA");  // its own name is free
  TComponent lone;
  // A name cannot begin with a digit, so an underscore is put in front. A component without an
  // owner has no siblings to clash with.
  EXPECT_EQ(SetUniqueComponentName(lone, "2024 Quote"), "_2024Quote");
}

}  // namespace
}  // namespace rv
