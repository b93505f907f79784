#include "output/output_widgets/ParamPage.h"

#include <QEvent>
#include <algorithm>
#include <cassert>
#include <climits>

#include "core/widgets/FontSubstitution.h"
#include "output/output_widgets/ParamWidgetFactory.h"

namespace rv {

namespace {

// Parameter pages are laid out for the forms' own default font (MS Sans
// Serif, 11 pixels); a control's Font lines change it per control.
QFont PageFont() {
  QFont font = MakeFont("MS Sans Serif", 0);
  font.setPixelSize(11);
  return font;
}

// Keeps the canvas as large as the surface.
class TCanvasSizer : public QObject {
public:
  TCanvasSizer(QWidget& surface, QWidget& canvas) : QObject(&canvas), canvas_(canvas) {
    surface.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) canvas_.resize(static_cast<QWidget*>(watched)->size());
    return false;
  }

private:
  QWidget& canvas_;
};

}  // namespace

TParamPage::TParamPage(QWidget& surface) : surface_(surface), canvas_(new QWidget(&surface)) {
  canvas_->setObjectName("paramPageCanvas");
  canvas_->setFont(PageFont());
  canvas_->setGeometry(surface.rect());
  new TCanvasSizer(surface, *canvas_);
}

// The page's widgets go with the page (unless the surface took them first).
TParamPage::~TParamPage() { delete canvas_.data(); }

void TParamPage::MakeWidgets(TParamControl& model, QWidget& parent) {
  QWidget* w = MakeParamWidget(model, parent);
  links_.emplace_back(&model, w);
  for (int i = 0; i < model.ComponentCount(); ++i)
    MakeWidgets(static_cast<TParamControl&>(*model.GetComponent(i)), *w);
  OrderTabs(model);
}

// Tab keys move through a container's children in their TabOrder, the
// children without one after them in the order they were made.
void TParamPage::OrderTabs(const TComponent& container) {
  std::vector<std::pair<int, QWidget*>> order;
  for (int i = 0; i < container.ComponentCount(); ++i) {
    const auto& child = static_cast<const TParamControl&>(*container.GetComponent(i));
    order.emplace_back(child.TabOrder < 0 ? INT_MAX : child.TabOrder, links_[LinkIndexOf(child)].second);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

int TParamPage::Build(const TTaskParamList& params) {
  const int first = models_.ComponentCount();
  const int failed = BuildParamControls(params, static_cast<TComponent&>(models_));
  // Only models that passed every check get widgets.
  for (int i = first; i < models_.ComponentCount(); ++i)
    MakeWidgets(static_cast<TParamControl&>(*models_.GetComponent(i)), *canvas_);
  OrderTabs(models_);
  return failed;
}

void TParamPage::ModelsToWidgets() {
  for (auto& [model, widget] : links_) ShowModelInWidget(*model, *widget);
}

void TParamPage::WidgetsToModels() {
  for (auto& [model, widget] : links_) ReadWidgetIntoModel(*widget, *model);
}

std::size_t TParamPage::LinkIndexOf(const TParamControl& model) const {
  for (std::size_t i = 0; i < links_.size(); ++i)
    if (links_[i].first == &model) return i;
  assert(false && "every model has its widget");
  return 0;
}

QWidget* TParamPage::Widget(std::string_view name) {
  const auto* model = dynamic_cast<const TParamControl*>(FindControlDeep(models_, name));
  return model ? links_[LinkIndexOf(*model)].second : nullptr;
}

int BuildParamControls(const TTaskParamList& params, TParamPage& page) { return page.Build(params); }

void WriteParamsToControls(const TTaskParamList& params, TParamPage& page) {
  WriteParamsToControls(params, static_cast<TComponent&>(page.Models()));
  page.ModelsToWidgets();
}

void ReadParamsFromControls(TTaskParamList& params, TParamPage& page, bool withGUI) {
  page.WidgetsToModels();
  ReadParamsFromControls(params, static_cast<TComponent&>(page.Models()), withGUI);
}

}  // namespace rv
