// What the PDF tests share: documents written to files of a temporary
// folder, the outside tools that read them back, and small page-model pages.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/pagemodel/NgGraphicsDocument.h"
#include "output/pdf/PdfClasses.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a tool on a file and gives what it printed; the tool must succeed.
inline std::string Tool(const std::string& command, const std::string& file, const std::string& after = "") {
  const TCommandResult r = RunCommand(command + " " + ShellQuote(file) + " " + after + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << command << ": " << r.output;
  return r.output;
}

// The XML of the file's compressed "%NORVANE XML" data object, decoded from
// the raw bytes by Python's zlib and struct into xmlFile, which must pass
// xmllint.
inline std::string EmbeddedXML(const std::string& pdfFile, const std::string& xmlFile) {
  static const char* const reader =
      "import sys, zlib, struct\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "at = data.index(b'%NORVANE XML\\r\\n')\n"
      "head_end = data.index(b'stream\\r\\n', at) + 8\n"
      "head = data[at:head_end].decode('latin-1')\n"
      "length = int(head.split('/Length ')[1].split('\\r\\n')[0])\n"
      "assert '/NorvaneXMLType /DATA\\r\\n/NorvaneXMLCompressed /True' in head, head\n"
      "body = data[head_end:head_end + length]\n"
      "assert data[head_end + length:head_end + length + 11] == b'\\r\\nendstream'\n"
      "assert body[:7] == b'NORVXML'\n"
      "size, packed, zero = struct.unpack('<III', body[7:19])\n"
      "assert zero == 0 and packed == len(body) - 19\n"
      "xml = zlib.decompress(body[19:])\n"
      "assert len(xml) == size\n"
      "open(sys.argv[2], 'wb').write(xml)\n";
  const TCommandResult r =
      RunCommand("python3 -c " + ShellQuote(reader) + " " + ShellQuote(pdfFile) + " " + ShellQuote(xmlFile) + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  if (r.exitCode != 0) return "";
  Tool("xmllint --noout", xmlFile);
  return ReadFileBytes(xmlFile);
}

// A document written into the folder: fill adds its content between
// BeginDoc and EndDoc.  qpdf must find it clean.  Gives the file's name.
inline std::string WritePdf(const TempFolder& folder, const std::string& name,
                            const std::function<void(TPDFDocument&)>& fill, const std::string& title = "") {
  const std::string path = folder / name;
  TPDFDocument doc;
  doc.Title = title;
  EXPECT_EQ(doc.BeginDoc(path), 0);
  fill(doc);
  EXPECT_EQ(doc.EndDoc(), 0);
  const std::string check = Tool("qpdf --check", path);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  return path;
}

// A page of one layer with the objects given.
inline std::unique_ptr<TNgGraphicsPage> PageOf(std::vector<std::unique_ptr<TNgGraphicsObject>> objects,
                                               double width = 8.5, double height = 11) {
  auto page = std::make_unique<TNgGraphicsPage>();
  page->Width = width;
  page->Height = height;
  page->AddLayer("Layer");
  for (auto& o : objects) page->GetLayer(0).Add(std::move(o));
  return page;
}

// A page as a PDF page of the document.
inline void AddPageModelPage(TPDFDocument& doc, TNgGraphicsPage& page, const std::string& title = "") {
  const int index = doc.AddPage();
  doc.AddGraphicsPage(index, page, page.Width, page.Height, title, false);
}

// One entry per image the pages draw, in page order, as pdfimages -list
// gives them: "inline" or the image object's number.
inline std::vector<std::string> ImageObjects(const std::string& path) {
  std::istringstream list(Tool("pdfimages -list", path));
  std::vector<std::string> objects;
  std::string line;
  for (int header = 0; header < 2 && std::getline(list, line);) ++header;
  while (std::getline(list, line)) {
    if (line.find("[inline]") != std::string::npos) {
      objects.push_back("inline");
      continue;
    }
    // page num type width height color comp bpc enc interp object ...
    std::istringstream words(line);
    const std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    objects.push_back(w.size() > 10 ? w[10] : "?");
  }
  return objects;
}

inline QImage FilledImage(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

}  // namespace rv::test
