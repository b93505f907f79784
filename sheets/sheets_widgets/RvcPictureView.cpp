/*
 * Draws a picture slot and turns a mouse press into the model's click followed by the slot's menu.
 * ShowMenu fills the menu, waits for a choice and hands it to RunMenuItem; the item's object name
 * is the key that ties what UpdateMenu lists to the branch that runs it. Operations that change
 * the model go through Run, and the model reaches back through OnRepaint when it wants the slot
 * drawn again. A press and a menu command recheck a QPointer afterwards, because a model operation
 * may delete the view.
 */
#include "sheets/sheets_widgets/RvcPictureView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"
#include "sheets/sheets_widgets/ControlPaint.h"
#include "sheets/sheets_widgets/ModelErrors.h"

namespace rv {

const char* const TrvcPictureView::kOpenFilter =
    "Common Image Files (*.jpg, *.bmp, *.png) (*.JPG *.JPEG *.BMP *.PNG *.jpg *.jpeg *.bmp *.png);;"
    "JPEG Images (*.jpg, *.jpeg) (*.JPG *.JPEG *.jpg *.jpeg);;Bitmap Images (*.bmp) (*.BMP *.bmp);;"
    "PNG Images (*.png) (*.PNG *.png);;All files (*.*) (*)";

namespace {

std::string ChooseWithDialog(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Change Picture"), QString(), QString::fromLatin1(TrvcPictureView::kOpenFilter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // An accepted dialog without a selection counts as cancelled, so front() below has an entry to
  // return.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQString(dialog.selectedFiles().front());
}

std::string ExecWithMenu(QMenu& menu, const QPoint& at) {
  const QAction* chosen = menu.exec(at);
  // exec answers null when the menu is dismissed. An action without an object name gives the same
  // empty string, so ShowMenu ignores it too.
  return chosen ? FromQString(chosen->objectName()) : std::string();
}

bool ClipboardHasImage() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data != nullptr && data->hasImage();
}

}  // namespace

TrvcPictureView::TrvcPictureView(TrvcPicture& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(ToQString(model.Name));
  OnChooseFile = ChooseWithDialog;
  OnExecMenu = ExecWithMenu;
  // The callback captures this and the model is only referenced, so the destructor has to clear
  // it; otherwise a later repaint would call into a deleted view.
  model_.OnRepaint = [this](TrvcPicture*) { Refresh(); };
  Refresh();
}

TrvcPictureView::~TrvcPictureView() { model_.OnRepaint = nullptr; }

bool TrvcPictureView::Run(const std::function<void()>& operation) {
  return RunShowingErrors(model_.Environment(), operation);
}

void TrvcPictureView::Refresh() {
  ShowPlacement(*this, model_);
  update();
}

void TrvcPictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ShownColor(model_.Color));
  // The background is already filled here, so a hidden or empty picture still shows the slot's
  // colour.
  const QImage& image = model_.GetGraphic();
  if (!model_.ShowPicture() || image.isNull() || image.width() == 0 || image.height() == 0) return;
  // Centred; a picture larger than the slot shrinks to fit, keeping its
  // proportions, a smaller one keeps its size.
  QSize shown = image.size();
  // A 400 x 200 picture in a 100 x 100 slot becomes 100 x 50, and the target below starts at (0,
  // 25). A 40 x 40 picture keeps its size and starts at (30, 30).
  if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
}

void TrvcPictureView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  QPointer<TrvcPictureView> self(this);
  Run([&] { model_.Click(); });
  if (self) ShowMenu(event->globalPosition().toPoint());
}

