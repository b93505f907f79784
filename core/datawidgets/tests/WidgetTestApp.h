// The application object and small helpers the widget tests share.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace rv::test {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "datawidgets_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics may already be gone at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A fixture whose members may be widgets: the application comes first.
class AppFixture : public ::testing::Test {
protected:
  AppFixture() { TestApp(); }
};

// A square image of one colour with a darker border, so each index shows.
inline QPixmap Swatch(QColor color, int size = 14) {
  QPixmap pixmap(size, size);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.setPen(color.darker(200));
  painter.drawRect(0, 0, size - 1, size - 1);
  return pixmap;
}

// Writes the widget's picture into the test's build folder; the path.
inline std::string SaveScreenshot(QWidget& widget, const std::string& name) {
  const QString path = QDir::current().absoluteFilePath(QString::fromStdString("screenshot-" + name + ".png"));
  widget.grab().save(path);
  return path.toStdString();
}

}  // namespace rv::test
