#include "server/base/MainLoop.h"

#include <stdexcept>

#include "platform/check/Invariant.h"

namespace rv {

namespace {

// How long either side of a hand-over waits before it sleeps: longer than
// a log line takes the main thread, far shorter than a scheduler's slice.
constexpr std::chrono::microseconds kSpinLimit{50};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// True once ready answers true, false when kSpinLimit passed first.
template <typename TReady>
bool SpinUntil(const TReady& ready) {
  const auto end = std::chrono::steady_clock::now() + kSpinLimit;
  for (unsigned n = 1;; ++n) {
    if (ready()) return true;
    if (n % 64 == 0 && std::chrono::steady_clock::now() >= end) return false;
    CpuRelax();
  }
}

}  // namespace

TRVMainLoop::TRVMainLoop() : mainThread_(std::this_thread::get_id()) {}

void TRVMainLoop::Synchronize(const std::function<void()>& work) {
  if (OnMainThread()) {
    work();
    return;
  }
  std::exception_ptr error;
  std::atomic<bool> done{false};
  {
    std::lock_guard guard(mutex_);
    if (quit_) throw std::runtime_error("The server is shutting down");
    jobs_.push_back({&work, &error, &done});
    hasJobs_.store(true, std::memory_order_release);
    wake_.notify_one();
    if (wakeHook_) wakeHook_();
  }
  // Once done reads true the main thread no longer touches error or done.
  if (!SpinUntil([&] { return done.load(std::memory_order_acquire); })) {
    std::unique_lock guard(mutex_);
    done_.wait(guard, [&] { return done.load(std::memory_order_acquire); });
  }
  if (error) std::rethrow_exception(error);
}

int TRVMainLoop::AddTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
  timers_.push_back({interval, std::move(tick), false, {}});
  return static_cast<int>(timers_.size()) - 1;
}

void TRVMainLoop::EnableTimer(int timer, bool enabled) {
  TTimer& t = timers_.at(static_cast<std::size_t>(timer));
  if (enabled && !t.Enabled) t.Next = std::chrono::steady_clock::now() + t.Interval;
  t.Enabled = enabled;
}

void TRVMainLoop::RunDueTimers() {
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (!timers_[i].Enabled || timers_[i].Next > now) continue;
    timers_[i].Next = now + timers_[i].Interval;
    timers_[i].Tick();  // may enable or disable timers, never add one
  }
}

void TRVMainLoop::Run(const std::function<bool()>& stop, std::chrono::milliseconds pollInterval) {
  // The main thread is the one that made the loop: connection threads read
  // it at any time, so it never changes.
  RV_ASSERT(OnMainThread());
  for (;;) {
    if (stop && stop()) break;
    RunDueTimers();
    std::unique_lock guard(mutex_);
    if (quit_) break;
    wake_.wait_for(guard, pollInterval, [&] { return !jobs_.empty() || quit_; });
    RunJobs(guard);
    guard.unlock();
    AwaitJobsBriefly();
  }
  Quit();
}

void TRVMainLoop::RunJobs(std::unique_lock<std::mutex>& guard) {
  while (!jobs_.empty()) {
    TJob job = jobs_.front();
    jobs_.pop_front();
    hasJobs_.store(!jobs_.empty(), std::memory_order_relaxed);
    guard.unlock();
    try {
      (*job.Work)();
    } catch (...) {
      *job.Error = std::current_exception();
    }
    guard.lock();
    job.Done->store(true, std::memory_order_release);
    done_.notify_all();
  }
}

void TRVMainLoop::AwaitJobsBriefly() const {
  SpinUntil([this] { return hasJobs_.load(std::memory_order_acquire); });
}

void TRVMainLoop::ServeUntil(const std::function<bool()>& done) {
  RV_ASSERT(OnMainThread());
  std::unique_lock guard(mutex_);
  for (;;) {
    RunJobs(guard);
    guard.unlock();
    if (done()) return;
    AwaitJobsBriefly();
    guard.lock();
    wake_.wait_for(guard, std::chrono::milliseconds(5), [&] { return !jobs_.empty(); });
  }
}

void TRVMainLoop::Quit() {
  std::lock_guard guard(mutex_);
  quit_ = true;
  // Work still queued is refused, so no connection thread waits for ever.
  for (TJob& job : jobs_) {
    *job.Error = std::make_exception_ptr(std::runtime_error("The server is shutting down"));
    job.Done->store(true, std::memory_order_release);
  }
  jobs_.clear();
  hasJobs_.store(false, std::memory_order_relaxed);
  done_.notify_all();
  wake_.notify_all();
  if (wakeHook_) wakeHook_();
}

void TRVMainLoop::SetWakeHook(std::function<void()> wake) {
  std::lock_guard guard(mutex_);
  wakeHook_ = std::move(wake);
}

bool TRVMainLoop::RunPending() {
  RV_ASSERT(OnMainThread());
  {
    std::lock_guard guard(mutex_);
    if (quit_) return false;
  }
  RunDueTimers();
  std::unique_lock guard(mutex_);
  RunJobs(guard);
  return !quit_;
}

}  // namespace rv
