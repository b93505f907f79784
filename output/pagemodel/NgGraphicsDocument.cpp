/*
 * Holds a drawing as a document of pages, pages of layers and layers of objects, each level owning
 * the one below. Access by index is checked and raises ENgError when out of range. Assigning
 * copies level by level into an emptied target, which is why a source that is the target itself
 * returns early.
 */
#include "output/pagemodel/NgGraphicsDocument.h"

#include <algorithm>

#include "output/pagemodel/NgPolyShape.h"

namespace rv {
namespace {

[[noreturn]] void ListIndexError(int index) {
  throw ENgError("List index out of bounds (" + std::to_string(index) + ")");
}

// Cuts blanks, tabs and other control characters from both ends. The cast to unsigned keeps bytes
// above 127, as in UTF-8 text, from comparing as negative and being cut too.
std::string Trimmed(const std::string& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

void TNgGraphicsList::SetName(const std::string& name) { name_ = Trimmed(name); }

// Takes ownership and returns the new object's index. Null is refused here, so GetItem can
// dereference without a test.
int TNgGraphicsList::Add(std::unique_ptr<TNgGraphicsObject> object) {
  if (!object) throw ENgError("A layer cannot hold an empty object");
  objects_.push_back(std::move(object));
  return Count() - 1;
}

TNgGraphicsObject& TNgGraphicsList::GetItem(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return *objects_[static_cast<std::size_t>(index)];
}

void TNgGraphicsList::Delete(int index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  objects_.erase(objects_.begin() + index);
}

void CopyObjects(TNgGraphicsList& dest, const TNgGraphicsList& source) {
  if (&dest == &source) return;
  dest.Clear();
  for (int i = 0; i < source.Count(); ++i) {
    // An object that yields no copy is left out, so dest can hold fewer objects than source and
    // later ones move to lower indexes.
    if (auto copy = CopyObject(source.GetItem(i))) dest.Add(std::move(copy));
  }
}

TNgGraphicsList& TNgGraphicsPage::GetLayer(int index) const {
  if (index < 0 || index >= LayerCount()) ListIndexError(index);
  return *layers_[static_cast<std::size_t>(index)];
}

int TNgGraphicsPage::AddLayer(const std::string& name) {
  layers_.push_back(std::make_unique<TNgGraphicsList>(name));
  return LayerCount() - 1;
}

TNgRect TNgGraphicsPage::GetBoundsRect() const {
  // Starts inside out, so that the first visible object's edges replace these values. If nothing
  // replaces them, the test below fails and an empty rectangle is returned.
  TNgRect r{999, 999, -999, -999};
  for (const auto& layer : layers_) {
    if (!layer->Visible) continue;
    for (int i = 0; i < layer->Count(); ++i) {
      TNgRect b = layer->GetItem(i).GetBoundsRect();
      r.Left = std::min(r.Left, b.Left);
      r.Top = std::min(r.Top, b.Top);
      r.Right = std::max(r.Right, b.Right);
      r.Bottom = std::max(r.Bottom, b.Bottom);
    }
  }
  if (r.Left < 999 && r.Top < 999 && r.Right > -999 && r.Bottom > -999) {
    // Only the far edges grow: objects spanning 10 to 50 give 10 to 50.1.
    r.Right += 0.1;
    r.Bottom += 0.1;
    return r;
  }
  return TNgRect{};
}

void TNgGraphicsPage::Assign(const TNgGraphicsPage& page) {
  if (&page == this) return;
  Clear();
  Width = page.Width;
  Height = page.Height;
  for (const auto& layer : page.layers_) {
    int index = AddLayer(layer->Name());
    CopyObjects(GetLayer(index), *layer);
  }
}

TNgGraphicsPage& TNgGraphicsDocument::GetPage(int index) const {
  if (index < 0 || index >= PageCount()) ListIndexError(index);
  return *pages_[static_cast<std::size_t>(index)];
}

int TNgGraphicsDocument::AddPage() {
  pages_.push_back(std::make_unique<TNgGraphicsPage>());
  return PageCount() - 1;
}

void TNgGraphicsDocument::Assign(const TNgGraphicsDocument& document) {
  if (&document == this) return;
  Clear();
  GridWidth = document.GridWidth;
  GridHeight = document.GridHeight;
  for (const auto& page : document.pages_) GetPage(AddPage()).Assign(*page);
}

}  // namespace rv
