#pragma once
// The engine the library uses: runs `update` on its own thread "HTTPEngine Thread", started with
// the first scheduled request. While transfers are active it runs a pass every active period
// (1 ms by default); once every scheduled request is released it idles, waking every 100 ms or
// at once when a request is scheduled.
// `stop` ends and joins the thread before the locks it takes (the scheduler's among them) go.
#include "avuservices/httpEngine/httpEngineCurlBase.hpp"
#include "avuservices/threads/objectThreadRoot.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace avuservices
{

class HTTPEngineThread final : public HTTPEngineCurlBase
{
public:
    static constexpr uint32_t kIdlePeriodMs = 100;

    // Copies the configuration (null: the defaults).
    explicit HTTPEngineThread(const HTTPEngineThreadConfiguration* configuration = nullptr);
    ~HTTPEngineThread() override;

    AsyncResult<HttpInternalResponse> scheduleRequest(int32_t handle, uintptr_t callerWord) override;
    void releaseRequest(int32_t handle) override;
    // Ends the thread and waits for it; requests scheduled afterwards fail at once (code 81).
    void stop() override;

    bool hasThread();
    bool isIdle() const noexcept { return m_idle.load(); }

private:
    void threadBody(uintptr_t);
    // Sleeps one idle period, or less when a request or the stop comes.
    void idleWait();
    void wakeThread();

    CriticalSection m_threadLock;
    MemberThread<HTTPEngineThread>* m_thread = nullptr;
    uint32_t m_activePeriodMs = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_idle{false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeSignal;
    bool m_wakePending = false;
};

} // namespace avuservices
