// Text at the Qt edge: the system's strings hold Windows-1252 bytes, Qt's
// strings are Unicode.  Every widget of the system converts through these two.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace rv {

QString ToQString(std::string_view win1252);
std::string FromQString(const QString& text);

}  // namespace rv
