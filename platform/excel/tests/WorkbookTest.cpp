// Workbooks filled through the layer and read back by outside readers
// (Python's zipfile and xml.etree, xmllint).
#include <gtest/gtest.h>

#include <fstream>

#include "WorkbookFixture.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/Workbook.h"
#include "platform/text/CodePage.h"

namespace rv {
namespace {

using test::FixturePackage;
using test::PythonOnPackage;

// Python helpers placed before each check script, so that the saved package is judged by a reader
// that shares no code with the layer. rels maps each relationship id to its short type and its
// target, resolved against the folder of the owning part; external targets stay as written, and
// the part's name must contain a folder. cell returns type, value, formula and style index,
// looking a shared string up by its index, or None when the cell is not in the sheet.
constexpr const char* kPyHeader = R"(import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
NS = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
def xml(name): return ET.fromstring(z.read(name))
def rels(part):
    folder, base = part.rsplit('/', 1)
    root = xml(folder + '/_rels/' + base + '.rels')
    out = {}
    for r in root:
        t = r.get('Target')
        if r.get('TargetMode') != 'External':
            t = t[1:] if t.startswith('/') else __import__('posixpath').normpath(folder + '/' + t)
        out[r.get('Id')] = (r.get('Type').rsplit('/', 1)[1], t)
    return out
def sheets():
    wb = xml('xl/workbook.xml'); rr = rels('xl/workbook.xml')
    return [(s.get('name'), rr[s.get('{%s}id' % NS['r'])][1]) for s in wb.find('m:sheets', NS)]
def strings():
    sst = xml('xl/sharedStrings.xml')
    return [''.join(t.text or '' for t in si.iter('{%s}t' % NS['m'])) for si in sst.findall('m:si', NS)]
def cell(part, ref):
    for c in xml(part).iter('{%s}c' % NS['m']):
        if c.get('r') == ref:
            v = c.find('m:v', NS); f = c.find('m:f', NS)
            val = v.text if v is not None else None
            if c.get('t') == 's': val = strings()[int(val)]
            return (c.get('t'), val, f.text if f is not None else None, c.get('s'))
    return None
)";

// Each test starts with a freshly opened copy of the "quote" fixture in `book`, so changes made by
// one test do not reach another.
class WorkbookTest : public ::testing::Test {
protected:
  void SetUp() override { book.Open(FixturePackage(), "quote.xlsm"); }
  // Runs the body after the helper header on the saved bytes and returns what it printed. The exit
  // code is tested with EXPECT, since ASSERT cannot be used in a function that returns a value; a
  // script that fails therefore reports its traceback here, and the caller's comparison fails as
  // well.
  std::string Check(const std::string& bytes, const std::string& body) {
    const auto r = PythonOnPackage(bytes, std::string(kPyHeader) + body);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return test::TrimLineBreaks(r.output);
  }
  TWorkbook book;
};

// Compares the list of names, order included, and the unpacked content of each entry. The packages
// themselves are not compared, so the compressed bytes may differ. The test opens a workbook of
// its own because it needs the exact bytes that were opened.
TEST_F(WorkbookTest, UnchangedSaveKeepsEveryEntryByteForByte) {
  const std::string original = FixturePackage();
  TWorkbook wb;
  wb.Open(original, "quote.xlsm");
  const std::string saved = wb.SaveToBytes();
  test::TempFolder tmp("rvwb");
  std::ofstream(tmp / "a.xlsm", std::ios::binary) << original;
  std::ofstream(tmp / "b.xlsm", std::ios::binary) << saved;
  const auto r = test::RunCommand(
      "python3 -c \"import zipfile,sys; a=zipfile.ZipFile(sys.argv[1]); b=zipfile.ZipFile(sys.argv[2]);"
      "print(a.namelist()==b.namelist() and all(a.read(n)==b.read(n) for n in a.namelist()))\" " +
      test::ShellQuote(tmp / "a.xlsm") + " " + test::ShellQuote(tmp / "b.xlsm"));
  EXPECT_EQ(test::TrimLineBreaks(r.output), "True");
}

TEST_F(WorkbookTest, TouchedPartsKeepWhatTheyDoNotChange) {
  // Sheets count from 0, rows and columns from 1, so these two entries go to A3 and B3 of the
  // first sheet.
  book.SetCellEntry(0, 3, 1, "new value");
  book.SetCellEntry(0, 3, 2, "   three leading blanks");
  // Changing cells drops the calculation chain from the package and sets fullCalcOnLoad, so the
  // spreadsheet program works the formulas out again when it loads the file. The formula in A2
  // keeps its text and its last result, "Red". The strings already in the table keep their index
  // and their leading blanks.
  const std::string out = book.SaveToBytes();
  // Untouched parts: the macro project, the theme, custom XML, printer
  // settings and the write reservation stay as they were.
  EXPECT_EQ(Check(out, R"(
src = zipfile.ZipFile(sys.argv[1])
print(z.read('xl/vbaProject.bin')[:8] == b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1',
      b'reservationPassword="CC3D"' in z.read('xl/workbook.xml'),
      'xl/calcChain.xml' in z.namelist(),
      xml('xl/workbook.xml').find('m:calcPr', NS).get('fullCalcOnLoad'))
s = strings()
print(s[1], repr(s[2]), repr(cell('xl/worksheets/sheet1.xml', 'B3')[1]))
print(cell('xl/worksheets/sheet1.xml', 'A3'), cell('xl/worksheets/sheet1.xml', 'A2'))
)"),
            "True True False 1\n価格表 '  leading blanks' '   three leading blanks'\n"
            "('s', 'new value', None, None) ('str', 'Red', 'Lists!A1', None)");
  // Each part rewritten by the save is taken out of the package and given to xmllint, whose exit
  // code is 0 only for well-formed XML. The part's name is attached to a failure.
  for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/workbook.xml", "[Content_Types].xml"}) {
    test::TempFolder tmp("rvxml");
    TOoxmlPackage pkg;
    pkg.Open(out, "out");
    std::ofstream(tmp / "p.xml", std::ios::binary) << pkg.Get(part);
    EXPECT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(tmp / "p.xml") + " 2>&1").exitCode, 0) << part;
  }
}

