#pragma once

// Damage states of an entity tree. Each stateable entity shows the states of its state mask
// (bit n: state n). A state change tells every stateable entity of the tree the new state and
// collects the debris pieces that break off: entities tagged as debris that showed the old
// state and do not show the new one.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tEntity;
}

namespace Gav
{
struct tEntityStateRange
{
    // The highest state any state-bound entity shows, and the lowest.
    Ekr::s32 mHighest = 0;
    Ekr::s32 mLowest = 0;
};

class tEntityStateChange
{
public:
    // Entity game tags the change reads.
    static constexpr Ekr::u32 cTagDontInheritStateChange = 1u << 14;
    static constexpr Ekr::u32 cTagSpawnAsDebris = 1u << 15;

    // No pieces break off with `noBreakOff`; with `breakOffAll` every debris piece that does not
    // show the new state breaks off, whatever it showed before. Entities carrying any of the
    // skip tags keep their state, with their subtrees.
    tEntityStateChange(Ekr::s32 from, Ekr::s32 to, bool noBreakOff, bool breakOffAll,
                       Ekr::u32 skipTags) noexcept
        : mFrom(from), mTo(to), mNoBreakOff(noBreakOff), mBreakOffAll(breakOffAll), mSkipTags(skipTags)
    {
    }

    void fApply(Ekr::tEntity& root);
    // The pieces that broke off, in tree order; they keep the state they showed.
    const Ekr::tGrowableArray<Ekr::tEntity*>& fBrokenOff() const noexcept { return mBrokenOff; }

    // The states the tree's stateable entities show. Entities that show every state (mask
    // 0xFFFF) or none are not bound to a state and do not count; without any the range is 0..0.
    static tEntityStateRange fStateRange(Ekr::tEntity& root);

private:
    void fApplyTo(Ekr::tEntity& entity);

    Ekr::s32 mFrom;
    Ekr::s32 mTo;
    bool mNoBreakOff;
    bool mBreakOffAll;
    Ekr::u32 mSkipTags;
    Ekr::tGrowableArray<Ekr::tEntity*> mBrokenOff;
};
} // namespace Gav
