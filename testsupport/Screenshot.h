// Pictures of windows for a person to look at: scripts/screenshots.sh runs
// the GUI tests with RV_SCREENSHOT_DIR set and lists what they wrote.  For
// Qt test programs only (the other tests never include it, so the shared
// test helpers need no Qt).
#pragma once

#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace rv::test {

// Writes <RV_SCREENSHOT_DIR>/<name>.png when that variable is set.
inline void SaveScreenshot(const QImage& picture, const std::string& name) {
  const char* folder = std::getenv("RV_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  const QDir dir(QString::fromLocal8Bit(folder));
  dir.mkpath(".");
  picture.save(dir.absoluteFilePath(QString::fromStdString(name) + ".png"));
}

// The widget's picture, written as above.
inline QImage SaveScreenshot(QWidget& widget, const std::string& name) {
  const QImage picture = widget.grab().toImage();
  SaveScreenshot(picture, name);
  return picture;
}

}  // namespace rv::test
