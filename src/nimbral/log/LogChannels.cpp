/*
 * Turns a channel index into a name id that log statements and outputs can share. LogChannel reads
 * a table that Channels builds on the first call, and that build registers the channel texts in
 * the sequence of kRegistrationOrder. Two orders are therefore in play: the enum's order, which
 * indexes the texts and the ids, and the registration order, which decides only when each text
 * reaches NameId.
 */
#include "nimbral/log/LogChannels.hpp"

#include "nimbral/base/Crc.hpp"

#include <new>

namespace nimbral
{
namespace
{
// Indexed by LogChannelIndex, so a text must stand at its enumerator's place: LOG_EVENT_IN is 5
// and picks "[[E_IN ]]". A list one entry short still compiles and leaves a null text at the end.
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

// The order in which the channels are registered with the name registry.
const LogChannelIndex kRegistrationOrder[LOG_CHANNEL_COUNT] = {
    LOG_ERESULT,
    LOG_NETOBJECT,
    LOG_NETOBJECTSERIALIZE,
    LOG_PACKER,
    LOG_CONNECTION,
    LOG_HANDSHAKING,
    LOG_NETAGENT,
    LOG_STREAMSIZE,
    LOG_SOCKET,
    LOG_NOMGRSTATS,
    LOG_NETTRAFFICSTATS,
    LOG_NETOBJECTSTATS,
    LOG_NETOBJECTUTILITY,
    LOG_VOICE,
    LOG_FILEDOWNLOAD,
    LOG_BANDWIDTH,
    LOG_EMULATOR,
    LOG_PEERMANAGER,
    LOG_LOGMANAGER,
    LOG_SECUREKEY,
    LOG_BANMANAGER,
    LOG_OBJECTSIMULATIONMANAGER,
    LOG_TIMER,
    LOG_STREAMPACKER,
    LOG_PLUGINMANAGER,
    LOG_EVENTDISPATCHER,
    LOG_PACKET,
    LOG_LANMANAGER,
    LOG_ENGINE,
    LOG_HEARTBEAT,
    LOG_OBJECTADAPTER,
    LOG_OBJECTADAPTERREADWRITE,
    LOG_SIMULATIONADAPTER,
    LOG_PEERCHANNEL,
    LOG_SIMULATIONCAMERA,
    LOG_NETINVOKE,
    LOG_MEMORY,
    LOG_DYNAMICTYPE,
    LOG_QOS,
    LOG_LATENCYOBJECT,
    LOG_STREAMMETRICS,
    LOG_HANDLER,
    LOG_MESSAGE,
    LOG_TRYSYNC,
    LOG_SESSION,
    LOG_HOSTMIGRATION,
    LOG_GROUP,
    LOG_PUNCHCLIENT,
    LOG_PUNCHDETECT,
    LOG_PUNCHTRAVERSAL,
    LOG_PUNCHSERVER,
    LOG_TRANSMISSIONHISTORY,
    LOG_STATSTRANSMISSIONHISTORY,
    LOG_STATSPACKETS,
    LOG_EVENT_IN,
    LOG_EVENT_OUT,
    LOG_MESSAGE_IN,
    LOG_MESSAGE_OUT,
};

// Every channel's id and registered text, built once; never destroyed.
struct ChannelTable
{
    NameId ids[LOG_CHANNEL_COUNT];
};

// The local static's initialiser runs once even when several threads make the first call together;
// the others wait until the table is filled, and later calls only read it.
const ChannelTable& Channels() noexcept
{
    // Raw aligned storage registers no destructor, so the ids stay usable while other static
    // objects are torn down at exit.
    alignas(ChannelTable) static unsigned char storage[sizeof(ChannelTable)];
    static const ChannelTable* table = []
    {
        auto* t = new (storage) ChannelTable();
        for (const LogChannelIndex channel : kRegistrationOrder)
            t->ids[channel] = NameId(kChannelNames[channel], false, false);
        return t;
    }();
    return *table;
}
} // namespace

// The index must be below LOG_CHANNEL_COUNT. The reference stays valid for the life of the
// process, so a record may point at it.
const NameId& LogChannel(LogChannelIndex index) noexcept
{
    return Channels().ids[index];
}
} // namespace nimbral
