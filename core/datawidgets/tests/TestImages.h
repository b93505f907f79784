// What the data widget tests add to the shared widget test set-up: a fixture
// that makes the application first, and plain images for image lists.
#pragma once

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

#include "core/widgets/tests/WidgetTestApp.h"

namespace rv::test {

// A fixture whose members may be widgets: the application comes first.
class AppFixture : public ::testing::Test {
protected:
  AppFixture() { App(); }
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

}  // namespace rv::test