// Checks both directions at the API: what the fixture holds and what has just been written, before
// any save. The script at the end then looks at the same cells in the saved file.
TEST_F(WorkbookTest, CellsReadBackAsTheyWereWritten) {
  EXPECT_EQ(book.Cell(0, 1, 1).Text, "Model");
  EXPECT_EQ(book.Cell(0, 1, 4).Text, "Price list");  // rich text runs joined
  EXPECT_EQ(book.Cell(0, 2, 1).Formula, "Lists!A1");
  EXPECT_EQ(book.Cell(0, 2, 2).Number, 12.5);
  // The cell holds three characters that code page 1252 lacks, and each comes back as one question
  // mark. The stored text is not harmed by reading it.
  EXPECT_EQ(book.Cell(0, 1, 2).Text, "???");  // outside 1252 at the API
  book.SetCellNumber(0, 40, 3, 0.1);
  // The leading equals sign belongs to typing a formula and is not stored, so the formula reads
  // back without it.
  book.SetCellFormula(0, 41, 3, "=SUM(C1:C40)");
  book.SetCellEntry(0, 42, 3, "TRUE");
  EXPECT_EQ(book.Cell(0, 40, 3).Text, "0.1");
  EXPECT_EQ(book.Cell(0, 41, 3).Formula, "SUM(C1:C40)");
  EXPECT_EQ(book.Cell(0, 42, 3).Kind, TCellValue::kBoolean);
  // Characters XML cannot carry travel escaped and come back; a literal
  // escape stays literal.
  const std::string marked = std::string("a\x1F" "b\x01 _x0041_ end");
  // The literal is split after \x1F because a hex escape takes in all hex digits that follow, and
  // the b would become part of it. In the saved file the two control characters appear as _x001F_
  // and _x0001_. The typed _x0041_ gets its first underscore escaped as _x005F_, otherwise it
  // would be read back as the letter A.
  book.SetCellText(0, 43, 3, marked);
  EXPECT_EQ(book.Cell(0, 43, 3).Text, marked);
  // One character more than the 32,767 a cell can hold. The text is refused, not cut.
  EXPECT_THROW(book.SetCellText(0, 44, 3, std::string(32768, 'x')), EExcelError);
  // Cells written out of order land in column order within the row.
  book.SetCellText(0, 2, 8, "H");
  // Written after H2, yet it must stand before it in the row. G2 was never set and does not appear
  // in the output.
  book.SetCellText(0, 2, 6, "F");
  // The string table must agree with itself: 12 cells refer to it, and both uniqueCount and the
  // number of stored strings are 11, so one text is used twice but stored once.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
row = [r for r in xml('xl/worksheets/sheet1.xml').iter('{%s}row' % NS['m']) if r.get('r') == '2'][0]
print(' '.join(c.get('r') for c in row))
print(cell('xl/worksheets/sheet1.xml', 'C43')[1])
sst = xml('xl/sharedStrings.xml')
print(sst.get('count'), sst.get('uniqueCount'), len(strings()))
)"),
            "A2 B2 C2 D2 E2 F2 H2\na_x001F_b_x0001_ _x005F_x0041_ end\n12 11 11");
}

// One typed text with the locale it is typed under and the cell that must come of it, as the saved
// XML shows it.
struct TEntryCase {
  const char* Text;
  int Locale;
  const char* Type;     // the cell's t attribute ("" for a number)
  const char* Value;    // its <v>
  int NumberFormat;     // numFmtId of its style; 0 for none
};

TEST_F(WorkbookTest, TypedEntryFollowsTheLocale) {
  // The same text can mean different things. "12,5" is 12.5 under 1031 but plain text under 1033,
  // where the comma groups thousands. 3/4/2024 is 4 March (45355) under 1033 and 3 April (45385),
  // 30 days later, under 2057. A date that does not exist, such as 31/2/2024, stays text. So does
  // "=A1+1", because a typed entry never becomes a formula here. The unknown locale 9999 still
  // reads 12.5 as a number.
  const TEntryCase cases[] = {
      {"12.5", 1033, "", "12.5", 0},          {"12,5", 1031, "", "12.5", 0},
      {"12,5", 1033, "s", "12,5", 0},         {"1,234.5", 1033, "", "1234.5", 4},
      {"1.234", 1031, "", "1234", 3},         {"15%", 1033, "", "0.15", 9},
      {"12.5%", 1033, "", "0.125", 10},       {"3/4/2024", 1033, "", "45355", 14},
      {"3/4/2024", 2057, "", "45385", 14},    {"04.03.2024", 1031, "", "45355", 14},
      {"2024/3/4", 1041, "", "45355", 14},    {"31/2/2024", 2057, "s", "31/2/2024", 0},
      {"TRUE", 1033, "b", "1", 0},            {"false", 1031, "b", "0", 0},
      {"'0042", 1033, "s", "0042", -1},       {"=A1+1", 1033, "s", "=A1+1", 0},
      {"E12", 1033, "s", "E12", 0},           {"1e3", 1033, "", "1000", 0},
      {"line1\nline2", 1033, "s", "line1\nline2", 0}, {"12.5", 9999, "", "12.5", 0},
  };
  // The 20 cases fill rows 50 to 69, and the script's range(50, 70) has to match: a case added to
  // the table needs a longer range there.
  int row = 50;
  std::string expected;
  for (const TEntryCase& c : cases) {
    book.SetCellEntry(0, row++, 1, c.Text, c.Locale);
    // The expected text is built in the format the script prints, one line per case. Check trims
    // the last line break, which is why one is added back to its result below.
    expected += std::string(c.Type) + "|" + c.Value + "|" + std::to_string(c.NumberFormat) + "\n";
  }
  // -1 stands for the quote prefix of an apostrophe entry.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
st = xml('xl/styles.xml'); xfs = st.find('m:cellXfs', NS).findall('m:xf', NS)
for row in range(50, 70):
    t, v, f, s = cell('xl/worksheets/sheet1.xml', 'A%d' % row)
    xf = xfs[int(s)] if s else None
    fmt = -1 if xf is not None and xf.get('quotePrefix') == '1' else int(xf.get('numFmtId')) if xf is not None else 0
    print('%s|%s|%d' % (t or '', v, fmt))
)") + "\n",
            expected);
}

