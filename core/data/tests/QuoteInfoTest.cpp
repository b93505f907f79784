/*
 * Exercises the sheet header through each of its outside forms: XML text, a binary record, and
 * sheet files on disk. Most tests start from one shared sample header, write it out, read it into
 * a fresh object and compare the fields. The file tests build small sheets in a temporary folder,
 * because loading takes the name and time from the file itself and may look up a template sheet in
 * the same folder. Damaged input must raise an error, and after a record cut short the target must
 * also keep what it held.
 */
#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/base/FileTime.h"
#include "core/base/PackedStrings.h"
#include "core/data/QuoteInfo.h"
#include "core/settings/Prefs.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/DateTime.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Gives each file test a folder of its own, so that a template lookup sees just the sheets that
// test has written.
class QuoteInfoFiles : public ::testing::Test {
protected:
  // The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
  // before the path is handed back. The same bytes also become a seed for the "sheetheader" fuzz
  // input.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    test::AddFuzzSeed("sheetheader", bytes);
    return path;
  }
  // Must stay declared before dir_, which is initialised from it; members are built in the order
  // they are declared.
  test::TempFolder folder_{"rv_quoteinfo_"};
  const fs::path dir_ = folder_.path();
};

// Fills the header with values that are awkward to write: markup characters and quotes in Company,
// a line break in Description, and a minor version with leading zeros. Tests that need no template
// lookup clear Template first.
TRVQuoteInfo SampleHeader() {
  TRVQuoteInfo q;
  q.Company = "A&B <Toys> \"Intl\"";
  q.Name = "Spring Quote";
  q.Description = "Two\r\nlines & more";
  q.MainTable = "Master_General";
  q.OldTable = "Old";
  q.Template = "Base Template";
  q.SetVersionMajor(0x1234);
  q.SetVersionMinor(0x00AB);
  q.SubmissionFormats = FormatBit(sfPrint) | FormatBit(sfXML);
  q.OutputFormats = FormatBit(sfPDF);
  q.AddAssociatedFile("logo.jpg");
  q.AddAssociatedFile("Terms.pdf");
  return q;
}

// Returns the header as a whole XML text, with the header element as its root.
std::string HeaderXML(const TRVQuoteInfo& q) {
  TNorvXMLWriter w;
  w.Indent = 1;
  q.WriteXML(w);
  return w.GetXMLText();
}

// Names come out in brackets without blanks, but are read more loosely: blanks after a comma and
// letter case do not matter, and an unknown name such as sfBogus is skipped without losing its
// neighbours.
TEST(QuoteInfo, FormatSetText) {
  EXPECT_EQ(SubmissionFormatsToText(0), "[]");
  EXPECT_EQ(SubmissionFormatsToText(FormatBit(sfPrint) | FormatBit(sfPDF)), "[sfPrint,sfPDF]");
  EXPECT_EQ(TextToSubmissionFormats("[sfQTX, sfBogus,sfexcel]"), FormatBit(sfQTX) | FormatBit(sfExcel));
  EXPECT_EQ(TextToSubmissionFormats("[]"), 0);
}

TEST(QuoteInfo, XmlRoundTripIsWellFormedAndEscaped) {
  const TRVQuoteInfo q = SampleHeader();
  const std::string xml = HeaderXML(q);
  // Minor stands before major, each as four hex digits: 0x00AB and 0x1234 give 00AB1234.
  EXPECT_NE(xml.find("<FileVersion>00AB1234</FileVersion>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Company=\"A&amp;B &lt;Toys&gt; &quot;Intl&quot;\""), std::string::npos) << xml;

  // The process number keeps test processes running side by side from using the same file.
  const auto file = fs::temp_directory_path() / ("rv_quoteinfo_" + std::to_string(::getpid()) + ".xml");
  std::ofstream(file, std::ios::binary) << xml;
  // xmllint judges the text independently of this project's own reader, which could share a
  // mistake with the writer. It must be installed, or the exit code is not 0.
  EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
  fs::remove(file);

  TNorvXMLReader r;
  // The tree has to be asked for before parsing, since the header is loaded from the root element
  // afterwards.
  r.BuildDom = true;
  r.ParseString(xml);
  TRVQuoteInfo back;
  back.LoadFromXMLNode(*r.Dom().DocumentElement(), true);
  EXPECT_EQ(back.Company, q.Company);
  EXPECT_EQ(back.Name, q.Name);
  EXPECT_EQ(back.Description, "Two\r\nlines & more");
  EXPECT_EQ(back.MainTable, q.MainTable);
  EXPECT_EQ(back.OldTable, q.OldTable);
  EXPECT_EQ(back.Template, q.Template);
  EXPECT_EQ(back.GetVersionMajor(), 0x1234);
  EXPECT_EQ(back.GetVersionMinor(), 0x00AB);
  EXPECT_EQ(back.GetTemplateVersionMajor(), 0x1234);  // takes FileVersion's value
  EXPECT_EQ(back.SubmissionFormats, q.SubmissionFormats);
  EXPECT_EQ(back.OutputFormats, q.OutputFormats);
  // Stops the test on a wrong count, because the next check indexes the second entry.
  ASSERT_EQ(back.AssociatedFileCount(), 2);
  EXPECT_EQ(back.GetAssociatedFile(1), "Terms.pdf");
}

