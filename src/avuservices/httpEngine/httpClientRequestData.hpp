#pragma once
// The engine's record of one scheduled transfer: its handle, the engine-side result the engine
// thread completes, the response status and header, the announced body length and the transfer
// state (read and written under the record's own lock).
#include "avuservices/httpEngine/httpInternalResponse.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/tasks/asyncResult.hpp"

namespace avuservices
{

class HTTPEngine;

struct HTTPClientRequestData : public RootObject
{
    enum TransferState : int32_t
    {
        Running = 0,
        Paused = 1,
        ResumeAsked = 2,
        Done = 3,
    };

    HTTPClientRequestData(uintptr_t word, int32_t requestHandle, HTTPEngine* owner)
        : callerWord(word), handle(requestHandle), engine(owner), result(String("HTTPClientRequestData"))
    {
        result.registerCallContext();
    }

    int32_t getState()
    {
        ScopedCS lock(m_requestStateLock);
        return m_state;
    }
    void setState(int32_t state)
    {
        ScopedCS lock(m_requestStateLock);
        m_state = state;
    }
    // The answer's "Content-Length" as the header callback stored it; -1 until then.
    int32_t getContentLength() const noexcept { return contentLength.load(); }
    bool isDone() { return getState() == Done; }
    bool isPaused()
    {
        const int32_t state = getState();
        return state == Paused || state == ResumeAsked;
    }

    uintptr_t callerWord;
    int32_t handle;
    uint32_t ownerId = 0;
    HTTPEngine* engine;
    AsyncResult<HttpInternalResponse> result;
    HttpInternalResponse response;
    std::atomic<int32_t> contentLength{-1};
    CriticalSection m_requestStateLock{String("HTTPClientRequestData::m_requestStateLock"), 0x10000000};

private:
    int32_t m_state = Running;
};

} // namespace avuservices
