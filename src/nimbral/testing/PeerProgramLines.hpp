#pragma once

// The line protocol of the peer programs that tests run as processes (nimbral_peer,
// nimbral_public_peer): whole lines written and flushed at once (from any thread), bytes in
// hexadecimal, addresses and peers as the commands name them, and the loop that takes commands
// from standard input between the engine's updates.
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace nimbral::Testing
{
// One write a line, so that lines of several threads never mix.
inline void PrintLine(const std::string& line)
{
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

// The text on one line: line breaks become blanks.
inline std::string OneLine(const char* text)
{
    std::string line = text ? text : "";
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

// Bytes in upper-case hexadecimal, two digits each.
inline std::string Hex(const U8* bytes, U32 count)
{
    std::string text;
    for (U32 i = 0; i < count; ++i)
    {
        text += "0123456789ABCDEF"[bytes[i] >> 4];
        text += "0123456789ABCDEF"[bytes[i] & 15];
    }
    return text;
}

// Two hexadecimal digits a byte; false (the bytes cleared) for an odd count or another character.
inline bool ParseHex(const std::string& text, std::vector<U8>& bytes)
{
    bytes.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        if (!end || *end != '\0')
        {
            bytes.clear();
            return false;
        }
        bytes.push_back(U8(value));
    }
    return true;
}

// "<ip>:<port>" as an address; false when it does not read.
inline bool ParseAddress(const std::string& address, IpAddress& ip)
{
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos)
        return false;
    const unsigned long port = std::strtoul(address.c_str() + colon + 1, nullptr, 10);
    if (port == 0 || port > 0xFFFF)
        return false;
    ip.SetAddressText(address.substr(0, colon).c_str(), U16(port));
    return true;
}

// "<ip>:<port>" and a guid byte as a peer descriptor, the byte followed by "/<punch GUID>" for a
// peer found through NAT traversal; false when either does not read.
inline bool ParsePeer(const std::string& address, const std::string& guid, sonvel::PeerDescriptor& peer)
{
    IpAddress ip;
    const size_t slash = guid.find('/');
    const unsigned long id = std::strtoul(guid.substr(0, slash).c_str(), nullptr, 10);
    if (!ParseAddress(address, ip) || id > 0xFF)
        return false;
    const U8 guidByte = U8(id);
    peer.address.Set(ip);
    peer.peerGuid.Set(&guidByte, 1);
    if (slash != std::string::npos)
        peer.punchGuid.Set(guid.substr(slash + 1).c_str());
    return true;
}

// The options every peer program takes: its address and GUID byte, its log level and the engine's
// time-outs (0: the engine's own).
struct PeerProgramOptions
{
    explicit PeerProgramOptions(S32 defaultLogLevel) noexcept : logLevel(defaultLogLevel) {}

    // Takes the option and its value when it is one of these.
    bool Take(const std::string& option, const char* value) noexcept
    {
        const U32 number = U32(std::strtoul(value, nullptr, 10));
        if (option == "--address")
            address = value;
        else if (option == "--guid")
            guid = std::atoi(value);
        else if (option == "--log-level")
            logLevel = std::atoi(value);
        else if (option == "--silence-ms")
            silenceMs = number;
        else if (option == "--death-row-ms")
            deathRowMs = number;
        else if (option == "--migration-ms")
            migrationMs = number;
        else if (option == "--rejoin-ms")
            rejoinMs = number;
        else
            return false;
        return true;
    }
    // False without an address or with a value out of range; the GUID byte is the address's last
    // number unless one was given.
    bool Complete() noexcept
    {
        if (address.empty() || guid > 255 || logLevel < 0 || logLevel > 4)
            return false;
        if (guid < 0)
            guid = std::atoi(address.c_str() + address.rfind('.') + 1);
        return true;
    }
    U8 GetGuid() const noexcept { return U8(guid); }
    // The engine bound to the address (any port) under the GUID byte, with the time-outs given.
    void Apply(sonvel::engine::SEngineParamStartUp& parameters) const noexcept
    {
        std::strncpy(parameters.bindAddress, address.c_str(), sizeof(parameters.bindAddress) - 1);
        parameters.useBindAddress = true;
        parameters.localPort = 0;
        parameters.key[0] = GetGuid();
        parameters.keyLength = 1;
        if (silenceMs)
            parameters.peerConnectedTimeoutMs = silenceMs;
        if (deathRowMs)
            parameters.deathRowDurationMs = deathRowMs;
        if (migrationMs)
            parameters.sessionHostMigrationTimeoutMs = migrationMs;
        if (rejoinMs)
            parameters.sessionRejoinTimeoutMs = rejoinMs;
    }
    // The usage text of these options.
    static constexpr const char* USAGE =
        "--address <ip> [--guid <0-255>] [--log-level <0-4>] [--silence-ms <ms>] "
        "[--death-row-ms <ms>] [--migration-ms <ms>] [--rejoin-ms <ms>]";

    std::string address;
    int guid = -1;
    S32 logLevel;
    U32 silenceMs = 0;
    U32 deathRowMs = 0;
    U32 migrationMs = 0;
    U32 rejoinMs = 0;
};

// Runs each command line read from standard input, and the pump between reads (waiting for input
// up to the milliseconds given), until a command answers false (quit) or the input ends.
template <class Run, class Pump>
void RunCommandLines(Run run, Pump pump, int waitMs)
{
    std::string pending;
    bool running = true;
    while (running)
    {
        pollfd input{0, POLLIN, 0};
        if (::poll(&input, 1, waitMs) == 1)
        {
            char buffer[512];
            const ssize_t got = ::read(0, buffer, sizeof(buffer));
            if (got <= 0)
                running = false;
            else
                pending.append(buffer, size_t(got));
        }
        size_t end;
        while (running && (end = pending.find('\n')) != std::string::npos)
        {
            running = run(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        pump();
    }
}
} // namespace nimbral::Testing
