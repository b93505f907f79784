// User-defined controls: definitions an administrator keeps outside any
// sheet, one XML file "*.rvuc" each in the root's Admin/Custom/Controls
// folder.  A definition names a product field (optionally limited to a
// database and a sheet template); the only kind so far is the choice list,
// the values that may be chosen for the field with their display texts.
//
// File form: the document element RavlenUserControlDefinition with the
// attributes database, template, field, override, name (each written only
// when not empty), allowedit ("True"/"False", read as True unless it is
// present and not "true"), and for choice lists sort and type="choice"; a
// choice list holds one empty Choice element per choice with value and,
// when not empty, display.  The manager writes every definition it holds as
// one RavlenUserControlDefinitions document, which the engine serves.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rv {

class TNorvXMLAttributeList;
class TNorvXMLNode;
class TNorvXMLWriter;

// The document element of one definition file and of the combined document.
inline constexpr const char* UserControlDefinitionElement = "RavlenUserControlDefinition";
inline constexpr const char* UserControlDefinitionsElement = "RavlenUserControlDefinitions";

// The common part of every kind of definition.
class TRVUserControl {
public:
  virtual ~TRVUserControl() = default;

  std::string Database;
  std::string Template;
  std::string Field;
  std::string Override;
  bool AllowEdit = true;
  std::string Name;

  // The start tag with the common attributes and the kind's own, the
  // kind's children, the end tag.
  void WriteXML(TNorvXMLWriter& writer) const;

  // The kind's own attributes, after the common ones; none here.
  virtual void AddAttributes(TNorvXMLAttributeList& list) const;
  // The kind's child elements; none here.
  virtual void WriteChildren(TNorvXMLWriter& writer) const;
  // Reads the common attributes; a kind reads its own part after them.
  virtual void LoadFromNode(const TNorvXMLNode& node);
};

// One entry of a choice list.
class TRVUserChoice {
public:
  std::string Display;
  std::string Value;
  // What the list shows: Display, or Value when Display is empty.
  const std::string& ShownText() const { return Display.empty() ? Value : Display; }
};

// A choice list: the values a field may take.  With Sort the choices are
// kept in order of their shown text (ignoring case).
class TRVUserChoiceControl : public TRVUserControl {
public:
  bool Sort = false;
  // Set while the choices are read, so that the list is sorted once at the
  // end instead of after every choice.
  bool Loading = false;

  // Appends a choice (then sorts when Sort and not Loading) and returns it.
  TRVUserChoice& AddChoice(std::string value, std::string display);
  int ChoiceCount() const { return static_cast<int>(choices_.size()); }
  // These raise EListError outside 0..ChoiceCount()-1.
  const TRVUserChoice& GetChoice(int index) const;
  const std::string& GetDisplayText(int index) const { return GetChoice(index).ShownText(); }
  const std::string& GetValue(int index) const { return GetChoice(index).Value; }
  void ClearChoices() { choices_.clear(); }

  void AddAttributes(TNorvXMLAttributeList& list) const override;
  void WriteChildren(TNorvXMLWriter& writer) const override;
  // The common attributes, sort, and every Choice child element; sorted at
  // the end when Sort, also when reading fails half-way.
  void LoadFromNode(const TNorvXMLNode& node) override;

private:
  void SortChoices();

  std::vector<std::unique_ptr<TRVUserChoice>> choices_;
};

// The definitions of one folder.
//
// No lock of its own: the engine shares one manager among its request
// threads and holds its own critical section around SetFolder,
// LoadFromFolder and SaveToXML.  Any other owner must do the same.
class TRVUserControlManager {
public:
  int Count() const { return static_cast<int>(controls_.size()); }
  // Raises EListError outside 0..Count()-1.
  TRVUserControl& GetControl(int index) const;
  // The folder, ending with "/".
  const std::string& Folder() const { return folder_; }

  // A "\" in the name counts as "/"; the folder gets its trailing "/".
  // When it differs from the current one (ignoring case) it is kept and
  // the folder is loaded.
  void SetFolder(const std::string& folder);
  // Empties the list and reads every file of the folder (no sub-folders)
  // whose name matches "*.rvuc" ignoring case, in name order.  A file whose
  // document element is no RavlenUserControlDefinition is skipped; so is a
  // file that cannot be read or is not well-formed XML (one that ends
  // inside an element too), with a trace line naming it, and the other
  // files still load.  Without a folder the list
  // stays empty.
  void LoadFromFolder();
  // A new control of the node's type ("choice", ignoring case, is the only
  // one known), read from the node and appended; nullptr for another type.
  TRVUserControl* AddFromNode(const TNorvXMLNode& node);
  // The combined document's element with every control in list order; its
  // end tag is written even when a control fails (the error passes on).
  void SaveToXML(TNorvXMLWriter& writer) const;

  void Clear() { controls_.clear(); }

private:
  // Reads one file into the list; raises what the reader raises.
  void LoadFile(const std::string& fileName);

  std::vector<std::unique_ptr<TRVUserControl>> controls_;
  std::string folder_;
};

}  // namespace rv
