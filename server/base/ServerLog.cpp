/*
 * Appends stamped lines to text files, reads them back whole or empties them, and keeps a list of
 * such logs by name. A log holds no open file: each call opens it anew, so a file or folder
 * removed in between is made again by the next write. Writing and clearing take the log's lock
 * alone, while reads share it. Read errors come back as the returned text.
 */
#include "server/base/ServerLog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/base/LocalTime.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

// A failure in ec is dropped here: the caller's own opening of the file then fails.
void MakeFolderOf(const std::string& fileName) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
}

}  // namespace

// In the format mm is the month and nn the minutes.
std::string ServerLogTimeStamp(double localDateTime) {
  return FormatDateTime("yyyymmdd hh:nn:ss:zzz", localDateTime, TFormatSettings{});
}

// logName_ is taken from fileName_, as the parameter is already moved from; this needs fileName_
// declared first. "/logs/Update.log" gives "Update".
TRVServerLog::TRVServerLog(std::string fileName)
    : fileName_(std::move(fileName)), logName_(std::filesystem::path(fileName_).stem().string()) {}

void TRVServerLog::Append(const std::string& text) {
  std::unique_lock guard(lock_);
  try {
    MakeFolderOf(fileName_);
    std::ofstream out(fileName_, std::ios::binary | std::ios::app);
    out << ServerLogTimeStamp(Norv_UTCToLocal(Norv_NowUTC())) << ' ' << text << "\r\n";
    if (!out) TraceWrite("The server log " + fileName_ + " lost the line: " + text);
  } catch (...) {
    // A log that cannot be written loses the line; the server goes on, and
    // the trace keeps what the log could not.
    TraceDroppedException("The server log " + fileName_ + " lost the line " + text);
  }
}

std::string TRVServerLog::ReadAll() const {
  std::error_code ec;
  if (!std::filesystem::exists(fileName_, ec)) return {};
  std::shared_lock guard(lock_);
  const auto error = [this](const std::string& why) { return "Error opening Log File: " + fileName_ + "\r\n" + why; };
  if (!std::filesystem::is_regular_file(fileName_, ec)) return error("it is not a file");
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) return error("the file cannot be opened");
  std::string result, line;
  while (std::getline(in, line)) {
    // Lines ending in CR LF or LF alone come out alike, and a last line without an end gains one:
    // "a\r\nb" gives "a\r\nb\r\n".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result += line;
    result += "\r\n";
  }
  // Reaching the end of the file also stops the loop, but only a real read error sets bad().
  if (in.bad()) return error("the file cannot be read");
  return result;
}

void TRVServerLog::Clear() {
  std::unique_lock guard(lock_);
  try {
    MakeFolderOf(fileName_);
    // Opening with trunc is what empties the file; nothing is written.
    std::ofstream out(fileName_, std::ios::binary | std::ios::trunc);
    if (!out) TraceWrite("The server log " + fileName_ + " cannot be cleared");
  } catch (...) {
    // Clearing is a courtesy to the reader of the log; a log that stays is
    // no reason to fail the request that asked for it.
    TraceDroppedException("Clearing the server log " + fileName_);
  }
}

TRVServerLog& TRVServerLogList::AddLog(const std::string& name, const std::string& fileName) {
  // For a known name, fileName is ignored and the log keeps its first file.
  if (const int index = IndexOfLog(name); index >= 0) return GetLog(index);
  // Each log is held by pointer, so references handed out earlier stay valid when the vector
  // grows.
  logs_.push_back(std::make_unique<TRVServerLog>(fileName));
  logs_.back()->SetLogName(name);
  return *logs_.back();
}

int TRVServerLogList::IndexOfLog(const std::string& name) const {
  for (std::size_t i = 0; i < logs_.size(); ++i)
    if (SameText(logs_[i]->LogName(), name)) return static_cast<int>(i);
  return -1;
}

}  // namespace rv
