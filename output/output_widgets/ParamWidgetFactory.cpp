/*
 * Turns parameter-control models into Qt widgets and carries values both ways between them.
 * MakeParamWidget creates and places the widget, then calls ShowModelInWidget, so the first fill
 * and later refreshes run through the same code; ReadWidgetIntoModel takes back what the user can
 * change. The functions choose by the model's Kind and downcast with static_cast, so a model must
 * be paired with the widget made for it.
 */
#include "output/output_widgets/ParamWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <climits>

#include "core/widgets/BGRColor.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/QtText.h"
#include "output/output_widgets/RadioGroupView.h"
#include "output/output_widgets/TaskControlViews.h"

namespace rv {

namespace {

constexpr int kEditLabelGap = 3;

// The caption label of a labelled edit, kept as the edit's property so
// both move together.
QLabel* EditLabelOf(const QWidget& edit) { return edit.property("editLabel").value<QLabel*>(); }

// A negative Color leaves the palette alone. Three roles are set because widget classes differ in
// the role they draw their text with.
void ApplyFontColor(const TParamFont& f, QWidget& w) {
  if (f.Color < 0) return;  // a system colour: the page's own
  QPalette palette = w.palette();
  const QColor color = ColorFromBGR(static_cast<std::uint32_t>(f.Color));
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::ButtonText, color);
  w.setPalette(palette);
}

// Also run on every ModelsToWidgets: a page script may change a font after
// the widgets were made.
void ApplyFont(const TParamFont& f, QWidget& w) {
  ApplyFontColor(f, w);
  // With nothing set the widget keeps the font it has; the colour was applied before this return,
  // so a model that changes the colour alone still gets it.
  if (f.Name.empty() && f.Size == 0 && f.Height == 0 && f.Style == 0) return;
  QFont font = f.Name.empty() ? w.font() : MakeFont(f.Name, 0);
  // Size, in points, wins over Height, in pixels, whose sign is dropped: Height -13 gives 13
  // pixels. With neither, the widget's present pixel size is kept, or 12 when its font is sized in
  // points and pixelSize() answers -1.
  if (f.Size > 0) font.setPointSize(f.Size);
  else if (f.Height != 0) font.setPixelSize(f.Height < 0 ? -f.Height : f.Height);
  else font.setPixelSize(w.font().pixelSize() > 0 ? w.font().pixelSize() : 12);
  // Style is a set of bits: 5 is bold (1) plus underline (4). Clear bits switch their attribute
  // off.
  font.setBold(f.Style & 1);
  font.setItalic(f.Style & 2);
  font.setUnderline(f.Style & 4);
  font.setStrikeOut(f.Style & 8);
  w.setFont(font);
}

template <class W>
W* Make(QWidget& parent) {
  return new W(&parent);
}

// The label is a child of parent, not of the edit, since it lies outside the edit's rectangle.
// Parent owns both widgets, and the edit owns its validator.
QWidget* MakeLabeledEdit(QWidget& parent, bool number) {
  auto* edit = new QLineEdit(&parent);
  if (number) edit->setValidator(new TFloatEditValidator(edit));
  auto* label = new QLabel(&parent);
  edit->setProperty("editLabel", QVariant::fromValue(label));
  return edit;
}

void ShowEdit(const TParamEdit& model, QLineEdit& edit) {
  edit.setText(ToQString(model.Text));
  edit.setEchoMode(model.PasswordChar ? QLineEdit::Password : QLineEdit::Normal);
}

}  // namespace

