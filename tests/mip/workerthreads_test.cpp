// The worker threads and queues as the driver uses them: notes come out oldest first and whoever
// holds them frees them, tasks run on pool threads and stopping waits for them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "mip/workerthreads.h"

namespace tvo {
namespace {

struct CountedNote : Notification {
    CountedNote(int v, std::atomic<int>& alive) : value(v), alive_(alive) { ++alive_; }
    ~CountedNote() override { --alive_; }
    int value;
    std::atomic<int>& alive_;
};

TEST(WorkersThreadsTest, PluginBesideTheProgramIsOpened) {
    std::string why;
    EXPECT_NE(WorkerThreadsPlugin(why), nullptr) << why;
}

TEST(WorkersThreadsTest, QueueHandsOutOldestFirstAndFreesWhatItStillHolds) {
    std::atomic<int> alive{0};
    {
        NotificationQueue queue;
        EXPECT_EQ(queue.dequeueNotification(), nullptr);
        for (int v = 1; v <= 3; ++v) queue.enqueueNotification(new CountedNote(v, alive));
        std::unique_ptr<Notification> first = queue.dequeueNotification();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(static_cast<CountedNote&>(*first).value, 1);
        first.reset();
        EXPECT_EQ(alive.load(), 2);
        std::unique_ptr<Notification> second = queue.dequeueNotification();
        EXPECT_EQ(static_cast<CountedNote&>(*second).value, 2);
        queue.wakeUpAll();  // nobody waits: nothing changes
        EXPECT_EQ(alive.load(), 2);
    }
    // The queue freed the third note, the test the second.
    EXPECT_EQ(alive.load(), 0);
}

struct CountingTask : Runnable {
    void run() override {
        threadSeen = std::this_thread::get_id();
        ran.fetch_add(1);
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++finished;
    }
    std::atomic<int> ran{0};
    std::atomic<int> finished{0};
    std::atomic<bool> release{false};
    std::thread::id threadSeen;
};

TEST(WorkersThreadsTest, PoolRunsTasksOnItsThreadsAndStoppingWaitsForThem) {
    ThreadPool pool(2, 16, 60);
    pool.addCapacity(2);
    CountingTask a, b;
    pool.start(a);
    pool.start(b);
    while (a.ran.load() == 0 || b.ran.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(a.threadSeen, std::this_thread::get_id());
    EXPECT_NE(a.threadSeen, b.threadSeen);  // both hold their thread at once
    a.release = true;
    b.release = true;
    pool.stopAll();
    EXPECT_EQ(a.finished.load() + b.finished.load(), 2);
}

}  // namespace
}  // namespace tvo