// With false as the second argument only the version is taken, and only if it is higher. 0x2000
// stays against the text's 0x1234, while a fresh header rises to 0x1234 but gets no name.
TEST(QuoteInfo, PartialXmlReadTakesOnlyANewerVersion) {
  TRVQuoteInfo q = SampleHeader();
  TNorvXMLReader r;
  r.BuildDom = true;
  r.ParseString(HeaderXML(q));
  TRVQuoteInfo newer;
  newer.Name = "kept";
  newer.SetVersionMajor(0x2000);
  newer.LoadFromXMLNode(*r.Dom().DocumentElement(), false);
  EXPECT_EQ(newer.GetVersionMajor(), 0x2000);
  EXPECT_EQ(newer.Name, "kept");
  TRVQuoteInfo older;
  older.LoadFromXMLNode(*r.Dom().DocumentElement(), false);
  EXPECT_EQ(older.GetVersionMajor(), 0x1234);
  EXPECT_TRUE(older.Name.empty());
}

TEST(QuoteInfo, BinaryRecordRoundTripAndShortRecord) {
  TRVQuoteInfo q = SampleHeader();
  q.SetFileTime(0, 0x01DA1234);
  q.Visible = false;
  q.SetTemplateVersionMajor(7);
  TMemoryStream s;
  q.WriteToStream(s);
  s.SetPosition(0);
  TRVQuoteInfo back;
  back.ReadFromStream(s);
  // The reader must use up exactly what the writer produced, because in a sheet file other data
  // follows the record.
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(back.Company, q.Company);
  EXPECT_EQ(back.FileTime, q.FileTime);
  EXPECT_FALSE(back.Visible);
  EXPECT_EQ(back.GetFileVersion(), q.GetFileVersion());
  EXPECT_EQ(back.GetTemplateVersion(), q.GetTemplateVersion());
  EXPECT_EQ(back.AssociatedFileCount(), 2);
  EXPECT_EQ(back.Template, q.Template);

  // Cut short: the read raises and the header keeps what it held.
  TMemoryStream cut(s.Bytes().substr(0, s.Bytes().size() - 3));
  // With just three bytes missing, much of the record can still be read before the failure, so a
  // reader that filled the fields as it went would show here.
  TRVQuoteInfo target;
  target.Name = "unchanged";
  EXPECT_THROW(target.ReadFromStream(cut), EStreamError);
  EXPECT_EQ(target.Name, "unchanged");
}

// The company is put in capitals and the name in title case, joined by a colon. If either is empty
// the separator goes too.
TEST(QuoteInfo, CaptionsAndDates) {
  TRVQuoteInfo q;
  q.Company = "acme gifts";
  q.Name = "spring QUOTE";
  EXPECT_EQ(q.GetCaption(), "ACME GIFTS :  Spring Quote");
  q.Company.clear();
  EXPECT_EQ(q.GetCaption(), "Spring Quote");
  q.Company = "acme";
  q.Name.clear();
  EXPECT_EQ(q.GetCaption(), "ACME");

  // The version doubles as a date: major counts days, 45602 being Nov 6, 2024, and minor is the
  // fraction of the day on a 16-bit scale. 32767 is just short of half, so the hour is 11 and not
  // 12.
  q.SetVersionMajor(45602);
  q.SetVersionMinor(32767);
  const TDateTimeParts p = DecodeDateTime(q.GetVersionDate());
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 11);
  EXPECT_EQ(p.Day, 6);
  EXPECT_EQ(p.Hour, 11);
  q.Name = "x";
  q.Description = "d";
  EXPECT_EQ(q.GetDescriptionText(), "ACME\r\nX\r\n\r\nUpdated: Nov 6, 2024\r\nd");
}

