#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>

namespace zuno::workbench {

// The one thread that touches the modules and their controls, as a desktop host's window thread
// does. Requests of the web server's threads are queued here and run in order; while a run or a
// question box holds the thread, they run whenever the run lets the host breathe (Drain), as a
// desktop host handles its messages while a module waits.
class HostThread {
  public:
    // Runs fn on the host thread and returns what it returns; what it raises is raised here.
    // Called from any thread but the host thread. Once the host thread has ended, raises 5.
    template <class F>
    auto Call(F fn) -> decltype(fn()) {
        using R = decltype(fn());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
        std::future<R> result = task->get_future();
        if (!Post([task] { (*task)(); })) RaiseEnded();
        return result.get();
    }
    // Queues the task; false, dropping it, once the host thread has ended.
    bool Post(std::function<void()> task);

    // Runs the queue on the calling thread, which becomes the host thread, until Quit.
    void Serve();
    void Quit();
    bool Quitting() const;
    // From the host thread only: runs what is queued now.
    void Drain();
    // From the host thread only: runs the queue as it fills for `wait`, after a Quit too. A task
    // that drains in a loop ends its loop when Quitting(); one that misses it idles through its
    // waits rather than spinning.
    void DrainFor(std::chrono::milliseconds wait);

  private:
    [[noreturn]] static void RaiseEnded();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    bool ended_ = false;  // Serve has returned: nothing queued would ever run
};

}  // namespace zuno::workbench
