// RVDemoQuote OUT: the demo quote as a PDF file (see DemoQuote.h).  The
// demo files are found in the folder "demo" beside the program.
#include <filesystem>
#include <iostream>

#include "output/demo/DemoQuote.h"

int main(int argc, char** argv) {
  // Pictures are drawn and encoded without a display or an application
  // object; fonts are measured by the font layer.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string demo = (self.parent_path() / "demo").string();
  return rv::RunDemoQuote(argc, argv, demo, std::cout, std::cerr);
}
