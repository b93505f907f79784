// Hostile and damaged packages are refused with an error naming the part,
// before anything large is allocated.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "WorkbookFixture.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/Package.h"
#include "platform/excel/Workbook.h"

namespace rv {
namespace {

// Opens bytes as a workbook in a child process whose address space may grow
// by no more than 300 MB; returns the error text ("" when it opened).
std::string OpenUnderMemoryCap(const std::string& bytes, const TPackageLimits& limits = TPackageLimits()) {
  // The answer has to travel through a pipe because the child is a separate process after fork: a
  // string it fills never appears in the parent's memory. The child writes to fds[1] and the
  // parent reads from fds[0].
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  // The child runs the whole open under the cap and then leaves through _exit, so the test
  // runner's exit handlers and the stream buffers copied by fork are not run a second time.
  if (pid == 0) {
    ::close(fds[0]);
    // The first field of statm is the process's total virtual size in pages. It is needed because
    // RLIMIT_AS limits the whole address space, not its growth, and the test program already
    // occupies part of it before the package is opened.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    rlimit cap{};
    // Example: 50,000 pages of 4,096 bytes are 204,800,000 bytes; adding 300 << 20, which is
    // 314,572,800, gives a cap of 519,372,800. The sum is done in rlim_t so that it does not
    // overflow an int. Setting the hard limit along with the soft one keeps an ordinary process
    // from raising it again.
    cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (300ull << 20);
    ::setrlimit(RLIMIT_AS, &cap);
    std::string answer;
    try {
      // The limits are process-wide, but the assignment happens in the child's copy, so the parent
      // keeps its defaults and the next call starts from them.
      DefaultPackageLimits() = limits;
      TWorkbook wb;
      wb.Open(bytes, "hostile.xlsx");
      // Cell A1 of each sheet is read as well, so an error raised while reading a sheet's content
      // counts the same as one raised by Open.
      for (int s = 0; s < wb.SheetCount(); ++s) wb.Cell(s, 1, 1);
    } catch (const EExcelError& e) {
      answer = e.what();
    } catch (const std::bad_alloc&) {
      // This handler has to stand before the one for std::exception, which is a base of
      // std::bad_alloc and would otherwise take it first.
      answer = "ALLOCATED TOO MUCH";
    } catch (const std::exception& e) {
      answer = std::string("other error: ") + e.what();
    }
    if (answer.empty()) answer = "opened";
    (void)!::write(fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's own write end is closed by now. Were it still open, read would wait forever after
  // the child had finished, since end of file comes only when no writer is left. Reading to the
  // end before waitpid also means that a long answer cannot fill the pipe and stall the child.
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out == "opened" ? "" : out;
}

// Makes a package with Python's zipfile from a small workbook and applies
// a change: the script gets the fixture's entries as `parts` and writes
// sys.argv[1].
std::string Crafted(const std::string& change) {
  test::TempFolder tmp("rvzip");
  const std::string base = tmp / "base.xlsx", out = tmp / "out.xlsx", py = tmp / "make.py";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Python opens it. The script below is written the same way.
  std::ofstream(base, std::ios::binary) << test::FixturePackage("minimal");
  // The fixed part of the script leaves `parts` as a list of name and content pairs, so a change
  // can add, drop or edit entries before calling write. patch_sizes then overwrites the
  // uncompressed size in both the local header (offset 22) and the central directory (offset 24),
  // without touching the compressed data. It scans for the signatures and compares the entry name,
  // so the other entries keep their sizes.
  std::ofstream(py) << "import sys, zipfile, struct, zlib\n"
                       "src = zipfile.ZipFile(sys.argv[2])\n"
                       "parts = [(n, src.read(n)) for n in src.namelist()]\n"
                       "def write(parts, path=sys.argv[1]):\n"
                       "    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                       "        for n, b in parts: z.writestr(n, b)\n"
                       "def patch_sizes(path, name, size):\n"
                       "    data = bytearray(open(path, 'rb').read())\n"
                       "    key = name.encode()\n"
                       "    for sig, off in ((b'PK\\x03\\x04', 22), (b'PK\\x01\\x02', 24)):\n"
                       "        i = 0\n"
                       "        while True:\n"
                       "            i = data.find(sig, i)\n"
                       "            if i < 0: break\n"
                       "            nlen = struct.unpack_from('<H', data, i + (26 if sig == b'PK\\x03\\x04' else 28))[0]\n"
                       "            start = i + (30 if sig == b'PK\\x03\\x04' else 46)\n"
                       "            if bytes(data[start:start + nlen]) == key: struct.pack_into('<I', data, i + off, size)\n"
                       "            i += 4\n"
                       "    open(path, 'wb').write(data)\n"
                    << change << "\n";
  // The output path becomes sys.argv[1] and the base workbook sys.argv[2], the order the script
  // expects. Error output is joined to normal output so that a Python traceback ends up in
  // r.output.
  const auto r = test::RunCommand("python3 " + test::ShellQuote(py) + " " + test::ShellQuote(out) + " " +
                                  test::ShellQuote(base) + " 2>&1");
  // A failing script stops the test with Python's own message instead of letting a missing package
  // pass for a refused one.
  if (r.exitCode != 0) throw std::runtime_error(r.output);
  return test::ReadFileBytes(out);
}

// One damaged package and what opening it must answer. An empty Error means the opposite of the
// others: the package must open without an error.
struct THostileCase {
  const char* What;
  const char* Change;  // Python that writes the package
  const char* Error;   // a piece of the error text
};

TEST(PackageTest, HostilePackagesAreRefusedWithoutLargeAllocations) {
  // Some values sit just past a boundary: 0xFFFFFFF0 is 16 below 2^32, and row 2147483648 is one
  // more than a signed 32-bit integer holds. The honest bomb really holds 60 << 20, or 62,914,560,
  // zero bytes, while the lying one holds 20,971,520 and declares 1,000. The count of 10^12
  // belongs to a workbook whose strings are intact, so it has to open. The last case starts with a
  // ZIP signature, so a look at the first four bytes is not enough to refuse it.
  const THostileCase cases[] = {
      {"a declared size of 4 GB", "write(parts)\npatch_sizes(sys.argv[1], 'xl/worksheets/sheet1.xml', 0xFFFFFFF0)",
       "sheet1.xml"},
      {"an honest inflate bomb",
       "write(parts + [('xl/media/zeros.bin', b'\\0' * (60 << 20))])", "part xl/media/zeros.bin: inflates more than"},
      {"an inflate bomb that lies about its size",
       "write(parts + [('xl/media/zeros.bin', b'\\0' * (20 << 20))])\npatch_sizes(sys.argv[1], 'xl/media/zeros.bin', 1000)",
       "zeros.bin"},
      {"a shared-string index out of range",
       "write([(n, b.replace(b'<v>0</v>', b'<v>4000000000</v>')) for n, b in parts])", "string"},
      {"a declared shared-string count of 10^12",
       "write([(n, b.replace(b'count=\"1\"', b'count=\"1000000000000\" uniqueCount=\"1000000000000\"')) for n, b in parts])",
       ""},
      {"row 2^31", "write([(n, b.replace(b'<row r=\"1\"', b'<row r=\"2147483648\"')) for n, b in parts])",
       "row \"2147483648\" is outside the sheet"},
      {"an entry name that climbs out", "write(parts + [('../evil.xml', b'<x/>')])", "leaves the package"},
      {"an absolute entry name", "write(parts + [('/etc/evil.xml', b'<x/>')])", "not a name inside the package"},
      {"a relationship target outside", "write([(n, b.replace(b'worksheets/sheet1.xml', b'../../../etc/passwd')) for n, b in parts])",
       "leaves the package"},
      {"a damaged sheet", "write([(n, b.replace(b'</sheetData>', b'</sheetDat>')) for n, b in parts])",
       "part xl/worksheets/sheet1.xml is damaged"},
      {"no workbook at all", "write([p for p in parts if p[0] != '_rels/.rels'])", "names no workbook"},
      {"not a ZIP file", "open(sys.argv[1], 'wb').write(b'PK\\x03\\x04 not really a zip file' * 10)", "not a workbook package"},
  };
  for (const THostileCase& c : cases) {
    const std::string error = OpenUnderMemoryCap(Crafted(c.Change));
    // Checked for each case, whatever error it expects: running into the cap is a failure even
    // though the package was not opened.
    EXPECT_EQ(error.find("ALLOCATED"), std::string::npos) << c.What;
    // An exception of another type than EExcelError fails too, since callers are meant to get the
    // layer's own error with its text.
    EXPECT_EQ(error.find("other error"), std::string::npos) << c.What << ": " << error;
    if (*c.Error) EXPECT_NE(error.find(c.Error), std::string::npos) << c.What << ": " << error;
    else EXPECT_EQ(error, "") << c.What;
  }
}

// Each block lowers one limit and leaves the others at their defaults, so the error can come only
// from the setting under test. The same small fixture that is larger than 100 bytes also has more
// than 2 entries and an entry over 200 bytes. The expected texts contain the number, which shows
// that the message reports the setting in force.
TEST(PackageTest, LimitsAreSettings) {
  const std::string bytes = test::FixturePackage("minimal");
  TPackageLimits small;
  small.MaxPackageBytes = 100;
  EXPECT_NE(OpenUnderMemoryCap(bytes, small).find("hostile.xlsx: the package is larger than the limit of 100 bytes"),
            std::string::npos);
  TPackageLimits few;
  few.MaxEntries = 2;
  EXPECT_NE(OpenUnderMemoryCap(bytes, few).find("more than 2 entries"), std::string::npos);
  TPackageLimits narrow;
  narrow.MaxEntryBytes = 200;
  EXPECT_NE(OpenUnderMemoryCap(bytes, narrow).find("over the limit of 200"), std::string::npos);
}

// The first argument is the part that owns the relationship, and a relative target starts from
// that part's folder: from xl/worksheets/, "../drawings/drawing1.xml" gives
// xl/drawings/drawing1.xml. A leading slash starts at the package root, and an empty owner stands
// for the package itself. From xl/, one ".." reaches the root and a second would leave it, so
// "../../x.xml" throws.
TEST(PackageTest, TargetsResolveInsideThePackage) {
  EXPECT_EQ(TOoxmlPackage::ResolveTarget("xl/worksheets/sheet1.xml", "../drawings/drawing1.xml"), "xl/drawings/drawing1.xml");
  EXPECT_EQ(TOoxmlPackage::ResolveTarget("xl/workbook.xml", "/xl/styles.xml"), "xl/styles.xml");
  EXPECT_EQ(TOoxmlPackage::ResolveTarget("", "xl/workbook.xml"), "xl/workbook.xml");
  EXPECT_THROW(TOoxmlPackage::ResolveTarget("xl/workbook.xml", "../../x.xml"), EExcelError);
  EXPECT_EQ(TOoxmlPackage::RelsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(TOoxmlPackage::RelsPartOf(""), "_rels/.rels");
}

// Covers a file that is not there and bytes that are no package. The folder must still be empty
// afterwards, so a failed OpenFile may not create the file it was asked for.
TEST(PackageTest, NothingIsWrittenWhenAnOpenFails) {
  test::TempFolder tmp("rvpkg");
  TWorkbook wb;
  EXPECT_THROW(wb.OpenFile(tmp / "missing.xlsx"), std::exception);
  EXPECT_THROW(wb.Open("garbage", "garbage.xlsx"), EExcelError);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

}  // namespace
}  // namespace rv
