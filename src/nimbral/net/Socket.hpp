#pragma once

// Nimbral's IPv4 UDP and TCP socket with its logging and error bookkeeping, the interceptor that
// may see every datagram, and the error numbers it stores. A socket owns its system descriptor
// (through nimbral/platform) and is used by the thread that owns it, the network thread for the
// engine's sockets; an interceptor is its creator's and outlives the socket.

#include "nimbral/net/IpAddress.hpp"

namespace nimbral
{
class LogContext;
class Socket;
class TrafficStats;

// Error numbers as the library stores and logs them.
constexpr S32 SOCKET_ERROR_INVALID_ARGUMENT = 10022;
constexpr S32 SOCKET_ERROR_WOULD_BLOCK = 10035;
constexpr S32 SOCKET_ERROR_CONNECTION_RESET = 10054;
// A datagram a local filter (a firewall's output rule) refused: the system's own number, which
// has no Winsock one.
constexpr S32 SOCKET_ERROR_NOT_PERMITTED = 1;

// The number the library keeps for a system error number.
S32 MapSocketError(int systemError) noexcept;

// Sees every datagram of an intercepted socket; may withhold, redirect or drop it.
class SocketInterceptor
{
public:
    virtual ~SocketInterceptor() = default;
    // True lets the datagram go to the (possibly changed) destination.
    virtual bool OnSend(IpAddress local, IpAddress& destination, const void* data, S32 size) noexcept = 0;
    // False makes the socket report that nothing arrived.
    virtual bool OnReceive(const IpAddress& source, IpAddress local, void* buffer, S32 length) noexcept = 0;
    virtual void AttachSocket(Socket* socket) noexcept = 0;
    virtual bool PendingSendResult(S32& count) noexcept = 0;
    virtual bool PendingReceiveResult(S32& count) noexcept = 0;
};

// An IPv4 UDP or TCP socket with the library's logging on channel "socket" and error bookkeeping.
// Non-blocking after Open.
class Socket
{
public:
    enum Protocol : S32
    {
        UDP = 1,
        TCP = 2,
    };
    // The largest datagram with the network's headers, and the largest payload it carries: their
    // difference is the per-datagram overhead.
    static constexpr S32 MAX_DATAGRAM_SIZE = 1492;
    static constexpr S32 MAX_PAYLOAD_SIZE = 1464;

    Socket() noexcept : Socket(nullptr, 0) {}
    Socket(LogContext* owner, S32 protocol) noexcept;
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A plain socket, or an intercepted one when an interceptor is given; not open. Null when memory
    // runs out. Destroy it with DestroySocket.
    static Socket* CreateSocket(LogContext* owner, S32 protocol, U32 flags,
                                SocketInterceptor* interceptor) noexcept;
    static void DestroySocket(Socket* socket) noexcept;

    virtual bool Open(bool detachStatistics = false) noexcept;
    virtual bool Close() noexcept;
    virtual bool Bind(const IpAddress& address) noexcept;
    // Each flag pointer that is not null is asked about; with none at all the call fails with 10022.
    virtual bool Select(bool* readable, bool* writable, bool* exception, S32 timeoutMilliseconds) noexcept;
    virtual bool EnableBroadcast(bool enable) noexcept;
    virtual S32 SendTo(const IpAddress& destination, const void* data, S32 size) noexcept;
    // Between these two, the datagrams SendTo gives a UDP socket wait in the socket and leave at the
    // flush (or when the next one cannot join them): a run of datagrams to one address, all of one
    // size but the last, goes in one system call by segmentation offload, each datagram still its
    // own on the wire, in the order given. SendTo then answers the size it took; a datagram that
    // fails at the flush stores and logs its error as SendTo does, and a system without the
    // offload sends them one by one. Close flushes.
    // Lets the system hand over a run of datagrams from one sender in one read (receive offload);
    // the socket still gives them one by one, each whole, in order. False when the system does not
    // offer it, and reading goes on as before.
    bool EnableReceiveOffload() noexcept;
    // Datagrams of a run read before wait in the socket itself, where no system wait sees them.
    bool HoldsDatagrams() const noexcept { return mRun.at < mRun.end; }
    void BeginSendBatch() noexcept;
    // False when a datagram of the run failed (its error is the last error).
    bool FlushSendBatch() noexcept;
    virtual S32 ReceiveFrom(IpAddress& source, void* buffer, S32 size) noexcept;
    // Whether ReceiveWaiting may read without asking Select first: a plain non-blocking socket,
    // whose empty queue answers at once. Sockets that hold datagrams of their own say no.
    virtual bool ReadsWithoutPoll() const noexcept { return mNonBlocking; }
    // Reads one datagram if one waits, without waiting: taken tells whether the socket gave one up
    // (a datagram it filters reads as 0 with taken set); -1 on a socket error, as ReceiveFrom.
    S32 ReceiveWaiting(IpAddress& source, void* buffer, S32 size, bool& taken) noexcept;
    virtual void EnableLoopbackFilter(bool enable) noexcept { mLoopbackFilter = enable; }
    virtual bool Shutdown(bool first, bool second) noexcept;
    virtual S32 Send(const IpAddress& peer, const void* data, S32 size) noexcept;
    virtual S32 Receive(const IpAddress& peer, void* buffer, S32 size) noexcept;
    virtual bool Listen(S32 backlog) noexcept;
    virtual bool Connect(const IpAddress& remote) noexcept;
    virtual Socket* Accept(IpAddress& remote) noexcept;
    virtual bool SetLingerOption(bool enable, U16 seconds) noexcept;
    virtual bool SetReuseAddress(bool reuse) noexcept;
    virtual bool SetBlocking(bool blocking) noexcept;
    virtual const IpAddress& GetIpAddress() const noexcept { return mLocalAddress; }
    virtual bool IsAvailable() const noexcept { return true; }
    virtual S32 GetLastError() const noexcept { return mLastError; }
    virtual bool IsPortAvailable(const IpAddress& address) noexcept;

