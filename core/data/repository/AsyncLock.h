#pragma once
#include <coroutine>
#include <deque>

namespace tenvora {

// A non-reentrant lock for coroutines on the event loop: waiters queue up in arrival order and resume, one at
// a time, on a later turn of the loop. The repository holds one; sync runs, quarantine and restore take it.
class AsyncLock {
 public:
  class Guard {
   public:
    Guard() = default;
    explicit Guard(AsyncLock* lock) : lock_(lock) {}
    Guard(Guard&& o) noexcept : lock_(o.lock_) { o.lock_ = nullptr; }
    Guard& operator=(Guard&& o) noexcept {
      if (this != &o) {
        release();
        lock_ = o.lock_;
        o.lock_ = nullptr;
      }
      return *this;
    }
    ~Guard() { release(); }
    void release() {
      if (lock_) lock_->unlock();
      lock_ = nullptr;
    }

   private:
    AsyncLock* lock_ = nullptr;
  };

  struct Awaiter {
    AsyncLock& lock;
    bool await_ready() noexcept {
      if (lock.held_) return false;
      lock.held_ = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> h) { lock.waiters_.push_back(h); }
    Guard await_resume() noexcept { return Guard(&lock); }  // ownership was handed over before resuming
  };

  // co_await lock.acquire() gives a Guard that releases the lock when it goes.
  Awaiter acquire() { return Awaiter{*this}; }
  bool held() const { return held_; }
  std::size_t waiting() const { return waiters_.size(); }

 private:
  void unlock();
  bool held_ = false;
  std::deque<std::coroutine_handle<>> waiters_;
};

}  // namespace tenvora