QWidget* MakeParamWidget(const TParamControl& model, QWidget& parent) {
  QWidget* w = nullptr;
  switch (model.Kind()) {
    case TParamControlKind::kTGroupBox: w = Make<QGroupBox>(parent); break;
    case TParamControlKind::kTPanel: {
      auto* frame = Make<QFrame>(parent);
      frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
      w = frame;
      break;
    }
    case TParamControlKind::kTLabel: w = Make<QLabel>(parent); break;
    case TParamControlKind::kTCheckBox: w = Make<QCheckBox>(parent); break;
    case TParamControlKind::kTRadioGroup: w = Make<TRadioGroupView>(parent); break;
    case TParamControlKind::kTComboBox: w = Make<QComboBox>(parent); break;
    case TParamControlKind::kTSpinEdit: w = Make<QSpinBox>(parent); break;
    case TParamControlKind::kTEdit: w = Make<QLineEdit>(parent); break;
    case TParamControlKind::kTLabeledEdit:
      w = MakeLabeledEdit(parent, false);
      break;
    case TParamControlKind::kTTCLabeledFloatEdit:
      w = MakeLabeledEdit(parent, true);
      break;
    case TParamControlKind::kTTaskListBox: w = Make<TTaskListBoxView>(parent); break;
    case TParamControlKind::kTTaskExportGrid: w = Make<TTaskExportGridView>(parent); break;
  }
  w->setObjectName(ToQString(model.Name));
  w->setGeometry(model.Left, model.Top, model.Width, model.Height);
  if (QLabel* label = EditLabelOf(*w)) {
    label->adjustSize();
    // The label sits above the edit: with Top 40 and a label 13 high it goes to 40 - 13 - 3 = 24,
    // while Top 10 would give -6, raised to 0. Later refreshes resize the label but do not move
    // it.
    label->move(model.Left, std::max(0, model.Top - label->height() - kEditLabelGap));
  }
  ShowModelInWidget(model, *w);
  return w;
}

void ShowModelInWidget(const TParamControl& model, QWidget& w) {
  ApplyFont(model.Font, w);
  w.setEnabled(model.Enabled);
  // isHidden() tells the widget's own state; isVisible() would also be false while the page around
  // it is not shown.
  if (w.isHidden() == model.Visible) w.setHidden(!model.Visible);
  switch (model.Kind()) {
    case TParamControlKind::kTGroupBox:
      static_cast<QGroupBox&>(w).setTitle(ToQString(static_cast<const TParamGroupBox&>(model).Caption));
      break;
    case TParamControlKind::kTPanel: break;
    case TParamControlKind::kTLabel:
      static_cast<QLabel&>(w).setText(ToQString(static_cast<const TParamLabel&>(model).Caption));
      break;
    case TParamControlKind::kTCheckBox: {
      const auto& m = static_cast<const TParamCheckBox&>(model);
      auto& box = static_cast<QCheckBox&>(w);
      box.setText(ToQString(m.Caption));
      box.setChecked(m.Checked);
      break;
    }
    case TParamControlKind::kTRadioGroup: {
      const auto& m = static_cast<const TParamRadioGroup&>(model);
      auto& group = static_cast<TRadioGroupView&>(w);
      group.setTitle(ToQString(m.Caption));
      // SetItems deletes and remakes the buttons, so it runs when the number of items differs. It
      // comes after the title, which its layout leaves room for, and before SetItemIndex, as new
      // buttons start unchecked.
      if (group.Buttons().size() != m.Items.size()) group.SetItems(m.Items, m.Columns);
      group.SetItemIndex(m.ItemIndex);
      break;
    }
    case TParamControlKind::kTComboBox: {
      const auto& m = static_cast<const TParamComboBox&>(model);
      auto& combo = static_cast<QComboBox&>(w);
      // Refilling a combo box is dear: only when its items changed.
      bool same = combo.count() == static_cast<int>(m.Items.size());
      for (int i = 0; same && i < combo.count(); ++i) same = combo.itemText(i) == ToQString(m.Items[static_cast<std::size_t>(i)]);
      if (!same) {
        combo.clear();
        for (const std::string& item : m.Items) combo.addItem(ToQString(item));
      }
      // Set after a refill, since clear() and addItem() change the current index themselves. An
      // index outside the items selects nothing: 3 with three items becomes -1.
      combo.setCurrentIndex(m.ItemIndex >= 0 && static_cast<std::size_t>(m.ItemIndex) < m.Items.size() ? m.ItemIndex : -1);
      break;
    }
    case TParamControlKind::kTSpinEdit: {
      const auto& m = static_cast<const TParamSpinEdit&>(model);
      auto& spin = static_cast<QSpinBox&>(w);
      // Both limits 0 means no limits, as spin edits of forms take it.
      if (m.MinValue == 0 && m.MaxValue == 0) spin.setRange(INT_MIN, INT_MAX);
      else spin.setRange(m.MinValue, m.MaxValue);
      // setValue clamps to the range, so the range comes first: under a new QSpinBox's 0 to 99, a
      // Value of 150 would end as 99.
      spin.setValue(m.Value);
      break;
    }
    case TParamControlKind::kTEdit:
      ShowEdit(static_cast<const TParamEdit&>(model), static_cast<QLineEdit&>(w));
      break;
    case TParamControlKind::kTLabeledEdit:
    case TParamControlKind::kTTCLabeledFloatEdit: {
      const auto& m = static_cast<const TParamLabeledEdit&>(model);
      ShowEdit(m, static_cast<QLineEdit&>(w));
      if (QLabel* label = EditLabelOf(w)) {
        label->setText(ToQString(m.EditLabel.Caption));
        label->adjustSize();
        // As a sibling of the edit the label does not follow its enabled or visible state, so both
        // are passed on here.
        label->setEnabled(m.Enabled);
        label->setVisible(m.Visible);
      }
      break;
    }
    case TParamControlKind::kTTaskListBox:
      static_cast<TTaskListBoxView&>(w).ShowModel(static_cast<const TTaskListBox&>(model));
      break;
    case TParamControlKind::kTTaskExportGrid:
      static_cast<TTaskExportGridView&>(w).ShowModel(static_cast<const TTaskExportGrid&>(model));
      break;
  }
}

