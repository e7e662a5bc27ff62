/*
 * Answers datagrams on non-blocking UDP sockets whenever the test calls one of the poll methods,
 * which read until nothing waits. The traversal server records a request, then picks its reply by
 * command; a challenge answer stores the client's address, which a later relay request looks up.
 * The detection servers build a standard answer, let the script replace it, and send it from the
 * socket the answer names. Numbers are read and written big-endian through the small helpers at
 * the top.
 */
#include "support/PunchServers.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace TestSupport
{
namespace
{
uint16_t fRead16(const uint8_t* at)
{
    return uint16_t(at[0] << 8 | at[1]);
}

void fPut16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void fPut32(std::vector<uint8_t>& out, uint32_t value)
{
    // High half first: 0x1234ABCD goes out as 12 34 AB CD.
    fPut16(out, uint16_t(value >> 16));
    fPut16(out, uint16_t(value));
}

// Four address bytes in network order, then the port big-endian.
void fPutAddress(std::vector<uint8_t>& out, const std::string& ip, uint16_t port)
{
    in_addr address{};
    inet_pton(AF_INET, ip.c_str(), &address);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address.s_addr);
    out.insert(out.end(), bytes, bytes + 4);
    fPut16(out, port);
}

} // namespace

bool tUdpSocket::fOpen(const std::string& ip, uint16_t port)
{
    // Opening again drops the earlier socket first, which the retry loop of the detection servers
    // relies on.
    fClose();
    mHandle = socket(AF_INET, SOCK_DGRAM, 0);
    if (mHandle < 0)
        return false;
    // Without this, recvfrom would wait for a datagram and the poll loops would never come to
    // their end.
    fcntl(mHandle, F_SETFL, fcntl(mHandle, F_GETFL) | O_NONBLOCK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    if (bind(mHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        fClose();
        return false;
    }
    // With port 0 the system picks the port at bind, so the real one is read back for fPort.
    socklen_t length = sizeof(address);
    getsockname(mHandle, reinterpret_cast<sockaddr*>(&address), &length);
    mIp = ip;
    mPort = ntohs(address.sin_port);
    return true;
}

void tUdpSocket::fClose()
{
    if (mHandle >= 0)
        close(mHandle);
    mHandle = -1;
}

bool tUdpSocket::fSend(const std::string& ip, uint16_t port, const std::vector<uint8_t>& bytes) const
{
    if (mHandle < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    return sendto(mHandle, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                  sizeof(address)) == ssize_t(bytes.size());
}

bool tUdpSocket::fReceive(std::vector<uint8_t>& bytes, std::string& ip, uint16_t& port) const
{
    if (mHandle < 0)
        return false;
    uint8_t buffer[4096];
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    const ssize_t count =
        recvfrom(mHandle, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&address), &length);
    // Only a negative count means that nothing was read. An empty datagram gives 0 and still
    // returns true, so a poll counts it and goes on to the next one.
    if (count < 0)
        return false;
    bytes.assign(buffer, buffer + count);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    ip = text;
    port = ntohs(address.sin_port);
    return true;
}

size_t tTraversalServer::fCount(uint16_t command) const
{
    size_t count = 0;
    for (const tReceived& received : mReceived)
        count += received.command == command;
    return count;
}

size_t tTraversalServer::fPoll()
{
    size_t count = 0;
    std::vector<uint8_t> bytes;
    std::string ip;
    uint16_t port = 0;
    while (mSocket.fReceive(bytes, ip, port))
    {
        ++count;
        fAnswer(bytes, ip, port);
    }
    return count;
}

void tTraversalServer::fReply(const std::string& ip, uint16_t port, uint16_t command, uint16_t result,
                              uint32_t signature, const std::vector<uint8_t>& guid,
                              const std::vector<uint8_t>& payload, const std::vector<uint8_t>& prefix)
{
    // The prefix stands before the header and is left out of the length field. An echo reply with
    // a six-byte address states 30, however long its prefix is.
    std::vector<uint8_t> out(prefix);
    fPut16(out, uint16_t(24 + payload.size()));
    fPut16(out, command);
    fPut16(out, result);
    fPut32(out, signature);
    out.insert(out.end(), guid.begin(), guid.end());
    out.insert(out.end(), payload.begin(), payload.end());
    mSocket.fSend(ip, port, out);
}

void tTraversalServer::fAnswer(const std::vector<uint8_t>& bytes, const std::string& ip, uint16_t port)
{
    // The header takes 24 bytes: length at 0, command at 2, result at 4, signature at 6, GUID from
    // 10 to 23. A shorter datagram is counted by fPoll but neither recorded nor answered.
    if (bytes.size() < 24)
        return;
    const uint8_t* in = bytes.data();
    const uint16_t command = fRead16(in + 2);
    const uint32_t signature = uint32_t(fRead16(in + 6)) << 16 | fRead16(in + 8);
    // Recorded before the silence check, so a test can count requests that it leaves unanswered.
    mReceived.push_back({command, fRead16(in + 4), signature, ip, port, bytes.size()});
    if (mSilent[command])
        return;
    const uint16_t result = mResults.count(command) ? mResults[command] : 0;
    const std::vector<uint8_t> serverGuid(14, 0);
    // The last eight of the GUID's fourteen bytes, the key under which mClients holds the sender.
    const std::vector<uint8_t> key(in + 16, in + 24);
    std::vector<uint8_t> payload;
    switch (command)
    {
        case 100: // LoginRequest
            if (result == 0)
                fPutAddress(payload, ip, port);
            fReply(ip, port, 101, result, result == 0 ? mSignature : 0, serverGuid, payload);
            break;
        case 102: // ChallengeRespond
        {
            uint16_t answer = result;
            // A scripted result wins over the signature check. With none set, a signature other
            // than mSignature turns the answer into 3, and the client is not stored.
            if (answer == 0 && signature != mSignature)
                answer = 3;
            // Result 1 stores the client just as 0 does. A repeated challenge answer with the same
            // key overwrites the address.
            if (answer == 0 || answer == 1)
                mClients[key] = tClient{ip, port};
            fReply(ip, port, 103, answer,
                   mChallengeResultSignatureSet ? mChallengeResultSignature : mSignature, serverGuid,
                   payload);
            break;
        }
        case 104: // Logout
            mClients.erase(key);
            fReply(ip, port, 104, result, 0, serverGuid, payload);
            break;
        case 105: // KeepAlive
            fReply(ip, port, 105, result, signature, serverGuid, payload);
            break;
        case 106: // Echo, followed by the session layer's registered bytes
        {
            // Whatever follows the 24-byte header is sent back in front of the reply; a bare
            // header gives an empty prefix.
            const std::vector<uint8_t> prefix(in + 24, in + bytes.size());
            if (result == 0)
                fPutAddress(payload, ip, port);
            fReply(ip, port, 107, result, signature, serverGuid, payload, prefix);
            break;
        }
        case 110: // RelayHolePunchRequest
        {
            if (bytes.size() < 100)
                break;
            // Eight bytes at offset 6 of the payload (24 + 6 = 30) name the wanted client, in the
            // same form as the keys of mClients.
            const std::vector<uint8_t> target(in + 30, in + 38);
            const auto found = mClients.find(target);
            // The requester hears back only on failure: the scripted result if one is set, else 2
            // for a client that is not stored. On success the request goes to the target and the
            // requester gets no reply.
            if (result != 0 || found == mClients.end())
            {
                fReply(ip, port, 110, result != 0 ? result : 2, 0, serverGuid, payload);
                break;
            }
            // The addressed client gets the request under the signature it was given at login
            // (every client gets the same one here).
            std::vector<uint8_t> forwarded(bytes);
            // Overwrites bytes 6 to 9, the signature field, high byte first: for 0x1234ABCD, i = 0
            // shifts by 24 and writes 12, i = 3 shifts by 0 and writes CD.
            for (int i = 0; i < 4; ++i)
                forwarded[6 + i] = uint8_t(mSignature >> (24 - 8 * i));
            mSocket.fSend(found->second.ip, found->second.port, forwarded);
            break;
        }
        default:
            break;
    }
}

bool tDetectionServers::fOpen(const std::string& ip1, const std::string& ip2)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (!mSockets[cServer1].fOpen(ip1, 0))
            return false;
        // The system picks server 1's port, so the one after it may be taken. The next attempt
        // then reopens server 1 at a new port and tries its neighbour.
        if (mSockets[cServer1Next].fOpen(ip1, uint16_t(mSockets[cServer1].fPort() + 1)))
            return mSockets[cServer2].fOpen(ip2, 0);
    }
    return false;
}

