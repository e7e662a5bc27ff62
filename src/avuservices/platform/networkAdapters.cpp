/*
 * Answers adapter queries from the system's interface list. The route query lets the kernel choose
 * a local address towards the host, then looks for the interface that carries that address.
 * Callers reach either query through the accessor, which prefers an installed source over the
 * system's; since it hands out a bare reference, a replaced source must stay alive until its last
 * caller has finished.
 */
#include "avuservices/platform/networkAdapters.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace avuservices
{
namespace
{

class SystemAdapterSource final : public NetworkAdapterSource
{
public:
    bool findRouteAdapterName(const char* host, std::string& name) override
    {
        addrinfo hints{};
        // Restricting the lookup to IPv4 is what allows the first result to be copied into a
        // sockaddr_in below.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (!host || getaddrinfo(host, "443", &hints, &found) != 0 || !found)
            return false;
        sockaddr_in target{};
        std::memcpy(&target, found->ai_addr, sizeof(target));
        freeaddrinfo(found);

        const int socketHandle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (socketHandle < 0)
            return false;
        // Connecting a datagram socket only picks the route and the local address.
        sockaddr_in local{};
        socklen_t localLength = sizeof(local);
        // The local address is read only after connect succeeds, because connecting is what
        // assigns it.
        const bool routed =
            ::connect(socketHandle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0 &&
            ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&local), &localLength) == 0;
        ::close(socketHandle);
        if (!routed)
            return false;

        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return false;
        bool matched = false;
        for (const ifaddrs* entry = list; entry && !matched; entry = entry->ifa_next)
        {
            // An interface may be listed without an address, so null is ruled out before the
            // family is read, and the family before the cast.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
                continue;
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (address->sin_addr.s_addr == local.sin_addr.s_addr)
            {
                // Copies the text, which belongs to the list freed below.
                name = entry->ifa_name;
                matched = true;
            }
        }
        freeifaddrs(list);
        return matched;
    }

    std::vector<NetworkAdapter> listAdapters() override
    {
        std::vector<NetworkAdapter> adapters;
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return adapters;
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
        {
            // An interface has a separate entry for each address family; only the AF_PACKET one
            // carries the hardware address, so IP entries are skipped.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name)
                continue;
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            NetworkAdapter adapter;
            adapter.name = entry->ifa_name;
            // An address longer than the 8-byte field gets length 0 and the adapter is still
            // listed: 6 bytes are copied whole, 20 are not copied at all.
            adapter.addressLength = link->sll_halen <= sizeof(adapter.address) ? link->sll_halen : 0;
            std::memcpy(adapter.address, link->sll_addr, adapter.addressLength);
            adapters.push_back(adapter);
        }
        freeifaddrs(list);
        return adapters;
    }
};

std::atomic<NetworkAdapterSource*> g_installedSource{nullptr};

} // namespace

NetworkAdapterSource& networkAdapterSource() noexcept
{
    // Never destroyed: a query late in shutdown still finds it.
    static SystemAdapterSource* const system = new SystemAdapterSource;
    // Read on every call, so a newly installed source takes effect at the next query.
    NetworkAdapterSource* installed = g_installedSource.load(std::memory_order_acquire);
    return installed ? *installed : *system;
}

void setNetworkAdapterSource(NetworkAdapterSource* source) noexcept
{
    g_installedSource.store(source, std::memory_order_release);
}

} // namespace avuservices
