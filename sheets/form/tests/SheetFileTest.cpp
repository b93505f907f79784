// The ".rvx" sheet file: both byte forms (XRVF checked by an independent
// Python reader, plain XML by xmllint), what each part of a sheet writes
// and reads back, derived quotes and their templates, hostile files, and
// that neither a failed load nor a failed save loses anything.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "core/base/Zlib.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "core/pagemodel/NgShape.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateText.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// "Café Müller" and "Straße" in Windows-1252.
const std::string kCompany = "Caf\xE9 M\xFCller";
// The literal is split after the escape because a hex escape takes every hex digit that follows,
// and the e would be read as part of it.
const std::string kDescription = "Stra\xDF" "e & <more>";

// The page takes ownership of the edit, so the returned reference is valid as long as the page
// keeps the control. The cast holds because AddControl gives back the very object passed in.
TRvcEdit& AddEdit(TRVPage& page, const std::string& name, const std::string& field, int left, int top,
                  const std::string& table = "Products") {
  auto edit = std::make_unique<TRvcEdit>();
  edit->Name = name;
  edit->Left = left;
  edit->Top = top;
  edit->Width = 80;
  edit->Height = 21;
  edit->RVLink().SetDataName(field);
  edit->RVLink().SetDataTable(table);
  return static_cast<TRvcEdit&>(*page.AddControl(std::move(edit)));
}

// A sheet with something in every part the file holds.
void FillSheet(TRVForm& sheet) {
  // The tests count on these values and on their order, such as edCost being control 1 and the
  // sheet having one background page. A part left empty here would be missing from the file and
  // break the element count in PlainSaveIsWellFormedAndOrdered.
  TRVQuoteInfo& header = sheet.QuoteInfo();
  header.Company = kCompany;
  header.Name = "Spring Quote";
  header.Description = kDescription;
  header.MainTable = "Products";
  // This graphics page is the background of the one sheet page; a loaded page takes its width of
  // 11 inches from it.
  TNgGraphicsPage& background = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
  background.Width = 11;
  background.Height = 8.5;
  background.GetLayer(background.AddLayer("Lines")).Add(std::make_unique<TNgBox>(0.5, 0.5, 3, 1));
  sheet.EmbedXMLInPDF() = true;
  sheet.UseRVWB() = true;

  TRVPage& page = sheet.AddPage("Costs");
  // The file names these differently: MultiLineCountY is written as RowCount and MultiLineOffsetY
  // as RowOffset.
  page.MultiLineCountY = 3;
  page.MultiLineOffsetY = 0.25;
  page.PrintOrientation = rvLandscape;
  page.OnGetDataPrintScript = "Handled = True";
  AddEdit(page, "edPrice", "Price", 100, 50);
  AddEdit(page, "edCost", "Cost", 100, 80).RVLink().CalcProc = "ForwardCalcs";

  // The block is looked up and not added, because a new sheet already has its three calculation
  // blocks.
  sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("ForwardCalcs")).SetText("Q.Price = Q.Cost * 2");
  // Makes the path Freight/Sea, by which the tests find the rate again after loading.
  sheet.RateList().AddSection("Freight", "2026-01-01", false)->AddChild("Sea", "S", "12.5");
  sheet.GlobalPrintFunctions() = "Function Twice(x)\r\nTwice = x * 2\r\nEnd Function";
  TRVXLDefinitions& xl = sheet.ExcelDefinitions();
  xl.OriginalFilename = "Retailer.xlsx";
  auto cell = std::make_unique<TRVXLCellCommand>();
  cell->Column = "C";
  cell->Row = 4;
  cell->Translation = "Q.Price";
  xl.GetPage(xl.AddPage("Sheet1")).AddCommand(std::move(cell));
  // Binary content for the template: since 7 and 256 share no factor, the first 256 steps give
  // each byte value once, zero and line breaks included, and 300 bytes pass through them and start
  // over.
  for (int i = 0; i < 300; ++i) sheet.ExcelTemplate().push_back(static_cast<char>(i * 7));
  // Deliberately not the hash of the bytes above, so reading it back shows that a stored hash is
  // kept and not worked out again.
  sheet.ExcelTemplateHash() = "0123456789ABCDEF0123456789ABCDEF";
  sheet.ExcelPassword() = "open sesame";
  // The text holds the sequence that ends a CDATA section, in b[1]]>0, as well as markup
  // characters and line breaks, so it survives only if the writer escapes it properly.
  sheet.XMLScript() = "If a[b[1]]>0 Then\r\n  x = \"<&>\"\r\nEnd If";
  TRVTextFileCheckBox& box = sheet.TextFileDefs2009().CheckBoxes.Add();
  box.Name = "Prices";
  box.DefaultChecked = true;
  // The older and the newer text file definitions are separate parts of the file, so each gets an
  // entry.
  sheet.TextFileDefs().Add().Name = "old.txt";
  sheet.WebDefinitions().URL = "http://127.0.0.1/";
  sheet.WebDefinitions().SetSourceText("<form></form>");
}

// The text with the rate list's save stamp (the time of the save) made
// equal, so two saves compare byte for byte.
std::string Unstamped(std::string text) {
  // The key ends with the opening quote, so the stamp starts directly after it. Eight characters
  // are replaced by eight, which leaves the length and the rest of the text as they were.
  const std::string key = "<RateList FileVersion=\"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    text.replace(at + key.size(), 8, "00000000");
  return text;
}

// Gives each test its own folder and the helpers to save a sheet, look into the file with outside
// programs and check a load that must fail. What the sheet code writes is thus judged by readers
// that do not share that code.
class SheetFile : public ::testing::Test {
protected:
  test::TempFolder folder_{"rv_sheetfile_"};

