#include "sheets/controls/RVUserControls.h"

#include <algorithm>
#include <exception>

#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

constexpr const char* kChoiceType = "choice";
constexpr const char* kUserControlFileMask = "*.rvuc";

const char* BoolText(bool value) { return value ? "True" : "False"; }

// An attribute that the file form leaves out when it is empty.
void AddUnlessEmpty(TNorvXMLAttributeList& list, const char* name, const std::string& value) {
  list.AddAttribute(name, value, "");
}

}  // namespace

// ---- TRVUserControl ----

void TRVUserControl::WriteXML(TNorvXMLWriter& writer) const {
  TNorvXMLAttributeList list;
  AddUnlessEmpty(list, "database", Database);
  AddUnlessEmpty(list, "template", Template);
  AddUnlessEmpty(list, "field", Field);
  AddUnlessEmpty(list, "override", Override);
  list.AddAttribute("allowedit", BoolText(AllowEdit));
  AddUnlessEmpty(list, "name", Name);
  AddAttributes(list);
  writer.StartElementList(UserControlDefinitionElement, list);
  WriteChildren(writer);
  writer.EndElement();
}

void TRVUserControl::AddAttributes(TNorvXMLAttributeList&) const {}

void TRVUserControl::WriteChildren(TNorvXMLWriter&) const {}

void TRVUserControl::LoadFromNode(const TNorvXMLNode& node) {
  Database = node.GetAttribute("database");
  Template = node.GetAttribute("template");
  Field = node.GetAttribute("field");
  Override = node.GetAttribute("override");
  // Only "true" itself turns editing on once the attribute is there; a
  // definition without it allows editing.
  AllowEdit = SameText(node.GetAttribute("allowedit", "true"), "true");
  Name = node.GetAttribute("name");
}

// ---- TRVUserChoiceControl ----

TRVUserChoice& TRVUserChoiceControl::AddChoice(std::string value, std::string display) {
  auto choice = std::make_unique<TRVUserChoice>();
  choice->Value = std::move(value);
  choice->Display = std::move(display);
  TRVUserChoice& added = *choice;
  choices_.push_back(std::move(choice));
  if (Sort && !Loading) SortChoices();
  return added;
}

const TRVUserChoice& TRVUserChoiceControl::GetChoice(int index) const {
  CheckListIndex(index, choices_.size());
  return *choices_[static_cast<std::size_t>(index)];
}

void TRVUserChoiceControl::SortChoices() {
  // Stable, so that choices showing the same text keep the file's order.
  std::stable_sort(choices_.begin(), choices_.end(), [](const auto& a, const auto& b) {
    return CompareText(a->ShownText(), b->ShownText()) < 0;
  });
}

void TRVUserChoiceControl::AddAttributes(TNorvXMLAttributeList& list) const {
  list.AddAttribute("sort", BoolText(Sort));
  list.AddAttribute("type", kChoiceType);
}

void TRVUserChoiceControl::WriteChildren(TNorvXMLWriter& writer) const {
  for (const auto& choice : choices_) {
    TNorvXMLAttributeList list;
    list.AddAttribute("value", choice->Value);
    AddUnlessEmpty(list, "display", choice->Display);
    writer.WriteElementList("Choice", list, "");
  }
}

void TRVUserChoiceControl::LoadFromNode(const TNorvXMLNode& node) {
  TRVUserControl::LoadFromNode(node);
  choices_.clear();
  Loading = true;
  Sort = node.GetAttributeBool("sort", false);
  // The list is sorted once the choices are in, whether or not reading
  // them succeeded.
  struct TFinishLoading {
    TRVUserChoiceControl& control;
    ~TFinishLoading() {
      control.Loading = false;
      if (control.Sort) control.SortChoices();
    }
  } finish{*this};
  TNorvXMLNodeList list;
  node.SelectNodes("Choice", &list);
  for (const TNorvXMLNode* item : list.Items())
    AddChoice(item->GetAttribute("value"), item->GetAttribute("display"));
}

// ---- TRVUserControlManager ----

TRVUserControl& TRVUserControlManager::GetControl(int index) const {
  CheckListIndex(index, controls_.size());
  return *controls_[static_cast<std::size_t>(index)];
}

void TRVUserControlManager::SetFolder(const std::string& folder) {
  const std::string wanted = IncludeTrailingSeparator(Trim(FromWindowsPath(folder)));
  if (SameText(wanted, folder_)) return;
  folder_ = wanted;
  LoadFromFolder();
}

void TRVUserControlManager::LoadFromFolder() {
  controls_.clear();
  // An empty folder would make the mask search the working folder.
  if (folder_.empty()) return;
  RV_ASSERT(folder_.back() == '/');
  std::vector<std::string> files;
  Norv_FindFiles(folder_ + kUserControlFileMask, files, ffFullPaths);
  for (const std::string& fileName : files) {
    // One broken file must not cost the others: the engine would serve a
    // partial list or fail the request.
    try {
      LoadFile(fileName);
    } catch (const std::exception& e) {
      Norv_DebugStr("ERROR (UserControls): skipped " + fileName + ": " + e.what());
    }
  }
}

void TRVUserControlManager::LoadFile(const std::string& fileName) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseFile(fileName);
  // The reader takes a document that ends inside an element as it stands;
  // a definition cut short (a half-copied file) is not well-formed and must
  // not load with part of its choices.
  if (!reader.CurrentElement().empty())
    throw ENorvXMLParserException("the document ends inside the element " + reader.CurrentElement());
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  if (root && root->IsNamed(UserControlDefinitionElement)) AddFromNode(*root);
}

TRVUserControl* TRVUserControlManager::AddFromNode(const TNorvXMLNode& node) {
  if (!SameText(node.GetAttribute("type"), kChoiceType)) return nullptr;
  auto control = std::make_unique<TRVUserChoiceControl>();
  control->LoadFromNode(node);
  controls_.push_back(std::move(control));
  return controls_.back().get();
}

void TRVUserControlManager::SaveToXML(TNorvXMLWriter& writer) const {
  writer.StartElement(UserControlDefinitionsElement);
  try {
    for (const auto& control : controls_) control->WriteXML(writer);
  } catch (...) {
    // A control that failed half-way may have left its own element open.
    writer.EndElementsTo(UserControlDefinitionsElement);
    throw;
  }
  writer.EndElement();
}

}  // namespace rv
