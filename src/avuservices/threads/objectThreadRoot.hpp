#pragma once

// Every thread the library starts is an ObjectThreadRoot: created by its owner, started once,
// joined by its owner before it is destroyed. A thread starts only after its object is fully
// constructed (start is separate from construction), waits for the creator's hand-over, applies
// the library-wide affinity and its priority, runs, and on its way out removes its entries from
// every registered thread variable.

#include "avuservices/threads/threadVariable.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/platform/nativeThread.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

enum ThreadPriority : uint32_t
{
    QK_PRIORITY_LOW = 0,
    QK_PRIORITY_NORMAL = 1,
    QK_PRIORITY_HIGH = 2,
};

// The three library-wide thread values: affinity mask, default priority and a third value that
// thread creation does not use.
struct ThreadSettings
{
    ThreadSettings();
    // Applies the values (through the checked setters).
    ThreadSettings(uint32_t affinityMask, uint32_t priority, uint32_t third);

    uint32_t affinityMask;
    uint32_t priority;
    uint32_t third;
};

class ObjectThreadRoot : public RootObject
{
public:
    // Joins of this many milliseconds wait for ever.
    static constexpr uint64_t kInfinite = UINT64_MAX;

    ObjectThreadRoot(const String& name, uint32_t option);
    virtual ~ObjectThreadRoot();
    ObjectThreadRoot(const ObjectThreadRoot&) = delete;
    ObjectThreadRoot& operator=(const ObjectThreadRoot&) = delete;

    // False when a thread already exists or the platform refuses; the root then stays unstarted.
    bool start();
    // True at once without a thread; otherwise waits (0: a poll) and forgets the thread once it ended.
    bool join(uint64_t milliseconds);
    bool waitForCompletion(uint64_t milliseconds) { return join(milliseconds); }

    // Returns the previous mask (0 without a thread or on failure). The mask is intersected with
    // the processors the process may use; nothing is applied when no processor remains.
    uint32_t setAffinity(uint32_t mask);
    // 0 low, 1 normal, 2 high; other values are reported and treated as normal.
    void setPriority(uint32_t priority);

    bool isCurrentThread() const noexcept { return getCurrentThreadId() == m_threadId.load(); }
    uint32_t getThreadId() const noexcept { return m_threadId.load(); }
    const String& getName() const noexcept { return m_name; }
    uint32_t getPriority() const noexcept { return m_priority.load(); }
    bool isLaunched() const noexcept { return m_launched.load(); }
    bool isFinished() const noexcept { return m_finished.load(); }
    bool isRunning() const noexcept { return m_running.load(); }

    // The calling thread's root (null for threads the library did not start).
    static ObjectThreadRoot* getCurrent();
    // Creates the variable of thread roots, registered in `registry`, and resets the thread count.
    static ThreadVariable<ObjectThreadRoot*>* initializePlatform(ThreadVariableRegistry* registry);
    static void uninitializePlatform();

    static void setDefaultAffinity(uint32_t mask);
    static void setDefaultPriority(uint32_t priority);
    static void setThirdThreadSetting(uint32_t value) noexcept;
    static uint32_t getDefaultAffinity() noexcept;
    static uint32_t getDefaultPriority() noexcept;
    static uint32_t getThirdThreadSetting() noexcept;
    static int32_t getThreadCount() noexcept;

protected:
    virtual void run() = 0;
    void setRunning() noexcept { m_running.store(true); }

private:
    static void* threadEntry(void* root);
    void threadMain();

    NativeThread m_thread;
    std::atomic<bool> m_hasThread{false};
    std::atomic<uint32_t> m_threadId{0};
    std::atomic<uint32_t> m_priority;
    [[maybe_unused]] uint32_t m_option;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_launched{false};
    std::atomic<bool> m_syncThread{false};
    std::atomic<bool> m_running{false};
    String m_name;
};

// A thread that calls one member function of an object with one argument.
template <class T>
class MemberThread final : public ObjectThreadRoot
{
public:
    using Routine = void (T::*)(uintptr_t);

    MemberThread(const String& name, uint32_t option) : ObjectThreadRoot(name, option) {}

    bool start(T* object, Routine routine, uintptr_t argument, bool option)
    {
        if (isLaunched())
            return false;
        m_object = object;
        m_routine = routine;
        m_argument = argument;
        m_startOption = option;
        return ObjectThreadRoot::start();
    }

protected:
    virtual void onRunning() {}

    void run() override
    {
        onRunning();
        setRunning();
        (m_object->*m_routine)(m_argument);
    }

private:
    T* m_object = nullptr;
    Routine m_routine = nullptr;
    uintptr_t m_argument = 0;
    bool m_startOption = false;
};

} // namespace avuservices
