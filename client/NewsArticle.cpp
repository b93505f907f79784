/*
 * Finds, reads and orders the HTML articles of the news folder. LoadNewsArticle fills a TRVNews
 * with defaults taken from the file's name and date, then passes each line to ApplyMarkers, which
 * overwrites only the fields whose marker it meets, so the defaults must be set before the first
 * line is read. ListNewsFiles answers bare file names, and SortNewsByDate orders articles already
 * loaded.
 */
#include "client/NewsArticle.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/base/FileTime.h"
#include "core/base/NorvError.h"
#include "core/base/TextTrim.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

constexpr double kTimeoutDays = 90;

// The text after marker up to "-->" (or the line's end); false without the marker.
bool MarkerValue(const std::string& line, const std::string& marker, std::string& value) {
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return false;
  const std::size_t start = at + marker.size();
  const std::size_t end = line.find("-->", start);
  value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

// "YYYYMMDD" as a date; false when it is not one.
bool ReadMarkerDate(const std::string& text, TDateTime& date) {
  const std::string t = Trim(text);
  // Exactly eight digits are required, so the std::stoi calls below cannot throw: "20240315"
  // splits into 2024, 03 and 15.
  if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return TryEncodeDate(std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)), std::stoi(t.substr(6, 2)), date);
}

// The line less the first "<!--TITLE=" and the first "-->", trimmed.
std::string TitleOfLine(std::string line) {
  // The caller must have found the marker, as erasing at npos would throw. 10 is the length of
  // "<!--TITLE=". Other text on the same line stays in the title.
  line.erase(line.find("<!--TITLE="), 10);
  const std::size_t end = line.find("-->");
  if (end != std::string::npos) line.erase(end, 3);
  return Trim(line);
}

void ApplyMarkers(const std::string& line, TDateTime fileDate, TRVNews& news) {
  std::string value;
  if (line.find("<!--TITLE=") != std::string::npos) news.Title = TitleOfLine(line);
  if (MarkerValue(line, "<!--DATE=", value) && !ReadMarkerDate(value, news.Date)) news.Date = fileDate;
  if (MarkerValue(line, "<!--POPUP=", value)) news.Popup = StrToIntDef(Trim(value), 0);
  // Without the marker Timeout stays 0; with an unreadable date, even an empty one, it becomes the
  // file's date plus kTimeoutDays.
  if (MarkerValue(line, "<!--TIMEOUT=", value) && !ReadMarkerDate(value, news.Timeout))
    news.Timeout = fileDate + kTimeoutDays;
  if (MarkerValue(line, "<!--NO_DELETE=", value)) news.NoDelete = SameText(Trim(value), "TRUE");
}

}  // namespace

TRVNews LoadNewsArticle(const std::string& newsDir, const std::string& fileName) {
  // The two are simply joined, so newsDir must end with its path separator.
  const std::string path = newsDir + fileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw ENorvError("News article " + path + " does not exist.");
  TRVNews news;
  news.FileName = fileName;
  news.Title = std::filesystem::path(fileName).stem().string();
  const TDateTime fileDate = Norv_GetFileDateTime(path);
  news.Date = fileDate;
  std::istringstream lines(ReadWholeFile(path));
  for (std::string line; std::getline(lines, line);) {
    // std::getline splits at the line feed only, so a CRLF file leaves the carriage return behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ApplyMarkers(line, fileDate, news);
  }
  // "=" would end the title where the log-on form stores it as a name=value pair.
  const std::size_t eq = news.Title.find('=');
  if (eq != std::string::npos) news.Title[eq] = '-';
  return news;
}

std::vector<std::string> ListNewsFiles(const std::string& newsDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing; the list then holds
  // what was read so far, possibly nothing.
  for (std::filesystem::directory_iterator it(newsDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string ext = UpperCase(it->path().extension().string());
    if (ext.rfind(".HTM", 0) == 0) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void SortNewsByDate(std::vector<TRVNews>& articles) {
  constexpr double kOneMs = 1.0 / kMSecsPerDay;
  std::stable_sort(articles.begin(), articles.end(),
                   [](const TRVNews& a, const TRVNews& b) { return a.Date < b.Date - kOneMs; });
}

}  // namespace rv
