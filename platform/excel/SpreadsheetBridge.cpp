/*
 * Converts workbooks by running an external program once per call and waiting for it. A call makes
 * a temporary folder, writes the input there under a fixed name, runs the program with an output
 * folder beside it and reads the results into memory; the folder goes when the call returns or
 * throws. The process-wide settings supply the program path and the time-out. Failures of the
 * program are reported with the end of its log.
 */
#include "platform/excel/SpreadsheetBridge.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/excel/ExcelError.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace fs = std::filesystem;

// The one settings object is handed out by reference, so a change applies to the conversions
// started after it.
TBridgeSettings& BridgeSettings() {
  static TBridgeSettings settings;
  return settings;
}

namespace {

std::string ExtensionOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t slash = fileName.rfind('/');
  // A dot before the last slash belongs to a folder: "/data.old/book" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCase(fileName.substr(dot + 1));
}

// The filter of each target the bridge writes.
std::string FilterOf(const std::string& target) {
  if (target == "xlsx") return "xlsx:Calc MS Excel 2007 XML";
  if (target == "xls") return "xls:MS Excel 97";
  if (target == "xlt") return "xlt:MS Excel 97 Vorlage/Template";
  // 44 and 34 are the character codes of the comma and the double quote.
  if (target == "csv") return "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1";
  throw EExcelError("the spreadsheet bridge cannot write \"" + target + "\"");
}

