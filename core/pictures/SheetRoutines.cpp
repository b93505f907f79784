/*
 * Gathers helpers that hash streams, format captions and sizes, name components and write files.
 * The stopwatch alone keeps state between calls, and needs start, stop and reading in that order.
 * SaveStringsToFile and ZipFiles build their whole content in memory and then hand it to
 * WriteFileAtomic.
 */
#include "core/pictures/SheetRoutines.h"
#include "platform/stream/AtomicFile.h"

#include <zip.h>

#include <QCryptographicHash>
#include <chrono>
#include <filesystem>
#include <limits>

#include "core/base/FolderUtils.h"
#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/data/QuoteInfo.h"
#include "core/settings/Prefs.h"
#include "core/xml/Component.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "platform/win/VersionStamp.h"

namespace rv {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point perfStart, perfStop;

}  // namespace

std::string StreamMD5Hex(TStream& stream) {
  QCryptographicHash hash(QCryptographicHash::Md5);
  // Rewinds first, so the digest does not depend on where the caller left the stream. The old
  // position is not restored.
  stream.SetPosition(0);
  char buffer[65536];
  for (std::size_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) hash.addData(QByteArrayView(buffer, static_cast<qsizetype>(n)));
  return hash.result().toHex().toUpper().toStdString();
}

void StartPerfTimer() { perfStart = Clock::now(); }
void StopPerfTimer() { perfStop = Clock::now(); }

std::string PerfTimerElapsedText() {
  return FloatToStr(std::chrono::duration<double>(perfStop - perfStart).count());
}

std::string FormatCaptionWithNote(const std::string& name, const std::string& extra, const std::string& note) {
  std::string text = name;
  // Extra goes in as given, while note goes in trimmed: "Bear", "A" and " x " give "Bear (A) : x".
  if (!Trim(extra).empty()) text += " (" + extra + ")";
  if (!Trim(note).empty()) text += " : " + Trim(note);
  return text;
}

std::string FormatMegabytes(std::uint64_t bytes, const TFormatSettings& fs) {
  double value = 0;
  const char* suffix = "mb";
  // Small sizes are raised to 0.1 so that they do not round down to 0.0, as 40000 bytes (0.04)
  // would. Zero skips both branches and stays 0.
  if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || (bytes >= 1 && bytes <= 99999)) {
    value = 0.1;
  } else if (bytes > 0) {
    value = static_cast<double>(bytes) / 1000000.0;
    // 2000000000000 bytes are 2000000 megabytes and so become 2000 gigabytes.
    if (value > 999999) {
      value /= 1000;
      suffix = "gb";
    }
  }
  return FloatToStrF(value, TFloatFormat::ffNumber, 6, 1, fs) + suffix;
}

std::string FilterChars(std::string_view text, std::string_view chars) {
  std::string out;
  for (char c : text)
    if (chars.find(c) != std::string_view::npos) out += c;
  return out;
}

std::string NewGuidHex() {
  std::string hex;
  for (char c : GUIDToString(CreateGUID()))
    if (c != '{' && c != '}' && c != '-') hex += c;
  return hex;
}

std::string GetAppVersionText() {
  // On Linux this path is a link to the running program's own file.
  const auto v = ReadVersionStamp("/proc/self/exe");
  if (!v) return "0.0.0";
  return std::to_string(v->Major) + "." + std::to_string(v->Minor) + "." + std::to_string(v->Release);
}

void SaveStringsToFile(const std::vector<std::string>& lines, const std::string& fileName) {
  Norv_ForceFolder(std::filesystem::path(fileName).parent_path().string());
  std::string text;
  for (const auto& l : lines) text.append(l).append("\r\n");
  // Written atomically: the old file is replaced only by a complete one.
  WriteFileAtomic(fileName, text);
}

namespace {

// The archive libzip built in its buffer source, as bytes.
std::string ReadZipSource(zip_source_t* source) {
  std::string bytes;
  if (zip_source_open(source) != 0) return bytes;
  char buffer[65536];
  for (;;) {
    const zip_int64_t n = zip_source_read(source, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  zip_source_close(source);
  return bytes;
}

}  // namespace

void ZipFiles(const std::string& mask, const std::string& zipFileName) {
  std::vector<std::string> files;
  Norv_FindFiles(mask, files, ffFullPaths);
  // libzip builds the archive in memory; the file is then replaced the one
  // way every file is, so that two writers never share a temporary name and
  // a crash never leaves a truncated archive.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) throw EStreamError("Cannot create the zip file " + zipFileName);
  // zip_open_from_source takes over one reference, which zip_close gives up. This second one keeps
  // the buffer alive so that the finished archive can be read from it afterwards; release drops it
  // on every later way out.
  zip_source_keep(buffer);
  struct TRelease {
    zip_source_t* source;
    zip_error_t* error;
    ~TRelease() {
      zip_source_free(source);
      zip_error_fini(error);
    }
  } release{buffer, &error};
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw EStreamError("Cannot create the zip file " + zipFileName);
  for (const auto& f : files) {
    zip_source_t* source = zip_source_file(archive, f.c_str(), 0, -1);
    const std::string name = std::filesystem::path(f).filename().string();
    // Once added, the source belongs to the archive; when adding fails, it is still ours to free.
    // A second file with the same bare name replaces the first entry.
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      throw EStreamError("Cannot add " + f + " to the zip file " + zipFileName);
    }
  }
  // libzip reads the added files only now. A failed zip_close leaves the archive open, so it has
  // to be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw EStreamError("Cannot write the zip file " + zipFileName);
  }
  std::string bytes = ReadZipSource(buffer);
  // libzip writes nothing for an empty archive: an empty zip is 22 bytes.
  if (bytes.empty()) bytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  WriteFileAtomic(zipFileName, bytes);
}

std::string SetUniqueComponentName(TComponent& component, const std::string& name) {
  std::string base = FilterChars(name, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_");
  if (base.empty() || (base[0] >= '0' && base[0] <= '9')) base = "_" + base;
  // The component's own present name does not count as taken, and without an owner there are no
  // siblings to clash with.
  const auto taken = [&](const std::string& candidate) {
    const TComponent* owner = component.Owner();
    if (!owner) return false;
    const TComponent* other = owner->FindComponent(candidate);
    return other && other != &component;
  };
  std::string candidate = base;
  // The number is added to base, not to the last candidate: "1st Sheet" becomes "_1stSheet", then
  // "_1stSheet1", "_1stSheet2" and so on.
  for (int n = 1; taken(candidate); ++n) candidate = base + std::to_string(n);
  component.Name = candidate;
  return candidate;
}

std::string GetFormFilePath(const std::string& fileName, const TRVDirs& dirs) {
  // No separator is added here, so GetFormsDir has to answer a path that ends in one.
  return dirs.GetFormsDir() + SheetBaseName(fileName) + ".rvx";
}

}  // namespace rv
