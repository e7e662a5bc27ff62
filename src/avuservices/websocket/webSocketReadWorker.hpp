#pragma once

// The library's one websocket reader: a thread that reads every open stream in turn and runs its
// frame parser, one frame per stream per pass, so that no stream waits behind another. A stream
// is read only when it holds no whole frame, so what a fast peer sends waits in the socket.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/tasks/workerThreads.hpp"
#include "avuservices/websocket/webSocketStream.hpp"

namespace avuservices
{

class WebSocketReadWorker;

// Where a job finds the library's read worker when it needs it (made on first use; null without
// an initialised library). The facade hands it to the websocket client it makes.
using WebSocketReadWorkerSource = WebSocketReadWorker* (*)();

class WebSocketReadWorker final : public WorkerThreads
{
public:
    WebSocketReadWorker();
    ~WebSocketReadWorker() override;

    // Hands an opened stream to the reader; it is read from the next pass on.
    void registerStream(const SmartPointer<WebSocketStream>& stream);
    // Stops the thread and lets go of every stream.
    void teardown();
    // One pass over the streams (the thread's work).
    void run();

    // Streams waiting for their first pass, and streams being read.
    size_t getPendingCount();
    size_t getReaderCount() const noexcept { return m_readers.size(); }

protected:
    void work() override { run(); }

private:
    class StreamReader;

    void createPendingProcessors();
    void runProcessors();

    CriticalSection m_streamRegistryLock;
    Deque<SmartPointer<WebSocketStream>> m_pendingStreams;
    // Only the worker thread touches the readers.
    Vector<StreamReader*> m_readers;
};

} // namespace avuservices