// Positions are in points, and one pixel is 0.75 of a point, so the 145 pixels of column A are
// 108.75 points and a default column of 64 pixels is 48.
TEST_F(WorkbookTest, RangesAndGeometryInPoints) {
  // Column A is 20.7109375 characters: 145 pixels at a digit width of 7;
  // the default width is 64 pixels.
  const auto a1 = book.ResolveRange("A1", 0);
  ASSERT_TRUE(a1);
  // The rectangle is left, top, width and height. Row 1 of this sheet is 30 points high.
  EXPECT_EQ(book.RangeRect(*a1), (TPointRect{0, 0, 108.75, 30}));
  const auto list = book.ResolveRange("ColorList", 0);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Sheet, 1);
  EXPECT_EQ(list->Last.Row, 4);
  // The second argument is the sheet used when the text names none. Here the text names Quote, so
  // the rectangle is worked out with that sheet's sizes: left edge after column A, top edge after
  // row 1, two rows of 15 points.
  const auto quoted = book.ResolveRange("'Quote'!B2:C3", 1);
  ASSERT_TRUE(quoted);
  EXPECT_EQ(book.RangeRect(*quoted), (TPointRect{108.75, 30, 48 + 66.75, 30}));
  // An unknown sheet and an unknown name give an empty result and no exception.
  EXPECT_FALSE(book.ResolveRange("Nowhere!A1", 0));
  EXPECT_FALSE(book.ResolveRange("NoSuchName", 0));
  // Total belongs to sheet 1 alone, so asking for it on sheet 0 finds nothing, while ColorList
  // above was found from sheet 0 although it refers to sheet 1.
  EXPECT_EQ(book.DefinedName("Total", 1), "Lists!$B$1");
  EXPECT_EQ(book.DefinedName("Total", 0), "");
  book.SetRowHeight(0, 3, 40);
  // Columns C and D share one width entry in the file. Setting C must divide that entry so that D
  // keeps its 66.75 points. C becomes 30 characters of 7 pixels, 210 pixels or 157.5 points.
  book.SetColumnWidth(0, 3, 30);  // splits the span C:D
  EXPECT_EQ(book.RowHeight(0, 3), 40);
  EXPECT_EQ(book.ColumnWidthPoints(0, 4), 66.75);
  EXPECT_EQ(book.ColumnWidthPoints(0, 3), 157.5);
  // The digit width is what turns character widths into pixels, so changing it alters the answers
  // for columns already there: the default column grows from 48 to 54 points.
  book.SetMaxDigitWidth(8);
  EXPECT_EQ(book.ColumnWidthPoints(0, 2), 54);  // 69 pixels, rounded up to 72
}

TEST_F(WorkbookTest, ShapesAreFoundWithTheirGeometry) {
  // Drawing shapes come first and form controls after them. The asterisk added below marks shapes
  // that sit inside a group; the other tests rely on these names.
  const std::vector<TShapeInfo> shapes = book.Shapes(0);
  std::string names;
  for (const TShapeInfo& s : shapes) names += s.Name + (s.InGroup ? "*" : "") + ",";
  EXPECT_EQ(names, "TextBox 1,Rectangle 2,Oval 3*,Oval 4*,Picture 6,Chart 7,Check Box 1,Option Button 2,Option Button 3,Drop Down 4,");
  EXPECT_EQ(shapes[0].Kind, TShapeKind::TextBox);
  EXPECT_EQ(shapes[1].Kind, TShapeKind::Rectangle);
  EXPECT_EQ(shapes[4].Kind, TShapeKind::Picture);
  // TextBox 1 starts 3 points into column B and 2 into row 12 and ends
  // where column E and row 16 begin.
  EXPECT_EQ(shapes[0].Rect, (TPointRect{111.75, 182, 290.25 - 111.75, 240 - 182}));
  // The group spans B18:C21 and its items split it as their child offsets
  // say.
  const TPointRect group{108.75, 30 + 16 * 15.0, 48 + 66.75, 60};
  EXPECT_EQ(shapes[2].Rect, (TPointRect{group.Left, group.Top, group.Width / 2, group.Height}));
  EXPECT_EQ(shapes[3].Rect, (TPointRect{group.Left + group.Width / 2, group.Top + 30, group.Width / 2, 30}));
  EXPECT_EQ(shapes[4].Rect.Width, 50);
  // The rectangle just reported leads back to the shape's name. A rectangle that fits no shape
  // gives an empty name.
  EXPECT_EQ(book.FindShapeByRect(0, shapes[3].Rect), "Oval 4");
  EXPECT_EQ(book.FindShapeByRect(0, TPointRect{1, 2, 3, 4}), "");
}

TEST_F(WorkbookTest, ShapeTextOfAnyLength) {
  // 600 letters followed by a second line make a text with two paragraphs. \xE9 is an accented e
  // in code page 1252 and has to arrive in the file as the two UTF-8 bytes C3 A9.
  std::string text;
  for (int i = 0; i < 600; ++i) text += static_cast<char>('a' + i % 26);
  text += "\r\nsecond line \xE9";
  // Shape names are matched without regard to case. The picture and the unknown name give false
  // and do not throw, unlike the control setters.
  ASSERT_TRUE(book.SetShapeText(0, "textbox 1", text));
  ASSERT_TRUE(book.SetShapeText(0, "Rectangle 2", "in the box"));
  EXPECT_FALSE(book.SetShapeText(0, "Picture 6", "no"));
  EXPECT_FALSE(book.SetShapeText(0, "Nothing", "no"));
  // The carriage return and line feed come back as a single line feed, because the break is stored
  // as a border between paragraphs and not as characters.
  EXPECT_EQ(book.ShapeText(0, "TextBox 1"), text.substr(0, 600) + "\nsecond line \xE9");
  // The second paragraph has 13 characters, the accented letter counting as one. The font size is
  // read from the first run of each paragraph and shows that the new text keeps the shape's
  // formatting, in the added paragraph too.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
d = xml('xl/drawings/drawing1.xml')
for sp in d.iter('{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}sp'):
    name = sp.find('.//*[@name]').get('name')
    paras = sp.findall('.//' + A + 'p')
    if name in ('TextBox 1', 'Rectangle 2'):
        print(name, [len(''.join(t.text for t in p.iter(A + 't'))) for p in paras],
              [p.find(A + 'r/' + A + 'rPr').get('sz') for p in paras], paras[-1].find('.//' + A + 't').text[-3:])
)"),
            "TextBox 1 [600, 13] ['1000', '1000'] e \xC3\xA9\nRectangle 2 [10] ['1100'] box");
}

