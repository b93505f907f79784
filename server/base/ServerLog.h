// The server's history in plain text files under the server logs folder:
// "Server.log" for every server message, one "<task>.log" per task plug-in.
// Each line is the local time "yyyymmdd hh:nn:ss:zzz", a blank, the text and
// CR LF; files are only ever appended to, or emptied on request.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace rv {

class TRVServerLog {
public:
  // The file is not touched; LogName is its name without folder and extension.
  explicit TRVServerLog(std::string fileName);

  const std::string& FileName() const { return fileName_; }
  const std::string& LogName() const { return logName_; }
  void SetLogName(std::string name) { logName_ = std::move(name); }

  // Adds one line, making the folder and file when missing; a failure loses
  // the line and is not reported.
  void Append(const std::string& text);
  // The whole file, each line ended by CR LF; "" when there is none; on a read
  // error "Error opening Log File: " + FileName + CR LF + the error.
  std::string ReadAll() const;
  // Empties the file (making it when missing); failures are not reported.
  void Clear();

private:
  std::string fileName_, logName_;
  mutable std::shared_mutex lock_;
};

// The line's time stamp for a local time given as a date-time double.
std::string ServerLogTimeStamp(double localDateTime);

class TRVServerLogList {
public:
  // The log named name (ignoring case) when there is one, else a new one for
  // fileName under that name.
  TRVServerLog& AddLog(const std::string& name, const std::string& fileName);
  int IndexOfLog(const std::string& name) const;
  TRVServerLog& GetLog(int index) { return *logs_.at(static_cast<std::size_t>(index)); }
  int Count() const { return static_cast<int>(logs_.size()); }

private:
  std::vector<std::unique_ptr<TRVServerLog>> logs_;
};

}  // namespace rv
