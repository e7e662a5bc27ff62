/*
 * Turns each declaration call into one typed request event and posts it, without checking the
 * values first. All the functions go through PostInitialised with the same leading arguments: the
 * ANY reach, the result handler and the user value. What follows must match the event's Init
 * parameters between its context and its replyTo, in the same order. Name ids travel as pointers,
 * and Init copies what they point to into the event's own fields. The returned EResult concerns
 * the posting; the registry's answer goes to the result handler.
 */
#include "nimbral/sonvel/events/RegistryEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel::registry::inEvent
{
namespace
{
using EngineAccess::PostInitialised;
// Declarations go to any engine: they are made before it starts.
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;
} // namespace

EResult PostAddObjectGroupType(const NameId& groupTypeId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<AddObjectGroupType>(ANY, resultHandlerRefId, userValue, &groupTypeId);
}

EResult PostAddObjectType(const NameId& typeId, const NameId& descriptorTypeId, bool simulated,
                          S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Both ids have the same type, so swapping them would still compile and register the
    // descriptor as the object type. The simulated value ends up in the event's flag field.
    return PostInitialised<AddObjectType>(ANY, resultHandlerRefId, userValue, &typeId, &descriptorTypeId,
                                          simulated);
}

EResult PostAddObjectProtocolEntry(const NameId& typeId, const NameId& kind, const NameId& entryId,
                                   const NameId& messageTypeId, const NameId& transport, bool sessionTime,
                                   S32 resultHandlerRefId, U64 userValue) noexcept
{
    // The typeId is stored in protocolId, the field that channel entries use for their channel
    // type, so the event's class tells the two apart.
    return PostInitialised<AddObjectProtocolEntry>(ANY, resultHandlerRefId, userValue, &typeId, &kind,
                                                   &entryId, &messageTypeId, &transport, sessionTime);
}

EResult PostAddObjectMementoEntry(const NameId& typeId, const NameId& entryId, const NameId& mementoTypeId,
                                  const NameId& transport, S32 first, S32 second, S32 third, bool sessionTime,
                                  S32 resultHandlerRefId, U64 userValue) noexcept
{
    // No kind is passed here: Init hands a null pointer to EntryEvent::Init, which leaves the kind
    // as a default NameId. The three numbers fill parameters[0] to parameters[2] in call order, so
    // 50, 200, 300 stays in that order.
    return PostInitialised<AddObjectMementoEntry>(ANY, resultHandlerRefId, userValue, &typeId, &entryId,
                                                  &mementoTypeId, &transport, first, second, third,
                                                  sessionTime);
}

EResult PostAddObjectMementoOperatorToEntry(const NameId& typeId, const NameId& entryId,
                                            const NameId& operatorId, S32 resultHandlerRefId,
                                            U64 userValue) noexcept
{
    // The type and entry ids together name the entry that the operator is attached to.
    return PostInitialised<AddObjectMementoOperatorToEntry>(ANY, resultHandlerRefId, userValue, &typeId,
                                                            &entryId, &operatorId);
}

EResult PostAddPeerChannelType(const NameId& channelTypeId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<AddPeerChannelType>(ANY, resultHandlerRefId, userValue, &channelTypeId);
}

EResult PostAddPeerChannelProtocolEntry(const NameId& channelTypeId, const NameId& kind,
                                        const NameId& entryId, const NameId& messageTypeId,
                                        const NameId& transport, bool sessionTime, S32 resultHandlerRefId,
                                        U64 userValue) noexcept
{
    // Shares EntryEvent::Init with object entries, so a change to that parameter order affects
    // both calls.
    return PostInitialised<AddPeerChannelProtocolEntry>(ANY, resultHandlerRefId, userValue, &channelTypeId,
                                                        &kind, &entryId, &messageTypeId, &transport,
                                                        sessionTime);
}

EResult PostAddSimulationCameraShape(const SimulationCameraShapeRecord& shape, S32 resultHandlerRefId,
                                     U64 userValue) noexcept
{
    // The record is unpacked into seven adjacent F32 values, which the compiler cannot tell apart.
    // Outer angle comes before inner, and maximum radius before optimal; Init rebuilds the record
    // by position, so its field order must change together with this list.
    return PostInitialised<AddSimulationCameraShape>(
        ANY, resultHandlerRefId, userValue, &shape.shapeId, shape.coneFarDistance,
        shape.coneOuterAngleDegrees, shape.coneOptimalDistance, shape.coneInnerAngleDegrees,
        shape.sphereMaxRadius, shape.sphereOptimalRadius, shape.extendedRangeMargin);
}
} // namespace nimbral::sonvel::registry::inEvent
