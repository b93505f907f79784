#include "core/xml/NodeArena.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sanitizer/asan_interface.h>  // no-op macros outside AddressSanitizer builds
#include <sys/mman.h>

namespace rv {

namespace {

// --- slabs ---------------------------------------------------------------

// Slabs are 2 MiB, aligned to their size and mapped with the advice to use
// huge pages: a DOM of a large document spans a hundred megabytes, and
// walking it over 4 KiB pages costs a TLB miss every few nodes (dearer
// still under a hypervisor).
constexpr std::size_t SlabBytes = std::size_t{2} << 20;
// Free slabs are kept for the next document, so that its pages need not be
// faulted in and zeroed again.  They are kept lazily freed (MADV_FREE): the
// kernel may take them back under memory pressure, and then hands out fresh
// zero pages on the next touch.
constexpr int PooledSlabs = 32;

std::atomic<std::size_t> g_slabsInUse{0};

// Under AddressSanitizer a pooled slab is poisoned, so that a block used
// after its slab was given back is reported.
class TSlabPool {
public:
  void* Take() {
    void* slab = TakeFree();
    g_slabsInUse.fetch_add(1, std::memory_order_relaxed);
    return slab;
  }

  void Give(void* slab) noexcept {
    g_slabsInUse.fetch_sub(1, std::memory_order_relaxed);
    Keep(slab);
  }

private:
  void* TakeFree() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (count_ > 0) {
        void* slab = slabs_[--count_];
        ASAN_UNPOISON_MEMORY_REGION(slab, SlabBytes);
        return slab;
      }
    }
    return Map();
  }

  void Keep(void* slab) noexcept {
    // The advice comes first: once the slab is in the pool another thread
    // may take it and fill it.
    madvise(slab, SlabBytes, MADV_FREE);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (count_ < PooledSlabs) {
        ASAN_POISON_MEMORY_REGION(slab, SlabBytes);
        slabs_[count_++] = slab;
        return;
      }
    }
    munmap(slab, SlabBytes);
  }

  static void* Map() {
    // One slab more than needed, so that an aligned one lies inside; the
    // rest is unmapped again.
    const std::size_t span = 2 * SlabBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + SlabBytes - 1) & ~(std::uintptr_t{SlabBytes} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + span - (aligned + SlabBytes))
      munmap(reinterpret_cast<void*>(aligned + SlabBytes), tail);
    void* slab = reinterpret_cast<void*>(aligned);
    madvise(slab, SlabBytes, MADV_HUGEPAGE);  // advice only: without it 4 KiB pages serve
    return slab;
  }

  std::mutex mutex_;
  void* slabs_[PooledSlabs] = {};
  int count_ = 0;
};

// Never destroyed, so that blocks freed by static destructors at exit still
// find it.
TSlabPool& Pool() {
  static TSlabPool* pool = new TSlabPool;
  return *pool;
}

// --- blocks --------------------------------------------------------------

// A slab starts with its count of live blocks.  While a thread carves from
// it the count holds OwnerHold extra; the thread counts what it hands out
// on its own and, on moving on, takes back OwnerHold less that number.
// Handing out a block thus costs no atomic operation, and whoever brings
// the count to 0 (a free or the moving on) gives the slab back.
struct alignas(16) TSlab {
  std::atomic<std::int64_t> live;
};

constexpr std::int64_t OwnerHold = std::int64_t{1} << 40;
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
  if (before == count) {
    slab->~TSlab();
    Pool().Give(slab);
  }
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
  void* raw = Pool().Take();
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

std::size_t NodeArenaSlabsInUse() noexcept { return g_slabsInUse.load(std::memory_order_relaxed); }

TNodeArenaScope::TNodeArenaScope() { ++t_arena.scopes; }

TNodeArenaScope::~TNodeArenaScope() {
  TArenaState& arena = t_arena;
  if (--arena.scopes == 0) MoveOn(arena);
}

}  // namespace rv
