// The administration window's tree as data: built from the server's user
// list and task names (BuildTree's rules), then copied into the window's
// tree widget.  Also the Find command's walk over the nodes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rv {

class TRVUserDef;
class TRVUserDefList;

struct TAdminTreeNode {
  std::string Text;
  int Image = 0;
  bool Expanded = false;
  std::vector<TAdminTreeNode> Children;
};

struct TAdminTree {
  std::vector<TAdminTreeNode> Roots;
  // A task "Changes Report" runs on the server: the tree has "Changes
  // Viewer" and the user page its "Email Changes to User".
  bool HasChangesViewer = false;
  // The databases of the change-report preferences: the rights entries of
  // the first user definition of the list.
  std::vector<std::string> ChangeDatabases;
};

// The image of a user or group node: 14 for a group node, else 2, 0 or 1
// (administrator, other enabled user, disabled user).
int UserNodeImage(const TRVUserDef& user, bool groupNode);

// Every user but the built-in account (any case), groups with a
// "Databases" node, members under each group of their Group's name that
// came before them (else under "Users"); then "Events" and "Logs" with one
// node per task, and "Changes Viewer" when a task is named "Changes
// Report".
TAdminTree BuildAdminTree(const TRVUserDefList& users, const std::vector<std::string>& tasks);

// Find: the first of texts (the nodes in tree order) after start, wrapping,
// with start itself compared last, that begins with text ignoring case.
// text is trimmed; nothing is found for an empty one.
std::optional<std::size_t> FindNodeText(const std::vector<std::string>& texts, std::size_t start,
                                        const std::string& text);
// The information text when nothing is found: Cannot find "text".
std::string CannotFindText(const std::string& text);

}  // namespace rv