  std::string Save(TRVForm& sheet, const std::string& name, bool compressed) {
    const std::string path = folder_ / name;
    // The last argument is false, so the header's version is not stamped and stays the same from
    // one save to the next.
    sheet.SaveToFile(path, compressed, false);
    return path;
  }
  // Evaluates one XPath expression on a file with xmllint. Expressions should give a string, name
  // or number; the line break that xmllint adds at the end is cut off.
  std::string XPath(const std::string& file, const std::string& expression) {
    const auto r =
        test::RunCommand("xmllint --xpath " + test::ShellQuote(expression) + " " + test::ShellQuote(file) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << expression << ": " << r.output;
    return test::TrimLineBreaks(r.output);
  }
  // The plain XML that the independent reader makes of an XRVF file.
  std::string PythonDecode(const std::string& file) {
    const char* src = std::getenv("RV_SOURCE_DIR");
    const std::string script = src ? std::string(src) + "/sheets/form/tests/xrvf_reader.py"
                                   : (std::filesystem::path(__FILE__).parent_path() / "xrvf_reader.py").string();
    // Error output is left apart here, unlike in XPath, because the result is compared byte for
    // byte with a saved sheet.
    const auto r = test::RunCommand("python3 " + test::ShellQuote(script) + " " + test::ShellQuote(file));
    EXPECT_EQ(r.exitCode, 0);
    return r.output;
  }
  // Expects a form exception whose message contains the given text and which knows its file. An
  // exception of another type is not caught and fails the test. An empty text matches any message.
  void ExpectLoadFails(TRVForm& sheet, const std::string& path, const std::string& text,
                       const LoadOptions& options = {}) {
    try {
      sheet.LoadFromFile(path, options);
      ADD_FAILURE() << path << " loaded";
    } catch (const ERVFormException& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
      EXPECT_FALSE(e.FileName().empty()) << e.what();
    }
  }
};

// The decoded XRVF file and the plain save must be the same text. They are separate saves, so the
// rate list's time stamp is levelled on both sides before comparing.
TEST_F(SheetFile, XrvfDecodesToThePlainForm) {
  TRVForm sheet;
  FillSheet(sheet);
  const std::string plain = sheet.SaveToBytes(false);
  const std::string packed = Save(sheet, "packed.rvx", true);
  EXPECT_EQ(Unstamped(PythonDecode(packed)), Unstamped(plain));
  // And the plain form needs nothing but itself.
  const std::string file = Save(sheet, "plain.rvx", false);
  EXPECT_EQ(Unstamped(ReadWholeFile(file)), Unstamped(plain));
}

TEST_F(SheetFile, PlainSaveIsWellFormedAndOrdered) {
  TRVForm sheet;
  FillSheet(sheet);
  const std::string file = Save(sheet, "plain.rvx", false);
  EXPECT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(file) + " 2>&1").exitCode, 0);
  // The order in which the parts must appear under the root. The count is compared too, so an
  // additional or missing element fails even where the names before it still agree.
  const char* order[] = {"TRVQuoteInfo",  "TNgGraphicsDocument",    "EmbedXMLInPDF", "PageCreatorInfo",
                         "TRVPage",       "TRVCalcBlockList",       "RateList",      "GlobalPrintFunctions",
                         "ExcelInfo",     "XMLScript",              "TextFileExportDefs2009",
                         "TextFileExportDefs", "WebDefinitions"};
  EXPECT_EQ(XPath(file, "count(/TRVForm/*)"), std::to_string(std::size(order)));
  // XPath positions start at 1, hence the i + 1.
  for (std::size_t i = 0; i < std::size(order); ++i)
    EXPECT_EQ(XPath(file, "name(/TRVForm/*[" + std::to_string(i + 1) + "])"), order[i]) << i;
  const char* pageOrder[] = {"ColumnCount", "RowCount", "ColumnOffset", "RowOffset",
                             "Orientation", "OnGetDataPrintScript", "Components"};
  for (std::size_t i = 0; i < std::size(pageOrder); ++i)
    EXPECT_EQ(XPath(file, "name(/TRVForm/TRVPage/*[" + std::to_string(i + 1) + "])"), pageOrder[i]) << i;
  // The background image has to be the first component: the loader refuses a page without it, as
  // UnknownClassFailsNamingClassAndPage shows.
  EXPECT_EQ(XPath(file, "name(/TRVForm/TRVPage/Components/TRVScrollBox/*[1])"), "TImage");
  EXPECT_EQ(XPath(file, "string(/TRVForm/TRVPage/Components/TRVScrollBox/TImage/@name)"), "BGImage");
  // 1252 text arrives in UTF-8.
  EXPECT_EQ(XPath(file, "string(/TRVForm/TRVQuoteInfo/@Company)"), "Caf\xC3\xA9 M\xC3\xBCller");
  // XPath returns the text with its entities resolved, so the & and the <more> appear as they were
  // set. The literal is split after the escape for the same reason as in kDescription.
  EXPECT_EQ(XPath(file, "string(/TRVForm/TRVQuoteInfo/Description)"), "Stra\xC3\x9F" "e & <more>");
  EXPECT_EQ(XPath(file, "string(/TRVForm/ExcelInfo/ExcelPassword)"), "open sesame");
  EXPECT_EQ(XPath(file, "string(/TRVForm/TRVPage/Orientation)"), "rvLandscape");
  EXPECT_EQ(XPath(file, "string(/TRVForm/TRVPage/RowOffset)"), "0.25");
}