// Clear resets the major and minor halves to zero but leaves the low 32 bits of FileVersion and
// the Visible flag alone. The format sets go back to their defaults, not to empty.
TEST(QuoteInfo, ClearKeepsVisibleAndCarriedVersionBytes) {
  TRVQuoteInfo q = SampleHeader();
  q.Visible = false;
  q.FileVersion |= 0xDEADBEEF;
  q.Clear();
  EXPECT_FALSE(q.Visible);
  EXPECT_EQ(q.FileVersion, 0xDEADBEEFull);
  EXPECT_EQ(q.SubmissionFormats, FormatBit(sfPrint));
  EXPECT_EQ(q.OutputFormats, FormatBit(sfPrint) | FormatBit(sfPDF));
  EXPECT_EQ(q.AssociatedFileCount(), 0);
}

// Builds an old-style sheet: two four-byte tags, three numbers, the record's length, the record,
// then more text. lengthDelta changes only the stated length, so the length can contradict the
// bytes that really follow.
std::string RvfmFile(const TRVQuoteInfo& q, const char* tag = "rvfm", int lengthDelta = 0) {
  TMemoryStream record;
  q.WriteToStream(record);
  TMemoryStream f;
  f.WriteBytes(tag);
  f.WriteBytes("RVFM");
  f.WriteI32(1);
  f.WriteI32(2);
  f.WriteI32(3);
  f.WriteI32(static_cast<std::int32_t>(record.Size()) + lengthDelta);
  f.WriteBytes(record.Bytes());
  f.WriteBytes("rest of the form");
  return f.Bytes();
}

TEST_F(QuoteInfoFiles, ReadsLegacyFormFilesAndChecksTheirLength) {
  TRVQuoteInfo q = SampleHeader();
  // Without a template name the load depends on this one file alone.
  q.Template.clear();
  const std::string path = Write("Legacy.RVX", RvfmFile(q));
  TRVQuoteInfo back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Company, q.Company);
  // The name comes from the path, without folder and extension, and the extension may be in
  // capitals.
  EXPECT_EQ(back.FileName, "Legacy");
  EXPECT_EQ(back.FileTime, Norv_GetFileTime(path));

  TRVQuoteInfo bad;
  // The replace call puts the second tag in small letters, which is refused. The first tag is
  // accepted in either case: the good file above has it small, and the files below have it in
  // capitals.
  EXPECT_THROW(bad.LoadFromFile(Write("Bad.rvx", RvfmFile(q, "RVFM", 0).replace(4, 4, "rvfm"))), ERVQuoteInfoError);
  // A record length past the end of the file (or negative) is refused
  // before anything is read.
  EXPECT_THROW(bad.LoadFromFile(Write("Long.rvx", RvfmFile(q, "RVFM", 1000))), EStreamError);
  // The text after the record is 16 bytes long, so a length 1000 too large runs past the end, and
  // one 100000 too small is negative.
  EXPECT_THROW(bad.LoadFromFile(Write("Neg.rvx", RvfmFile(q, "RVFM", -100000))), EStreamError);
}

TEST_F(QuoteInfoFiles, ReadsPlainXmlAndCompressedSheetHeaders) {
  TRVQuoteInfo q = SampleHeader();
  q.Template.clear();
  const std::string header = HeaderXML(q);
  // Drops the first line of the writer's text, so that the header element can be set inside
  // another root, below that file's own declaration.
  const std::string body = header.substr(header.find('\n') + 1);
  // A plain sheet: declaration, the sheet's own opening tag, the header.
  const std::string plain = Write("Plain.rvx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVForm Name=\"x\">\r\n" +
                                                   body + "<Pages>\r\n</Pages>\r\n</TRVForm>\r\n");
  TRVQuoteInfo a;
  a.LoadFromFile(plain);
  EXPECT_EQ(a.Company, q.Company);
  EXPECT_EQ(a.GetVersionMajor(), 0x1234);
  EXPECT_EQ(a.FileName, "Plain");

  // The length 8 is given because the prefix holds zero bytes, at which a plain C string would
  // end. The bytes after the header are not XML, so reading has to stop at the header's closing
  // tag.
  const std::string xrvf = Write("Packed.rvx", std::string("XRVF\x01\x02\x00\x00", 8) + body + "\x78\x9c binary");
  TRVQuoteInfo b;
  b.LoadFromFile(xrvf);
  EXPECT_EQ(b.Name, q.Name);
  EXPECT_EQ(b.AssociatedFileCount(), 2);

  TRVQuoteInfo c;
  // Both tags of the header element are needed: a missing end and a missing start each raise the
  // header's own error.
  EXPECT_THROW(c.LoadFromFile(Write("NoClose.rvx", "XRVF<TRVQuoteInfo Company=\"x\">")), ERVQuoteInfoError);
  EXPECT_THROW(c.LoadFromFile(Write("NoOpen.rvx", "XRVF nothing here")), ERVQuoteInfoError);

  // Any other file reads no header, only the name and time.
  TRVQuoteInfo d;
  d.Company = "kept";
  d.LoadFromFile(Write("Other.rvx", "PK\x03\x04"));
  EXPECT_EQ(d.Company, "kept");
  EXPECT_EQ(d.FileName, "Other");
}

