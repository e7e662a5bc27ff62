#pragma once

// The log channels in registration order and their name ids, registered with their texts on first
// use. Constant data and look-ups: any thread may call them.

#include "nimbral/base/NameId.hpp"

namespace nimbral
{
// The log channels, in registration order.
enum LogChannelIndex : Vorn::U32
{
    LOG_BANMANAGER,
    LOG_BANDWIDTH,
    LOG_CONNECTION,
    LOG_DYNAMICTYPE,
    LOG_ERESULT,
    LOG_EVENT_IN,
    LOG_EVENT_OUT,
    LOG_EMULATOR,
    LOG_ENGINE,
    LOG_EVENTDISPATCHER,
    LOG_FILEDOWNLOAD,
    LOG_GROUP,
    LOG_HANDLER,
    LOG_HANDSHAKING,
    LOG_HEARTBEAT,
    LOG_HOSTMIGRATION,
    LOG_LANMANAGER,
    LOG_LATENCYOBJECT,
    LOG_LOGMANAGER,
    LOG_MESSAGE_IN,
    LOG_MESSAGE_OUT,
    LOG_MEMORY,
    LOG_MESSAGE,
    LOG_NETAGENT,
    LOG_NETINVOKE,
    LOG_NETOBJECT,
    LOG_NETOBJECTSERIALIZE,
    LOG_NETOBJECTSTATS,
    LOG_NETOBJECTUTILITY,
    LOG_NETTRAFFICSTATS,
    LOG_NOMGRSTATS,
    LOG_OBJECTADAPTER,
    LOG_OBJECTADAPTERREADWRITE,
    LOG_OBJECTSIMULATIONMANAGER,
    LOG_PACKER,
    LOG_PACKET,
    LOG_PEERCHANNEL,
    LOG_PEERMANAGER,
    LOG_PLUGINMANAGER,
    LOG_PUNCHCLIENT,
    LOG_PUNCHDETECT,
    LOG_PUNCHSERVER,
    LOG_PUNCHTRAVERSAL,
    LOG_QOS,
    LOG_SECUREKEY,
    LOG_SESSION,
    LOG_SIMULATIONADAPTER,
    LOG_SIMULATIONCAMERA,
    LOG_SOCKET,
    LOG_STATSPACKETS,
    LOG_STATSTRANSMISSIONHISTORY,
    LOG_STREAMMETRICS,
    LOG_STREAMPACKER,
    LOG_STREAMSIZE,
    LOG_TIMER,
    LOG_TRANSMISSIONHISTORY,
    LOG_TRYSYNC,
    LOG_VOICE,
    LOG_CHANNEL_COUNT
};

// The channel's name id, registered with its text on first use.
const NameId& LogChannel(LogChannelIndex index) noexcept;
} // namespace nimbral
