#pragma once

// A list of counted references to effect systems that are driven together (a paused group,
// a vehicle's or a weapon's effects), and the visitor that gathers the systems of a tree of
// entities into one.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/fx/tFxSystem.hpp"

namespace Ekr::Effects
{
class tFxSystemList
{
public:
    tFxSystemList() = default;
    tFxSystemList(const tFxSystemList&) = delete;
    tFxSystemList& operator=(const tFxSystemList&) = delete;

    u32 fCount() const noexcept { return mSystems.fCount(); }
    tFxSystem* operator[](u32 index) const noexcept { return mSystems[index].fGetRawPtr(); }
    void fAppend(tFxSystem* system);

    // Each call goes to every member in list order.
    void fPauseAll(bool paused);
    void fResetAll();
    void fSetEmissionPercentAll(f32 percent);
    void fFinishUpAll();
    // Clears every member's collected marker, then lets go of every member in order; the
    // storage stays.
    void fReleaseAll();
    // Resume, finish up and release.
    void fStopAll();

private:
    tGrowableArray<tRefCounterPtr<tFxSystem>> mSystems;
};

// Gathers effect systems into a list: each one visited gets the extra game tags (none for
// cNoGameTags), its collected marker and a pause, and is appended. Other entities are passed
// over.
class tFxSystemCollector
{
public:
    static constexpr u32 cNoGameTags = 0xFFFFFFFF;

    explicit tFxSystemCollector(tFxSystemList& list, u32 extraGameTags = cNoGameTags) noexcept
        : mList(list), mExtraGameTags(extraGameTags)
    {
    }

    // Always false: the walk goes on.
    bool fVisit(tEntity& entity);
    // The entity itself, then its children in child order, each followed by its own subtree
    // walked the same way: every direct child of an entity first, then inside each in turn.
    void fVisitTree(tEntity& root);

private:
    void fVisitDescendants(tEntity& entity);

    tFxSystemList& mList;
    u32 mExtraGameTags;
};
} // namespace Ekr::Effects