// Loads both byte forms and compares part by part, then saves again and compares the whole text.
// The single checks tell which part was lost; the last one catches what they do not name.
TEST_F(SheetFile, EveryPartReadsBack) {
  TRVForm sheet;
  FillSheet(sheet);
  const std::string plain = sheet.SaveToBytes(false);
  for (bool compressed : {false, true}) {
    const std::string file = Save(sheet, compressed ? "a.rvx" : "b.rvx", compressed);
    TRVForm back;
    back.LoadFromFile(file);
    // The form takes its name from the file, without folder and extension, and so does the
    // header's FileName.
    EXPECT_EQ(back.Name, compressed ? "a" : "b");
    EXPECT_EQ(back.QuoteInfo().Company, kCompany);
    EXPECT_EQ(back.QuoteInfo().Description, kDescription);
    EXPECT_EQ(back.QuoteInfo().FileName, compressed ? "a" : "b");
    ASSERT_EQ(back.PageCount(), 1);
    TRVPage& page = back.GetPage(0);
    EXPECT_EQ(page.Caption, "Costs");
    EXPECT_EQ(page.MultiLineCountY, 3);
    EXPECT_DOUBLE_EQ(page.MultiLineOffsetY, 0.25);
    EXPECT_EQ(page.PrintOrientation, rvLandscape);
    EXPECT_EQ(page.OnGetDataPrintScript, "Handled = True");
    EXPECT_DOUBLE_EQ(page.WidthInches(), 11);  // the background from the graphics document
    ASSERT_EQ(page.RVControlCount(), 2);
    auto* cost = dynamic_cast<TRvcEdit*>(page.GetRVControl(1));
    // Stops the test if the control came back as another class, since the next lines use the
    // pointer.
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->Name, "edCost");
    EXPECT_EQ(cost->RVLink().DataName(), "Cost");
    EXPECT_EQ(cost->RVLink().CalcProc, "ForwardCalcs");
    EXPECT_EQ(cost->Top, 80);
    EXPECT_EQ(back.CalcBlocks().GetBlock(back.CalcBlocks().IndexOf("ForwardCalcs")).Calcs,
              std::vector<std::string>{"Q.Price = Q.Cost * 2"});
    ASSERT_NE(back.RateList().FindNode("Freight/Sea"), nullptr);
    // Compares the 300 binary bytes, so a reader that stops at the first zero byte would fail
    // here.
    EXPECT_EQ(back.ExcelTemplate(), sheet.ExcelTemplate());
    EXPECT_EQ(back.ExcelTemplateHash(), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(back.ExcelPassword(), "open sesame");
    EXPECT_TRUE(back.HasExcelOutput());
    EXPECT_EQ(back.XMLScript(), sheet.XMLScript());
    EXPECT_EQ(back.GlobalPrintFunctions(), sheet.GlobalPrintFunctions());
    EXPECT_TRUE(back.TextFileDefs2009().CheckBoxes.GetItem(0).DefaultChecked);
    EXPECT_EQ(back.TextFileDefs().GetItem(0).Name, "old.txt");
    EXPECT_EQ(back.WebDefinitions().URL, "http://127.0.0.1/");
    EXPECT_TRUE(back.EmbedXMLInPDF());
    // FillSheet leaves this flag alone, unlike its two neighbours, so a reader that set each flag
    // it knows would be noticed.
    EXPECT_FALSE(back.NeedPotentialAssortments());
    EXPECT_TRUE(back.UseRVWB());
    // Saved again, the same bytes (the header's file name aside, which is
    // not written).
    EXPECT_EQ(Unstamped(back.SaveToBytes(false)), Unstamped(plain));
  }
}

TEST_F(SheetFile, EmbeddedXmlLeavesThePasswordOut) {
  TRVForm sheet;
  FillSheet(sheet);
  TNorvXMLWriter embedded;
  // The second argument asks for the embedded form, the one without the password.
  sheet.WriteXML(embedded, true);
  EXPECT_EQ(embedded.GetXMLText().find("open sesame"), std::string::npos);
  EXPECT_EQ(embedded.GetXMLText().find("ExcelPassword"), std::string::npos);
  // The counterpart: an ordinary save does hold the password, so its absence above comes from the
  // embedded form and not from an unset value.
  EXPECT_NE(sheet.SaveToBytes(false).find("<ExcelPassword>open sesame</ExcelPassword>"), std::string::npos);
}

// Parts without content are left out of the file, but the element for the newer text file
// definitions and the three calculation blocks are written even for a new sheet.
TEST_F(SheetFile, EmptySheetWritesOnlyWhatIsAlwaysThere) {
  TRVForm sheet;
  const std::string file = Save(sheet, "empty.rvx", false);
  EXPECT_EQ(XPath(file, "count(/TRVForm/RateList)"), "0");
  EXPECT_EQ(XPath(file, "count(/TRVForm/ExcelInfo)"), "0");
  EXPECT_EQ(XPath(file, "count(/TRVForm/TextFileExportDefs)"), "0");
  EXPECT_EQ(XPath(file, "count(/TRVForm/WebDefinitions)"), "0");
  EXPECT_EQ(XPath(file, "count(/TRVForm/XMLScript)"), "0");
  EXPECT_EQ(XPath(file, "count(/TRVForm/PageCreatorInfo/*)"), "0");
  EXPECT_EQ(XPath(file, "count(/TRVForm/TextFileExportDefs2009)"), "1");
  EXPECT_EQ(XPath(file, "count(/TRVForm/TRVCalcBlockList/*)"), "3");
}

