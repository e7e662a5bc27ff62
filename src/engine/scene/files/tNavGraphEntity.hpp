#pragma once

// A level's prebuilt navigation graph placed by a scene file: a spatial entity carrying a
// counted handle over the graph, through which the navigation code finds paths and asks
// whether a point is on the graph. The graph belongs to the definition (the scene file) and
// outlives the entity; the handle is released with the entity.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/nav/graph/tBuiltNavGraph.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"

#include <string>

namespace Ekr
{
namespace lip
{
struct tNavGraphEntityDef
{
    tEntityDef base;
    // The built graph, a native object made at run time by whoever builds or loads it; a file
    // stores 0 here (the loader zeroes it whatever the file holds).
    Slot<AI::tBuiltNavGraph> mNavGraph;
};

static_assert(sizeof(tNavGraphEntityDef) == Rtti::FixedSize::tNavGraphEntityDef &&
              alignof(tNavGraphEntityDef) == 4);
static_assert(offsetof(tNavGraphEntityDef, mNavGraph) == 176);
} // namespace lip

// Enters the class in the class table; again does nothing. The program's start-up calls it.
void fRegisterNavGraphEntityDef() noexcept;

// What the navigation code holds of a placed graph.
class tNavGraphHandle : public tRefCounter
{
public:
    explicit tNavGraphHandle(AI::tBuiltNavGraph& graph) noexcept : mGraph(graph) {}

    // The graph's user word is its identifier.
    void fSetUserWord(u32 word) noexcept { mGraph.fSetId(word); }
    u32 fUserWord() const noexcept { return mGraph.fId(); }
    void fDebugText(std::string& out) { mGraph.fDebugText(out); }
    // Each segment of the found path lifted 2 units above its points, with a marker at the
    // first and the last point.
    void fDrawPath(tDebugDraw& draw, const tNavPathQuery& path, const Math::tVec4f& colour) const;
    void fDebugRender(tDebugDraw& draw) const { mGraph.fDebugRender(draw); }
    void fFindPath(tNavPathQuery& query) { mGraph.fFindPath(query); }
    bool fContainsPoint(const Math::tVec3f& point) const { return mGraph.fContainsPoint(point); }

    AI::tBuiltNavGraph& fGraph() const noexcept { return mGraph; }

private:
    AI::tBuiltNavGraph& mGraph;
};

class tNavGraphEntity : public tSpatialEntity
{
public:
    static const tLogicClassToken cClassToken;

    // Over the graph, or without one (null); the definition, when given, outlives the entity.
    tNavGraphEntity(AI::tBuiltNavGraph* graph, const lip::tNavGraphEntityDef* definition = nullptr);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Null for an entity without a graph.
    tNavGraphHandle* fHandle() const noexcept { return mHandle.fGetRawPtr(); }
    const lip::tNavGraphEntityDef* fDefinition() const noexcept { return mDefinition; }

private:
    const lip::tNavGraphEntityDef* mDefinition;
    tRefCounterPtr<tNavGraphHandle> mHandle;
};
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tNavGraphEntityDef)
