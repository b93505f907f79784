/*
 * Switches the controls of a page between viewing and editing. SetPageEditable walks the widgets
 * themselves and decides by their type, going down into panels. SetPropsEnabled walks the
 * component models of a parameter page instead and looks up the widget of each control by name.
 * Both set the background through SetBaseColour.
 */
#include "admin/admin_widgets/PageEditMode.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "core/widgets/FormattedLabel.h"
#include "core/widgets/GradientLabel.h"
#include "output/output_widgets/ParamPage.h"

namespace rv {

namespace {

void SetBaseColour(QWidget& widget, bool editable) {
  QPalette colours = widget.palette();
  // The view colour is read from the application palette at each call, so a page takes the current
  // button colour when its mode is next applied.
  colours.setColor(QPalette::Base, editable ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
  widget.setPalette(colours);
}

bool KeepsItsState(const QWidget& widget) {
  // Push buttons are left alone because view mode would otherwise disable the very Edit button
  // that leads out of it. Radio buttons and check boxes are not push buttons, so they do follow
  // the mode.
  return qobject_cast<const QPushButton*>(&widget) || qobject_cast<const QToolButton*>(&widget) ||
         qobject_cast<const TNorvGradientLabel*>(&widget) || qobject_cast<const TFormattedLabel*>(&widget) ||
         qobject_cast<const QLabel*>(&widget);
}

// A group box of radio buttons alone is one control, a radio group.
bool IsRadioGroup(const QGroupBox& box) {
  const auto buttons = box.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  const auto widgets = box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Three radio buttons among three direct child widgets make a radio group; with a line edit
  // added it is three against four, and the box counts as a panel. An empty box is a panel too.
  return !buttons.isEmpty() && buttons.size() == widgets.size();
}

bool IsPanel(const QWidget& widget) {
  // The plain container test below matches QWidget exactly, not its subclasses. Scroll areas are
  // frames as well, but they are excluded because lists and text boxes are controls, not
  // containers.
  if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) return !IsRadioGroup(*box);
  // A plain container (a panel) holds controls of its own.
  return widget.metaObject() == &QWidget::staticMetaObject ||
         (widget.inherits("QFrame") && !widget.inherits("QAbstractScrollArea"));
}

bool ShowsParentColour(const QWidget& widget) {
  return qobject_cast<const QLabel*>(&widget) || qobject_cast<const QGroupBox*>(&widget) ||
         qobject_cast<const TNorvGradientLabel*>(&widget) || widget.metaObject() == &QWidget::staticMetaObject;
}

}  // namespace

void SetPageEditable(QWidget& container, bool editable) {
  // Only direct children are taken, since the recursion decides for each panel. The inner line
  // edit of a spin box or combo box is thus never treated as a control of its own.
  for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (KeepsItsState(*child)) continue;
    if (auto* grid = qobject_cast<QTableWidget*>(child)) {
      SetBaseColour(*grid, editable);
      // A disabled grid could not be scrolled or selected in, so the mode is stored as a property
      // for other code to read.
      grid->setProperty(kEditableTag, editable ? 1 : 0);
      continue;
    }
    if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSpinBox*>(child)) {
      child->setEnabled(editable);
      SetBaseColour(*child, editable);
      continue;
    }
    if (IsPanel(*child)) {
      SetPageEditable(*child, editable);
      continue;
    }
    child->setEnabled(editable);
  }
}

namespace {

void SetModelsEnabled(TParamPage& page, TComponent& parent, bool enabled) {
  for (int i = 0; i < parent.ComponentCount(); ++i) {
    TComponent* component = parent.GetComponent(i);
    if (auto* control = dynamic_cast<TParamControl*>(component)) {
      // The model takes the flag even when the page has no widget for it.
      control->Enabled = enabled;
      if (QWidget* widget = page.Widget(control->Name)) {
        widget->setEnabled(enabled);
        if (!ShowsParentColour(*widget)) SetBaseColour(*widget, enabled);
      }
    }
    // Runs for components that are not controls too, so controls nested below them are still
    // reached.
    SetModelsEnabled(page, *component, enabled);
  }
}

}  // namespace

void SetPropsEnabled(TParamPage& page, bool enabled) { SetModelsEnabled(page, page.Models(), enabled); }

}  // namespace rv