TEST_F(SheetFile, TemplateHashAbsentEmptyOrGiven) {
  // MD5 of "hello".
  const std::string md5 = "5D41402ABC4B2A76B9719D911017C592";
  // Without a hash attribute, or with an empty one, the hash is worked out from the decoded
  // template; a given one is kept as it stands, even ABC, which does not match the content.
  struct Case {
    const char* attribute;
    std::string hash;
  } cases[] = {{"", md5}, {" hash=\"\"", md5}, {" hash=\"ABC\"", "ABC"}};
  for (const auto& c : cases) {
    const std::string path = folder_ / "hash.rvx";
    // The Base64 text is broken by a line break in the middle, so the decoder has to skip it to
    // arrive at hello.
    WriteFileAtomic(path, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVForm>"
                                      "<TRVQuoteInfo Company=\"\" Name=\"H\"><MainTable>T</MainTable></TRVQuoteInfo>"
                                      "<ExcelInfo><ExcelTemplate") +
                              c.attribute + ">aGVs\r\nbG8=</ExcelTemplate></ExcelInfo></TRVForm>\r\n");
    TRVForm sheet;
    sheet.LoadFromFile(path);
    EXPECT_EQ(sheet.ExcelTemplate(), "hello") << c.attribute;
    EXPECT_EQ(sheet.ExcelTemplateHash(), c.hash) << c.attribute;
  }
}

// A page as another version wrote it: the background image off the origin
// and a property our edit does not have.
const char* kOffsetPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVForm>\r\n"
    "<TRVQuoteInfo Company=\"C\" Name=\"N\"><MainTable>Products</MainTable></TRVQuoteInfo>\r\n"
    "<TRVPage Caption=\"Costs\"><ColumnCount>1</ColumnCount><RowCount>1</RowCount>"
    "<Components><TRVScrollBox name=\"\">\r\nLeft = 0\r\n"
    "<TImage name=\"BGImage\">\r\nLeft = 12\r\nTop = 30\r\n</TImage>\r\n"
    "<TRvcEdit name=\"edPrice\">\r\nLeft = 100\r\nTop = 50\r\nFrobnicate = 3\r\nRVLink.DataName = 'Price'\r\n"
    "</TRvcEdit>\r\n</TRVScrollBox></Components></TRVPage>\r\n</TRVForm>\r\n";

// Controls are placed relative to the background image. With the image at 12, 30 and the edit at
// 100, 50, loading moves the image to the origin and the edit to 100 - 12 = 88 and 50 - 30 = 20.
TEST_F(SheetFile, BackgroundOffTheOriginMovesEveryControl) {
  const std::string path = folder_ / "offset.rvx";
  WriteFileAtomic(path, kOffsetPage);
  TRVForm sheet;
  sheet.LoadFromFile(path);
  ASSERT_EQ(sheet.PageCount(), 1);
  TRVPage& page = sheet.GetPage(0);
  EXPECT_EQ(page.BGImage().Left, 0);
  EXPECT_EQ(page.BGImage().Top, 0);
  auto* edit = dynamic_cast<TRvcEdit*>(page.GetRVControl(0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Left, 88);
  EXPECT_EQ(edit->Top, 20);
  // This property stands after the unknown Frobnicate in the page text, so reading it shows that
  // the unknown one was passed over and the rest still read.
  EXPECT_EQ(edit->RVLink().DataName(), "Price");
}

// Builds the smallest XRVF file by hand: the magic, the header's length and plain text, then the
// body's length and its zlib data.
TEST_F(SheetFile, EmptyXrvfBodyGivesAHeaderAndNoPages) {
  const std::string header =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVQuoteInfo Company=\"C\" Name=\"Bare\">\r\n"
      "<MainTable>T</MainTable>\r\n</TRVQuoteInfo>\r\n";
  // The body consists of the closing tag alone and the header text has no opening TRVForm tag
  // either; the XRVF form leaves it out and the loader has to supply it.
  const std::string body = "</TRVForm>\r\n";
  std::string bytes = "XRVF";
  TMemoryStream s;
  s.WriteI32(static_cast<std::int32_t>(header.size()));
  bytes += s.Bytes() + header;
  TMemoryStream u;
  // This is the length of the body before compression, not of the packed bytes that follow.
  u.WriteI32(static_cast<std::int32_t>(body.size()));
  bytes += u.Bytes() + ZlibCompress(body, 9);
  const std::string path = folder_ / "bare.rvx";
  WriteFileAtomic(path, bytes);
  TRVForm sheet;
  sheet.LoadFromFile(path);
  EXPECT_EQ(sheet.QuoteInfo().Name, "Bare");
  EXPECT_EQ(sheet.PageCount(), 0);
  // The three blocks are there although the file has none, just as in a new sheet.
  EXPECT_EQ(sheet.CalcBlocks().GetCount(), 3);
}

// An XRVF file of the given N, U and zlib bytes around a real header.
std::string Xrvf(std::int32_t n, std::int32_t u, const std::string& packed, const std::string& header) {
  // The lengths are written as given and not measured, so that a case can state a length that does
  // not fit the bytes.
  TMemoryStream s;
  s.WriteBytes("XRVF");
  s.WriteI32(n);
  s.WriteBytes(header);
  s.WriteI32(u);
  s.WriteBytes(packed);
  return s.Bytes();
}

// Damages one thing at a time in an otherwise valid file and checks the message. Lengths outside
// the allowed range are refused by name; a length that is allowed but does not match the data ends
// in a decompression error.
TEST_F(SheetFile, HostileStreamsFailClearly) {
  const std::string header =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVQuoteInfo Company=\"C\" Name=\"X\">\r\n</TRVQuoteInfo>\r\n";
  const std::string body = "</TRVForm>\r\n";
  const std::string packed = ZlibCompress(body, 9);
  // These are the true lengths, and the cases depart from them one at a time: u + 1 and u - 1 must
  // both fail, because the stated length has to match the unpacked body exactly.
  const auto n = static_cast<std::int32_t>(header.size());
  const auto u = static_cast<std::int32_t>(body.size());
  struct Case {
    const char* what;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"other magic", "ABCD<?xml?>", "Unknown File Type"},
      {"empty file", "", "Unknown File Type"},
      {"magic only", "XRVF", "Invalid RVForm Stream Format"},
      {"negative N", Xrvf(-1, u, packed, header), "header length -1"},
      {"N past the end", Xrvf(0x7FFFFFF0, u, packed, header), "header length 2147483632"},
      {"negative U", Xrvf(n, -5, packed, header), "body length -5"},
      {"U over the cap", Xrvf(n, 0x7FFFFFFF, packed, header), "body length 2147483647"},
      {"U more than the bytes can hold", Xrvf(n, 100 << 20, packed, header), "Decompression error"},
      {"U larger than the body", Xrvf(n, u + 1, packed, header), "Decompression error"},
      {"U smaller than the body", Xrvf(n, u - 1, packed, header), "Decompression error"},
      {"broken zlib", Xrvf(n, u, "\x78\xDA garbage", header), "Decompression error"},
      {"truncated body", Xrvf(n, u, packed.substr(0, packed.size() / 2), header), "Decompression error"},
      {"malformed XML", "<?xml version=\"1.0\"?><TRVForm><TRVPage></TRVForm>", "TRVPage"},
      {"not a sheet", "<?xml version=\"1.0\"?><Other/>", "Invalid RVForm Node: Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same path is used for each case; the file is overwritten each time and the sheet is new.
    const std::string path = folder_ / "hostile.rvx";
    WriteFileAtomic(path, c.bytes);
    TRVForm sheet;
    try {
      sheet.LoadFromFile(path);
      ADD_FAILURE() << "loaded";
    } catch (const ERVFormException& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.text), std::string::npos) << what;
      // The message must name the file as well as the fault, so that a user with many sheets can
      // tell which one is broken.
      EXPECT_NE(what.find(path), std::string::npos) << what;
    }
    // Nothing read before the failure may stay in the sheet.
    EXPECT_EQ(sheet.PageCount(), 0);
  }
  // A stream that is neither form.
  TMemoryStream stream(std::string("PK\x03\x04 not a sheet"));
  TRVForm sheet;
  // A stream has no file name, so ExpectLoadFails cannot be used here: it demands one.
  try {
    sheet.LoadFromStream(stream);
    ADD_FAILURE() << "loaded";
  } catch (const ERVFormException& e) {
    EXPECT_EQ(e.Text(), "Invalid RVForm Stream Format");
  }
  // A cap the caller sets.
  const std::string path = folder_ / "capped.rvx";
  WriteFileAtomic(path, Xrvf(n, u, packed, header));
  LoadOptions small;
  // The body unpacks to 12 bytes and the cap is set to 11, one too few. The same file then loads
  // under the default cap, so the cap alone was the reason for the refusal.
  small.MaxBodyBytes = u - 1;
  ExpectLoadFails(sheet, path, "body length", small);
  sheet.LoadFromFile(path);  // the default cap allows it
}