    int GetHandle() const noexcept { return mHandle; }
    S32 GetMaxDatagramSize() const noexcept { return mMaxDatagramSize; }
    S32 GetMaxPayloadSize() const noexcept
    {
        return mMaxDatagramSize - (MAX_DATAGRAM_SIZE - MAX_PAYLOAD_SIZE);
    }
    bool IsLoopbackFilterOn() const noexcept { return mLoopbackFilter; }
    void AttachTrafficStats(TrafficStats* stats) noexcept { mStats = stats; }

protected:
    void StoreError(int systemError) noexcept { mLastError = MapSocketError(systemError); }
    bool Logs(S32 level) const noexcept;
    // Writes one line on channel "socket" when it passes.
    template <class Build>
    void Log(S32 level, Build build) const noexcept;

private:
    S32 ReceiveFromSystem(IpAddress& source, void* buffer, S32 size, bool* empty = nullptr) noexcept;
    // Stores and logs a failed option with the text (closing the socket when asked); false.
    bool OptionFailed(int error, const char* failure, bool closeOnFailure) noexcept;
    void StartTimer(bool sending) noexcept;
    void StopTimer(bool sending) noexcept;
    // Sends one datagram through the system now, with the error bookkeeping; the system's count.
    S32 SendToSystem(const void* destination, U32 destinationLength, const void* data, S32 size) noexcept;
    // Whether the datagram joined the waiting run (a run that it cannot join leaves first).
    bool AddToBatch(const IpAddress& destination, const void* data, S32 size) noexcept;
    // Sends the waiting run; false when a datagram of it failed.
    bool SendWaitingRun() noexcept;
    // Sends the run's bytes from one offset to another, in one call when the system can.
    bool SendRunPart(S32 from, S32 to) noexcept;
    // The next datagram of the run read last, reading a new run when it is used up (receive
    // offload on): its size, 0 for one that cannot be used, or -1 with the error.
    S32 ReceiveFromRun(void* buffer, S32 size, void* source, int& error) noexcept;
    // Stores and logs a send's failure.
    void SendFailed(int error, const void* destination, U32 destinationLength) noexcept;

    int mHandle = -1;
    bool mLoopbackFilter = true;
    bool mNonBlocking = false;
    S32 mLastError = 0;
    IpAddress mLocalAddress;
    S32 mProtocol;
    S32 mMaxDatagramSize = MAX_DATAGRAM_SIZE;
    LogContext* mOwner;
    TrafficStats* mStats = nullptr;
    // The waiting run: its destination, its datagrams' size (all but the last) and bytes.
    struct SendBatch
    {
        static constexpr S32 MAX_DATAGRAMS = 64;
        static constexpr S32 MAX_BYTES = 65000;
        alignas(8) U8 destination[32] = {};
        U32 destinationLength = 0;
        S32 datagramSize = 0;
        S32 count = 0;
        S32 bytes = 0;
        bool open = false;
        // A datagram of a run that left before the flush failed.
        bool failed = false;
        // The system refused the offload once: datagrams leave one by one from then on.
        bool offloadRefused = false;
        U8* buffer = nullptr;
    };
    SendBatch mBatch;
    // With the receive offload: the run read last and how far it was handed out.
    struct ReceiveRun
    {
        static constexpr S32 MAX_BYTES = 65536;
        alignas(8) U8 source[128] = {};
        S32 at = 0;
        S32 end = 0;
        S32 datagramSize = 0;
        U8* buffer = nullptr;
    };
    ReceiveRun mRun;

    friend class InterceptedSocket;
};

// A socket whose datagrams pass an interceptor.
class InterceptedSocket final : public Socket
{
public:
    InterceptedSocket(LogContext* owner, S32 protocol, SocketInterceptor* interceptor) noexcept;
    ~InterceptedSocket() override { InterceptedSocket::Close(); }
    bool Close() noexcept override;
    S32 SendTo(const IpAddress& destination, const void* data, S32 size) noexcept override;
    S32 ReceiveFrom(IpAddress& source, void* buffer, S32 size) noexcept override;
    bool ReadsWithoutPoll() const noexcept override { return false; }

private:
    SocketInterceptor* mInterceptor;
};
} // namespace nimbral