// Writes back what the user can alter; captions, fonts and limits are not touched here.
void ReadWidgetIntoModel(const QWidget& w, TParamControl& model) {
  switch (model.Kind()) {
    case TParamControlKind::kTGroupBox:
    case TParamControlKind::kTPanel:
    case TParamControlKind::kTLabel: break;
    case TParamControlKind::kTCheckBox:
      static_cast<TParamCheckBox&>(model).Checked = static_cast<const QCheckBox&>(w).isChecked();
      break;
    case TParamControlKind::kTRadioGroup:
      static_cast<TParamRadioGroup&>(model).ItemIndex = static_cast<const TRadioGroupView&>(w).ItemIndex();
      break;
    case TParamControlKind::kTComboBox: {
      auto& m = static_cast<TParamComboBox&>(model);
      const auto& combo = static_cast<const QComboBox&>(w);
      m.ItemIndex = combo.currentIndex();
      m.Text = FromQString(combo.currentText());
      break;
    }
    case TParamControlKind::kTSpinEdit:
      static_cast<TParamSpinEdit&>(model).Value = static_cast<const QSpinBox&>(w).value();
      break;
    case TParamControlKind::kTEdit:
    case TParamControlKind::kTLabeledEdit:
    case TParamControlKind::kTTCLabeledFloatEdit:
      // TParamEdit serves as the common base of the three edit kinds, so the text goes through it,
      // unconverted for number edits too.
      static_cast<TParamEdit&>(model).Text = FromQString(static_cast<const QLineEdit&>(w).text());
      break;
    case TParamControlKind::kTTaskListBox:
      static_cast<const TTaskListBoxView&>(w).ReadInto(static_cast<TTaskListBox&>(model));
      break;
    case TParamControlKind::kTTaskExportGrid:
      static_cast<const TTaskExportGridView&>(w).ReadInto(static_cast<TTaskExportGrid&>(model));
      break;
  }
}

}  // namespace rv