TEST_F(SheetFile, UnknownClassFailsNamingClassAndPage) {
  std::string text = kOffsetPage;
  // The opening and the closing tag are both renamed; with one alone the page text would fail as
  // malformed before the class was looked up.
  text.replace(text.find("<TRvcEdit name=\"edPrice\">"), 25, "<TRvcNoSuchEdit name=\"edPrice\">");
  text.replace(text.find("</TRvcEdit>"), 11, "</TRvcNoSuchEdit>");
  const std::string path = folder_ / "unknown.rvx";
  WriteFileAtomic(path, text);
  TRVForm sheet;
  ExpectLoadFails(sheet, path, "Unknown class TRvcNoSuchEdit on page Costs");

  // A page whose components do not start with its background image cannot
  // place them.
  std::string bare = kOffsetPage;
  const std::size_t from = bare.find("<TImage");
  // The 11 covers the closing tag and its line break, so the whole image goes and the edit becomes
  // the first component.
  bare.erase(from, bare.find("</TImage>\r\n") + 11 - from);
  WriteFileAtomic(path, bare);
  ExpectLoadFails(sheet, path, "The page Costs has no background image");
  std::string other = kOffsetPage;
  // Here the outer component itself is of another class than the scroll box that a page's
  // components must start with.
  other.replace(other.find("<TRVScrollBox name=\"\">"), 23, "<TRvcEdit name=\"\">");
  other.replace(other.find("</TRVScrollBox>"), 15, "</TRvcEdit>");
  WriteFileAtomic(path, other);
  ExpectLoadFails(sheet, path, "start with TRvcEdit, not with TRVScrollBox");
}

