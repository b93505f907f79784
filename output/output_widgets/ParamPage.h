// A parameter page on screen: the headless models of a parameter list's GUI
// lines (output/dialogs/ParamForms.h) and one Qt widget per model, kept in
// step.  The three form routines of ParamForms.h have overloads here that
// take the page and move the values through the widgets.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string_view>
#include <utility>
#include <vector>

#include "output/dialogs/ParamForms.h"

namespace rv {

class TParamPage {
public:
  // The widgets are made on a canvas that fills surface (which must outlive
  // the page) and carries the page's font, so that every control inherits
  // it as it is made.
  explicit TParamPage(QWidget& surface);
  ~TParamPage();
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
  QWidget& Canvas() { return *canvas_; }

private:
  void MakeWidgets(TParamControl& model, QWidget& parent);
  void OrderTabs(const TComponent& container);
  std::size_t LinkIndexOf(const TParamControl& model) const;

  QWidget& surface_;
  QPointer<QWidget> canvas_;  // a child of surface
  TParamPanel models_;
  std::vector<std::pair<TParamControl*, QWidget*>> links_;  // parents before children
};

int BuildParamControls(const TTaskParamList& params, TParamPage& page);
void WriteParamsToControls(const TTaskParamList& params, TParamPage& page);
void ReadParamsFromControls(TTaskParamList& params, TParamPage& page, bool withGUI);

}  // namespace rv
