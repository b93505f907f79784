#include "core/widgets/QtText.h"

#include "platform/text/CodePage.h"

namespace rv {

QString ToQString(std::string_view win1252) {
  // Plain ASCII reads the same in both code pages: no detour through UTF-8.
  bool ascii = true;
  for (const char c : win1252) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return QString::fromLatin1(win1252.data(), static_cast<qsizetype>(win1252.size()));
  return QString::fromStdString(Win1252ToUtf8(win1252));
}

std::string FromQString(const QString& text) { return Utf8ToWin1252(text.toStdString()); }

}  // namespace rv
