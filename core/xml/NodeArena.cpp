#include "core/xml/NodeArena.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rv {

namespace {

// A slab starts with its count of live blocks.  While a thread carves from
// it the count holds OwnerHold extra; the thread counts what it hands out
// on its own and, on moving on, takes back OwnerHold less that number.
// Handing out a block thus costs no atomic operation, and whoever brings
// the count to 0 (a free or the moving on) gives the slab back.
struct alignas(16) TSlab {
  std::atomic<std::int64_t> live;
};

constexpr std::int64_t OwnerHold = std::int64_t{1} << 40;
// Under glibc's mmap threshold, so slabs come from the heap and their pages
// are reused from document to document.
constexpr std::size_t SlabBytes = 64 * 1024;
// Larger blocks (the child lists of nodes with thousands of children) go
// to malloc: carving them would leave most of a slab unused.
constexpr std::size_t LargestCarvedBlock = 4096;
constexpr std::size_t HeaderBytes = 8;

struct TArenaState {
  TSlab* slab = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::int64_t handedOut = 0;
  int scopes = 0;
  // Frees counted by an open batch, not yet handed to their slab.
  TSlab* pendingSlab = nullptr;
  std::int64_t pendingFrees = 0;
  int batches = 0;
};

// Trivially destructible: nothing needs to run at thread exit, since the
// last scope's end has already moved on from the thread's slab.
thread_local TArenaState t_arena;

void Release(TSlab* slab, std::int64_t count) noexcept {
  const std::int64_t before = slab->live.fetch_sub(count, std::memory_order_acq_rel);
  if (before < count) {
    // More frees than blocks: a block was freed twice.
    std::fputs("NodeBlockFree: a node block was freed twice\n", stderr);
    std::abort();
  }
  if (before == count) std::free(slab);
}

void MoveOn(TArenaState& arena) noexcept {
  if (!arena.slab) return;
  TSlab* slab = arena.slab;
  const std::int64_t handedOut = arena.handedOut;
  arena.slab = nullptr;
  arena.next = arena.end = nullptr;
  arena.handedOut = 0;
  Release(slab, OwnerHold - handedOut);
}

void StartSlab(TArenaState& arena) {
  void* raw = std::malloc(SlabBytes);
  if (!raw) throw std::bad_alloc();
  auto* slab = new (raw) TSlab{};
  slab->live.store(OwnerHold, std::memory_order_relaxed);
  arena.slab = slab;
  arena.next = static_cast<char*>(raw) + sizeof(TSlab);
  arena.end = static_cast<char*>(raw) + SlabBytes;
  arena.handedOut = 0;
}

void HandOnPending(TArenaState& arena) noexcept {
  if (!arena.pendingSlab) return;
  TSlab* slab = arena.pendingSlab;
  const std::int64_t frees = arena.pendingFrees;
  arena.pendingSlab = nullptr;
  arena.pendingFrees = 0;
  Release(slab, frees);
}

char* Stamp(char* block, TSlab* slab) noexcept {
  std::memcpy(block, &slab, sizeof slab);
  return block + HeaderBytes;
}

}  // namespace

void* NodeBlockAllocate(std::size_t bytes) {
  static_assert(sizeof(TSlab*) == HeaderBytes);
  TArenaState& arena = t_arena;
  if (arena.scopes > 0 && bytes <= LargestCarvedBlock) {
    const std::size_t need = (HeaderBytes + bytes + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(arena.end - arena.next) < need) {
      MoveOn(arena);
      StartSlab(arena);
    }
    char* block = arena.next;
    arena.next += need;
    ++arena.handedOut;
    return Stamp(block, arena.slab);
  }
  if (bytes > static_cast<std::size_t>(-1) - HeaderBytes) throw std::bad_alloc();
  char* raw = static_cast<char*>(std::malloc(HeaderBytes + bytes));
  if (!raw) throw std::bad_alloc();
  return Stamp(raw, nullptr);
}

void NodeBlockFree(void* block) noexcept {
  if (!block) return;
  char* start = static_cast<char*>(block) - HeaderBytes;
  TSlab* slab;
  std::memcpy(&slab, start, sizeof slab);
  if (!slab) {
    std::free(start);
    return;
  }
  TArenaState& arena = t_arena;
  if (arena.batches == 0) {
    Release(slab, 1);
    return;
  }
  if (slab != arena.pendingSlab) {
    HandOnPending(arena);
    arena.pendingSlab = slab;
  }
  ++arena.pendingFrees;
}

TNodeFreeBatch::TNodeFreeBatch() noexcept { ++t_arena.batches; }

TNodeFreeBatch::~TNodeFreeBatch() {
  TArenaState& arena = t_arena;
  if (--arena.batches == 0) HandOnPending(arena);
}

TNodeArenaScope::TNodeArenaScope() { ++t_arena.scopes; }

TNodeArenaScope::~TNodeArenaScope() {
  TArenaState& arena = t_arena;
  if (--arena.scopes == 0) MoveOn(arena);
}

}  // namespace rv
