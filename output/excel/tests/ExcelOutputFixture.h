// The template workbook the Excel output tests fill (tests/fixtures/
// template: a Quote sheet with a text box, a rectangle, a check box, an
// option group and a drop-down filled from the Lists sheet), and the
// Python reader that checks what they wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/excel/Package.h"
#include "platform/stream/Stream.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

namespace fs = std::filesystem;

// Packs a folder of loose template parts into an in-memory workbook and passes finished workbooks
// to a Python script that prints what it finds in them. FixtureRoot picks the folder, preferring
// the source tree named by RV_SOURCE_DIR and falling back to the directory this header was
// compiled from; TemplatePackage reads the parts from there. CheckWorkbook joins kPyHeader and the
// test's own lines into one script, so a test compares a printed string instead of parsing XML in
// C++.
inline fs::path FixtureRoot() {
  if (const char* src = std::getenv("RV_SOURCE_DIR")) {
    const fs::path dir = fs::path(src) / "output" / "excel" / "tests" / "fixtures";
    if (fs::is_directory(dir)) return dir;
  }
  return fs::path(__FILE__).parent_path() / "fixtures";
}

inline std::string TemplatePackage() {
  const fs::path root = FixtureRoot() / "template";
  TOoxmlPackage pkg;
  pkg.Create("template");
  // The content types part goes in ahead of the sorted rest, and the loop below skips it so that
  // it isn't put twice.
  pkg.Put("[Content_Types].xml", ReadWholeFile((root / "[Content_Types].xml").string()));
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root).generic_string());
  // Directory iteration has no fixed order, so sorting makes the order of the parts repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (n != "[Content_Types].xml") pkg.Put(n, ReadWholeFile((root / n).string()));
  return pkg.Save();
}

// rels resolves targets against the part's folder: from xl/worksheets/sheet1.xml,
// ../drawings/drawing1.xml becomes xl/drawings/drawing1.xml, while a leading slash is just
// dropped. cell answers None for a cell the sheet lacks and an empty string for one without a
// value. It puts = before a formula, so a text cell holding =1+1 reads the same as a formula.
inline constexpr const char* kPyHeader = R"(import sys, zipfile, posixpath, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
RID = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id'
def xml(name): return ET.fromstring(z.read(name))
def rels(part):
    folder, base = part.rsplit('/', 1)
    out = {}
    for r in xml(folder + '/_rels/' + base + '.rels'):
        t = r.get('Target')
        out[r.get('Id')] = (r.get('Type').rsplit('/', 1)[1], t[1:] if t.startswith('/') else posixpath.normpath(folder + '/' + t))
    return out
def sheets():
    rr = rels('xl/workbook.xml')
    return [(s.get('name'), rr[s.get(RID)][1]) for s in xml('xl/workbook.xml').find(M + 'sheets')]
def part(name): return dict(sheets())[name]
def strings():
    if 'xl/sharedStrings.xml' not in z.namelist(): return []
    return [''.join(t.text or '' for t in si.iter(M + 't')) for si in xml('xl/sharedStrings.xml')]
def cell(sheet, ref):
    for c in xml(part(sheet)).iter(M + 'c'):
        if c.get('r') == ref:
            v = c.find(M + 'v'); f = c.find(M + 'f')
            if c.get('t') == 's': return strings()[int(v.text)]
            if c.get('t') == 'inlineStr': return ''.join(t.text or '' for t in c.iter(M + 't'))
            if f is not None: return '=' + f.text
            return v.text if v is not None else ''
    return None
def ctrl(sheet, name):
    p = part(sheet); rr = rels(p)
    for c in xml(p).iter(M + 'control'):
        if c.get('name') == name: return xml(rr[c.get(RID)][1]).attrib
def shape_text(sheet, name):
    p = part(sheet); d = [t for k, t in rels(p).values() if k == 'drawing'][0]
    A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
    X = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
    for sp in xml(d).iter(X + 'sp'):
        if sp.find('.//' + X + 'cNvPr').get('name') == name:
            return '\n'.join(''.join(t.text or '' for t in p.iter(A + 't')) for p in sp.iter(A + 'p'))
)";

// Runs body after the reader's helpers with the workbook file as argv[1];
// answers what it printed.
inline std::string CheckWorkbook(const TempFolder& scripts, const std::string& file, const std::string& body) {
  const std::string py = scripts / "check.py";
  std::ofstream(py) << kPyHeader << body;
  const auto r = RunCommand("/usr/bin/python3 " + ShellQuote(py) + " " + ShellQuote(file) + " 2>&1");
  // Standard error was merged into the output, so a Python traceback appears in this message.
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return TrimLineBreaks(r.output);
}

}  // namespace rv::test