// A load has to be all or nothing: the sheet's saved text is taken before, the load is made to
// fail near the end, and the text afterwards must be the same.
TEST_F(SheetFile, FailedLoadLeavesTheSheetAsItWas) {
  TRVForm source;
  FillSheet(source);
  const std::string good = Save(source, "good.rvx", true);
  TRVForm sheet;
  sheet.LoadFromFile(good);
  const std::string before = sheet.SaveToBytes(false);

  // Broken late in the file: after the header, the pages and the rates
  // have been read.
  std::string plain = source.SaveToBytes(false);
  const std::size_t at = plain.find("<WebDefinitions>");
  ASSERT_NE(at, std::string::npos);
  // An ExcelInfo with a letter where an integer is expected, put in before the last part. The text
  // stays well-formed XML, so the parts ahead of it are read before the error comes up.
  plain.insert(at, "<ExcelInfo><ExcelDefinitions><MaxQuotesPerFile>x</MaxQuotesPerFile></ExcelDefinitions></ExcelInfo>");
  const std::string broken = folder_ / "broken.rvx";
  WriteFileAtomic(broken, plain);
  // Tried with and without a reset, since one replaces the sheet's content and the other adds to
  // it, and both must be undone.
  for (bool reset : {true, false}) {
    LoadOptions options;
    options.Reset = reset;
    ExpectLoadFails(sheet, broken, "not a valid integer", options);
    EXPECT_EQ(Unstamped(sheet.SaveToBytes(false)), Unstamped(before)) << reset;
    // The name must not change to that of the broken file either.
    EXPECT_EQ(sheet.Name, "good");
  }
}

// With Reset off, a second file is laid over the first: pages are appended, parts present in the
// file replace the old ones, and the header and the parts it lacks stay.
TEST_F(SheetFile, LoadWithoutResetAddsPages) {
  TRVForm first;
  FillSheet(first);
  TRVForm second;
  second.QuoteInfo().Name = "Second";
  second.AddPage("Extra");
  second.XMLScript() = "x = 1";
  const std::string a = Save(first, "first.rvx", false);
  const std::string b = Save(second, "second.rvx", true);
  TRVForm sheet;
  sheet.LoadFromFile(a);
  LoadOptions add;
  add.Reset = false;
  sheet.LoadFromFile(b, add);
  ASSERT_EQ(sheet.PageCount(), 2);
  EXPECT_EQ(sheet.GetPage(1).Caption, "Extra");
  EXPECT_EQ(sheet.QuoteInfo().Name, "Spring Quote");  // the header stays
  EXPECT_EQ(sheet.QuoteInfo().FileName, "first");
  EXPECT_EQ(sheet.XMLScript(), "x = 1");               // what was read overwrites
  EXPECT_EQ(sheet.ExcelPassword(), "open sesame");     // what was not stays
  // The second sheet has no background pages, so the one from the first file remains.
  EXPECT_EQ(sheet.QuoteGraphics().PageCount(), 1);
}

// Records the progress calls of a good and of a failing load. A caller that opens a progress
// window depends on the closing call, so it must come in both cases.
TEST_F(SheetFile, ProgressOpensAndClosesEvenOnFailure) {
  TRVForm source;
  FillSheet(source);
  const std::string good = Save(source, "p.rvx", false);
  const std::string bad = folder_ / "bad.rvx";
  WriteFileAtomic(bad, "nonsense");
  struct Call {
    int position, max;
    bool start;
    std::string caption, text;
    int sub, subMax;
  };
  std::vector<Call> calls;
  TRVForm sheet;
  sheet.OnProgress = [&](int p, int m, bool s, const std::string& c, const std::string& t, int sp, int sm) {
    calls.push_back({p, m, s, c, t, sp, sm});
  };
  sheet.LoadFromFile(good);
  // Stops the test before the first five calls are read by index.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0].caption, "Loading Quote Sheet Template");
  EXPECT_EQ(calls[0].text, "Loading...");
  EXPECT_TRUE(calls[0].start);
  EXPECT_EQ(calls[0].max, 4);
  EXPECT_EQ(calls[0].subMax, -1);
  // Position -1 is the closing call for the reading. The steps that prepare the sheet report after
  // it.
  EXPECT_EQ(calls[1].position, -1);
  EXPECT_EQ(calls[1].caption, "|");
  EXPECT_EQ(calls[2].text, "Creating Page 1");
  EXPECT_EQ(calls[3].text, "Preparing Calculations");
  EXPECT_EQ(calls[4].text, "Preparing Controls");
  EXPECT_EQ(calls.back().sub, 2);  // one line per control
  EXPECT_EQ(calls.back().subMax, 2);
  // Emptied so that the failing load is counted by itself.
  calls.clear();
  EXPECT_THROW(sheet.LoadFromFile(bad), ERVFormException);
  // Exactly the opening and the closing call: the file is refused before any step in between is
  // reported.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].position, -1);
  EXPECT_EQ(calls[1].max, 100);
}

TEST_F(SheetFile, StampVersionWritesToday) {
  TRVForm sheet;
  const std::string path = folder_ / "stamped.rvx";
  // The last argument is true here, unlike in the fixture's Save, which asks for the version to be
  // stamped.
  sheet.SaveToFile(path, false, true);
  TRVForm back;
  back.LoadFromFile(path);
  // The major version is the whole day number of the current time, cut to 16 bits as the header
  // stores it. The fraction, the time of day, is dropped by the first cast.
  EXPECT_EQ(back.QuoteInfo().GetVersionMajor(), static_cast<std::uint16_t>(static_cast<std::int64_t>(Now())));
}

