// TvknNode: the generic tree node of the system.  A node has a name, one
// pointer-sized data word for its user and an ordered list of children that
// it owns.  The XML DOM node and the rate-tree nodes derive from it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/NodeArena.h"

namespace rv {

class TvknNode {
public:
  TvknNode(std::string name = {}, std::intptr_t data = 0, bool ownsData = false);
  // Clears the node (destroying the whole subtree) and frees it.  A class
  // that overrides FreeData must call Clear in its own destructor, since the
  // base destructor can only reach the base FreeData.
  virtual ~TvknNode();
  TvknNode(const TvknNode&) = delete;
  TvknNode& operator=(const TvknNode&) = delete;

  // Releases Data; nothing here.
  virtual void FreeData() {}
  // Destroys the children (last first) and the child list, calls FreeData
  // when OwnsData is set and Data is not 0, and empties the name.  Works
  // without recursion, so a tree of any depth can be cleared.
  virtual void Clear();
  // Appends a plain TvknNode (whatever the class of this node) with this
  // node's OwnsData and returns it.
  virtual TvknNode* AddChild(const std::string& name, std::intptr_t data);
  // Appends an existing node, which passes into this node's ownership, and
  // returns it.
  virtual TvknNode* AddChildNode(std::unique_ptr<TvknNode> node);

  // Raises EListError (core/base) "List index out of bounds" outside
  // 0..ChildCount()-1.
  TvknNode* GetChild(int index) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // True once the node has a child list (made by the first child or by
  // EnsureChildList; Clear removes it).
  bool HasChildList() const { return hasChildList_; }
  void EnsureChildList() { hasChildList_ = true; }
  TvknNode* GetParent() const { return parent_; }
  // Sets the parent link only; the node is not added to the parent's list.
  void SetParent(TvknNode* node) { parent_ = node; }
  bool GetOwnsData() const { return OwnsData; }
  // Sorts the children by compare(a, b) < 0 (not stable).
  void SortChildren(const std::function<int(const TvknNode&, const TvknNode&)>& compare);
  // Removes the child at index from the list and hands it to the caller.
  std::unique_ptr<TvknNode> ExtractChild(int index);

  std::string Name;
  std::intptr_t Data = 0;

protected:
  struct TNameTag {};
  // For classes that make many nodes: the name copied straight in.
  TvknNode(TNameTag, std::string_view name, bool ownsData);
  // AddChildNode's work without the virtual call and the check; node must
  // not be null.
  void AppendChild(std::unique_ptr<TvknNode> node);

private:
  using TChildList = std::vector<std::unique_ptr<TvknNode>, TNodeAllocator<std::unique_ptr<TvknNode>>>;

  void DestroyChildren(int depth);

  // The child list comes from the node blocks (NodeArena.h), so a document
  // read under an arena scope keeps its lists next to its nodes.
  TChildList children_;
  TvknNode* parent_ = nullptr;

protected:
  // Last, with the flag below, so that a derived class's first small
  // member fits into the padding behind them.
  bool OwnsData = false;

private:
  bool hasChildList_ = false;
};

// Follows a "/"-separated path of child names from start, ignoring case.
// Empty segments are skipped; the first segment may name start itself
// (callers address a rate section as "Section/Rate").  Every other segment
// names a child of the node reached so far.  Returns nullptr when a segment
// names no child or the path holds no segment.
TvknNode* FindNodeByPath(TvknNode* start, std::string_view path);

}  // namespace rv
