#include "avuservices/services/machineId.hpp"

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/networkAdapters.hpp"

#include <string>
#include <vector>

namespace avuservices
{
namespace
{

String formatAddress(const uint8_t* address)
{
    return String::formatText("%02x%02x%02x%02x%02x%02x", address[0], address[1], address[2], address[3],
                              address[4], address[5]);
}

// Loopback and some tunnels show an all-zero address: no hardware behind it.
bool isZeroAddress(const uint8_t* address) noexcept
{
    for (uint32_t index = 0; index < 6; ++index)
        if (address[index] != 0)
            return false;
    return true;
}

String idOfRouteAdapter(NetworkAdapterSource& source, const String& eventsUrl)
{
    const URLInfo url(eventsUrl);
    std::string name;
    if (!source.findRouteAdapterName(url.host.getUtf8(), name))
    {
        AVU_LOG(Debug, Event, "Unable to retrieve best interface for address" << eventsUrl);
        return String();
    }
    for (const NetworkAdapter& adapter : source.listAdapters())
    {
        if (adapter.name != name)
            continue;
        if (adapter.addressLength == 6 && !isZeroAddress(adapter.address))
            return formatAddress(adapter.address);
        AVU_LOG(Debug, Event, "Interface's MAC address is empty");
        return String();
    }
    AVU_LOG(Debug, Event, "Unable to get interface Entry");
    return String();
}

} // namespace

bool isUsableMacAddress(const uint8_t* address, uint32_t length) noexcept
{
    if (!address || length != 6 || (address[0] & 0x03) != 0 || isZeroAddress(address))
        return false;
    static const uint8_t kVirtualMachinePrefixes[][3] = {
        {0x00, 0x50, 0x56}, {0x00, 0x05, 0x69}, {0x00, 0x0C, 0x29}, {0x00, 0x1C, 0x14},
        {0x00, 0x03, 0xFF}, {0x00, 0x0F, 0x4B}, {0x00, 0x16, 0x3E}};
    for (const uint8_t* prefix : kVirtualMachinePrefixes)
        if (address[0] == prefix[0] && address[1] == prefix[1] && address[2] == prefix[2])
            return false;
    return true;
}

String getMachineId(const String& eventsUrl)
{
    NetworkAdapterSource& source = networkAdapterSource();
    String id = idOfRouteAdapter(source, eventsUrl);
    if (id.isEmpty())
    {
        AVU_LOG(Info, Event, "Unable to get MAC address from interface. Trying the list of adapters");
        for (const NetworkAdapter& adapter : source.listAdapters())
            if (isUsableMacAddress(adapter.address, adapter.addressLength))
            {
                id = formatAddress(adapter.address);
                break;
            }
    }
    if (id.isEmpty())
        AVU_LOG(Error, Event, "Unable to get MachineId");
    return id;
}

} // namespace avuservices
