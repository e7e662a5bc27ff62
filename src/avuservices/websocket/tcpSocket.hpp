#pragma once

// The library's socket objects: `SocketBase` gives every operation a failing default, `ITcpSocket`
// adds the stream-only operations, and `TcpSocket` is the IPv4 TCP socket over a POSIX descriptor.
// Operations never throw or log; the reason of the last failure stays in `getLastError`.

#include "avuservices/memory/rootObject.hpp"
#include "avuservices/platform/socketPrimitives.hpp"

#include <cstdint>

namespace avuservices
{

// Condition bits for `IsReady`.
enum SocketReadyFlags : int
{
    SocketReadable = 1,
    SocketWritable = 2,
    SocketFailed = 4,
};

class SocketBase
{
public:
    SocketBase() = default;
    SocketBase(const SocketBase&) = delete;
    SocketBase& operator=(const SocketBase&) = delete;
    virtual ~SocketBase() = default;

    virtual bool Create() { return false; }
    virtual void Close() {}
    virtual bool Bind(uint16_t) { return false; }
    virtual bool Connect(const char*, uint16_t) { return false; }
    virtual int Send(const char*, int) { return 0; }
    virtual int Receive(char*, int) { return 0; }
    virtual bool Select(bool*, bool*, bool*) { return false; }
    virtual bool IsReady(int) { return false; }
    virtual bool SetReuseAddress(bool) { return false; }
    virtual bool GetReuseAddress() { return false; }
    virtual bool SetBlocking(int) { return false; }
    virtual bool SetNonBlocking() { return false; }
    virtual bool IsBlocking() { return m_blocking; }
    virtual bool SetSendBufferSize(int) { return false; }
    virtual int GetSendBufferSize() { return 0; }
    virtual bool SetReceiveBufferSize(int) { return false; }
    virtual int GetReceiveBufferSize() { return 0; }
    virtual int GetBytesAvailable() { return 0; }
    virtual bool IsValid() { return false; }
    virtual uint16_t GetPort() { return 0; }
    virtual bool GetSocketError(int* out)
    {
        if (out)
            *out = SocketUnknownError;
        return false;
    }
    virtual const char* GetAddressText() { return nullptr; }
    virtual const char* GetHostText() { return nullptr; }

    // Reads until `size` bytes arrived, the peer shut down or a read failed; returns the total.
    int ReceiveAll(char* buffer, uint32_t size);

    SocketError getLastError() const { return m_lastError; }
    int getTimeout() const { return m_timeout; }
    // Stores the wait limit of blocking calls without switching modes (-1: none).
    void SetTimeout(int timeoutMs) { m_timeout = timeoutMs; }

protected:
    SocketError m_lastError = SocketNoError;
    bool m_blocking = true;
    int m_timeout = -1;
};

class TcpSocket;

class ITcpSocket : public SocketBase
{
public:
    virtual TcpSocket* Accept() = 0;
    virtual bool Listen(int backlog) = 0;
    virtual bool SetDelay(bool enabled) = 0;
    virtual bool GetDelay() = 0;
    virtual bool SetLinger(bool on) = 0;
    virtual bool GetLinger() = 0;
    virtual bool SetLingerTime(uint16_t seconds) = 0;
    virtual uint16_t GetLingerTime() = 0;
};

class TcpSocket final : public ITcpSocket, public RootObject
{
public:
    using RootObject::operator new;
    using RootObject::operator delete;

    // A new socket at once; when that fails the socket is invalid and `getLastError` says why.
    TcpSocket();
    // The same, then bound to `port` on every local address.
    explicit TcpSocket(uint16_t port);
    // Adopts an open descriptor (a new socket when it is invalid).
    explicit TcpSocket(SocketHandle handle);
    ~TcpSocket() override;

    bool Create() override;
    void Close() override;
    bool Bind(uint16_t port) override;
    bool Connect(const char* host, uint16_t port) override;
    int Send(const char* data, int count) override;
    int Receive(char* buffer, int size) override;
    bool Select(bool* readable, bool* writable, bool* failed) override;
    bool IsReady(int flags) override;
    bool SetReuseAddress(bool on) override;
    bool GetReuseAddress() override;
    bool SetBlocking(int timeoutMs) override;
    bool SetNonBlocking() override;
    bool IsBlocking() override { return m_blocking; }
    bool SetSendBufferSize(int bytes) override;
    int GetSendBufferSize() override;
    bool SetReceiveBufferSize(int bytes) override;
    int GetReceiveBufferSize() override;
    int GetBytesAvailable() override;
    bool IsValid() override { return m_handle != kInvalidSocket; }
    uint16_t GetPort() override { return m_address.getPort(); }
    bool GetSocketError(int* out) override;
    const char* GetAddressText() override;
    const char* GetHostText() override { return GetAddressText(); }

    TcpSocket* Accept() override;
    bool Listen(int backlog) override;
    bool SetDelay(bool enabled) override;
    bool GetDelay() override;
    bool SetLinger(bool on) override;
    bool GetLinger() override;
    bool SetLingerTime(uint16_t seconds) override;
    uint16_t GetLingerTime() override;

    // Switches the descriptor's mode; the time-out stays as it is.
    bool SetBlockingMode(bool blocking);
    SocketHandle GetHandle() const { return m_handle; }

private:
    // Fails with "Socket operation on nonsocket." on a closed socket; otherwise clears the error.
    bool begin();
    // Blocking calls with a time-out wait first; false when that wait itself failed.
    bool preWait(int flags);

    SocketHandle m_handle = kInvalidSocket;
    SocketAddress m_address;
};

} // namespace avuservices
