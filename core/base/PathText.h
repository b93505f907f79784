// Folder and file names as text.  Folder names inside the program end in '/'
// (where a Windows path would end in '\'); a path that arrives with '\' is
// converted on arrival (platform/text/WinPath.h).
#pragma once

#include <string>
#include <string_view>

namespace rv {

// Trims the text and appends ch unless it already ends with it; an empty
// text stays empty.  Folder names are made by IncludeTrailingSeparator
// (platform/text/WinPath.h), which also folds repeated separators.
std::string Norv_AddTrailingChar(std::string_view text, char ch);
// Trims the text, then removes every trailing '\' and '/'.
std::string Norv_StripTrailingSlashes(std::string_view text);
// The name without its extension (the last '.' of the last component on).
std::string Norv_RemoveFileExt(std::string_view fileName);
// The last component ('/' and '\' both separate).
std::string Norv_ExtractFileName(std::string_view fileName);
// The last component's extension with its '.'; '' for none.
std::string Norv_ExtractFileExt(std::string_view fileName);

}  // namespace rv
