/*
 * Starts and joins the library's native threads and keeps the process-wide defaults they use.
 * start creates the native thread, whose entry point records the thread id and root, then waits
 * until the creator has stored the handle before it applies affinity and priority and calls run.
 * The shared state is a set of atomics: the defaults, the thread count, and pointers to the
 * thread-root variable and its registry. Those pointers are set by initializePlatform and cleared
 * by uninitializePlatform; while they are null, getCurrent returns null.
 */
#include "avuservices/threads/objectThreadRoot.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/threads/spinTest.hpp"

namespace avuservices
{
namespace
{

std::atomic<ThreadVariable<ObjectThreadRoot*>*> s_currentThreadRoot{nullptr};
std::atomic<ThreadVariableRegistry*> s_registry{nullptr};
std::atomic<int32_t> s_threadCount{0};
std::atomic<uint32_t> s_affinityMask{0};
std::atomic<uint32_t> s_defaultPriority{QK_PRIORITY_NORMAL};
std::atomic<uint32_t> s_thirdSetting{65536};

// Nice values for the three library priorities (a higher priority may need privileges).
int niceOf(uint32_t priority)
{
    switch (priority)
    {
        case QK_PRIORITY_LOW:
            return 5;
        case QK_PRIORITY_HIGH:
            return -5;
        default:
            return 0;
    }
}

} // namespace

ThreadSettings::ThreadSettings()
    : affinityMask(ObjectThreadRoot::getDefaultAffinity()), priority(ObjectThreadRoot::getDefaultPriority()),
      third(ObjectThreadRoot::getThirdThreadSetting())
{
}

// Constructing with values has a library-wide effect: it overwrites the shared defaults, and
// destroying the object does not restore them.
ThreadSettings::ThreadSettings(uint32_t mask, uint32_t defaultPriority, uint32_t thirdValue)
    : affinityMask(mask), priority(defaultPriority), third(thirdValue)
{
    ObjectThreadRoot::setDefaultAffinity(mask);
    ObjectThreadRoot::setDefaultPriority(defaultPriority);
    ObjectThreadRoot::setThirdThreadSetting(thirdValue);
}

// The default priority is copied here, so later changes to it do not reach this object; the
// default affinity is read only when the thread starts running.
ObjectThreadRoot::ObjectThreadRoot(const String& name, uint32_t option)
    : m_priority(s_defaultPriority.load()), m_option(option), m_name(name)
{
}

ObjectThreadRoot::~ObjectThreadRoot()
{
    AVU_ASSERT(!m_launched.load() || m_finished.load(),
               "Make sure the thread is deleted once finished if it has been launched.");
    // A thread that was never joined must not be left joinable.
    if (m_hasThread.exchange(false))
        m_thread.detach();
}

bool ObjectThreadRoot::start()
{
    if (m_hasThread.load())
        return false;
    m_running.store(false);
    // Counted before the thread exists, because threadMain subtracts one at its end and a very
    // short run could otherwise take the count below zero.
    s_threadCount.fetch_add(1);
    NativeThread thread;
    if (!thread.start(&ObjectThreadRoot::threadEntry, this))
    {
        s_threadCount.fetch_sub(1);
        return false;
    }
    m_thread = thread;
    m_hasThread.store(true);
    thread.setName(m_name.getUtf8());
    m_launched.store(true);
    // Must come last: the release store makes the handle and flags written above visible to the
    // new thread, which spins on this flag with acquire.
    m_syncThread.store(true, std::memory_order_release);
    return true;
}

void* ObjectThreadRoot::threadEntry(void* argument)
{
    auto* root = static_cast<ObjectThreadRoot*>(argument);
    // The id comes first, since isCurrentThread and setPriority depend on it during threadMain.
    root->m_threadId.store(getCurrentThreadId());
    if (ThreadVariable<ObjectThreadRoot*>* variable = s_currentThreadRoot.load())
        variable->set(root);
    root->threadMain();
    return nullptr;
}

void ObjectThreadRoot::threadMain()
{
    // On time-out the Assert consequence reports but test still returns true, so the loop is left
    // only once the flag is set. beginMs needs the current time, because elapsed time is measured
    // from it.
    SpinTest spin;
    spin.consequence = SpinTest::Assert;
    spin.timeoutMs = 30000;
    spin.sleepMs = 10;
    spin.beginMs = ClockSteady::getTimeMs();
    spin.logPeriodMs = 1000;
    // The creator publishes the thread handle before the hand-over flag.
    while (!m_syncThread.load(std::memory_order_acquire) && spin.test(__FILE__, __LINE__, "!m_syncThread"))
    {
    }
    if (const uint32_t mask = s_affinityMask.load())
        setAffinity(mask);
    setPriority(m_priority.load());
    AVU_LOG(Debug, Task,
            "Thread " << m_name << " has been created with ID: " << std::hex << getCurrentThreadId());

    m_finished.store(false);
    run();
    // After this store the thread touches only shared statics, not this object, because the
    // destructor's assertion accepts deletion from here on.
    m_finished.store(true);

    s_threadCount.fetch_sub(1);
    // Kept for last: a later get on a thread variable would insert this thread's entry again.
    if (ThreadVariableRegistry* registry = s_registry.load())
        registry->onThreadExit();
}

bool ObjectThreadRoot::join(uint64_t milliseconds)
{
    if (!m_hasThread.load())
        return true;
    // The largest 32-bit value also counts as infinite: 4294967295 waits for ever, 4294967294 is a
    // real limit. After a time-out m_hasThread stays set, so join can be called again.
    const bool forever = milliseconds == kInfinite || milliseconds == 0xFFFFFFFFu;
    if (!m_thread.join(forever ? NativeThread::kWaitForever : milliseconds))
        return false;
    m_hasThread.store(false);
    return true;
}

uint32_t ObjectThreadRoot::setAffinity(uint32_t mask)
{
    if (!m_hasThread.load() && !isCurrentThread())
    {
        AVU_LOG(Error, Task, "setAffinity called on an invalid thread handle.");
        return 0;
    }
    NativeThread thread = isCurrentThread() ? NativeThread::current() : m_thread;
    const uint32_t previous = thread.getAffinity();
    // With mask 12 and a process mask of 6, 4 is applied. Mask 8 would leave 0, so nothing changes
    // and the previous mask is returned.
    const uint32_t applied = mask & getProcessAffinity();
    if (applied == 0)
        return previous;
    const int error = thread.setAffinity(applied);
    if (error != 0)
    {
        AVU_LOG(Error, Task,
                "setAffinity failed for thread ID: " << std::hex << m_threadId.load() << " "
                                                     << "setting mask: " << std::dec << applied
                                                     << ", error = " << std::hex << error);
        return 0;
    }
    AVU_LOG(Debug, Task,
            "Thread " << std::hex << m_threadId.load() << " is using affinity mask " << std::dec << applied
                      << ", previous was " << previous);
    return previous;
}

void ObjectThreadRoot::setPriority(uint32_t priority)
{
    if (priority > QK_PRIORITY_HIGH)
    {
        AVU_LOG(Error, Task, "Current priority = " << priority << " QK_PRIORITY_HIGH = " << 2);
        AVU_ASSERT(false,
                   "priority <= (QK_PRIORITY_HIGH > QK_PRIORITY_LOW ? QK_PRIORITY_HIGH : QK_PRIORITY_LOW)");
        priority = QK_PRIORITY_NORMAL;
    }
    // The id is 0 until the thread has begun, so a call before that changes nothing, not even the
    // stored priority.
    const uint32_t threadId = m_threadId.load();
    if (threadId == 0)
    {
        AVU_LOG(Error, Task, "Trying to call SetPriority on an invalid thread handle.");
        return;
    }
    // A refused nice value is only logged; the level is stored all the same, so getPriority gives
    // the requested one.
    if (const int error = setThreadNiceValue(threadId, niceOf(priority)))
        AVU_LOG(Debug, Task, "Thread priority " << priority << " not applied, errno = " << error);
    m_priority.store(priority);
}

ObjectThreadRoot* ObjectThreadRoot::getCurrent()
{
    ThreadVariable<ObjectThreadRoot*>* variable = s_currentThreadRoot.load();
    return variable ? variable->get() : nullptr;
}

ThreadVariable<ObjectThreadRoot*>* ObjectThreadRoot::initializePlatform(ThreadVariableRegistry* registry)
{
    auto* variable = AVU_NEW ThreadVariable<ObjectThreadRoot*>(registry, nullptr);
    s_registry.store(registry);
    s_currentThreadRoot.store(variable);
    s_threadCount.store(0);
    return variable;
}

void ObjectThreadRoot::uninitializePlatform()
{
    // The pointer is cleared before the deletion so that new getCurrent calls see null. The
    // registry must still exist, because the variable's destructor removes the variable from it.
    ThreadVariable<ObjectThreadRoot*>* variable = s_currentThreadRoot.exchange(nullptr);
    AVU_ASSERT(variable != nullptr, "s_currentThreadRoot is null, call avuservices::Initialize first");
    AVU_DELETE(variable);
    s_registry.store(nullptr);
}

void ObjectThreadRoot::setDefaultAffinity(uint32_t mask)
{
    AVU_ASSERT(s_threadCount.load() == 0, "This is valid as long as no thread currently exists.");
    s_affinityMask.store(mask);
}

void ObjectThreadRoot::setDefaultPriority(uint32_t priority)
{
    if (priority > QK_PRIORITY_HIGH)
    {
        AVU_LOG(Error, Task, "Current priority = " << priority << " QK_PRIORITY_HIGH = " << 2);
        AVU_ASSERT(false, "static_cast<uint32>(defaultPriority) <= (QK_PRIORITY_HIGH > QK_PRIORITY_LOW ? "
                          "QK_PRIORITY_HIGH : QK_PRIORITY_LOW)");
    }
    s_defaultPriority.store(priority);
}

void ObjectThreadRoot::setThirdThreadSetting(uint32_t value) noexcept
{
    s_thirdSetting.store(value);
}

uint32_t ObjectThreadRoot::getDefaultAffinity() noexcept
{
    return s_affinityMask.load();
}

uint32_t ObjectThreadRoot::getDefaultPriority() noexcept
{
    return s_defaultPriority.load();
}

uint32_t ObjectThreadRoot::getThirdThreadSetting() noexcept
{
    return s_thirdSetting.load();
}

int32_t ObjectThreadRoot::getThreadCount() noexcept
{
    return s_threadCount.load();
}

} // namespace avuservices