// Sheets are designed at 96 pixels per inch. With 144 across the factor is 1.5, so Left 100
// becomes 150 and Width 80 becomes 120; with 120 down it is 1.25, so Top 80 becomes 100.
TEST_F(SheetFile, ScaleToScreenUsesTheEnvironment) {
  TRVForm source;
  FillSheet(source);
  const std::string path = Save(source, "scaled.rvx", false);
  auto env = std::make_shared<SheetEnvironment>();
  env->PixelsPerInchX = 144;
  env->PixelsPerInchY = 120;
  TRVForm sheet(env);
  LoadOptions scaled;
  scaled.ScaleToScreen = true;
  sheet.LoadFromFile(path, scaled);
  // Control 1 is edCost, placed by FillSheet at 100, 80 with a size of 80 by 21.
  auto& edit = dynamic_cast<TRvcEdit&>(*sheet.GetPage(0).GetRVControl(1));
  EXPECT_EQ(edit.Left, 150);
  EXPECT_EQ(edit.Top, 100);
  EXPECT_EQ(edit.Width, 120);
  EXPECT_EQ(edit.Height, 26);  // floor(21 x 1.25)
  // At 96 nothing moves.
  TRVForm plain;
  // The same option with the default environment, which shows that the scaling comes from the
  // environment and not from the option alone.
  plain.LoadFromFile(path, scaled);
  EXPECT_EQ(dynamic_cast<TRvcEdit&>(*plain.GetPage(0).GetRVControl(1)).Left, 100);
}

TEST_F(SheetFile, ExternalRatesComeFromTheFormsFolderAndTravelAsAssociatedFiles) {
  auto env = std::make_shared<SheetEnvironment>();
  // The folder must be set before the load, because the external rate file is looked up there
  // while the sheet is read.
  env->FormsFolder = folder_.path();
  WriteFileAtomic(folder_ / "Shared.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RateList><RateSection Name=\"Duty\">"
                  "<Rate Name=\"EU\">4</Rate></RateSection></RateList>\r\n");
  // Builds a sheet whose rate list is nothing but a reference to the given file, so a rate found
  // after loading must come from that file.
  const auto sheetWith = [&](const std::string& external) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVForm>\r\n"
           "<TRVQuoteInfo Company=\"C\" Name=\"Rates\"><MainTable>T</MainTable></TRVQuoteInfo>\r\n"
           "<RateList><ExternalFile>" +
           external + "</ExternalFile></RateList>\r\n</TRVForm>\r\n";
  };
  const std::string path = folder_ / "rates.rvx";
  WriteFileAtomic(path, sheetWith("Shared.xml"));
  TRVForm sheet(env);
  sheet.LoadFromFile(path);
  ASSERT_NE(sheet.RateList().FindNode("Duty/EU"), nullptr);
  const std::string saved = Save(sheet, "saved.rvx", false);
  // The save writes the reference back and also lists the file in the header, so whoever copies
  // the sheet knows what has to go with it.
  EXPECT_EQ(XPath(saved, "string(/TRVForm/TRVQuoteInfo/AssociatedFiles/FileName)"), "Shared.xml");
  EXPECT_EQ(XPath(saved, "string(/TRVForm/RateList/ExternalFile)"), "Shared.xml");
  // A rate file outside the forms folder is refused, and the sheet keeps
  // what it had.
  const std::string evil = folder_ / "evil.rvx";
  WriteFileAtomic(evil, sheetWith("../Shared.xml"));
  // The empty text accepts any message: the refusal matters here, not its wording.
  ExpectLoadFails(sheet, evil, "");
  // This sheet loaded rates.rvx before, and the failed load must leave both its header and its
  // rates in place.
  EXPECT_EQ(sheet.QuoteInfo().Name, "Rates");
  EXPECT_NE(sheet.RateList().FindNode("Duty/EU"), nullptr);
}

// --- derived quotes ------------------------------------------------------

class DerivedQuote : public SheetFile {
protected:
  // Writes a filled sheet to serve as a template. Given a template name of its own, it becomes the
  // kind of template that a quote must not use.
  std::string WriteTemplate(const std::string& name, const std::string& templateName = {}) {
    TRVForm master;
    FillSheet(master);
    // This edit reads the table Picture, which has to keep its name when the other links are moved
    // to the quote's table.
    AddEdit(master.GetPage(0), "picMain", "MainPicture", 10, 10, "Picture");
    auto duty = std::make_unique<TRvcFloatEdit>();
    duty->Name = "edDuty";
    duty->RVLink().SetDataName("DutyRate");
    duty->RVLink().SetDataTable("Products");
    // The rate name gives the loaded sheet its one row in the rate grid, whose table the test
    // checks.
    duty->RateName = "Duty";
    master.GetPage(0).AddControl(std::move(duty));
    master.QuoteInfo().Name = name;
    master.QuoteInfo().Template = templateName;
    return Save(master, name + ".rvx", true);
  }
  // Writes a quote that has a header and no pages, so whatever else a loaded quote shows must have
  // come from its template.
  std::string WriteQuote(const std::string& file, const std::string& templateName, const std::string& folder = {}) {
    TRVForm quote;
    quote.QuoteInfo().Company = "Retailer One";
    quote.QuoteInfo().Name = "Quote for One";
    quote.QuoteInfo().MainTable = "RetailerOne";
    quote.QuoteInfo().Template = templateName;
    const std::string path = (folder.empty() ? folder_.path() : folder) + "/" + file;
    quote.SaveToFile(path, false, false);
    return path;
  }
};