std::string tDetectionServers::fAddress(int socket) const
{
    return mSockets[socket].fIp() + ":" + std::to_string(mSockets[socket].fPort());
}

size_t tDetectionServers::fPoll()
{
    size_t count = 0;
    std::vector<uint8_t> bytes;
    std::string ip;
    uint16_t port = 0;
    for (int socket = 0; socket < 3; ++socket)
        while (mSockets[socket].fReceive(bytes, ip, port))
        {
            ++count;
            if (bytes.size() < 13)
                continue;
            const tRequest request{socket, fRead16(bytes.data() + 2), bytes[4], ip, port};
            mRequests.push_back(request);
            tAnswer answer;
            answer.kind = request.kind;
            // Kind 3 is answered by server 2 and kind 2 from server 1's next port, whichever
            // socket was asked; other kinds come from the socket that the request reached.
            answer.from = request.kind == 3 ? cServer2 : request.kind == 2 ? cServer1Next : socket;
            answer.reportedIp = ip;
            answer.reportedPort = port;
            // The script gets the standard answer as its own copy, and what it returns replaces
            // that answer whole, including whether to send.
            if (mScript)
                answer = mScript(request, answer);
            if (!answer.send)
                continue;
            std::vector<uint8_t> reply;
            fPut16(reply, uint16_t(answer.size));
            fPut16(reply, answer.kind);
            // Zeros fill up to byte 13, where the six address bytes start: 13 + 6 = 19, the normal
            // size.
            reply.resize(13, 0);
            fPutAddress(reply, answer.reportedIp, answer.reportedPort);
            // Another size cuts the reply or pads it with zeros, and the length field states that
            // same size. A size of 15 keeps only two of the address bytes.
            reply.resize(answer.size, 0);
            // Goes to the request's real source, even when the script reports another address
            // inside the reply.
            mSockets[answer.from].fSend(ip, port, reply);
        }
    return count;
}
} // namespace TestSupport
