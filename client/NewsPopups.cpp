#include "client/NewsPopups.h"

#include <algorithm>
#include <filesystem>

#include "core/base/TextTrim.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

TNewsListing ListNews(const std::vector<TNewsItem>& items, std::map<std::string, int>& newsRead, TDateTime now) {
  TNewsListing listing;
  std::vector<int> left;  // pop-ups left per listed item
  std::vector<TNewsItem> listed;
  for (const TNewsItem& item : items) {
    if (item.Timeout == 0 || item.Timeout <= now) continue;
    const auto known = newsRead.find(item.Title);
    if (known == newsRead.end()) {
      newsRead[item.Title] = item.Popup;
      listing.Changed = true;
    } else if (known->second < 0) {
      continue;  // dismissed
    }
    listed.push_back(item);
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const TNewsItem& a, const TNewsItem& b) { return a.Line < b.Line; });
  for (std::size_t i = 0; i < listed.size(); ++i) {
    int& count = newsRead[listed[i].Title];
    if (listing.PopupIndex < 0 && count >= 1) {
      listing.PopupIndex = static_cast<int>(i);
      --count;
      listing.Changed = true;
    }
  }
  listing.Lines = std::move(listed);
  return listing;
}

std::map<std::string, int> LoadNewsRead(const std::string& file) {
  std::map<std::string, int> newsRead;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return newsRead;
  const std::string text = ReadWholeFile(file);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    try {
      std::size_t used = 0;
      const std::string count = Trim(line.substr(equals + 1));
      const int value = std::stoi(count, &used);
      if (used == count.size()) newsRead[line.substr(0, equals)] = value;
    } catch (const std::exception&) {
      // an unreadable count: the item counts as new
    }
  }
  return newsRead;
}

void SaveNewsRead(const std::string& file, const std::map<std::string, int>& newsRead) {
  std::string text;
  for (const auto& [title, count] : newsRead) text += title + "=" + std::to_string(count) + "\r\n";
  WriteFileAtomic(file, text);
}

}  // namespace rv
