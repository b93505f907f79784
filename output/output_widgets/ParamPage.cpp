#include "output/output_widgets/ParamPage.h"

#include "output/output_widgets/ParamWidgetFactory.h"

namespace rv {

TParamPage::TParamPage(QWidget& surface) : surface_(surface) {}

void TParamPage::MakeWidgets(TParamControl& model, QWidget& parent) {
  QWidget* w = MakeParamWidget(model, parent);
  links_.emplace_back(&model, w);
  for (int i = 0; i < model.ComponentCount(); ++i)
    MakeWidgets(static_cast<TParamControl&>(*model.GetComponent(i)), *w);
}

int TParamPage::Build(const TTaskParamList& params) {
  const int first = models_.ComponentCount();
  const int failed = BuildParamControls(params, static_cast<TComponent&>(models_));
  // Only models that passed every check get widgets.
  for (int i = first; i < models_.ComponentCount(); ++i)
    MakeWidgets(static_cast<TParamControl&>(*models_.GetComponent(i)), surface_);
  return failed;
}

void TParamPage::ModelsToWidgets() {
  for (auto& [model, widget] : links_) ShowModelInWidget(*model, *widget);
}

void TParamPage::WidgetsToModels() {
  for (auto& [model, widget] : links_) ReadWidgetIntoModel(*widget, *model);
}

QWidget* TParamPage::Widget(std::string_view name) {
  const TComponent* model = FindControlDeep(models_, name);
  for (auto& [m, w] : links_)
    if (m == model) return w;
  return nullptr;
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
