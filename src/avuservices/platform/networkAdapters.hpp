#pragma once

// The network adapters of the machine as the telemetry's machine id needs them: the adapter the
// system would route through towards a host, and every adapter with its hardware address. Tests
// install a source of their own so that the choice never depends on the machine running them.

#include <cstdint>
#include <string>
#include <vector>

namespace avuservices
{

struct NetworkAdapter
{
    std::string name;
    // Hardware address; `addressLength` bytes of it are used.
    uint8_t address[8] = {};
    uint32_t addressLength = 0;
};

class NetworkAdapterSource
{
public:
    virtual ~NetworkAdapterSource() = default;
    // The name of the adapter whose address a UDP socket connected to `host` (an IPv4 name or
    // address) takes; nothing is sent. False when the host does not resolve or nothing routes.
    virtual bool findRouteAdapterName(const char* host, std::string& name) = 0;
    // Every adapter that has a hardware address, in the system's order.
    virtual std::vector<NetworkAdapter> listAdapters() = 0;
};

// The installed source (the system's when none was installed).
NetworkAdapterSource& networkAdapterSource() noexcept;
// Installs a source (not owned) in place of the system's; null restores the system's.
void setNetworkAdapterSource(NetworkAdapterSource* source) noexcept;

} // namespace avuservices