void TrvcPictureView::FillMenu(QMenu& menu) {
  menu.clear();
  // The clipboard is looked at each time the menu is filled, so the model decides on its items
  // from the present content.
  const std::vector<TPictureMenuItem> items = model_.UpdateMenu(ClipboardHasImage());
  for (const TPictureMenuItem& item : items) {
    const QString name = QString::fromLatin1(item.Name);
    if (item.Caption == "-") {
      QAction* line = menu.addSeparator();
      line->setObjectName(name);
      line->setVisible(item.Visible);
      continue;
    }
    // A single ampersand in a menu text marks a shortcut letter, so it is doubled: "Black & White"
    // is passed as "Black && White" and shows as written.
    const QString caption = ToQString(item.Caption).replace('&', QStringLiteral("&&"));
    if (name == QLatin1String("pupUseAltPic")) {
      QMenu* sub = menu.addMenu(caption);
      sub->setObjectName(name);
      sub->menuAction()->setObjectName(name);
      sub->menuAction()->setVisible(item.Visible);
      sub->menuAction()->setEnabled(item.Enabled);
      for (std::size_t i = 0; i < model_.AltPictures.size(); ++i) {
        QAction* entry = sub->addAction(ToQString(model_.AltPictures[i]).replace('&', QStringLiteral("&&")));
        entry->setObjectName(QStringLiteral("pupSelectAltPic"));
        // The entries share one object name and differ only by this number: the third picture,
        // index 2, carries 3. Actions without data read as 0, which therefore stands for no entry.
        entry->setData(static_cast<int>(i) + 1);
      }
      continue;
    }
    QAction* action = menu.addAction(caption);
    action->setObjectName(name);
    action->setVisible(item.Visible);
    action->setEnabled(item.Enabled);
  }
}

void TrvcPictureView::ShowMenu(const QPoint& screenPoint) {
  QMenu menu(this);
  FillMenu(menu);
  int tag = 0;
  // The menu also emits triggered for the actions of its submenu, which is how an entry's number
  // gets here. If OnExecMenu answers without triggering an action, tag stays 0.
  QObject::connect(&menu, &QMenu::triggered, &menu, [&tag](QAction* action) { tag = action->data().toInt(); });
  QPointer<TrvcPictureView> self(this);
  const std::string chosen = OnExecMenu(menu, screenPoint);
  if (!self || chosen.empty()) return;
  RunMenuItem(chosen, tag);
}

void TrvcPictureView::LoadPicture() {
  const std::string file = OnChooseFile(this);
  if (file.empty()) return;
  // A file that cannot be decoded leaves the slot as it was; the error says why.
  Run([&] {
    // Only a result of 0 is followed by PictureLoaded; any other result, or an exception, skips
    // it.
    if (model_.LoadFromFile(file) == 0) model_.PictureLoaded();
  });
}

void TrvcPictureView::RunMenuItem(const std::string& name, int tag) {
  QPointer<TrvcPictureView> self(this);
  if (name == "pupChange") {
    LoadPicture();
  } else if (name == "pupClear") {
    Run([&] { model_.DeletePicture(); });
  } else if (name == "pupUseMaster") {
    Run([&] { model_.UseMasterPicture(); });
  } else if (name == "pupRetailClear") {
    // Both steps share one Run, so an exception while deleting also skips the hiding.
    Run([&] {
      model_.DeletePicture();
      model_.HideMasterPicture();
    });
  } else if (name == "pupHideMaster") {
    Run([&] { model_.HideMasterPicture(); });
  } else if (name == "pupSelectAltPic") {
    Run([&] { model_.SelectAltPicture(tag); });
  } else if (name == "pupResize") {
    Run([&] { model_.ResizePicture(); });
  } else if (name == "pupRotateLeft" || name == "pupRotateRight") {
    Run([&] { model_.Rotate(name == "pupRotateLeft"); });
  } else if (name == "pupCopy") {
    // With no picture in the slot the clipboard keeps what it holds.
    if (model_.GetGraphicOrNil()) QApplication::clipboard()->setImage(model_.GetGraphic());
  } else if (name == "pupPaste") {
    // The image goes to the model only: no file is written for it.
    const QImage image = QApplication::clipboard()->image();
    Run([&] { model_.PastePicture(image); });
  } else {
    // The remaining names map to the model's event members. An event that is not set, or a name
    // not listed, runs nothing.
    const std::pair<const char*, TrvcPicture::TNotify TrvcPicture::*> events[] = {
        {"pupComp", &TrvcPicture::OnMakeComposite},
        {"pupCompAlts", &TrvcPicture::OnMakeCompositeFromMasters},
        {"pupCompAssts", &TrvcPicture::OnMakeCompositeFromAssortments}};
    for (const auto& [item, event] : events)
      if (name == item && model_.*event) Run([&] { (model_.*event)(&model_); });
  }
  // Reached after a failed or unknown command as well, so the view follows whatever state the
  // model was left in.
  if (self) Refresh();
}

}  // namespace rv