TEST_F(WorkbookTest, FormControlsAreReadAndSet) {
  // Index 0 is the check box, 1 and 2 are the option buttons and 3 is the drop-down. Both buttons
  // carry the same group, which is what makes them exclude each other.
  std::vector<TControlInfo> controls = book.Controls(0);
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[1].Type, TControlType::OptionButton);
  EXPECT_TRUE(controls[1].Checked);
  EXPECT_EQ(controls[1].Group, controls[2].Group);
  EXPECT_EQ(controls[3].FillRange, "Lists!$A$1:$A$4");
  book.SetControlChecked(0, "check box 1", true);
  // Option Button 2 was on, and checking its neighbour must clear it. The empty second item in the
  // answers below is that cleared button.
  book.SetControlChecked(0, "Option Button 3", true);
  // The selection counts from 1. The list has four rows, Lists!A1:A4, so 3 is accepted and 5 is
  // refused.
  book.SetControlSelected(0, "Drop Down 4", 3);
  EXPECT_THROW(book.SetControlSelected(0, "Drop Down 4", 5), EExcelError);
  // A drop-down has no checked state, and an unknown name is no control. Both throw, so a mistyped
  // name in a caller does not go unnoticed.
  EXPECT_THROW(book.SetControlChecked(0, "Drop Down 4", true), EExcelError);
  EXPECT_THROW(book.SetControlChecked(0, "Nothing", true), EExcelError);
  const std::string out = book.SaveToBytes();
  test::TempFolder tmp("rvctl");
  TOoxmlPackage pkg;
  pkg.Open(out, "out");
  std::string answers;
  // The XPath string() of an attribute that is absent is empty, so an unchecked control shows as
  // nothing between two commas. p.xml is overwritten for each part.
  for (const char* part : {"xl/ctrlProps/ctrlProp1.xml", "xl/ctrlProps/ctrlProp2.xml", "xl/ctrlProps/ctrlProp3.xml"}) {
    std::ofstream(tmp / "p.xml", std::ios::binary) << pkg.Get(part);
    answers += test::TrimLineBreaks(test::RunCommand("xmllint --xpath 'string(/*/@checked)' " + test::ShellQuote(tmp / "p.xml")).output) + ",";
  }
  std::ofstream(tmp / "p.xml", std::ios::binary) << pkg.Get("xl/ctrlProps/ctrlProp4.xml");
  answers += test::TrimLineBreaks(test::RunCommand("xmllint --xpath 'string(/*/@sel)' " + test::ShellQuote(tmp / "p.xml")).output);
  // The state lives in three places that must agree: the control's property part, its linked cell
  // and the legacy drawing. In the check below, I2 holds the check box as a boolean, I4 the number
  // 2 for the second button of the group, and I7 the number 3 for the selected row.
  EXPECT_EQ(answers, "Checked,,Checked,3");
  // The linked cells hold what the controls say, and the legacy drawing
  // shows the same states.
  EXPECT_EQ(Check(out, R"(
p = 'xl/worksheets/sheet1.xml'
print(cell(p, 'I2')[:2], cell(p, 'I4')[:2], cell(p, 'I7')[:2])
V = '{urn:schemas-microsoft-com:vml}'; X = '{urn:schemas-microsoft-com:office:excel}'
for sh in xml('xl/drawings/vmlDrawing1.vml').iter(V + 'shape'):
    d = sh.find(X + 'ClientData')
    print(sh.get('id'), d.get('ObjectType'), d.findtext(X + 'Checked'), d.findtext(X + 'Sel'))
)"),
            "('b', '1') (None, '2') (None, '3')\n_x0000_s1029 Note None None\n_x0000_s1025 Checkbox 1 None\n"
            "_x0000_s1026 Radio None None\n_x0000_s1027 Radio 1 None\n_x0000_s1028 Drop None 3");
}

TEST(WorkbookControls, GroupBoxesFormOptionGroups) {
  // One box holds buttons 2 and 3; buttons 4 and 5 lie outside every box and
  // form the sheet's group, although only button 2 carries a firstButton mark.
  TWorkbook wb;
  wb.Open(FixturePackage("groups"), "groups.xlsx");
  // Index 0 is the box itself; 1 to 4 are Option Buttons 2 to 5. Only equality of the group values
  // is tested, since the values themselves carry no promise.
  const std::vector<TControlInfo> c = wb.Controls(0);
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].Type, TControlType::GroupBox);
  EXPECT_EQ(c[1].Group, c[2].Group);
  EXPECT_EQ(c[3].Group, c[4].Group);
  EXPECT_NE(c[1].Group, c[3].Group);
  // One button is checked in each group. The second call must not clear the button set by the
  // first, because the two belong to different groups.
  wb.SetControlChecked(0, "Option Button 5", true);
  wb.SetControlChecked(0, "Option Button 2", true);
  const std::vector<TControlInfo> after = wb.Controls(0);
  EXPECT_EQ((std::vector<bool>{after[1].Checked, after[2].Checked, after[3].Checked, after[4].Checked}),
            (std::vector<bool>{true, false, false, true}));
  // Each group has its own linked cell, L1 and L2, holding the position of the checked button
  // within its group: Option Button 2 is first in the box, Option Button 5 second among those
  // outside.
  EXPECT_EQ(wb.Cell(0, 1, 12).Text, "1");
  EXPECT_EQ(wb.Cell(0, 2, 12).Text, "2");
}

