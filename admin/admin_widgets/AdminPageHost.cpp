/*
 * Makes the pages of the administration window on first use and switches between them. Show looks
 * in the slot of the route's kind and, when it is empty, has the registry build the page, with a
 * bare title page standing in for a kind without a factory. It then leaves the old page, opens the
 * new one and makes it current, in that order.
 */
#include "admin/admin_widgets/AdminPageHost.h"

#include <QVBoxLayout>

#include "admin/admin_widgets/PageParts.h"
#include "core/widgets/GradientLabel.h"
#include "platform/check/Invariant.h"

namespace rv {

namespace {

// The page of a kind that has no factory yet: its title bar alone.
class TTitlePage : public TAdminPageBase {
public:
  TTitlePage(TAdminWindowServices& window, TAdminPage page, QWidget* parent) : TAdminPageBase(window, page, parent) {}
};

}  // namespace

TAdminPageBase::TAdminPageBase(TAdminWindowServices& window, TAdminPage page, QWidget* parent)
    : QWidget(parent), window_(window), page_(page), title_(MakePageTitle(this)), body_(new QWidget(this)) {
  // The title is passed with its length, so it need not end in a zero.
  setObjectName(QString::fromLatin1("page") + QString::fromLatin1(AdminPageTitle(page).data(),
                                                                  static_cast<int>(AdminPageTitle(page).size())));
  title_->setObjectName("lblTitle");
  title_->SetCaption(std::string(AdminPageTitle(page)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title_);
  layout->addWidget(body_, 1);
}

void TAdminPageBase::Open(const TAdminRoute& route) {
  title_->SetCaption(route.Name.empty() ? std::string(AdminPageTitle(page_)) : route.Name);
}

void TAdminPageRegistry::Add(TAdminPage page, TAdminPageFactory factory) {
  RV_ASSERT(!factories_[Index(page)]);  // one page per kind
  factories_[Index(page)] = std::move(factory);
}

TAdminPageBase* TAdminPageRegistry::Make(TAdminPage page, TAdminWindowServices& window, QWidget* parent) const {
  if (const TAdminPageFactory& factory = factories_[Index(page)]) {
    TAdminPageBase* made = factory(window, parent);
    // A page of another kind would be kept in the wrong slot of the stack.
    RV_ASSERT(made != nullptr && made->Page() == page);
    return made;
  }
  return new TTitlePage(window, page, parent);
}

TAdminPageStack::TAdminPageStack(TAdminWindowServices& window, const TAdminPageRegistry& registry, QWidget* parent)
    : QStackedWidget(parent), window_(window), registry_(registry) {
  setObjectName("pcAdmin");
}

TAdminPageBase& TAdminPageStack::Show(const TAdminRoute& route) {
  // A reference to the slot, so the page made below is kept for later calls.
  TAdminPageBase*& page = pages_[static_cast<std::size_t>(route.Page)];
  if (!page) {
    page = registry_.Make(route.Page, window_, this);
    addWidget(page);
    if (OnPageMade) OnPageMade(*page);
  }
  // Two nodes of the same kind share a page, which is then reopened without Leave. The first page
  // added to an empty stack becomes current at once, so nothing is left then either.
  if (currentWidget() != page) LeaveCurrent();
  page->Open(route);
  setCurrentWidget(page);
  return *page;
}

// Null while no page has been made, which LeaveCurrent relies on when logging off early.
TAdminPageBase* TAdminPageStack::Current() const { return qobject_cast<TAdminPageBase*>(currentWidget()); }

void TAdminPageStack::LeaveCurrent() {
  if (TAdminPageBase* page = Current()) page->Leave();
}

}  // namespace rv
