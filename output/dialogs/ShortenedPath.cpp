#include "output/dialogs/ShortenedPath.h"

namespace rv {

std::string ShortenedPath(const std::string& fileName, const std::function<bool(const std::string&)>& fits) {
  if (fits(fileName)) return fileName;
  const std::size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) return fileName;
  const std::string name = fileName.substr(slash + 1);
  std::string folder = fileName.substr(0, slash + 1);  // with its trailing "/"
  while (!folder.empty()) {
    // Drop the last folder: cut back to the separator before the trailing one.
    const std::size_t cut = folder.size() >= 2 ? folder.find_last_of('/', folder.size() - 2) : std::string::npos;
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    if (folder.size() <= 1) break;  // the root alone is no folder to show
    const std::string text = folder + "\x85/" + name;
    if (fits(text)) return text;
  }
  return name;
}

}  // namespace rv
