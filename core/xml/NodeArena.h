// Memory for the blocks a DOM is made of: its nodes, their child lists and
// their attribute arrays.
//
// A large document read into a DOM makes hundreds of thousands of small
// blocks that live and die together.  Taken one by one from malloc they
// cost a call each, a header each and, when the tree is freed in one burst,
// the allocator's slow merging paths.  While a TNodeArenaScope is open on a
// thread, the blocks that thread asks for are carved one after another
// from slabs of 2 MiB instead, so a tree read in one go also lies in memory
// in document order, on huge pages where the system has them.  Outside a
// scope blocks come from malloc.
//
// Every block carries a word in front of it naming its slab (or none), so
// NodeBlockFree takes any block, on any thread, in any order.  A slab is
// given back once its last block is freed and its thread has moved on to
// another slab; the scope's end moves on, so a slab never mixes the blocks
// of two scopes.  A block that outlives its document keeps its slab alive:
// scopes are meant for reading whole documents, whose blocks go together.
#pragma once

#include <cstddef>
#include <new>

namespace rv {

// Blocks are aligned for any type of alignment 8 or less.
void* NodeBlockAllocate(std::size_t bytes);
void NodeBlockFree(void* block) noexcept;

// Slabs handed out and not yet given back (by all threads): what the node
// blocks hold of memory, in 2 MiB steps.
std::size_t NodeArenaSlabsInUse() noexcept;

// Opens arena mode for the blocks this thread allocates until the scope
// ends.  Scopes nest; the outermost one ends arena mode.
class TNodeArenaScope {
public:
  TNodeArenaScope();
  ~TNodeArenaScope();
  TNodeArenaScope(const TNodeArenaScope&) = delete;
  TNodeArenaScope& operator=(const TNodeArenaScope&) = delete;
};

// While a batch is open on a thread, the frees of slab blocks are counted
// on the thread and handed to the slab in one step when the thread turns to
// another slab or the outermost batch closes.  A tree freed in one go thus
// costs one atomic operation per slab instead of one per block.  Batches
// nest; they must not outlive the work that opened them, since a slab is
// given back only once its frees have been handed on.
class TNodeFreeBatch {
public:
  TNodeFreeBatch() noexcept;
  ~TNodeFreeBatch();
  TNodeFreeBatch(const TNodeFreeBatch&) = delete;
  TNodeFreeBatch& operator=(const TNodeFreeBatch&) = delete;
};

// A standard allocator over the node blocks, for the containers of nodes.
// All instances are equal: any of them frees what another allocated.
template <class T>
struct TNodeAllocator {
  using value_type = T;
  static_assert(alignof(T) <= 8, "node blocks are aligned to 8 bytes");

  TNodeAllocator() noexcept = default;
  template <class U>
  TNodeAllocator(const TNodeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(NodeBlockAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { NodeBlockFree(p); }

  template <class U>
  bool operator==(const TNodeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace rv