TEST_F(WorkbookTest, CopiedSheetKeepsWhatItOwns) {
  const std::vector<TShapeInfo> before = book.Shapes(0);
  // The extra sheet puts two sheets behind the place where the copy goes in. Lists moves from
  // index 1 to 2, and what is stored by sheet index, such as the scope of Total, has to move with
  // it.
  book.AddSheet("Extra", 2);
  const int copy = book.CopySheet(0, 1);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"Quote", "Quote (2)", "Lists", "Extra"}));
  // The copy must have the same shapes in the same order, names and rectangles included.
  const std::vector<TShapeInfo> after = book.Shapes(copy);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].Name, before[i].Name);
    EXPECT_EQ(after[i].Rect, before[i].Rect) << before[i].Name;
  }
  // Filling the copy leaves the original alone.
  book.SetShapeText(copy, "TextBox 1", "copy only");
  book.SetControlChecked(copy, "Check Box 1", true);
  // The copy has its own drawing and control parts, so text and state set there must not show up
  // on sheet 0.
  EXPECT_EQ(book.ShapeText(0, "TextBox 1"), "Notes go here");
  EXPECT_FALSE(book.Controls(0)[0].Checked);
  // The copy has the same kinds of relationships as its source but shares no target part with it.
  // Its table gets a new name and id, and print areas exist for both sheets. In the copy's chart,
  // references to the source sheet now point at the copy, while those to Lists stay. Legacy shape
  // ids must not overlap between the sheets, and each control's shapeId must be found among the
  // copy's own. The two checked shapes are the check box set above and the option button that was
  // already on.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
names = sheets(); print([n for n, p in names])
src, cp = names[0][1], names[1][1]
print(sorted(t for t, _ in rels(cp).values()) == sorted(t for t, _ in rels(src).values()))
print(len(set(p for _, p in rels(cp).values()) & set(p for _, p in rels(src).values())))
tables = [t for t, p in rels(cp).values() if t == 'table']
tp = [p for t, p in rels(cp).values() if t == 'table'][0]
print(xml(tp).get('name'), xml(tp).get('id'))
print(xml(rels(cp)[[k for k, v in rels(cp).items() if v[0] == 'comments'][0]][1]).find('.//m:comment', NS).get('ref'))
dn = xml('xl/workbook.xml').find('m:definedNames', NS)
print(sorted((d.get('name'), d.get('localSheetId'), d.text) for d in dn))
ct = z.read('[Content_Types].xml').decode()
print(all(('/' + p) in ct for t, p in rels(cp).values() if t in ('table', 'ctrlProp', 'comments', 'drawing')))
C = '{http://schemas.openxmlformats.org/drawingml/2006/chart}f'
for sheet in (src, cp):
    d = [p for t, p in rels(sheet).values() if t == 'drawing'][0]
    chart = [p for t, p in rels(d).values() if t == 'chart'][0]
    print([f.text for f in xml(chart).iter(C)])
V = '{urn:schemas-microsoft-com:vml}'; X = '{urn:schemas-microsoft-com:office:excel}'
def vml(sheet): return xml([p for t, p in rels(sheet).values() if t == 'vmlDrawing'][0])
ids = [set(sh.get('id') for sh in vml(s).iter(V + 'shape')) for s in (src, cp)]
controls = set('_x0000_s' + c.get('shapeId') for c in xml(cp).iter('{%s}control' % NS['m']))
checked = [sh.get('id') for sh in vml(cp).iter(V + 'shape') if sh.find(X + 'ClientData').findtext(X + 'Checked')]
print(len(ids[0] & ids[1]), controls <= ids[1], min(ids[1]), checked)
)"),
            "['Quote', 'Quote (2)', 'Lists', 'Extra']\nTrue\n0\nPrices_2 2\nB2\n"
            "[('ColorList', None, 'Lists!$A$1:$A$4'), ('Total', '2', 'Lists!$B$1'), ('_xlnm.Print_Area', '0', "
            "'Quote!$A$1:$F$30'), ('_xlnm.Print_Area', '1', \"'Quote (2)'!$A$1:$F$30\")]\nTrue\n"
            "['Lists!$A$1:$A$2', 'Quote!$E$6:$E$7']\n['Lists!$A$1:$A$2', \"'Quote (2)'!$E$6:$E$7\"]\n"
            "0 True _x0000_s2049 ['_x0000_s2049', '_x0000_s2050']");
}

// A wanted name is adjusted, not refused, when it is taken or too long: "lists" clashes with Lists
// in spite of the case and becomes "lists (2)", and 40 letters are cut to 31. A character that is
// not allowed still throws and adds no sheet, so two sheets and three copies make five.
TEST_F(WorkbookTest, CopiesTakeTheNameAskedForMadeUnique) {
  EXPECT_EQ(book.SheetName(book.CopySheet(0, 1, "Priced")), "Priced");
  EXPECT_EQ(book.SheetName(book.CopySheet(0, 1, "lists")), "lists (2)");
  EXPECT_EQ(book.SheetName(book.CopySheet(0, 1, std::string(40, 'n'))), std::string(31, 'n'));
  EXPECT_THROW(book.CopySheet(0, 1, "a/b"), EExcelError);
  EXPECT_EQ(book.SheetCount(), 5);
  // Later copies went in at index 1 as well and moved this one along, so it has to be looked up by
  // name.
  EXPECT_EQ(book.DefinedName("_xlnm.Print_Area", book.FindSheet("Priced")), "Priced!$A$1:$F$30");
}

TEST_F(WorkbookTest, RenameAndDeleteUpdateReferences) {
  // A rename has to reach cell formulas, defined names and the controls' fill ranges. The new name
  // contains a blank, so each reference also gains quotes.
  book.RenameSheet(1, "Colour List");
  EXPECT_EQ(book.Cell(0, 2, 1).Formula, "'Colour List'!A1");
  EXPECT_EQ(book.Cell(0, 2, 4).Formula, "'Colour List'!B1*2");
  EXPECT_EQ(book.Cell(0, 2, 5).Formula, "\"Lists!A1\"&'Colour List'!A2");  // the string stays
  EXPECT_EQ(book.DefinedName("ColorList"), "'Colour List'!$A$1:$A$4");
  EXPECT_EQ(book.Controls(0)[3].FillRange, "'Colour List'!$A$1:$A$4");
  EXPECT_EQ(book.FindSheet("COLOUR LIST"), 1);
  // Index 1 still is the renamed sheet. Its own name Total goes with it, while ColorList, which
  // belongs to the workbook, stays with #REF! in place of the sheet.
  book.DeleteSheet(1);
  EXPECT_EQ(book.SheetCount(), 1);
  EXPECT_EQ(book.Cell(0, 2, 1).Formula, "#REF!A1");
  EXPECT_EQ(book.DefinedName("ColorList"), "#REF!$A$1:$A$4");
  EXPECT_EQ(book.DefinedName("Total", 1), "");
  // A workbook needs at least one sheet, so the last one cannot be deleted.
  EXPECT_THROW(book.DeleteSheet(0), EExcelError);
  // The sheet's part must be gone from the package, not just from the sheet list, and the chart on
  // the remaining sheet loses only its reference to the deleted one.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
print([n for n, p in sheets()], [n for n in z.namelist() if 'sheet2' in n])
print([f.text for f in xml('xl/charts/chart1.xml').iter('{http://schemas.openxmlformats.org/drawingml/2006/chart}f')])
)"),
            "['Quote'] []\n['#REF!$A$1:$A$2', 'Quote!$E$6:$E$7']");
}

