#pragma once

// Least-form stand-ins of the NAT-punch client's servers, for the tests that run the client
// against real sockets: a traversal server (login with a challenge, keep-alives, logout, echo of
// the address it saw, relay of hole-punch requests) and the two detection servers. Both are polled
// by the test on its own thread; every answer can be scripted per test. They speak the wire forms
// byte by byte, independently of the client's code.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace TestSupport
{
// A non-blocking IPv4 UDP socket.
class tUdpSocket
{
public:
    tUdpSocket() = default;
    ~tUdpSocket() { fClose(); }
    tUdpSocket(const tUdpSocket&) = delete;
    tUdpSocket& operator=(const tUdpSocket&) = delete;

    // Port 0 takes any free port; false when the socket cannot be bound.
    bool fOpen(const std::string& ip, uint16_t port);
    void fClose();
    bool fIsOpen() const noexcept { return mHandle >= 0; }
    bool fSend(const std::string& ip, uint16_t port, const std::vector<uint8_t>& bytes) const;
    // One waiting datagram, false when none is waiting.
    bool fReceive(std::vector<uint8_t>& bytes, std::string& ip, uint16_t& port) const;
    const std::string& fIp() const noexcept { return mIp; }
    uint16_t fPort() const noexcept { return mPort; }

private:
    int mHandle = -1;
    std::string mIp;
    uint16_t mPort = 0;
};

// The traversal server. Logged-in clients are kept by the last eight bytes of their GUID (local
// port, public address and port).
class tTraversalServer
{
public:
    struct tReceived
    {
        uint16_t command;
        uint16_t result;
        uint32_t signature;
        std::string ip;
        uint16_t port;
        size_t size;
    };

    bool fOpen(const std::string& ip, uint16_t port = 0) { return mSocket.fOpen(ip, port); }
    void fClose() { mSocket.fClose(); }
    // Answers every datagram that has arrived; returns how many there were.
    size_t fPoll();
    const std::string& fIp() const noexcept { return mSocket.fIp(); }
    uint16_t fPort() const noexcept { return mSocket.fPort(); }

    // The signature the challenge carries (0 makes the challenge carry none).
    uint32_t mSignature = 0x1234ABCDu;
    // Commands whose answers carry this result code instead of 0 (1 to 4 on demand).
    std::map<uint16_t, uint16_t> mResults;
    // Commands that get no answer at all.
    std::map<uint16_t, bool> mSilent;
    // "ChallengeResult" answers carry this signature when set (a lying server).
    bool mChallengeResultSignatureSet = false;
    uint32_t mChallengeResultSignature = 0;
    std::vector<tReceived> mReceived;
    size_t fCount(uint16_t command) const;
    size_t fLoggedIn() const noexcept { return mClients.size(); }

private:
    struct tClient
    {
        std::string ip;
        uint16_t port;
    };
    void fAnswer(const std::vector<uint8_t>& bytes, const std::string& ip, uint16_t port);
    void fReply(const std::string& ip, uint16_t port, uint16_t command, uint16_t result, uint32_t signature,
                const std::vector<uint8_t>& guid, const std::vector<uint8_t>& payload,
                const std::vector<uint8_t>& prefix = {});

    tUdpSocket mSocket;
    std::map<std::vector<uint8_t>, tClient> mClients;
};

// The two detection servers: server 1 listens at its port and the next one, server 2 at one port.
// Each request is answered as its script says; by default "Reply" from the socket it reached,
// "ReplyNextServer" from server 2 and "ReplyNextPort" from server 1's next port, each with the
// address the request came from.
class tDetectionServers
{
public:
    enum eSocket
    {
        cServer1 = 0,
        cServer1Next = 1,
        cServer2 = 2,
    };
    struct tRequest
    {
        int socket;
        uint16_t kind;
        uint8_t counter;
        std::string ip;
        uint16_t port;
    };
    struct tAnswer
    {
        bool send = true;
        int from = cServer1;
        uint16_t kind = 1;
        std::string reportedIp;
        uint16_t reportedPort = 0;
        // The reply's size (19 normally; shorter or longer ones for hostile cases).
        size_t size = 19;
    };
    using tScript = std::function<tAnswer(const tRequest&, tAnswer standard)>;

    bool fOpen(const std::string& ip1, const std::string& ip2);
    size_t fPoll();
    std::string fAddress(int socket) const;
    const std::string& fIp(int socket) const noexcept { return mSockets[socket].fIp(); }
    uint16_t fPort(int socket) const noexcept { return mSockets[socket].fPort(); }

    tScript mScript;
    std::vector<tRequest> mRequests;

private:
    tUdpSocket mSockets[3];
};
} // namespace TestSupport
