/*
 * Hands tasks from other threads to the one thread in Serve, which runs them in the order they
 * were posted. A task is taken from the queue under the mutex but run without it, so a running
 * task can post others or drain the queue itself. After Quit, Serve still empties the queue before
 * it ends.
 */
#include "workbench/web/HostThread.h"

#include <exception>
#include <iostream>

#include "platform/Error.h"

namespace zuno::workbench {
namespace {

// A posted task has no caller to hand a failure to: it is reported, and the host goes on.
void Run(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        std::cerr << "zuno-workbench: a host task failed: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "zuno-workbench: a host task failed" << std::endl;
    }
}

}  // namespace

bool HostThread::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Read under the lock in which Serve sets it, so a task is either queued in time to run or
        // refused; a task queued later would leave Call waiting for its result.
        if (ended_) return false;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
    return true;
}

void HostThread::RaiseEnded() {
    Raise(ErrorNumbers::kInvalidProcedureCall, "the workbench is shutting down");
}

void HostThread::Serve() {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
            if (tasks_.empty()) {  // quit, and nothing left that a caller waits for
                ended_ = true;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        Run(task);
    }
}

void HostThread::Quit() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
}

bool HostThread::Quitting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return quit_;
}

void HostThread::Drain() {
    while (true) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Looked at afresh for each task, so tasks posted by the drained ones run in the same
            // call.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        Run(task);
    }
}

void HostThread::DrainFor(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (true) {
        Drain();
        std::unique_lock<std::mutex> lock(mutex_);
        // Quit does not end this wait. A task that is there at the deadline still runs, so the
        // call can last longer than asked.
        if (!wake_.wait_until(lock, until, [&] { return !tasks_.empty(); })) return;
    }
}

}  // namespace zuno::workbench
