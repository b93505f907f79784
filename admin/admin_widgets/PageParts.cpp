/*
 * Builds the parts that pages have in common, so that they look alike. MakePageFrame puts the
 * title from MakePageTitle above a body layout, which the page fills. AddEditCancel creates
 * buttons without connecting them; that is left to the caller.
 */
#include "admin/admin_widgets/PageParts.h"

#include <QBoxLayout>
#include <QFont>
#include <QPushButton>

#include "core/widgets/GradientLabel.h"

namespace rv {

TNorvGradientLabel* MakePageTitle(QWidget* parent) {
  auto* title = new TNorvGradientLabel(parent);
  title->SetColor(0xD66F1B);
  title->SetColorEnd(0xFFC0A0);
  title->SetFontColor(0xFFFFFF);
  QFont font("Arial");
  // Sized in pixels to suit the fixed height of 22, whatever the screen's resolution.
  font.setPixelSize(13);
  title->setFont(font);
  title->SetLayout(tlCenter);
  title->setFixedHeight(22);
  return title;
}

QVBoxLayout* MakePageFrame(QWidget& page, TNorvGradientLabel*& title) {
  // The page must not have a layout yet, as Qt would refuse a second one.
  auto* layout = new QVBoxLayout(&page);
  // Without outer margins the title spans the full width; the body has its own.
  layout->setContentsMargins(0, 0, 0, 0);
  title = MakePageTitle(&page);
  layout->addWidget(title);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 4, 8, 8);
  layout->addLayout(body, 1);
  return body;
}

void AddEditCancel(QBoxLayout& layout, QWidget* parent, QPushButton*& edit, QPushButton*& cancel) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  edit = new QPushButton("Edit", parent);
  cancel = new QPushButton("Cancel", parent);
  buttons->addWidget(edit);
  buttons->addWidget(cancel);
  layout.addLayout(buttons);
}

}  // namespace rv
