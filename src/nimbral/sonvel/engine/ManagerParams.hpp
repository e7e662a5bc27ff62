#pragma once

// The records through which the product implementation hands each manager half what it needs of
// its siblings at initialisation and start-up: other managers (plain pointers the record does not
// own), their handler ids (-1: absent) and values taken from the engine's parameters; and the
// records the game hands the product implementation and its two halves exchange. A receiving step
// refuses a null record or one of another class with Failed. The records of the peer manager and
// the stream packer are declared with them.
//
// A record holds plain pointers and handler ids it does not own and is read once, on the thread of
// the half it is given to.

#include "nimbral/events/Event.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/engine/SEngineParamInit.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class Core;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class ApplicationDescriptor;
class BanManager_Network;
class ObjectSimulationManager_Common;
class ObjectTypeRegistry_Common;
class PeerManager_Main;
class PeerManager_Network;
class ProductSonvelImpl_Main;
class StreamElementFactory;
class StreamPacker_Common;
class StreamPacker_Main;
class SecureKeyManager_Network;
class StreamPacker_Network;
namespace stats
{
class StatsManager;
}
namespace session
{
class SessionManager_Common;
class SessionManager_Network;
class SessionTimeManager_Common;
class SessionTimeManager_Main;
class SessionTimeManager_Network;
} // namespace session

// A record whose only field is one handler id.
#define NIMBRAL_HANDLER_RECORD(Class, TypeName, Field)                                                       \
    class Class : public ActorParam                                                                          \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, TypeName, ActorParam)                                                    \
        explicit Class(S32 value = -1) noexcept : Field(value) {}                                            \
        S32 Field;                                                                                           \
    };

// Main thread.
class ObjectSimulationManagerMainInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectSimulationManagerMainInitParams,
                         "nimbral::sonvel::ObjectSimulationManagerMainInitParams", ActorParam)
    ObjectTypeRegistry_Common* registry = nullptr;
    ObjectSimulationManager_Common* common = nullptr;
};

namespace latency
{
class LatencyManagerMainInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(LatencyManagerMainInitParams,
                         "nimbral::sonvel::latency::LatencyManagerMainInitParams", ActorParam)
    Core* core = nullptr;
};

class LatencyManagerMainStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(LatencyManagerMainStartupParams,
                         "nimbral::sonvel::latency::LatencyManagerMainStartupParams", ActorParam)
    session::SessionTimeManager_Main* sessionTime = nullptr;
    PeerManager_Main* peerManager = nullptr;
};
} // namespace latency

NIMBRAL_HANDLER_RECORD(ChatterManagerMainInitParams, "nimbral::sonvel::ChatterManagerMainInitParams", value)
NIMBRAL_HANDLER_RECORD(ChatterManagerMainStartupParams, "nimbral::sonvel::ChatterManagerMainStartupParams",
                       value)

class ObjectTypeRegistryStartUpParam : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectTypeRegistryStartUpParam, "nimbral::sonvel::ObjectTypeRegistryStartUpParam",
                         ActorParam)
    void* engine = nullptr;
    // The message factory entries are checked against (null: the current one).
    ObjectFactory* factory = nullptr;
};

NIMBRAL_HANDLER_RECORD(ObjectSimulationManagerCommonStartupParams,
                       "nimbral::sonvel::ObjectSimulationManagerCommonStartupParams",
                       simulationNetworkHandler)
NIMBRAL_HANDLER_RECORD(ObjectSimulationManagerMainStartupParams,
                       "nimbral::sonvel::ObjectSimulationManagerMainStartupParams", simulationNetworkHandler)
NIMBRAL_HANDLER_RECORD(LanManagerMainStartupParams, "nimbral::sonvel::LanManagerMainStartupParams",
                       lanNetworkHandler)

namespace session
{
NIMBRAL_HANDLER_RECORD(SessionManagerCommonStartupParams,
                       "nimbral::sonvel::session::SessionManagerCommonStartupParams", playerNetworkHandler)

class SessionManagerMainStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionManagerMainStartupParams,
                         "nimbral::sonvel::session::SessionManagerMainStartupParams", ActorParam)
    S32 sessionNetworkHandler = -1;
    SessionManager_Common* common = nullptr;
    PeerManager_Main* peerManager = nullptr;
};

class SessionTimeManagerMainStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTimeManagerMainStartupParams,
                         "nimbral::sonvel::session::SessionTimeManagerMainStartupParams", ActorParam)
    SessionTimeManager_Common* common = nullptr;
};

// Network thread.
class SessionManagerNetStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionManagerNetStartupParams,
                         "nimbral::sonvel::session::SessionManagerNetStartupParams", ActorParam)
    SessionManager_Common* common = nullptr;
    S32 sessionMainHandler = -1;
    S32 streamPackerMainHandler = -1;
    // -1 while LAN discovery is off.
    S32 lanNetworkHandler = -1;
    S32 chatterHandler = -1;
    S32 playerNetworkHandler = -1;
    PeerManager_Network* peerManager = nullptr;
    SessionTimeManager_Network* sessionTime = nullptr;
    const engine::SEngineParamStartUp* engineParameters = nullptr;
    ObjectTypeRegistry_Common* registry = nullptr;
    stats::StatsManager* statistics = nullptr;
};

class SessionTimeManagerNetStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTimeManagerNetStartupParams,
                         "nimbral::sonvel::session::SessionTimeManagerNetStartupParams", ActorParam)
    SessionTimeManager_Common* common = nullptr;
    S32 sessionTimeMainHandler = -1;
    PeerManager_Network* peerManager = nullptr;
    SessionManager_Network* sessionManager = nullptr;
};

// Not an actor record: an event carrying four values of the session manager's start-up; its clone
// keeps them and asks for no result.
class SessionManagerStartupParam : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionManagerStartupParam, "nimbral::sonvel::session::SessionManagerStartupParam",
                         nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneWithoutRouting(*this); }
    S32 values[4] = {-1, -1, -1, -1};
};
} // namespace session

class LanManagerNetInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(LanManagerNetInitParams, "nimbral::sonvel::LanManagerNetInitParams", ActorParam)
    engine::SEngineParamInit settings;
};

class ObjectSimulationManagerNetInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectSimulationManagerNetInitParams,
                         "nimbral::sonvel::ObjectSimulationManagerNetInitParams", ActorParam)
};

class ObjectSimulationManagerNetStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectSimulationManagerNetStartupParams,
                         "nimbral::sonvel::ObjectSimulationManagerNetStartupParams", ActorParam)
    const engine::SEngineParamStartUp* engineParameters = nullptr;
    ObjectSimulationManager_Common* common = nullptr;
    stats::StatsManager* statistics = nullptr;
    StreamPacker_Network* streamPacker = nullptr;
    session::SessionTimeManager_Network* sessionTime = nullptr;
};

namespace internal
{
class SecureKeyManagerNetStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(SecureKeyManagerNetStartupParams,
                         "nimbral::sonvel::internal::SecureKeyManagerNetStartupParams", ActorParam)
    const engine::SEngineParamStartUp* engineParameters = nullptr;
};
} // namespace internal

namespace group
{
// Instead of the session and player managers in group mode; owns its copy of the list.
class GroupManagerStartUpParam : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(GroupManagerStartUpParam, "nimbral::sonvel::group::GroupManagerStartUpParam",
                         ActorParam)
    PeerManager_Network* peerManager = nullptr;
    session::SessionTimeManager_Network* sessionTime = nullptr;
    S32 streamPackerMainHandler = -1;
    // -1 while LAN discovery is off.
    S32 lanNetworkHandler = -1;
    S32 chatterHandler = -1;
    Vorn::Vector<S32> list;
    stats::StatsManager* statistics = nullptr;
    // Sent with every group request and answer.
    Vorn::Vector<U8> localGuid;
};
} // namespace group

class LanManagerNetStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(LanManagerNetStartupParams, "nimbral::sonvel::LanManagerNetStartupParams",
                         ActorParam)
    SecureKeyManager_Network* secureKeys = nullptr;
    PeerManager_Network* peerManager = nullptr;
    void* coreMember = nullptr;
    const engine::SEngineParamStartUp* engineParameters = nullptr;
    const ApplicationDescriptor* applicationDescriptor = nullptr;
    // The engine's factory, which makes the objects read from LAN datagrams.
    ObjectFactory* factory = nullptr;
};

// The product implementation: what the game's creation and start-up entries hand its main half, and
// what the main half hands the network half.
class ProductSonvelImplMainInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductSonvelImplMainInitParams, "nimbral::sonvel::ProductSonvelImplMainInitParams",
                         ActorParam)
    void* value = nullptr;
};

// Holds its own copies: the engine's parameters, and the application descriptor made by type.
class ProductSonvelImplMainStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductSonvelImplMainStartupParams,
                         "nimbral::sonvel::ProductSonvelImplMainStartupParams", ActorParam)
    engine::SEngineParamStartUp engineParameters;
    OwnedDataContainer applicationDescriptor;
};

class ProductSonvelImplNetworkInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductSonvelImplNetworkInitParams,
                         "nimbral::sonvel::ProductSonvelImplNetworkInitParams", ActorParam)
    engine::SEngineParamInit settings;
    // The main half's factory of the classes that cross threads and the wire.
    ObjectFactory* factory = nullptr;
    ObjectTypeRegistry_Common* registry = nullptr;
    ObjectSimulationManager_Common* simulation = nullptr;
    StreamPacker_Common* streamPacker = nullptr;
    session::SessionManager_Common* session = nullptr;
    session::SessionTimeManager_Common* sessionTime = nullptr;
};

// Filled by the network half's initialisation: in session mode the session and player managers'
// ids are set and the group manager's stays -1, in group mode the other way round.
class ProductSonvelImplNetworkInitResult : public ActorResult
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductSonvelImplNetworkInitResult,
                         "nimbral::sonvel::ProductSonvelImplNetworkInitResult", ActorResult)
    PeerManager_Network* peerManager = nullptr;
    S32 peerManagerHandler = -1;
    StreamPacker_Network* streamPacker = nullptr;
    S32 simulationHandler = -1;
    S32 lanHandler = -1;
    S32 sessionHandler = -1;
    S32 playerHandler = -1;
    S32 groupHandler = -1;
    S32 banHandler = -1;
    S32 statisticsHandler = -1;
    S32 sessionTimeHandler = -1;
};

class ProductSonvelImplNetworkStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductSonvelImplNetworkStartupParams,
                         "nimbral::sonvel::ProductSonvelImplNetworkStartupParams", ActorParam)
    const engine::SEngineParamStartUp* engineParameters = nullptr;
    const ApplicationDescriptor* applicationDescriptor = nullptr;
    S32 streamPackerMainHandler = -1;
    // -1 in group mode.
    S32 sessionMainHandler = -1;
    S32 sessionTimeMainHandler = -1;
    // -1 while voice is off.
    S32 chatterHandler = -1;
    S32 peerManagerMainHandler = -1;
    S32 value = -1;
    ProductSonvelImpl_Main* main = nullptr;
    session::SessionTimeManager_Main* sessionTime = nullptr;
    StreamPacker_Main* streamPacker = nullptr;
    // Where the stream packer's per-session elements come from (null: no such managers).
    StreamElementFactory* elements = nullptr;
    // The "Message" and "MessageDeliveryEntry" block pools of the main half.
    void* messagePool = nullptr;
    void* deliveryEntryPool = nullptr;
};

class ProductSonvelImplNetworkStartupResult : public ActorResult
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductSonvelImplNetworkStartupResult,
                         "nimbral::sonvel::ProductSonvelImplNetworkStartupResult", ActorResult)
};

#undef NIMBRAL_HANDLER_RECORD

// True when the record is there and of class T; the receiving steps answer Failed otherwise.
template <class T, class Record>
bool IsRecordOf(const Record* record) noexcept
{
    return record && IsA<T>(*record);
}
} // namespace nimbral::sonvel