TEST_F(QuoteInfoFiles, TemplateIsANameFollowedOneLevel) {
  TRVQuoteInfo templ = SampleHeader();
  templ.Template = "Quote";  // the template names the quote: a cycle
  templ.SetVersionMajor(0x3000);
  templ.SetVersionMinor(5);
  TRVQuoteInfo quote = SampleHeader();
  quote.Template = "..\\..\\etc\\Base.rvx";  // only "Base" is looked for
  quote.SetVersionMajor(0x1000);
  // The file is named base.RVX while the quote asks for Base, so the lookup has to ignore case in
  // both name and extension.
  Write("base.RVX", RvfmFile(templ));
  fs::create_directories(dir_ / "sub");
  const std::string path = Write("Quote.rvx", RvfmFile(quote));

  TRVQuoteInfo back;
  back.LoadFromFile(path);
  // The template's version replaces the quote's 0x1000. Following the template's own link as well
  // would lead back to the quote.
  EXPECT_EQ(back.GetVersionMajor(), 0x3000);
  EXPECT_EQ(back.GetVersionMinor(), 5);

  // A sheet naming itself ends after one level.
  TRVQuoteInfo self = SampleHeader();
  self.Template = "Self";
  TRVQuoteInfo s;
  s.LoadFromFile(Write("Self.rvx", RvfmFile(self)));
  EXPECT_EQ(s.GetVersionMajor(), 0x1234);

  // A template that is not in the folder leaves the quote's own version.
  TRVQuoteInfo lost = SampleHeader();
  lost.Template = "Missing";
  TRVQuoteInfo l;
  l.LoadFromFile(Write("Lost.rvx", RvfmFile(lost)));
  EXPECT_EQ(l.GetVersionMajor(), 0x1234);
}

// The template file is judged by where a link really ends, not by where the link lies. The outside
// sheet carries version 0x4000, so that number shows at once whether it was read.
TEST_F(QuoteInfoFiles, ATemplateLinkLeadingOutOfTheFolderIsNotFollowed) {
  TRVQuoteInfo outside = SampleHeader();
  outside.Template.clear();
  outside.SetVersionMajor(0x4000);
  fs::create_directories(dir_ / "forms");
  fs::create_directories(dir_ / "elsewhere");
  const fs::path secret = dir_ / "elsewhere" / "Secret.rvx";
  {
    // The inner block closes the stream, so the sheet is completely on disk before it is loaded.
    std::ofstream f(secret, std::ios::binary);
    f << RvfmFile(outside);
  }
  fs::create_symlink(secret, dir_ / "forms" / "Base.rvx");
  TRVQuoteInfo quote = SampleHeader();
  quote.Template = "Base";
  const fs::path path = dir_ / "forms" / "Quote.rvx";
  {
    std::ofstream f(path, std::ios::binary);
    f << RvfmFile(quote);
  }
  TRVQuoteInfo back;
  back.LoadFromFile(path.string());
  EXPECT_EQ(back.GetVersionMajor(), 0x1234);  // the quote's own version, not the outside file's

  // A link that stays inside the folder is followed as the name it has.
  fs::remove(dir_ / "forms" / "Base.rvx");
  // The same sheet now lies inside the folder as a real file, so the only difference from the
  // first half is where the link leads.
  fs::copy_file(secret, dir_ / "forms" / "Real.rvx");
  fs::create_symlink("Real.rvx", dir_ / "forms" / "Base.rvx");
  TRVQuoteInfo inside;
  inside.LoadFromFile(path.string());
  EXPECT_EQ(inside.GetVersionMajor(), 0x4000);
}

// The Windows folder and the old extension are both dropped, even on a system whose own separator
// is a slash.
TEST(QuoteInfo, FormFilesLieInTheFormsFolder) {
  TRVDirs dirs;
  dirs.SetRootDir("/srv/ravlen/");
  EXPECT_EQ(GetFormFilePath("C:\\Temp\\Sheet A.old", dirs), dirs.GetFormsDir() + "Sheet A.rvx");
}

}  // namespace
}  // namespace rv
