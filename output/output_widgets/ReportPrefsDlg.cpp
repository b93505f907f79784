/*
 * Shows each report's options on a tab of its own and writes them back to the user's files on OK.
 * AddReportPage copies a report's parameters into a page, builds controls from the copy and loads
 * the saved values into it. showEvent then carries the copy to the controls, and SaveAll carries
 * the controls to the copy and on to the file. pages_ and the tabs of pcPrefs stand in the same
 * order, so one index serves both.
 */
#include "output/output_widgets/ReportPrefsDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/settings/TaskParams.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "output/dialogs/ReportPrefsFile.h"
#include "output/output_widgets/ParamPage.h"
#include "platform/text/AsciiCase.h"

namespace rv {

// Members are destroyed in reverse order, so Page, built on *Tab, goes before the widget does.
struct TdlgReportPrefs::TPage {
  std::string Title;
  TTaskParamList Params;
  std::unique_ptr<QWidget> Tab;
  std::unique_ptr<TParamPage> Page;
};

namespace {

// Copies through the XML text, then sets Name and Version directly, so that both equal the
// source's whatever the load left in them.
void CopyParams(const TTaskParamList& from, TTaskParamList& to) {
  to.LoadFromXML(from.GetXML(true, true));
  to.Name = from.Name;
  to.Version = from.Version;
}

}  // namespace

TdlgReportPrefs::TdlgReportPrefs(std::string preferencesDir, std::string userName, QWidget* parent)
    : TModalForm(parent), preferencesDir_(std::move(preferencesDir)), userName_(std::move(userName)) {
  setWindowTitle("Report Preferences");
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  pcPrefs = new QTabWidget(this);
  pcPrefs->setObjectName("pcPrefs");
  layout->addWidget(pcPrefs, 1);
  AddOkCancelRow(*this, *layout, /*centred=*/false, /*okCloses=*/false, btnOK, btnCancel);
  connect(btnOK, &QPushButton::clicked, this, [this] {
    if (SaveAll()) done(mrOk);
  });
  resize(356, 322);
}

// Stands here because TPage is incomplete in the header and unique_ptr needs the whole type to
// delete it.
TdlgReportPrefs::~TdlgReportPrefs() {
  pcPrefs->clear();
  pages_.clear();
}

void TdlgReportPrefs::SetPlace(std::string preferencesDir, std::string userName) {
  preferencesDir_ = std::move(preferencesDir);
  userName_ = std::move(userName);
}

void TdlgReportPrefs::ClearPages() {
  pcPrefs->clear();
  pages_.clear();  // the tabs' widgets go with their pages
}

void TdlgReportPrefs::AddReportPage(const std::string& title, const TTaskParamList& params) {
  // A replaced page moves to the end: with A, B, C, adding B again gives A, C, B. Tab and page go
  // together, or the shared index would drift.
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (!SameText(pages_[i]->Title, title)) continue;
    pcPrefs->removeTab(static_cast<int>(i));
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  auto page = std::make_unique<TPage>();
  page->Title = title;
  CopyParams(params, page->Params);
  page->Tab = std::make_unique<QWidget>();
  page->Tab->setObjectName(ToQString(title));
  page->Page = std::make_unique<TParamPage>(*page->Tab);
  BuildParamControls(page->Params, *page->Page);
  WriteParamsToControls(page->Params, *page->Page);
  LoadReportPrefs(page->Params, preferencesDir_, userName_, title);
  pcPrefs->addTab(page->Tab.get(), ToQString(title));
  pages_.push_back(std::move(page));
}

TTaskParamList& TdlgReportPrefs::PageParams(int page) { return pages_.at(static_cast<std::size_t>(page))->Params; }
TParamPage& TdlgReportPrefs::Page(int page) { return *pages_.at(static_cast<std::size_t>(page))->Page; }

void TdlgReportPrefs::showEvent(QShowEvent* event) {
  // Cancel kept the lists as they were: the controls show them again.
  for (auto& page : pages_) WriteParamsToControls(page->Params, *page->Page);
  TModalForm::showEvent(event);
}

// Pages are saved in order, so when one throws, those before it are already written and those
// after it are not yet read.
bool TdlgReportPrefs::SaveAll() {
  try {
    for (auto& page : pages_) {
      ReadParamsFromControls(page->Params, *page->Page, false);
      SaveReportPrefs(page->Params, preferencesDir_, userName_, page->Title);
    }
    return true;
  } catch (const std::exception& e) {
    (Prompts ? *Prompts : UserPrompts()).ShowError(this, e.what());
    return false;
  }
}

}  // namespace rv
