#include "vorn/net/Socket.hpp"

#include "vorn/text/CString.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vorn
{
void Socket::Adopt(int handle) noexcept
{
    Close();
    mHandle = handle;
    mClosed = handle < 0;
}

bool Socket::Close() noexcept
{
    if (!IsOpen())
        return false;
    ::close(mHandle);
    mHandle = -1;
    mClosed = true;
    return true;
}

const char* IpAddress::ToText() noexcept
{
    in_addr address;
    address.s_addr = mAddress;
    if (!inet_ntop(AF_INET, &address, mText, sizeof(mText)))
        mText[0] = 0;
    return mText;
}

bool HostEntry::LookUp(const char* name) noexcept
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    mLookupError = getaddrinfo(name, nullptr, &hints, &found);
    if (mLookupError != 0 || !found)
    {
        mFailed = true;
        return false;
    }
    mAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    StrCopy(mHostName, found->ai_canonname ? found->ai_canonname : name, sizeof(mHostName));
    freeaddrinfo(found);
    in_addr address;
    address.s_addr = mAddress;
    inet_ntop(AF_INET, &address, mAddressText, sizeof(mAddressText));
    mFailed = false;
    return true;
}

bool HostEntry::FromText(const char* text) noexcept
{
    mFailed = true;
    mAddressText[0] = 0;
    mHostName[0] = 0;
    if (!text || !*text)
        return false;
    bool hasLetter = false;
    for (const char* at = text; *at; ++at)
        if ((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z'))
            hasLetter = true;
    if (hasLetter)
        return LookUp(text);
    in_addr address;
    // The broadcast address is refused, as the classic reader could not tell it from an error.
    if (inet_pton(AF_INET, text, &address) != 1 || address.s_addr == INADDR_NONE)
        return false;
    mAddress = address.s_addr;
    inet_ntop(AF_INET, &address, mAddressText, sizeof(mAddressText));
    mFailed = false;
    return true;
}

bool HostEntry::FromLocalHost() noexcept
{
    char name[360];
    if (gethostname(name, sizeof(name) - 1) != 0)
    {
        mFailed = true;
        return false;
    }
    name[sizeof(name) - 1] = 0;
    return LookUp(name);
}
} // namespace Vorn
