#include "avuservices/services/machineId.hpp"

#include "avuservices/platform/networkAdapters.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::text;

NetworkAdapter adapter(const char* name, std::initializer_list<uint8_t> bytes)
{
    NetworkAdapter made;
    made.name = name;
    for (uint8_t byte : bytes)
        made.address[made.addressLength++] = byte;
    return made;
}

// Adapters as a test machine shows them; `route` names the adapter towards the host, "" none.
class InjectedAdapters final : public NetworkAdapterSource
{
public:
    InjectedAdapters(std::string route, std::vector<NetworkAdapter> adapters)
        : m_route(std::move(route)), m_adapters(std::move(adapters))
    {
        setNetworkAdapterSource(this);
    }
    ~InjectedAdapters() override { setNetworkAdapterSource(nullptr); }

    bool findRouteAdapterName(const char* host, std::string& name) override
    {
        m_host = host;
        name = m_route;
        return !m_route.empty();
    }
    std::vector<NetworkAdapter> listAdapters() override { return m_adapters; }

    std::string m_host;

private:
    std::string m_route;
    std::vector<NetworkAdapter> m_adapters;
};

TEST(MachineId, RouteAdapterThenFirstUsableAdapter)
{
    LibraryScope library;
    const NetworkAdapter loopback = adapter("lo", {0, 0, 0, 0, 0, 0});
    const NetworkAdapter vmware = adapter("vm0", {0x00, 0x50, 0x56, 0xAA, 0xBB, 0xCC});
    const NetworkAdapter local = adapter("dock0", {0x02, 0x42, 0xAC, 0x11, 0x00, 0x02});
    const NetworkAdapter multicast = adapter("m0", {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01});
    const NetworkAdapter wired = adapter("eth0", {0x3C, 0x7C, 0x3F, 0x0A, 0xB1, 0xE2});
    const NetworkAdapter wifi = adapter("wlan0", {0xF4, 0x8C, 0x50, 0x12, 0x34, 0x56});
    const NetworkAdapter shortAddress = adapter("tun0", {0x3C, 0x7C});
    struct Case
    {
        const char* route;
        std::vector<NetworkAdapter> adapters;
        const char* id;
    };
    const Case cases[] = {
        {"wlan0", {vmware, wired, wifi}, "f48c50123456"},
        // The route's adapter gives no address: the first usable one of the list.
        {"tun0", {shortAddress, vmware, local, multicast, loopback, wired, wifi}, "3c7c3f0ab1e2"},
        {"lo", {loopback, wifi}, "f48c50123456"},
        {"", {vmware, wired}, "3c7c3f0ab1e2"},
        {"gone0", {wifi}, "f48c50123456"},
        {"", {vmware, local, multicast}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.route);
        library.lines().clear();
        InjectedAdapters machine(c.route, c.adapters);
        EXPECT_EQ(text(getMachineId("https://events.example.net/v2/events")), c.id);
        EXPECT_EQ(machine.m_host, "events.example.net");
        EXPECT_EQ(library.lines().contains("Unable to get MachineId"), std::string(c.id).empty());
    }
}

TEST(MachineId, TheSystemsAdaptersGiveAWellFormedId)
{
    LibraryScope library;
    // Nothing is sent: the route is only looked up. The id is 12 lower-case digits or empty.
    const std::string id = text(getMachineId("https://127.0.0.1/"));
    EXPECT_TRUE(id.empty() || id.size() == 12u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
}

} // namespace
} // namespace avuservices
