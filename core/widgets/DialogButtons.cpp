/*
 * Measures the captions in the dialog's font, takes the geometry from LayoutButtonRow and creates
 * one push button per caption as a child of the dialog. A click on a button with a result ends the
 * dialog through done(), while a dismissal without a button goes through reject(). The dialog's
 * font and size must be final before the row is made, because both are read just once here.
 */
#include "core/widgets/DialogButtons.h"

#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>

#include "core/widgets/DialogLayout.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/QtText.h"

namespace rv {

void TRunTimeDialog::reject() { done(2); }

QFont RunTimeDialogFont() {
  QFont font = MakeFont("Arial", 0);
  // MakeFont leaves the point size alone when it gets 0, so this pixel size is the one in force.
  font.setPixelSize(12);
  return font;
}

std::vector<QPushButton*> CreateDialogButtons(QDialog& dialog, const TDialogButtonRow& row) {
  const QFontMetrics metrics(dialog.font());
  std::vector<int> widths;
  widths.reserve(row.Captions.size());
  for (const std::string& caption : row.Captions) widths.push_back(metrics.horizontalAdvance(ToQString(caption)));
  const TButtonRowLayout layout = LayoutButtonRow(widths, dialog.width(), dialog.height(), row.ButtonAlign);
  if (layout.ClientWidth != dialog.width()) dialog.resize(layout.ClientWidth, dialog.height());

  std::vector<QPushButton*> buttons;
  for (std::size_t i = 0; i < row.Captions.size(); ++i) {
    auto* button = new QPushButton(ToQString(row.Captions[i]), &dialog);
    button->setGeometry(layout.Lefts[i], layout.Top, layout.ButtonWidth, 25);
    // Otherwise a push button in a QDialog is auto-default, and Enter would press the focused
    // button instead of the default one.
    button->setAutoDefault(false);
    const int result = i < row.ModalResults.size() ? row.ModalResults[i] : 0;
    button->setProperty("modalResult", result);
    if (result != 0) QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, result] { dialog.done(result); });
    buttons.push_back(button);
  }
  if (row.DefaultButton >= 0 && static_cast<std::size_t>(row.DefaultButton) < buttons.size()) {
    // The default button comes first in the tab order; the others follow it
    // in their own order.
    QPushButton* first = buttons[static_cast<std::size_t>(row.DefaultButton)];
    first->setDefault(true);
    first->setFocus();
    QWidget* previous = first;
    for (QPushButton* b : buttons)
      if (b != first) {
        QWidget::setTabOrder(previous, b);
        previous = b;
      }
  }
  return buttons;
}

}  // namespace rv
