#include "nimbral/sonvel/RegistryEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::registry::inEvent
{
namespace
{
void FillEntry(EntryEvent& request, const NameId& protocolId, const char* kind, const NameId& entryId,
               const NameId& messageTypeId, const char* transport, bool sessionTime) noexcept
{
    request.protocolId = protocolId;
    request.kind = kind ? kind : "";
    request.entryId = entryId;
    request.messageTypeId = messageTypeId;
    request.transport = transport ? transport : "";
    request.sessionTime = sessionTime;
}
} // namespace

EResult PostAddObjectGroupType(const NameId& groupTypeId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddObjectGroupType request;
    request.groupTypeId = groupTypeId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddObjectType(const NameId& typeId, const NameId& descriptorTypeId, bool simulated,
                          S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddObjectType request;
    request.typeId = typeId;
    request.descriptorTypeId = descriptorTypeId;
    request.flag = simulated;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddObjectProtocolEntry(const NameId& typeId, const char* kind, const NameId& entryId,
                                   const NameId& messageTypeId, const char* transport, bool sessionTime,
                                   S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddObjectProtocolEntry request;
    FillEntry(request, typeId, kind, entryId, messageTypeId, transport, sessionTime);
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddObjectMementoEntry(const NameId& typeId, const NameId& entryId, const NameId& mementoTypeId,
                                  const char* transport, S32 first, S32 second, S32 third, bool sessionTime,
                                  S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddObjectMementoEntry request;
    FillEntry(request, typeId, nullptr, entryId, mementoTypeId, transport, sessionTime);
    request.parameters[0] = first;
    request.parameters[1] = second;
    request.parameters[2] = third;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddObjectMementoOperatorToEntry(const NameId& typeId, const NameId& entryId,
                                            const NameId& operatorId, S32 resultHandlerRefId,
                                            U64 userValue) noexcept
{
    AddObjectMementoOperatorToEntry request;
    request.typeId = typeId;
    request.entryId = entryId;
    request.operatorId = operatorId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddPeerChannelType(const NameId& channelTypeId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddPeerChannelType request;
    request.channelTypeId = channelTypeId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddPeerChannelProtocolEntry(const NameId& channelTypeId, const char* kind, const NameId& entryId,
                                        const NameId& messageTypeId, const char* transport, bool sessionTime,
                                        S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddPeerChannelProtocolEntry request;
    FillEntry(request, channelTypeId, kind, entryId, messageTypeId, transport, sessionTime);
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddSimulationCameraShape(const SimulationCameraShapeRecord& shape, S32 resultHandlerRefId,
                                     U64 userValue) noexcept
{
    AddSimulationCameraShape request;
    request.shape = shape;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::registry::inEvent
