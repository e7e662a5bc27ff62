#include "nimbral/objects/ObjectManager_Common.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/sonvel/ObjectTypeRegistry_Common.hpp"

namespace nimbral::sonvel
{
namespace
{
template <class Build>
void ObjectLog(LogContext* engine, S32 level, Build build) noexcept
{
    WriteLogLine(engine, LogChannel(LOG_NETOBJECT), level, build);
}

} // namespace

ObjectManager_Common::ObjectManager_Common(const Parameters& parameters, U32 localPeer) noexcept
    : mParameters(parameters), mLocalPeer(localPeer), mGroupObservers(parameters.locking),
      mObjectTableLock(parameters.locking)
{
    mNetIdTables.Resize(parameters.maxPeers);
}

ObjectManager_Common::~ObjectManager_Common() = default;

U32 ObjectManager_Common::LowerBound(const NetIdTable& table, U16 netId) noexcept
{
    U32 low = 0, high = table.Count();
    while (low < high)
    {
        const U32 middle = low + (high - low) / 2;
        if (table[middle].netId < netId)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

U32 ObjectManager_Common::GuidLowerBound(const ObjectGUID& guid) const noexcept
{
    U32 low = 0, high = mObjectsByGuid.Count();
    while (low < high)
    {
        const U32 middle = low + (high - low) / 2;
        if (*mObjectsByGuid[middle].guid < guid)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

EResult ObjectManager_Common::InsertNetObject(LogContext* engine, NetObject& object) noexcept
{
    ObjectLog(engine, LOG_INFO,
              [&](Vorn::String& line)
              { line << "ObjectManager_Common::InsertNetObject " << object.Describe(); });
    const U32 local = mLocalPeer;
    const U16 maximum = mParameters.maxObjectNetId;
    const auto fail = [&]()
    {
        const EResult failed(EResult::Failed);
        ObjectLog(engine, LOG_INFO, [&](Vorn::String& line) { line << failed.ToString(); });
        return failed;
    };
    if (local >= mNetIdTables.Count() || maximum == 0)
        return fail();
    NetIdTable& table = mNetIdTables[local];

    const auto next = [maximum](U16 id) { return id >= maximum ? U16(1) : U16(id + 1); };
    U16 candidate = next(mLastObjectNetId);
    mLastObjectNetId = candidate;
    U32 position = LowerBound(table, candidate);
    U32 tried = 1;
    // Walk the sorted table in step with the candidate until it finds a gap.
    while (position < table.Count() && table[position].netId == candidate)
    {
        if (tried >= maximum)
            return fail();
        const U16 following = next(candidate);
        ++tried;
        position = following < candidate ? 0 : position + 1;
        candidate = following;
        mLastObjectNetId = candidate;
        if (position < table.Count() && table[position].netId < candidate)
            position = LowerBound(table, candidate);
    }

    if (GuidLowerBound(object.GetGuid()) < mObjectsByGuid.Count() &&
        *mObjectsByGuid[GuidLowerBound(object.GetGuid())].guid == object.GetGuid())
        return fail();

    object.SetNetId(local, candidate);
    table.Insert(table.Begin() + LowerBound(table, candidate), NetIdEntry{candidate, &object});
    ObjectLog(engine, LOG_TRACE,
              [&](Vorn::String& line)
              { line << "*ObjectNetId : Inserting peer " << local << " ObjectNetId " << candidate; });
    OptionalLockScope held(mObjectTableLock);
    mObjectsByGuid.Insert(mObjectsByGuid.Begin() + GuidLowerBound(object.GetGuid()),
                          GuidEntry{&object.GetGuid(), &object});
    return EResult::Ok;
}

EResult ObjectManager_Common::RemovePeerNetId(LogContext* engine, U32 peer, U16 netId) noexcept
{
    ObjectLog(engine, LOG_TRACE,
              [&](Vorn::String& line)
              { line << "*ObjectNetId : Removing peer " << peer << " ObjectNetId " << netId; });
    if (peer >= mNetIdTables.Count())
        return EResult::Failed;
    NetIdTable& table = mNetIdTables[peer];
    const U32 position = LowerBound(table, netId);
    if (position >= table.Count() || table[position].netId != netId)
        return EResult::Failed;
    if (peer != mLocalPeer)
        table[position].object->SetNetId(peer, 0);
    table.EraseAt(position);
    return EResult::Ok;
}

EResult ObjectManager_Common::InsertPeerNetId(U32 peer, U16 netId, NetObject& object) noexcept
{
    if (peer >= mNetIdTables.Count() || netId == 0)
        return EResult::Failed;
    NetIdTable& table = mNetIdTables[peer];
    const U32 position = LowerBound(table, netId);
    if (position < table.Count() && table[position].netId == netId)
        return EResult::Failed;
    object.SetNetId(peer, netId);
    table.Insert(table.Begin() + position, NetIdEntry{netId, &object});
    return EResult::Ok;
}

bool ObjectManager_Common::RemoveFromGuidIndex(const NetObject& object) noexcept
{
    OptionalLockScope held(mObjectTableLock);
    const U32 position = GuidLowerBound(object.GetGuid());
    if (position >= mObjectsByGuid.Count() || mObjectsByGuid[position].object != &object)
        return false;
    mObjectsByGuid.EraseAt(position);
    return true;
}

NetObject* ObjectManager_Common::FindByGuid(const ObjectGUID& guid) noexcept
{
    OptionalLockScope held(mObjectTableLock);
    const U32 position = GuidLowerBound(guid);
    if (position < mObjectsByGuid.Count() && *mObjectsByGuid[position].guid == guid)
        return mObjectsByGuid[position].object;
    return nullptr;
}

NetObject* ObjectManager_Common::FindByNetId(U32 peer, U16 netId) const noexcept
{
    if (peer >= mNetIdTables.Count())
        return nullptr;
    const NetIdTable& table = mNetIdTables[peer];
    const U32 position = LowerBound(table, netId);
    return position < table.Count() && table[position].netId == netId ? table[position].object : nullptr;
}

void ObjectManager_Common::ShiftDelayedDeletes(U32 milliseconds) noexcept
{
    for (DelayedDelete& entry : mDelayedDeletes)
        entry.deadlineMs += milliseconds;
}

EResult ObjectManager_Common::CheckDescriptorClass(const ObjectTypeRegistry_Common& registry,
                                                   const ObjectDescriptor& descriptor) noexcept
{
    const ObjectTypeRecord* type = registry.FindObjectType(descriptor.GetObjectType().GetId());
    if (!type || type->descriptorTypeId.GetId() != GetMostDerivedTypeId(descriptor))
        return EResult::Failed;
    return EResult::Ok;
}
} // namespace nimbral::sonvel
