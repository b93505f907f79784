// Windows path rules on a Linux file system.  Paths inside the program are
// native ("/"); a path that arrives from a file, a setting or the wire may be
// written with "\" and is converted on arrival.  Names that the system finds
// ignoring case are looked up case-insensitively in their folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rv {

// Every "\" becomes "/".  Nothing else changes (a drive letter stays, and is
// refused later by the path guard where the path must stay inside a folder).
std::string FromWindowsPath(std::string_view path);
// Every "/" becomes "\", for paths sent to peers that expect Windows form.
std::string ToWindowsPath(std::string_view path);

// The path with exactly one trailing "/"; trailing "\" go too.  This is the
// one routine that makes a folder name.  An empty path stays empty: it means
// "no folder", and "/" would make it the file system's root.  It does not
// trim: callers that take a name from a person trim it first.
std::string IncludeTrailingSeparator(std::string_view path);
// The path without its trailing "/" and "\" ("/" itself stays "/").
std::string ExcludeTrailingSeparators(std::string_view path);

// The text as a part of a file name (a model number, a dash code): every
// character that a Windows file name may not hold ("/", "\", ":", "*",
// "?", "\"", "<", ">", "|"), every control character and DEL become "_".
// The result can still be "." or ".."; callers that make a name of it alone
// refuse those.
std::string SafeFileNamePart(std::string_view text);

// Joins a folder and a name with one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// The name of the entry in folder whose name equals name ignoring ASCII
// case.  An entry spelt exactly as asked wins; among several that differ only
// in case the one that sorts first (byte order) is taken, so the answer does
// not depend on the order the directory lists its entries in.  Returns
// nothing when there is no such entry or the folder cannot be read.
std::optional<std::string> FindNameInFolder(const std::string& folder, std::string_view name);

// Resolves a relative path below folder one component at a time with
// FindNameInFolder.  Components that exist take their spelling on disk;
// the first one that does not exist and everything after it stay as given.
// Returns folder + "/" + the resolved relative path.
std::string ResolvePathIgnoringCase(const std::string& folder, std::string_view relativePath);

}  // namespace rv