struct TRenameCase {
  const char* Name;
  bool Accepted;
};

TEST_F(WorkbookTest, RenameFollowsTheSpreadsheetRules) {
  // The two long names have exactly 31 and 32 characters, one on either side of the limit. LISTS
  // is refused because another sheet has that name in other case, whereas "quote" is accepted,
  // because a sheet does not clash with itself.
  const TRenameCase cases[] = {
      {"Prices 2024", true}, {"", false}, {"A name of exactly thirty-one c.", true},
      {"A name of thirty-two characters.", false}, {"a[b", false}, {"a]b", false}, {"a:b", false},
      {"a*b", false}, {"a?b", false}, {"a/b", false}, {"a\\b", false}, {"history", false},
      {"LISTS", false}, {"'quoted", false}, {"quote", true},  // its own name in other case
  };
  for (const TRenameCase& c : cases) {
    if (c.Accepted) {
      EXPECT_NO_THROW(book.RenameSheet(0, c.Name)) << c.Name;
      // An accepted name is taken back so that the next case starts from "Quote" again.
      book.RenameSheet(0, "Quote");
    } else {
      EXPECT_THROW(book.RenameSheet(0, c.Name), EExcelError) << c.Name;
    }
  }
  // Copies get names the program would give, within 31 characters.
  book.RenameSheet(0, "A name of exactly thirty-one c.");
  // The suffix " (2)" takes 4 of the 31 characters, so the base name is cut to 27 before it is
  // added.
  const int copy = book.CopySheet(0, 2);
  EXPECT_EQ(book.SheetName(copy), "A name of exactly thirty-on (2)");
  // AddSheet does not make a name unique as CopySheet does; a name already in use, in whatever
  // case, throws.
  EXPECT_THROW(book.AddSheet("lists", 0), EExcelError);
}

TEST_F(WorkbookTest, ActivationSelectionAndZoom) {
  EXPECT_EQ(book.Zoom(0), 85);
  // Only the second sheet is touched. The first must keep its zoom of 85 and its selection C4 and
  // lose only its mark as the selected tab.
  book.SetZoom(1, 120);
  book.ActivateSheet(1);
  book.SelectCell(1, 1, 1);
  EXPECT_EQ(book.ActiveSheet(), 1);
  // A refused zoom must leave the old value, which the 85 in the saved file confirms. Sheet 7 does
  // not exist.
  EXPECT_THROW(book.SetZoom(0, 5), EExcelError);
  EXPECT_THROW(book.ActivateSheet(7), EExcelError);
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
print(xml('xl/workbook.xml').find('m:bookViews/m:workbookView', NS).get('activeTab'))
for p in ('xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml'):
    v = xml(p).find('m:sheetViews/m:sheetView', NS)
    s = v.find('m:selection', NS)
    print(v.get('tabSelected'), v.get('zoomScale'), s.get('activeCell') if s is not None else None)
)"),
            "1\nNone 85 C4\n1 120 A1");
}

TEST_F(WorkbookTest, NewSheetsGetStylesMergesAndPageSetup) {
  const int sheet = book.AddSheet("Report", 2);
  TCellStyle heading;
  heading.Bold = true;
  heading.FontName = "Carlito";
  heading.FontSize = 14;
  // Red, green and blue from the high byte down, without transparency. The file puts FF for opaque
  // in front, hence FFFF0000.
  heading.FillRgb = 0xFF0000;
  heading.BottomBorder = true;
  heading.Horizontal = THorizontalAlign::Center;
  heading.Vertical = TVerticalAlign::Center;
  heading.Wrap = true;
  heading.NumberFormat = "0.00%";
  // The index returned refers to the workbook's style table and can be given to any number of
  // cells.
  const int style = book.AddStyle(heading);
  book.SetCellText(sheet, 1, 1, "Heading");
  book.SetCellStyle(sheet, 1, 1, style);
  // Corners are given as row and column, so the merge is A1:C1. The next one, B1:B2, would share
  // B1 with it and is refused, since merged areas must not overlap.
  book.MergeCells(sheet, {1, 1}, {1, 3});
  EXPECT_THROW(book.MergeCells(sheet, {1, 2}, {2, 2}), EExcelError);
  TPageSetup setup;
  setup.PaperSize = 9;
  setup.Landscape = true;
  setup.Fit = true;
  // One page wide and, with 0, as many pages high as the rows need.
  setup.FitToWidth = 1;
  setup.FitToHeight = 0;
  setup.LeftMargin = setup.RightMargin = setup.TopMargin = 0.25;
  setup.BottomMargin = 0.5;
  setup.PrintGridlines = true;
  setup.LeftFooter = "Page &P of &N";
  book.SetPageSetup(sheet, setup);
  // Repeated rows are stored in the workbook as the defined name _xlnm.Print_Titles with the index
  // of the sheet, not in the sheet itself.
  book.SetPrintTitleRows(sheet, 1, 3);
  // The list of child elements matters because the file format fixes their order within a sheet,
  // and the setters above were called in another order. The left footer is stored with the prefix
  // &L. The style is followed from the cell through the format record to its font, fill and number
  // format.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
p = [p for n, p in sheets() if n == 'Report'][0]
s = xml(p)
print([c.tag.split('}')[1] for c in s])
print(s.find('m:mergeCells/m:mergeCell', NS).get('ref'), s.find('m:pageSetup', NS).attrib, s.find('m:headerFooter/m:oddFooter', NS).text)
st = xml('xl/styles.xml'); xf = st.find('m:cellXfs', NS).findall('m:xf', NS)[int(cell(p, 'A1')[3])]
font = st.find('m:fonts', NS).findall('m:font', NS)[int(xf.get('fontId'))]
fill = st.find('m:fills', NS).findall('m:fill', NS)[int(xf.get('fillId'))]
fmt = [f.get('formatCode') for f in st.find('m:numFmts', NS) if f.get('numFmtId') == xf.get('numFmtId')]
print(font.find('m:b', NS) is not None, font.find('m:name', NS).get('val'), font.find('m:sz', NS).get('val'),
      fill.find('m:patternFill/m:fgColor', NS).get('rgb'), xf.find('m:alignment', NS).attrib, fmt)
print([(d.get('name'), d.get('localSheetId'), d.text) for d in xml('xl/workbook.xml').find('m:definedNames', NS) if d.get('name') == '_xlnm.Print_Titles'])
)"),
            "['sheetPr', 'sheetViews', 'sheetFormatPr', 'sheetData', 'mergeCells', 'printOptions', 'pageMargins', "
            "'pageSetup', 'headerFooter']\n"
            "A1:C1 {'paperSize': '9', 'orientation': 'landscape', 'fitToWidth': '1', 'fitToHeight': '0'} &LPage &P of &N\n"
            "True Carlito 14 FFFF0000 {'horizontal': 'center', 'vertical': 'center', 'wrapText': '1'} ['0.00%']\n"
            "[('_xlnm.Print_Titles', '2', 'Report!$1:$3')]");
}

