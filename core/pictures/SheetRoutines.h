// Small routines the sheets, the calculation library, the output jobs and
// the engine share: stream hashes, a stopwatch, text formatters, zipping,
// unique component names and the path of a sheet file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream/Stream.h"
#include "platform/text/FormatSettings.h"

namespace rv {

class TComponent;
class TRVDirs;

// From position 0, the MD5 digest of the whole stream as 32 upper-case
// hexadecimal digits.
std::string StreamMD5Hex(TStream& stream);

// A process-wide stopwatch: one measurement at a time.
void StartPerfTimer();
void StopPerfTimer();
// The seconds between start and stop as FloatToStr gives them.
std::string PerfTimerElapsedText();

// Name, " (" Extra ")" when Extra is not blank, " : " + the trimmed Note
// when it is not blank.
std::string FormatCaptionWithNote(const std::string& name, const std::string& extra, const std::string& note);
// "0.0mb", "0.1mb" for 1 to 99999 bytes, one decimal of megabytes, or of
// gigabytes above 999999 megabytes, with the settings' thousands separator.
// A size above 2^63 - 1 gives "0.1mb".
std::string FormatMegabytes(std::uint64_t bytes, const TFormatSettings& fs = UserFormatSettings());
// The characters of text that are in chars, in order.
std::string FilterChars(std::string_view text, std::string_view chars);
// A new random GUID as 32 upper-case hexadecimal digits, no braces or dashes.
std::string NewGuidHex();
// The running program's major.minor.release ("0.0.0" without a stamp).
std::string GetAppVersionText();

// Creates the file's folder, removes an old file and writes the lines
// (each ended by CR LF) atomically.
void SaveStringsToFile(const std::vector<std::string>& lines, const std::string& fileName);
// A zip archive of every file matching mask ("folder/*.txt"), stored
// without folder paths.  Raises EStreamError when it cannot be written.
void ZipFiles(const std::string& mask, const std::string& zipFileName);

// Names the component after name filtered to letters, digits and "_"; while
// a sibling has that name, name + "1", name + "2" and so on.  A name that no
// number makes valid (empty, or beginning with a digit) is prefixed with
// "_" first.  Answers the name given.
std::string SetUniqueComponentName(TComponent& component, const std::string& name);

// The forms folder + the name without folder and extension + ".rvx".
std::string GetFormFilePath(const std::string& fileName, const TRVDirs& dirs);

}  // namespace rv
