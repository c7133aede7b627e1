#pragma once

#include "archive/TFXCThread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Worker count of the archive engine: TOLVANE_ARCHIVE_WORKERS when set (1 is the serial
// engine), else the number of cores.
int TFXCWorkerCount();

// Work done ahead on worker threads and taken in order on the caller's thread. `feed` makes
// the next slot (one call at a time, in order, on a worker) and returns false when nothing is
// left; `work` then runs on any worker. At most `window` slots are made and not yet taken,
// which bounds the memory whatever the size of the input. An exception of either is kept in
// its slot and thrown again by take(). Fewer workers than asked for (none, where no thread
// can be started) only make it slower.
template <class Slot>
class TFXCPipeline
{
public:
    using Feed = std::function<bool(Slot&)>;
    using Work = std::function<void(Slot&)>;

    TFXCPipeline(int workers, size_t window, Feed feed, Work work)
        : feed(std::move(feed)), work(std::move(work)), window(std::max<size_t>(window, 1))
    {
        try {
            for (int i = 0; i < workers; ++i)
                threads.push_back(std::make_unique<TFXCThread>([this] { loop(); }));
        } catch (const std::system_error&) {
            // At the system's thread limit the work goes on with the workers there are; with
            // none, the taking thread does all of it, as the serial engine would.
        } catch (...) {
            stop();
            throw;
        }
    }

    ~TFXCPipeline() { stop(); }

    TFXCPipeline(const TFXCPipeline&) = delete;
    TFXCPipeline& operator=(const TFXCPipeline&) = delete;

    // The oldest slot once its work is done; nullptr when everything was taken. Rather than
    // wait for a worker to be scheduled, the caller makes or works that slot itself when no
    // worker has started it: on a busy machine that keeps it as fast as the serial engine.
    std::unique_ptr<Slot> take()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if ((!slots.empty() && slots.front().finished) || drained())
                break;
            if (slots.empty() && canFeed())
                feedOne(lock);
            else if (!slots.empty() && !slots.front().claimed)
                workOn(slots.front(), lock);
            else
                done.wait(lock);
        }
        if (slots.empty())
            return nullptr;
        Entry entry = std::move(slots.front());
        slots.pop_front();
        // Workers sleep only with the window full (or nothing left to make): once half of
        // it is free, one is woken to fill it again. Waking one for every slot taken costs
        // more than the work of a small entry.
        const bool refill = slots.size() <= window / 2;
        lock.unlock();
        if (refill)
            wake.notify_one();
        if (entry.error)
            std::rethrow_exception(entry.error);
        return std::move(entry.slot);
    }

    // The oldest slot once it is made, while its work may still run; nullptr when everything
    // was taken. It is never worked here, and stays valid until take() hands it over.
    Slot* front()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!slots.empty())
                return slots.front().slot.get();
            if (drained())
                return nullptr;
            if (canFeed())
                feedOne(lock);
            else
                done.wait(lock);
        }
    }

    // Keeps the workers off the oldest slot when none has started it, for the caller to do
    // its work another way; take() then hands it over unworked. False when it has started.
    bool claimFront()
    {
        std::lock_guard lock(mutex);
        if (slots.empty() || slots.front().claimed)
            return false;
        slots.front().claimed = slots.front().finished = true;
        return true;
    }

private:
    void stop()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        threads.clear();
    }

    struct Entry
    {
        std::unique_ptr<Slot> slot;
        std::exception_ptr error;
        bool claimed = false;
        bool finished = false;
    };

    bool drained() const { return slots.empty() && exhausted && !feeding; }

    bool canFeed() const { return !feeding && !exhausted && slots.size() < window; }

    // Makes the next slot; called with the lock held, which it releases while feed runs.
    void feedOne(std::unique_lock<std::mutex>& lock)
    {
        feeding = true;
        lock.unlock();
        auto slot = std::make_unique<Slot>();
        std::exception_ptr error;
        bool made = false;
        try {
            made = feed(*slot);
        } catch (...) {
            error = std::current_exception();
            made = true;
        }
        lock.lock();
        feeding = false;
        if (made) {
            slots.push_back(Entry{std::move(slot), error, error != nullptr, error != nullptr});
            // A slot that failed to be made ends the input: nothing after it is made.
            exhausted = exhausted || error != nullptr;
        } else {
            exhausted = true;
        }
        // The taking thread waits for a finished first slot or the end of the input (a failed
        // slot or the end wakes it), or in front() for the first slot to be made. One new slot
        // needs one worker; the feeder goes on making the next.
        if (error || !made || slots.size() == 1)
            done.notify_one();
        wake.notify_one();
    }

    // Works an unclaimed slot; called with the lock held, which it releases while work runs.
    void workOn(Entry& entry, std::unique_lock<std::mutex>& lock)
    {
        entry.claimed = true;
        Slot& slot = *entry.slot;
        lock.unlock();
        std::exception_ptr error;
        try {
            work(slot);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        // Only the taking thread removes slots, and never an unfinished one, so the entry is
        // still there; the deque may have moved it: find it again by its slot.
        for (Entry& found : slots)
            if (found.slot.get() == &slot) {
                found.error = error;
                found.finished = true;
                break;
            }
        // The taking thread waits for the first slot only.
        if (slots.front().slot.get() == &slot)
            done.notify_one();
    }

    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopping)
                return;
            if (canFeed()) {
                feedOne(lock);
                continue;
            }
            Entry* next = nullptr;
            for (Entry& entry : slots)
                if (!entry.claimed) {
                    next = &entry;
                    break;
                }
            if (!next) {
                wake.wait(lock);
                continue;
            }
            workOn(*next, lock);
        }
    }

    Feed feed;
    Work work;
    const size_t window;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Entry> slots;
    std::vector<std::unique_ptr<TFXCThread>> threads;
    bool feeding = false;
    bool exhausted = false;
    bool stopping = false;
};
