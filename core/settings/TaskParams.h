// Task parameters: the named, typed parameters of a task plug-in with their
// values, the description of the form they are edited on (the GUI lines) and
// two scripts run before and after values are set.  They travel as
// "TaskParams" XML; values marked SaveValue are kept in the folder registry
// under the list's name.
//
// Parameters that hold secrets (passwords of update, mail or proxy
// settings) carry the Secret flag: their value files are readable by their
// owner only and their values never reach a trace.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream/Stream.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;

enum TTaskParamType {
  tptUnknown = 0,
  tptString = 1,
  tptInteger = 2,
  tptFloat = 3,
  tptDate = 4,
  tptBinary = 5,
  tptBoolean = 6,
  tptEnum = 7,
};

std::string TaskParamTypeName(TTaskParamType type);
// tptUnknown for a name that is none of the eight.
TTaskParamType TaskParamTypeFromName(std::string_view name);

struct TTaskParam {
  std::string Name;
  TTaskParamType ParamType = tptUnknown;
  std::string CompName;
  std::string CompProp;
  std::string Value;
  bool SaveValue = true;
  bool Secret = false;
  std::vector<std::string> Enums;

  bool AsBoolean() const;
  int AsInteger() const;
  double AsFloat() const;
  void SetBool(bool value);
  void SetInt(int value);
  void SetFloat(double value);
  std::string GetEnumsText() const;
  // Value := the whole stream (from its start) in Base64, a line break
  // after every 76 characters.
  void SetValueFromStream(TStream& stream);
};

// A parameter is taken as a secret when its XML says Secret="True", or when
// its name holds "password" (ignoring case) and the XML says nothing.
bool LooksLikeSecret(std::string_view paramName);

class TTaskParamList {
public:
  TTaskParamList() = default;

  std::vector<std::string> GUILines;
  std::vector<std::string> BeforeSetParams;
  std::vector<std::string> AfterSetParams;
  std::string Name;
  int Version = 1;

  // Removes the parameters, GUI lines, both scripts and the name.
  void Clear();
  int Count() const { return static_cast<int>(params_.size()); }
  TTaskParam& GetParam(int index) { return *params_.at(static_cast<std::size_t>(index)); }
  const TTaskParam& GetParam(int index) const { return *params_.at(static_cast<std::size_t>(index)); }
  std::vector<std::string>& GetGUILines() { return GUILines; }
  int IndexOf(std::string_view name) const;
  TTaskParam* Find(std::string_view name);
  const TTaskParam* Find(std::string_view name) const;

  // A new parameter, or only a new Value when the name exists.
  TTaskParam& AddParam(std::string_view name, std::string_view value, TTaskParamType type, bool saveValue,
                       std::string_view compName = {}, std::string_view compProp = {},
                       std::string_view enumsText = {});

  bool GetBool(std::string_view name, bool def) const;
  int GetInt(std::string_view name, int def) const;
  std::string GetString(std::string_view name, std::string_view def) const;
  void SetBool(std::string_view name, bool value);
  void SetInt(std::string_view name, int value);
  void SetString(std::string_view name, std::string_view value);
  // Copies the Value of every parameter of the same name from other.
  void AssignValues(const TTaskParamList& other);

  void WriteXML(TNorvXMLWriter& writer, bool includeGUI, bool includeComponentInfo) const;
  void SaveToStream(TStream& stream, bool includeGUI, bool includeComponentInfo) const;
  void SaveToFile(const std::string& fileName, bool includeGUI, bool includeComponentInfo) const;
  std::string GetXML(bool includeGUI, bool includeComponentInfo) const;

  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  void LoadFromXML(std::string_view text);
  // Reads a TaskParams element into the list (which is not cleared first).
  void LoadFromNode(const TNorvXMLNode& node);

  // The saved values live in the key Name below rootFolder.
  void SaveValues(const std::string& rootFolder) const;
  void LoadValues(const std::string& rootFolder);

private:
  std::vector<std::unique_ptr<TTaskParam>> params_;
};

}  // namespace rv
