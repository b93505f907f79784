// Test workbooks assembled from the XML texts under tests/fixtures/ (one
// folder per package), with the binary entries made here: a dummy macro
// project, printer settings and a small JPEG.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"
#include "platform/excel/Package.h"

namespace rv::test {

inline std::filesystem::path FixtureRoot() {
  namespace fs = std::filesystem;
  if (const char* src = std::getenv("RV_SOURCE_DIR")) {
    const fs::path dir = fs::path(src) / "platform" / "excel" / "tests" / "fixtures";
    if (fs::is_directory(dir)) return dir;
  }
  const fs::path here = fs::path(__FILE__).parent_path() / "fixtures";
  if (here.is_absolute() || fs::is_directory(here)) return here;
  // A relative __FILE__ is relative to the build folder, two levels up from
  // the folder the tests run in.
  return fs::current_path() / ".." / ".." / here;
}

inline std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A small JPEG made by Python's imaging library (python3-pil).
inline std::string SmallJpeg(int width = 40, int height = 30) {
  TempFolder tmp("rvjpeg");
  const std::string file = tmp / "p.jpg";
  const auto r = RunCommand("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (" + std::to_string(width) + "," +
                            std::to_string(height) + "), (200, 40, 40)).save('" + file + "', 'JPEG')\"");
  if (r.exitCode != 0) throw std::runtime_error("python3-pil cannot make a JPEG");
  return ReadFileBytes(file);
}

inline const std::string& DummyVbaProject() {
  static const std::string bytes = [] {
    std::string b = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";  // a compound file's signature
    for (int i = 0; i < 600; ++i) b += static_cast<char>((i * 37 + 11) & 0xFF);
    return b;
  }();
  return bytes;
}

// The fixture package's bytes, [Content_Types].xml first.
inline std::string FixturePackage(const std::string& name = "quote") {
  namespace fs = std::filesystem;
  const fs::path root = FixtureRoot() / name;
  TOoxmlPackage pkg;
  pkg.Create("fixture");
  pkg.Put("[Content_Types].xml", ReadFileBytes(root / "[Content_Types].xml"));
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root).generic_string());
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (n != "[Content_Types].xml") pkg.Put(n, ReadFileBytes(root / n));
  if (name == "quote") {
    pkg.Put("xl/vbaProject.bin", DummyVbaProject());
    pkg.Put("xl/printerSettings/printerSettings1.bin", std::string("\x01\x04\x00\x06printer-of-the-fixture", 26));
    pkg.Put("xl/media/image1.jpeg", SmallJpeg());
  }
  return pkg.Save();
}

// Runs a Python script with the package written to a file as sys.argv[1];
// returns what it printed (and its exit code).
inline TCommandResult PythonOnPackage(const std::string& bytes, const std::string& script) {
  TempFolder tmp("rvpy");
  const std::string file = tmp / "book.xlsx";
  const std::string py = tmp / "check.py";
  std::ofstream(file, std::ios::binary) << bytes;
  std::ofstream(py) << script;
  return RunCommand("python3 " + ShellQuote(py) + " " + ShellQuote(file) + " 2>&1");
}

}  // namespace rv::test
