#include "core/pictures/SheetRoutines.h"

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
  if (!Trim(extra).empty()) text += " (" + extra + ")";
  if (!Trim(note).empty()) text += " : " + Trim(note);
  return text;
}

std::string FormatMegabytes(std::uint64_t bytes, const TFormatSettings& fs) {
  double value = 0;
  const char* suffix = "mb";
  if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || (bytes >= 1 && bytes <= 99999)) {
    value = 0.1;
  } else if (bytes > 0) {
    value = static_cast<double>(bytes) / 1000000.0;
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

void ZipFiles(const std::string& mask, const std::string& zipFileName) {
  std::vector<std::string> files;
  Norv_FindFiles(mask, files, ffFullPaths);
  const std::string temp = zipFileName + ".tmp";
  std::filesystem::remove(temp);
  int err = 0;
  zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!archive) throw EStreamError("Cannot create the zip file " + zipFileName);
  for (const auto& f : files) {
    zip_source_t* source = zip_source_file(archive, f.c_str(), 0, -1);
    const std::string name = std::filesystem::path(f).filename().string();
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      std::filesystem::remove(temp);
      throw EStreamError("Cannot add " + f + " to the zip file " + zipFileName);
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    std::filesystem::remove(temp);
    throw EStreamError("Cannot write the zip file " + zipFileName);
  }
  std::error_code ec;
  if (!std::filesystem::exists(temp, ec)) {
    // libzip writes no file for an empty archive: an empty zip is 22 bytes.
    WriteFileAtomic(zipFileName, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    return;
  }
  std::filesystem::rename(temp, zipFileName, ec);
  if (ec) throw EStreamError("Cannot write the zip file " + zipFileName);
}

std::string SetUniqueComponentName(TComponent& component, const std::string& name) {
  std::string base = FilterChars(name, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_");
  if (base.empty() || (base[0] >= '0' && base[0] <= '9')) base = "_" + base;
  const auto taken = [&](const std::string& candidate) {
    const TComponent* owner = component.Owner();
    if (!owner) return false;
    const TComponent* other = owner->FindComponent(candidate);
    return other && other != &component;
  };
  std::string candidate = base;
  for (int n = 1; taken(candidate); ++n) candidate = base + std::to_string(n);
  component.Name = candidate;
  return candidate;
}

std::string GetFormFilePath(const std::string& fileName, const TRVDirs& dirs) {
  return dirs.GetFormsDir() + SheetBaseName(fileName) + ".rvx";
}

}  // namespace rv
