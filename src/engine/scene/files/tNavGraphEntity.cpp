/*
 * Registers the record class of a placed navigation graph, whose spawn operation builds a
 * tNavGraphEntity from the stored definition and attaches it below the requested parent. The
 * entity reaches the graph through a counted handle that holds a plain reference, so the count
 * covers the handle and not the graph.
 */
#include "engine/scene/files/tNavGraphEntity.hpp"

#include "engine/nav/graph/BuiltNavGraphRecords.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

namespace Ekr
{
namespace Rtti
{
using namespace lip;

template <>
const tClassDescriptor& tDescribe<tNavGraphEntityDef>::fDescriptor()
{
    using T = tNavGraphEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    // The graph is a native object: the file stores 0 in its slot.
    static constexpr tMemberDescriptor cMembers[] = {
        fSlotMember<tBuiltNavGraph>(static_cast<u32>(offsetof(T, mNavGraph)), "AI::tBuiltNavGraph*", "mNavGraph"),
        {}};
    return fBuildClassDescriptor<T>("tNavGraphEntityDef", tClassIdSource::fFixed(FixedId::tNavGraphEntityDef),
                                    1, cBases, cMembers);
}

namespace
{
void fNavGraphEntitySpawn(const tEntityDef& def, const tSpawnRequest& request)
{
    if (request.mParent == nullptr)
    {
        return;
    }
    // The cast relies on tEntityDef being the definition's first member and on this operation
    // being registered under this class's id.
    const auto& graphDef = reinterpret_cast<const tNavGraphEntityDef&>(def);
    const tSpawnContext none;
    const tSpawnContext combined =
        fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);
    // A null graph still yields an entity, one without a handle. The local count keeps the entity
    // alive while it is set up and attached, and is dropped when this function returns.
    const tRefCounterPtr<tNavGraphEntity> entity(new tNavGraphEntity(graphDef.mNavGraph.fGet(), &graphDef));
    def.mProperties.fApplyAndAttach(*entity, *request.mParent, combined);
}

constexpr tEntityDefOps cNavGraphEntityDefOps{nullptr, nullptr, nullptr, nullptr, &fNavGraphEntitySpawn,
                                              nullptr, nullptr, nullptr};

struct tNavGraphDefRegister
{
    // Runs during static initialisation; the operation table is constexpr, so it is ready whatever
    // order the initialisers run in.
    tNavGraphDefRegister() noexcept { fRegisterNavGraphEntityDef(); }
} const cNavGraphDefRegister;
} // namespace
} // namespace Rtti

void fRegisterNavGraphEntityDef() noexcept
{
    Rtti::fRegisterRecordClass(Rtti::FixedId::tNavGraphEntityDef,
                               fEntityDefRecordClass<lip::tNavGraphEntityDef>(&Rtti::cNavGraphEntityDefOps));
}

void tNavGraphHandle::fDrawPath(tDebugDraw& draw, const tNavPathQuery& path, const Math::tVec4f& colour) const
{
    mGraph.fDebugRenderPath(draw, path, colour);
}

const tLogicClassToken tNavGraphEntity::cClassToken{"tNavGraphEntity"};

// Without a definition the bounds shrink to a single point at the origin.
tNavGraphEntity::tNavGraphEntity(AI::tBuiltNavGraph* graph, const lip::tNavGraphEntityDef* definition)
    : tSpatialEntity(definition != nullptr
                         ? definition->base.mBounds
                         : Math::tAabbf(Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(0.f, 0.f, 0.f)),
                     0xFFFF),
      mDefinition(definition), mHandle(graph != nullptr ? new tNavGraphHandle(*graph) : nullptr)
{
}

tLogic* tNavGraphEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens match by address, so a second token with the same name would not match here.
    return &token == &cClassToken ? this : tSpatialEntity::fQueryDerived(token);
}
} // namespace Ekr