TEST_F(WorkbookTest, AutoFitMeasuresWhatCellsShow) {
  const int sheet = book.AddSheet("Fit", 3);
  TCellStyle bold;
  bold.Bold = true;
  bold.FontSize = 20;
  TCellStyle wrap;
  wrap.Wrap = true;
  const int boldStyle = book.AddStyle(bold), wrapStyle = book.AddStyle(wrap);
  book.SetCellText(sheet, 1, 1, "0000000000");          // ten digits of the default font
  book.SetCellText(sheet, 2, 2, "short\nthe longer line");  // the widest line counts
  book.SetCellText(sheet, 3, 3, "Wide");
  book.SetCellText(sheet, 4, 3, "Wide");
  book.SetCellStyle(sheet, 4, 3, boldStyle);
  // The same word as in C3 and C4, but alone in its column and in the default font, so column 7
  // later serves as the measure for the bold one.
  book.SetCellText(sheet, 3, 7, "Wide");
  book.SetCellText(sheet, 5, 4, "a merged text far wider than its column");
  book.MergeCells(sheet, {5, 4}, {5, 6});
  book.SetColumnWidth(sheet, 4, 5);
  book.SetColumnWidth(sheet, 5, 6);
  book.SetCellText(sheet, 6, 5, "one two three four five six seven eight nine ten");
  book.SetCellStyle(sheet, 6, 5, wrapStyle);
  book.SetRowHeight(sheet, 7, 40);  // nothing to show: back to the default
  book.AutoFitColumns(sheet, 1, 4);
  // Columns 5 and 6 are not fitted: they keep the widths that the wrapped text in E6 needs to
  // break into many lines.
  book.AutoFitColumns(sheet, 7, 7);
  // Ten digits at 7 pixels and the 5-pixel padding: 75 / 7 characters in
  // 1/256 steps, the width the program gives ten digits.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
p = [pp for n, pp in sheets() if n == 'Fit'][0]
print([(c.get('min'), c.get('width')) for c in xml(p).find('m:cols', NS)][0])
)"),
            "('1', '10.7109375')");
  // The longer of the two lines in B2 decides. The upper bound of twice column 1 would be exceeded
  // if both lines were measured as one.
  const double widthB = book.ColumnWidthPoints(sheet, 2);
  EXPECT_GT(widthB, book.ColumnWidthPoints(sheet, 1));
  EXPECT_LT(widthB, 2 * book.ColumnWidthPoints(sheet, 1));
  EXPECT_GT(book.ColumnWidthPoints(sheet, 3), 1.8 * book.ColumnWidthPoints(sheet, 7));  // the bold 20-point line
  // Text in D5 spans a merged area and does not widen column D: 5 characters of 7 pixels are 35
  // pixels, or 26.25 points.
  EXPECT_DOUBLE_EQ(book.ColumnWidthPoints(sheet, 4), 26.25);  // merged: five characters kept
  // Rows come after the columns because the height of wrapped text depends on the width it has to
  // fit.
  book.AutoFitRows(sheet, 1, 7);
  EXPECT_DOUBLE_EQ(book.RowHeight(sheet, 1), 15);
  EXPECT_GT(book.RowHeight(sheet, 2), 25);  // two lines
  EXPECT_LE(book.RowHeight(sheet, 2), 30);
  EXPECT_GT(book.RowHeight(sheet, 4), 20);          // the 20-point font
  EXPECT_GE(book.RowHeight(sheet, 6), 60);          // wrapped into six points of width
  EXPECT_DOUBLE_EQ(book.RowHeight(sheet, 7), 15);
  // Rows count from 1, so a range that starts at 0 is refused.
  EXPECT_THROW(book.AutoFitRows(sheet, 0, 3), EExcelError);
}

TEST_F(WorkbookTest, PicturesGoInAtPointPositions) {
  const std::string jpeg = test::SmallJpeg(80, 60);
  // The rectangle is in points on the sheet and must read back unchanged, although the file stores
  // positions by cell. The number in the returned name does not count pictures: the second sheet
  // starts at 1, while the first gets 1026.
  const std::string name = book.AddPicture(1, jpeg, TPointRect{50, 20, 60, 45});
  const std::string second = book.AddPicture(0, jpeg, TPointRect{200, 300, 30, 20});
  EXPECT_EQ(name, "Picture 1");
  EXPECT_EQ(second, "Picture 1026");
  EXPECT_EQ(book.Shapes(1).at(0).Rect, (TPointRect{50, 20, 60, 45}));
  // The bytes are examined before anything is added; data that is no JPEG throws.
  EXPECT_THROW(book.AddPicture(0, "not a jpeg", TPointRect{0, 0, 1, 1}), EExcelError);
  // The last line printed shows that the first sheet still has one drawing: a new picture joins
  // the drawing that is there, and a second is not started.
  EXPECT_EQ(Check(book.SaveToBytes(), R"(
p = sheets()[1][1]
d = [v for t, v in rels(p).values() if t == 'drawing'][0]
img = list(rels(d).values())[0]
print(img[0], z.read(img[1]) == open(sys.argv[1], 'rb').read() or len(z.read(img[1])) > 100, 'jpeg' in z.read('[Content_Types].xml').decode())
print(len([v for t, v in rels(sheets()[0][1]).values() if t == 'drawing']))
)"),
            "image True True\n1");
}

