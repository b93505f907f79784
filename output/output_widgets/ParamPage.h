// A parameter page on screen: the headless models of a parameter list's GUI
// lines (output/dialogs/ParamForms.h) and one Qt widget per model, kept in
// step.  The three form routines of ParamForms.h have overloads here that
// take the page and move the values through the widgets.
#pragma once

#include <QWidget>
#include <string_view>
#include <utility>
#include <vector>

#include "output/dialogs/ParamForms.h"

namespace rv {

class TParamPage {
public:
  // The widgets are made as children of surface, which must outlive the page.
  explicit TParamPage(QWidget& surface);
  TParamPage(const TParamPage&) = delete;
  TParamPage& operator=(const TParamPage&) = delete;

  // Builds the list's GUI lines (models and widgets); answers the number
  // of components left out.
  int Build(const TTaskParamList& params);
  void ModelsToWidgets();
  void WidgetsToModels();

  TParamPanel& Models() { return models_; }
  // The widget of a control found by FindControlDeep; nullptr when none.
  QWidget* Widget(std::string_view name);
  QWidget& Surface() { return surface_; }

private:
  void MakeWidgets(TParamControl& model, QWidget& parent);
  std::size_t LinkIndexOf(const TParamControl& model) const;

  QWidget& surface_;
  TParamPanel models_;
  std::vector<std::pair<TParamControl*, QWidget*>> links_;  // parents before children
};

int BuildParamControls(const TTaskParamList& params, TParamPage& page);
void WriteParamsToControls(const TTaskParamList& params, TParamPage& page);
void ReadParamsFromControls(TTaskParamList& params, TParamPage& page, bool withGUI);

}  // namespace rv
