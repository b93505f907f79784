// Contents streams deflated on a worker thread while the document goes on
// with the next pages.  Bodies come back in the order they were handed
// over and at fixed points (handing over a body takes back the one handed
// over kDepth bodies before, waiting for it when it is not ready yet), so a
// file is laid out alike however fast the worker runs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rv {

class TPDFDeflater {
public:
  struct TDone {
    std::int32_t Number = -1;  // the object the body belongs to
    std::string Data;          // deflated, a zlib stream
  };

  TPDFDeflater();
  // Stops the worker; bodies not taken back are dropped.
  ~TPDFDeflater();
  TPDFDeflater(const TPDFDeflater&) = delete;
  TPDFDeflater& operator=(const TPDFDeflater&) = delete;

  // Hands over the body of object n; gives back the bodies now due,
  // deflated.  Raises what deflating one of them raised.
  std::vector<TDone> Add(std::int32_t n, std::string body);
  // Every body still out, deflated, in order.
  std::vector<TDone> Finish();

private:
  // Enough to keep the worker busy while the next pages are made, few
  // enough to hold little.
  static constexpr std::size_t kDepth = 64;

  struct TItem {
    std::int32_t Number = -1;
    std::string Body, Data;
    bool Done = false;
    std::exception_ptr Error;
  };

  void Run();
  // Waits for the oldest body and takes it back.
  TDone TakeOldest(std::unique_lock<std::mutex>& hold);

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<TItem> items_;  // handed over and not taken back, oldest first
  std::size_t next_ = 0;     // the index of the next body the worker takes
  bool stop_ = false;
  std::thread worker_;       // last: it starts when everything above is made
};

}  // namespace rv