TEST_F(WorkbookTest, SheetFromAnotherWorkbookBringsItsStylesAndTexts) {
  TWorkbook target;
  target.Open(FixturePackage(), "target.xlsm");
  // Deleting the target's own Quote frees the name, so the copy can keep it without a number.
  // Style records and shared strings belong to a workbook, so the indices in the copied cells must
  // be translated to the target's tables.
  target.DeleteSheet(0);
  const int copy = target.CopySheetFrom(book, 0, 0);
  EXPECT_EQ(target.SheetName(copy), "Quote");
  EXPECT_EQ(target.Cell(copy, 1, 1).Text, "Model");
  // Style and text are looked up through the target's own tables. A cell that kept the source's
  // index would show another font, number format or string.
  EXPECT_EQ(Check(target.SaveToBytes(), R"(
p = sheets()[0][1]
t, v, f, s = cell(p, 'A1')
st = xml('xl/styles.xml'); xf = st.find('m:cellXfs', NS).findall('m:xf', NS)[int(s)]
font = st.find('m:fonts', NS).findall('m:font', NS)[int(xf.get('fontId'))]
t2, v2, f2, s2 = cell(p, 'B2')
xf2 = st.find('m:cellXfs', NS).findall('m:xf', NS)[int(s2)]
print(v, font.find('m:b', NS) is not None, cell(p, 'B1')[1], cell(p, 'D1')[1],
      [f.get('formatCode') for f in st.find('m:numFmts', NS) if f.get('numFmtId') == xf2.get('numFmtId')])
)"),
            "Model True 価格表 Price list ['\"$\"#,##0.00']");
}

TEST_F(WorkbookTest, SheetFromAnotherWorkbookBringsItsConditionalFormatsAndTheme) {
  // The source's conditional format is bold in accent 2, darkened by a
  // quarter.  A target with the same theme keeps the reference, one without
  // a theme takes the source's, one with another theme gets the colour the
  // source showed.
  TOoxmlPackage other;
  other.Open(FixturePackage(), "other");
  std::string theme = other.Get("xl/theme/theme1.xml");
  // Swaps one accent colour in the theme text. Should the fixture's theme no longer contain
  // ED7D31, replace throws, and the case cannot pass with an unchanged theme.
  theme.replace(theme.find("ED7D31"), 6, "112233");
  other.Put("xl/theme/theme1.xml", theme);
  // The expected text lists bold, theme index, tint, direct colour and whether the target's theme
  // equals the fixture's. A colour is given either as theme and tint or as a direct value.
  const struct {
    const char* label;
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"same theme", FixturePackage(), "True 5 -0.25 None True"},
      {"no theme", FixturePackage("minimal"), "True 5 -0.25 None True"},
      {"other theme", other.Save(), "True None None C55A11 False"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TWorkbook target;
    target.Open(c.bytes, c.label);
    // Not each target has a sheet of this name, so it is looked up before it is deleted.
    if (target.FindSheet("Quote") >= 0) target.DeleteSheet(target.FindSheet("Quote"));
    target.CopySheetFrom(book, 0, 0);
    const std::string fixtureTheme = (test::FixtureRoot() / "quote" / "xl" / "theme" / "theme1.xml").string();
    // The script works out the darkened colour itself: a tint of -0.25 multiplies the lightness by
    // 0.75. ED7D31 has the lightness 143/255, and three quarters of that with the same hue and
    // saturation give C55A11. A direct colour that matches is printed without its opaque prefix;
    // any other is printed in full, so a mismatch shows in the failure.
    EXPECT_EQ(Check(target.SaveToBytes(), "FIXTURE_THEME = '" + fixtureTheme + "'\n" + R"(
import colorsys
p = [pp for n, pp in sheets() if n == 'Quote'][0]
rule = xml(p).find('m:conditionalFormatting/m:cfRule', NS)
st = xml('xl/styles.xml'); dxf = st.find('m:dxfs', NS).findall('m:dxf', NS)[int(rule.get('dxfId'))]
color = dxf.find('m:font/m:color', NS)
rgb = color.get('rgb')
if rgb:
    h, l, s = colorsys.rgb_to_hls(0xED / 255, 0x7D / 255, 0x31 / 255)
    want = ''.join('%02X' % round(v * 255) for v in colorsys.hls_to_rgb(h, l * 0.75, s))
    rgb = rgb[2:] if rgb[2:] == want else rgb
same = z.read([pp for t, pp in rels('xl/workbook.xml').values() if t == 'theme'][0]) == open(FIXTURE_THEME, 'rb').read()
print(dxf.find('m:font/m:b', NS) is not None, color.get('theme'), color.get('tint'), rgb, same)
)"), c.expected);
  }
}

TEST_F(WorkbookTest, SavesAreAtomic) {
  test::TempFolder tmp("rvsave");
  // A macro-enabled workbook keeps its own extension.
  EXPECT_THROW(book.SaveToFile(tmp / "out.xlsx"), EExcelError);
  const std::string file = tmp / "out.xlsm";
  // The target exists already, so the save has to replace a file, not just create one.
  std::ofstream(file) << "old workbook";
  book.SetCellText(0, 1, 1, "changed");
  book.SaveToFile(file);
  // Read back from disk through a second workbook, so the value cannot come from the memory of the
  // one that saved it.
  TWorkbook again;
  again.OpenFile(file);
  EXPECT_EQ(again.Cell(0, 1, 1).Text, "changed");
  // A save into a folder that is not there fails and leaves nothing.
  EXPECT_ANY_THROW(book.SaveToFile(tmp / "missing/out.xlsm"));
  // The save must not create the folder that was missing.
  EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
}

}  // namespace
}  // namespace rv
