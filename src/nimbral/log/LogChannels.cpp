#include "nimbral/log/LogChannels.hpp"

#include "nimbral/base/Crc.hpp"

#include <new>

namespace nimbral
{
namespace
{
const char* const kChannelNames[LOG_CHANNEL_COUNT] = {
    "banmanager",
    "bandwidth",
    "connection",
    "dynamictype",
    "eresult",
    "[[E_IN ]]",
    "[[E_OUT]]",
    "emulator",
    "engine",
    "eventdispatcher",
    "filedownload",
    "group",
    "handler",
    "handshaking",
    "heartbeat",
    "hostmigration",
    "lanmanager",
    "latencyobject",
    "logmanager",
    "[[M_IN ]]",
    "[[M_OUT]]",
    "memory",
    "message",
    "netagent",
    "netinvoke",
    "netobject",
    "netobjectserialize",
    "netobjectstats",
    "NetObjectUtility",
    "nettrafficstats",
    "nomgrstats",
    "objectadapter",
    "objectadapterreadwrite",
    "objectsimulationmanager",
    "packer",
    "packet",
    "peerchannel",
    "peermanager",
    "pluginmanager",
    "punchclient",
    "punchdetect",
    "punchserver",
    "punchtraversal",
    "qos",
    "securekey",
    "session",
    "simulationadapter",
    "simulationcamera",
    "socket",
    "statspackets",
    "statstransmissionhistory",
    "streammetrics",
    "streampacker",
    "streamsize",
    "timer",
    "transmissionhistory",
    "trysync",
    "voice",
};

// Every channel's id and registered text, built once; never destroyed.
struct ChannelTable
{
    NameId ids[LOG_CHANNEL_COUNT];
};

const ChannelTable& Channels() noexcept
{
    alignas(ChannelTable) static unsigned char storage[sizeof(ChannelTable)];
    static const ChannelTable* table = []
    {
        auto* t = new (storage) ChannelTable();
        for (Vorn::U32 i = 0; i < LOG_CHANNEL_COUNT; ++i)
            t->ids[i] = NameId(kChannelNames[i], false, false);
        return t;
    }();
    return *table;
}
} // namespace

const NameId& LogChannel(LogChannelIndex index) noexcept
{
    return Channels().ids[index];
}
} // namespace nimbral
