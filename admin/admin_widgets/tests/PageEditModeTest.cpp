// The view and edit modes of a page: which controls take input, which
// colour they show, what a grid keeps, and the same switch over a task's
// parameter page made at run time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "admin/admin_widgets/PageEditMode.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "output/dialogs/tests/ParamPages.h"
#include "output/output_widgets/ParamPage.h"

namespace rv {
namespace {

class PageEditModeTest : public ::testing::Test, public test::TAppFirst {};

// Base is the palette role for the background of entry fields, which is where the page's mode
// becomes visible.
bool White(const QWidget* widget) { return widget->palette().color(QPalette::Base) == QColor(Qt::white); }

TEST_F(PageEditModeTest, EachKindOfControlFollowsItsRule) {
  QWidget page;
  auto* title = new TNorvGradientLabel(&page);
  auto* edit = new QPushButton("Edit", &page);
  auto* panel = new QWidget(&page);
  auto* nested = new QLineEdit(panel);  // reached through the panel
  auto* box = new QGroupBox("Contact", &page);
  auto* combo = new QComboBox(box);
  auto* spin = new QSpinBox(&page);
  auto* grid = new QTableWidget(2, 2, &page);
  auto* check = new QCheckBox("Enabled", &page);
  auto* list = new QListWidget(&page);
  auto* radios = new QGroupBox("Sort", &page);
  new QRadioButton("User", radios);
  new QRadioButton("Sheet", radios);
  // Disabled beforehand so that a switch that simply enabled every child would be caught in the
  // editable pass.
  edit->setEnabled(false);

  // View mode comes twice, so the last pass shows that leaving edit mode undoes everything
  // entering it did.
  for (bool editable : {false, true, false}) {
    SCOPED_TRACE(editable);
    SetPageEditable(page, editable);
    EXPECT_TRUE(title->isEnabled());
    EXPECT_FALSE(edit->isEnabled());  // buttons keep their state
    for (QWidget* w : std::initializer_list<QWidget*>{nested, combo, spin}) {
      EXPECT_EQ(w->isEnabled(), editable) << w->metaObject()->className();
      EXPECT_EQ(White(w), editable) << w->metaObject()->className();
    }
    EXPECT_TRUE(box->isEnabled());  // a group box passes the mode on
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(White(grid), editable);
    // The grid stays enabled in both modes, so the mode is kept in this property. A property that
    // was never set also reads as 0, so it is the editable pass that proves the tag is written.
    EXPECT_EQ(grid->property(kEditableTag).toInt(), editable ? 1 : 0);
    // For these kinds only the enabled state is checked, not a colour.
    for (QWidget* w : std::initializer_list<QWidget*>{check, list, radios}) {
      EXPECT_EQ(w->isEnabled(), editable) << w->metaObject()->className();
    }
  }
}

TEST_F(PageEditModeTest, AParameterPageMadeAtRunTimeIsSwitchedWhole) {
  TTaskParamList params = test::UpdatePage();
  QWidget surface;
  TParamPage page(surface);
  ASSERT_EQ(BuildParamControls(params, page), 0);
  // Switching off comes first, so the second pass has to bring back controls that were really
  // disabled.
  for (bool enabled : {false, true}) {
    SetPropsEnabled(page, enabled);
    for (const char* name : {"edProxyHost", "cbProxyVersion", "seProxyPort", "edProxyPassword"}) {
      QWidget* widget = page.Widget(name);
      ASSERT_NE(widget, nullptr) << name;
      EXPECT_EQ(widget->isEnabled(), enabled) << name;
      EXPECT_EQ(White(widget), enabled) << name;
      // The widget and its model are separate objects, and the switch must reach both or they
      // would disagree about the control's state.
      auto* model = dynamic_cast<TParamControl*>(FindControlDeep(page.Models(), name));
      ASSERT_NE(model, nullptr);
      EXPECT_EQ(model->Enabled, enabled) << name;
    }
    // Unlike the group box in the test above, which stays enabled, the one on a parameter page is
    // switched along with its controls.
    EXPECT_EQ(page.Widget("gbProxyInfo")->isEnabled(), enabled);
  }
}

}  // namespace
}  // namespace rv
