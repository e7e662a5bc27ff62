/*
 * Implements `TcpSocket` as a thin layer over the socket primitives. Most operations pass through
 * `begin`, which rejects a closed socket and clears the old error; sending, receiving and
 * accepting then go through `preWait`, which applies the time-out, before the primitive works on
 * `m_handle` and reports into `m_lastError`. `m_blocking` and `m_timeout` together decide whether
 * a call waits, so the mode setters and `Close` have to keep them in step with the descriptor.
 */
#include "avuservices/websocket/tcpSocket.hpp"

namespace avuservices
{

// A result below `size` does not tell shutdown from failure; `getLastError` does. With 10 bytes
// asked for, 4 received and the peer closed, it returns 4; if the very first read fails it returns
// 0, not -1.
int SocketBase::ReceiveAll(char* buffer, uint32_t size)
{
    uint32_t total = 0;
    while (total < size)
    {
        const int n = Receive(buffer + total, static_cast<int>(size - total));
        if (n <= 0)
            break;
        total += static_cast<uint32_t>(n);
    }
    return static_cast<int>(total);
}

TcpSocket::TcpSocket()
{
    Create();
}

TcpSocket::TcpSocket(uint16_t port)
{
    // Binding after a failed `Create` would replace the real reason with `SocketNotSocket`.
    if (Create())
        Bind(port);
}

// The object owns the descriptor from here on and closes it in its destructor. `m_blocking` starts
// as true without asking the descriptor, so it is expected to be in blocking mode.
TcpSocket::TcpSocket(SocketHandle handle) : m_handle(handle)
{
    if (m_handle == kInvalidSocket)
        Create();
}

TcpSocket::~TcpSocket()
{
    Close();
}

bool TcpSocket::Create()
{
    // Closes a descriptor still held, which would otherwise leak, and resets the mode and time-out
    // for the new one.
    Close();
    return socketCreateTcp(m_handle, m_lastError);
}

void TcpSocket::Close()
{
    if (IsValid())
        socketClose(m_handle);
    m_blocking = true;
    m_timeout = -1;
    m_lastError = SocketNoError;
}

bool TcpSocket::begin()
{
    if (!IsValid())
    {
        m_lastError = SocketNotSocket;
        return false;
    }
    m_lastError = SocketNoError;
    return true;
}

bool TcpSocket::preWait(int flags)
{
    // A non-blocking socket must not wait, and with -1 the call itself may block without limit.
    // With a time-out of 100, `Select` waits up to 100 ms first.
    if (!m_blocking || m_timeout == -1)
        return true;
    return IsReady(flags);
}

bool TcpSocket::Bind(uint16_t port)
{
    return begin() && socketBind(port, m_address, m_handle, m_lastError);
}

bool TcpSocket::Connect(const char* host, uint16_t port)
{
    if (!begin())
        return false;
    // The host is looked up here. No `preWait` comes before the connect, so `m_timeout` does not
    // limit it.
    const SocketAddress target(host, port);
    return socketConnect(target, m_address, m_handle, m_lastError);
}

int TcpSocket::Send(const char* data, int count)
{
    if (!begin() || !preWait(SocketWritable))
        return -1;
    return socketSend(data, count, m_handle, m_lastError);
}

int TcpSocket::Receive(char* buffer, int size)
{
    if (!begin() || !preWait(SocketReadable))
        return -1;
    return socketReceive(buffer, size, m_handle, m_lastError);
}

bool TcpSocket::Select(bool* readable, bool* writable, bool* failed)
{
    if (!begin())
        return false;
    SocketError err = SocketNoError;
    const bool result =
        socketSelectOne(readable, writable, failed, m_handle, static_cast<uint32_t>(m_timeout), err);
    if (err != SocketNoError)
        m_lastError = err;
    return result;
}

bool TcpSocket::IsReady(int flags)
{
    bool readable = false;
    bool writable = false;
    bool failed = false;
    // Conditions missing from `flags` are passed as null and so are not asked for.
    return Select((flags & SocketReadable) ? &readable : nullptr,
                  (flags & SocketWritable) ? &writable : nullptr, (flags & SocketFailed) ? &failed : nullptr);
}

bool TcpSocket::SetReuseAddress(bool on)
{
    return begin() && socketSetReuseAddress(on, m_handle, m_lastError);
}

bool TcpSocket::GetReuseAddress()
{
    return begin() && socketGetReuseAddress(m_handle, m_lastError);
}

bool TcpSocket::SetBlocking(int timeoutMs)
{
    if (!begin())
        return false;
    if (!m_blocking)
    {
        m_blocking = true;
        if (!socketSetBlocking(true, m_handle, m_lastError))
            return false;
    }
    // Stored even when the socket was already blocking, so the call also serves to change just the
    // time-out.
    m_timeout = timeoutMs;
    return true;
}

bool TcpSocket::SetNonBlocking()
{
    if (!begin())
        return false;
    if (m_blocking)
    {
        m_blocking = false;
        if (!socketSetBlocking(false, m_handle, m_lastError))
            return false;
    }
    // With 0, `Select` on a non-blocking socket checks once and returns.
    m_timeout = 0;
    return true;
}

bool TcpSocket::SetBlockingMode(bool blocking)
{
    if (!begin())
        return false;
    if (blocking == m_blocking)
        return true;
    m_blocking = blocking;
    return socketSetBlocking(blocking, m_handle, m_lastError);
}

bool TcpSocket::SetSendBufferSize(int bytes)
{
    return begin() && socketSetSendBufferSize(bytes, m_handle, m_lastError);
}

int TcpSocket::GetSendBufferSize()
{
    return begin() ? socketGetSendBufferSize(m_handle, m_lastError) : 0;
}

bool TcpSocket::SetReceiveBufferSize(int bytes)
{
    return begin() && socketSetReceiveBufferSize(bytes, m_handle, m_lastError);
}

int TcpSocket::GetReceiveBufferSize()
{
    return begin() ? socketGetReceiveBufferSize(m_handle, m_lastError) : 0;
}

int TcpSocket::GetBytesAvailable()
{
    // -1 marks a closed socket, since 0 is a valid answer for an open one with nothing to read.
    return begin() ? socketBytesAvailable(m_handle, m_lastError) : -1;
}

bool TcpSocket::GetSocketError(int* out)
{
    m_lastError = SocketNoError;
    int value = 0;
    const bool result = socketPendingError(m_handle, value, m_lastError);
    // `out` receives the socket's pending error, while `m_lastError` tells whether the query
    // itself worked.
    if (out)
        *out = result ? value : 0;
    return result;
}

const char* TcpSocket::GetAddressText()
{
    return m_address.writeText();
}

// The caller owns the returned socket; null means failure.
TcpSocket* TcpSocket::Accept()
{
    if (!begin() || !preWait(SocketReadable))
        return nullptr;
    sockaddr_in peer{};
    SocketHandle accepted = kInvalidSocket;
    if (!socketAccept(&peer, m_handle, accepted, m_lastError))
        return nullptr;
    TcpSocket* socket = new TcpSocket(accepted);
    if (!socket)
    {
        // Without an object to own it, the accepted descriptor has to be closed here.
        socketClose(accepted);
        return nullptr;
    }
    // On an accepted socket the address and port are therefore those of the peer.
    socket->m_address.address = peer;
    return socket;
}

bool TcpSocket::Listen(int backlog)
{
    return begin() && socketListen(backlog, m_handle, m_lastError);
}

bool TcpSocket::SetDelay(bool enabled)
{
    return begin() && socketSetDelay(enabled, m_handle, m_lastError);
}

bool TcpSocket::GetDelay()
{
    // Checks `IsValid` instead of calling `begin`, so asking leaves the last error untouched; the
    // linger getters do the same.
    return IsValid() && socketGetDelay(m_handle);
}

bool TcpSocket::SetLinger(bool on)
{
    return begin() && socketSetLinger(on, m_handle, m_lastError);
}

bool TcpSocket::GetLinger()
{
    return IsValid() && socketGetLinger(m_handle);
}

bool TcpSocket::SetLingerTime(uint16_t seconds)
{
    return begin() && socketSetLingerTime(seconds, m_handle, m_lastError);
}

uint16_t TcpSocket::GetLingerTime()
{
    return IsValid() ? socketGetLingerTime(m_handle) : 0;
}

} // namespace avuservices
