// TRVFormView: a quote sheet on screen, a QTabWidget with one page view per
// page of the sheet.  Its tabs are drawn as the sheet draws them: filled
// with the sheet's colour $00E1EDEE, the caption at 4 pixels from the
// tab's left and top, red while the page has required fields left empty.
//
// The sheet's display switches (zoom, read-only, locked, enabled, pictures
// shown and locked) go through the view, which has the sheet change its
// controls and then has every control view read its model again: the
// sheet sends no notice of them.  Of the sheet's events the view sets only
// OnRequiredChanged (to redraw the tabs), and calls the handler that was
// set before it.
#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <vector>

namespace rv {

class TComponent;
class TRVForm;
class TRVPage;
class TRVPageView;

// The sheet's tab colour, $00E1EDEE.
constexpr unsigned kSheetTabColor = 0x00E1EDEE;

class TRVFormTabBar : public QTabBar {
  Q_OBJECT
public:
  TRVFormTabBar(TRVForm& form, QWidget* parent);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TRVForm& form_;
};

class TRVFormView : public QTabWidget {
  Q_OBJECT
public:
  // Made hidden, as a child of parent (the window that shows it).
  TRVFormView(TRVForm& form, QWidget* parent);
  ~TRVFormView() override;

  TRVForm& Form() const { return form_; }
  int PageViewCount() const { return static_cast<int>(pages_.size()); }
  TRVPageView& PageView(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }
  // The page shown; nullptr for a sheet without pages.
  TRVPage* GetActivePage() const;
  // The view of a control of the sheet; nullptr when it has none.
  QWidget* ViewOf(const TComponent& control) const;

  void SetZoom(double zoom);
  void SetReadOnly(bool flag);
  void SetLocked(bool flag);
  void SetEnabled(bool flag);
  void SetShowPictures(bool flag);
  void SetPicturesLocked(bool flag);

  // Every control view reads its model again.
  void RefreshControls();

private:
  void Switch(const std::function<void()>& change);

  TRVForm& form_;
  std::vector<TRVPageView*> pages_;
  std::function<void(TRVForm&)> previousRequiredChanged_;
};

}  // namespace rv