// A private folder for one run, removed with everything in it.
class TRunFolder {
public:
  TRunFolder() {
    // mkdtemp replaces the X's in place, so it needs a writable string, and it creates the folder
    // for the owner alone.
    std::string tmpl = (fs::temp_directory_path() / "rvbridgeXXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw EExcelError("the spreadsheet bridge cannot make a temporary folder");
    path_ = tmpl;
  }
  ~TRunFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor, which may be
    // running while another exception unwinds.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

void WritePrivateFile(const std::string& name, const std::string& bytes) {
  // O_EXCL refuses a name that already exists, and O_CLOEXEC keeps the descriptor out of started
  // programs.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw EExcelError("the spreadsheet bridge cannot write its input file");
  std::size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from done until all are stored.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw EExcelError("the spreadsheet bridge cannot write its input file");
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Returns at most the last 600 bytes, without trailing line breaks, or nothing when the file does
// not exist, so an error message can be built even if no log was written.
std::string Tail(const std::string& fileName) {
  std::error_code ec;
  if (!fs::exists(fileName, ec)) return {};
  std::string text = ReadWholeFile(fileName);
  if (text.size() > 600) text = text.substr(text.size() - 600);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Runs the program on input; the result files land in folder/out.
void RunConversion(const TRunFolder& run, const std::string& input, const std::string& target) {
  const TBridgeSettings settings = BridgeSettings();
  if (!IsBridgeInstalled())
    throw EExcelError("the spreadsheet program \"" + settings.ProgramPath +
                      "\" is missing: install the Debian package libreoffice-calc-nogui to open and save .xls and .xlt "
                      "workbooks");
  const std::string out = run.Path() + "/out", log = run.Path() + "/bridge.log";
  fs::create_directory(out);
  std::vector<std::string> args{settings.ProgramPath,
                                "-env:UserInstallation=file://" + run.Path() + "/profile",
                                "--headless",
                                "--norestore",
                                "--nolockcheck",
                                "--convert-to",
                                FilterOf(target),
                                "--outdir",
                                out,
                                input};
  // argv borrows the buffers of args, so args must stay unchanged until the exec. execv finds the
  // end of the list by the null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // All strings are built before the fork, leaving the child nothing but system calls until the
  // exec; that matters when other threads of the parent hold locks.
  const pid_t pid = ::fork();
  if (pid < 0) throw EExcelError("the spreadsheet bridge cannot start a process");
  // Child and parent both call setpgid, so the group exists whichever runs first; the kills of
  // -pid below depend on it.
  if (pid == 0) {
    ::setpgid(0, 0);
    const int nul = ::open("/dev/null", O_RDONLY);
    const int lf = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (nul >= 0) ::dup2(nul, 0);
    if (lf >= 0) {
      ::dup2(lf, 1);
      ::dup2(lf, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  // The steady clock keeps the time-out unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.TimeoutSeconds);
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the program runs, and the loop then looks again after 20
    // milliseconds.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    // After the group is killed, the blocking waitpid collects the child so that no zombie
    // remains.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      throw EExcelError("the spreadsheet program did not finish within " + std::to_string(settings.TimeoutSeconds) +
                        " seconds and was stopped");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Helpers the program started in its group go with it.
  ::kill(-pid, SIGKILL);
  // Death by a signal fails the first test, and a failed exec arrives as exit code 127, so both
  // are reported here.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw EExcelError("the spreadsheet program failed to convert the workbook: " + Tail(log));
}

// The fixed stem "workbook" decides the names of the results, which both conversion functions look
// for. An extension outside the list is passed as xlsx.
std::string InputName(const TRunFolder& run, const std::string& sourceName) {
  std::string ext = ExtensionOf(sourceName);
  if (ext != "xls" && ext != "xlt" && ext != "xlsx" && ext != "xlsm" && ext != "xltx") ext = "xlsx";
  // Never the caller's own name: the program sees only our private file.
  return run.Path() + "/workbook." + ext;
}

}  // namespace

bool IsBridgeFormat(const std::string& fileName) {
  const std::string ext = ExtensionOf(fileName);
  return ext == "xls" || ext == "xlt";
}

// Any extension but xlt yields "xls", so the answer is meaningful just for names that
// IsBridgeFormat accepts.
std::string BridgeTargetOf(const std::string& fileName) { return ExtensionOf(fileName) == "xlt" ? "xlt" : "xls"; }

bool IsBridgeInstalled() { return ::access(BridgeSettings().ProgramPath.c_str(), X_OK) == 0; }

std::string ConvertThroughBridge(const std::string& bytes, const std::string& sourceName, const std::string& target) {
  TRunFolder run;
  const std::string input = InputName(run, sourceName);
  WritePrivateFile(input, bytes);
  RunConversion(run, input, target);
  const std::string result = run.Path() + "/out/workbook." + target;
  std::error_code ec;
  // A zero exit code does not prove that a file was written, hence the separate check.
  if (!fs::exists(result, ec))
    throw EExcelError("the spreadsheet program wrote no " + target + " file: " + Tail(run.Path() + "/bridge.log"));
  // The bytes are in memory before the destructor of run deletes the folder.
  return ReadWholeFile(result);
}

std::map<std::string, std::string> ConvertSheetsToCsv(const std::string& bytes, const std::string& sourceName) {
  TRunFolder run;
  const std::string input = InputName(run, sourceName);
  WritePrivateFile(input, bytes);
  RunConversion(run, input, "csv");
  std::map<std::string, std::string> sheets;
  for (const auto& entry : fs::directory_iterator(run.Path() + "/out")) {
    const std::string name = entry.path().filename().string();
    // "workbook-" has 9 characters and ".csv" 4, which gives the minimum of 13.
    // "workbook-Costs.csv" has 18, so the key is the 5 characters from position 9, "Costs".
    if (name.rfind("workbook-", 0) != 0 || name.size() < 13 || name.substr(name.size() - 4) != ".csv") continue;
    sheets.emplace(name.substr(9, name.size() - 13), ReadWholeFile(entry.path().string()));
  }
  // A lone workbook.csv carries no sheet name, so it is stored under the empty key. With no such
  // file either, the map comes back empty.
  if (sheets.empty()) {
    const std::string single = run.Path() + "/out/workbook.csv";
    std::error_code ec;
    if (fs::exists(single, ec)) sheets.emplace("", ReadWholeFile(single));
  }
  return sheets;
}

}  // namespace rv