// A derived quote keeps its own header and file name and takes pages, calculations and the rest
// from the template, with the links redirected to its own table.
TEST_F(DerivedQuote, TakesTheTemplateAndKeepsItsHeader) {
  WriteTemplate("Master");
  const std::string quote = WriteQuote("Quote1.rvx", "MASTER");  // found ignoring case
  TRVForm sheet;
  sheet.LoadFromFile(quote);
  ASSERT_EQ(sheet.PageCount(), 1);
  EXPECT_EQ(sheet.GetPage(0).Caption, "Costs");
  EXPECT_EQ(sheet.QuoteInfo().Company, "Retailer One");
  EXPECT_EQ(sheet.QuoteInfo().Name, "Quote for One");
  EXPECT_EQ(sheet.QuoteInfo().Template, "MASTER");
  EXPECT_EQ(sheet.QuoteInfo().FileName, "Quote1");
  EXPECT_EQ(sheet.Name, "Quote1");
  // The quote's file has no password; this one was read from the template.
  EXPECT_EQ(sheet.ExcelPassword(), "open sesame");
  // Every link but the pictures' reads the quote's own table.
  TRVPage& page = sheet.GetPage(0);
  for (int i = 0; i < page.RVControlCount(); ++i) {
    auto& edit = dynamic_cast<TRvcEdit&>(*page.GetRVControl(i));
    // Covers the three edits from FillSheet and the template helper as well as the rate edit, so a
    // link left on Products would be named in the failure.
    EXPECT_EQ(edit.RVLink().DataTable(), edit.Name == "picMain" ? "Picture" : "RetailerOne") << edit.Name;
  }
  // So do the rate rows and the standard fields the sheet adds.
  ASSERT_EQ(sheet.RateGrid().RowCount(), 1);
  EXPECT_EQ(sheet.RateGrid().GetRateTable(0), "RetailerOne");
  EXPECT_EQ(sheet.GetLinks().FindLink("stdRVStatus", 0)->DataTable(), "RetailerOne");
  // Picture is not listed, although one edit still reads it.
  EXPECT_EQ(sheet.TableNames(), std::vector<std::string>{"RetailerOne"});
  // Saved again it is still only its header.
  const std::string again = folder_ / "Quote1again.rvx";
  sheet.SaveToFile(again, false, false);
  // One element under the root: the pages taken from the template must not be copied into the
  // quote's file.
  EXPECT_EQ(XPath(again, "count(/TRVForm/*)"), "1");
  EXPECT_EQ(XPath(again, "string(/TRVForm/TRVQuoteInfo/Template)"), "MASTER");
  TRVForm reloaded;
  // Loading the short file again finds the template once more by the name kept in the header.
  reloaded.LoadFromFile(again);
  EXPECT_EQ(reloaded.PageCount(), 1);
}

TEST_F(DerivedQuote, HostileTemplatesFail) {
  // A template beside the quotes' folder and one at an absolute path: a
  // name may not reach either.
  const test::TempFolder other("rv_other_");
  {
    // This file really exists, so the two path cases fail because of how the name is treated and
    // not because there is nothing to find.
    TRVForm master;
    FillSheet(master);
    master.SaveToFile(other / "Elsewhere.rvx", false, false);
  }
  // Loop2 names Loop1 and Loop1 names Loop2. The order of writing does not matter, since nothing
  // is loaded until all the files are there.
  WriteTemplate("Loop2", "Loop1");
  WriteQuote("Loop1.rvx", "Loop2");
  WriteTemplate("Chained", "Master");
  WriteTemplate("Master");
  // A template name is cut to its last part and looked up beside the quote, so the messages speak
  // of Elsewhere.rvx without a folder. For a single slash nothing is left after the cut, which has
  // its own message.
  struct Case {
    const char* what;
    std::string file, templateName, text;
  } cases[] = {
      {"a path out of the folder", "q1.rvx", "../" + std::filesystem::path(other.path()).filename().string() +
                                                 "/Elsewhere", "Template file not found: Elsewhere.rvx"},
      {"an absolute name", "q2.rvx", other / "Elsewhere.rvx", "Template file not found: Elsewhere.rvx"},
      {"itself", "Self.rvx", "self", "The template Self names a template of its own (self)"},
      {"a template of a template", "q3.rvx", "Chained", "The template Chained names a template of its own (Master)"},
      {"no name at all", "q4.rvx", "/", "Invalid template name /"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string quote = WriteQuote(c.file, c.templateName);
    TRVForm sheet;
    ExpectLoadFails(sheet, quote, c.text);
    // The header was readable in each case, but a quote without its template must not leave a
    // partly loaded sheet.
    EXPECT_EQ(sheet.PageCount(), 0);
  }
  // A two-file cycle ends at the second file.
  TRVForm sheet;
  // Templates go one level deep: as soon as the loaded template names another, the load ends, so a
  // cycle cannot run on.
  ExpectLoadFails(sheet, folder_ / "Loop1.rvx", "The template Loop2 names a template of its own (Loop1)");
}

// --- saving ------------------------------------------------------------------

TEST_F(SheetFile, FailedWriteKeepsTheOldFileWhole) {
  // Makes the operating system refuse the write part of the way through and checks that the
  // earlier file is untouched. The new content must therefore be complete elsewhere before it
  // takes the old file's place.
  TRVForm sheet;
  FillSheet(sheet);
  const std::string path = Save(sheet, "kept.rvx", false);
  const std::string old = ReadWholeFile(path);
  // Much larger than the old file, and larger than the writes may be.
  for (int i = 0; i < 400; ++i) AddEdit(sheet.GetPage(0), "ed" + std::to_string(i), "F" + std::to_string(i), i, i);
  // Going over the file size limit raises this signal, whose default action ends the process. Once
  // it is ignored, the write fails with an error that the save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again afterwards without special rights.
  // The allowance is a little above the old file and well below the new one with its 400 added
  // edits.
  small.rlim_cur = old.size() + 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    sheet.SaveToFile(path, false, false);
  } catch (const std::exception&) {
    failed = true;
  }
  // Put back before anything is checked, because the limit holds for the whole process, including
  // whatever the test program writes itself.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadWholeFile(path), old);
  // No temporary file is left beside it.
  int entries = 0;
  // Counts regular files; the one expected is kept.rvx.
  for (const auto& e : std::filesystem::directory_iterator(folder_.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace rv
