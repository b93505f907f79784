#include "core/widgets/QtText.h"

#include "platform/text/CodePage.h"

namespace rv {

QString ToQString(std::string_view win1252) { return QString::fromStdString(Win1252ToUtf8(win1252)); }

std::string FromQString(const QString& text) { return Utf8ToWin1252(text.toStdString()); }

}  // namespace rv
