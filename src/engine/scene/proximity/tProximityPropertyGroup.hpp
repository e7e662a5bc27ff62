#pragma once

// The filter a proximity applies to what it finds: a game-tag mask, wanted (enum type, value)
// pairs and must-have pairs. A group filters only once something has been set on it; after that
// it stays active even when emptied again.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tEntity;

class tProximityPropertyGroup
{
public:
    struct tProperty
    {
        u32 mType;
        s32 mValue;
        bool operator==(const tProperty&) const = default;
    };

    void fAddTag(u32 mask) noexcept
    {
        mTags |= mask;
        mActive = true;
    }
    void fRemoveTag(u32 mask) noexcept
    {
        mTags &= ~mask;
        mActive = true;
    }
    u32 fTags() const noexcept { return mTags; }
    void fSetTags(u32 mask) noexcept
    {
        mTags = mask;
        mActive = true;
    }
    void fAddProperty(u32 type, s32 value) { fAdd(mProperties, {type, value}); }
    bool fRemoveProperty(u32 type, s32 value) { return fRemove(mProperties, {type, value}); }
    void fAddMustHaveProperty(u32 type, s32 value) { fAdd(mMustHaveProperties, {type, value}); }
    bool fRemoveMustHaveProperty(u32 type, s32 value) { return fRemove(mMustHaveProperties, {type, value}); }

    bool fIsActive() const noexcept { return mActive; }
    const tGrowableArray<tProperty>& fProperties() const noexcept { return mProperties; }
    const tGrowableArray<tProperty>& fMustHaveProperties() const noexcept { return mMustHaveProperties; }

    // A common tag or a matching pair. Directly, a wanted -1 matches only an entity without the
    // property; inherited (tags and values also from ancestors), -1 matches every entity.
    bool fPasses(const tEntity& entity, bool inherited) const;
    // Every must-have pair exactly, then `fPasses`.
    bool fPassesWithMustHave(const tEntity& entity, bool inherited) const;

private:
    void fAdd(tGrowableArray<tProperty>& list, const tProperty& property);
    static bool fRemove(tGrowableArray<tProperty>& list, const tProperty& property);

    tGrowableArray<tProperty> mProperties;
    tGrowableArray<tProperty> mMustHaveProperties;
    u32 mTags = 0;
    bool mActive = false;
};
} // namespace Ekr
