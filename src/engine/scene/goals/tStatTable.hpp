#pragma once

// A keyed table of float statistics that game code updates with one of four rules (set, keep
// the larger, keep the smaller, add). A derived table may refuse keys; listeners hear about
// every accepted change. The game's per-player statistics derive from it.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <unordered_map>
#include <vector>

namespace Ekr
{
class tStatTable : public tRefCounter
{
public:
    // Update kinds; any other number adds.
    enum : u32
    {
        cUpdateSet = 0,
        cUpdateMax = 1,
        cUpdateMin = 2,
        cUpdateAdd = 3,
    };

    struct tUpdate
    {
        tStringPtr mKey;
        u32 mKind = cUpdateSet;
        f32 mValue = 0.f;
    };

    struct tChange
    {
        tStringPtr mKey;
        u32 mKind = cUpdateSet;
        f32 mRequested = 0.f;
        f32 mOld = 0.f;
        f32 mNew = 0.f;
    };

    class tListener
    {
    public:
        virtual ~tListener() = default;
        virtual void fOnStatChanged(const tChange& change) = 0;
    };

    struct tKeyHash
    {
        std::size_t operator()(const tStringPtr& key) const noexcept { return key.fKeyHash(); }
    };
    using tValues = std::unordered_map<tStringPtr, f32, tKeyHash>;

    tStatTable() = default;
    ~tStatTable() override = default;

    // What the statistics belong to, and a value the derived table computes.
    virtual void* fOwner() = 0;
    virtual f32 fEvaluatedValue(const tStringPtr& key, s32 argument, bool flag) = 0;
    // 0 for an absent key.
    virtual f32 fStatValue(const tStringPtr& key) const;
    virtual bool fHasStat(const tStringPtr& key) const;
    virtual bool fRefuseUpdate(const tStringPtr&) { return false; }
    // Tells every listener, in the order they were added.
    virtual void fNotifyChange(const tChange& change);

    void fUpdate(const tStringPtr& key, u32 kind, f32 value);
    void fUpdateAll(const tUpdate* updates, u32 count);

    // Listeners are not owned.
    void fAddListener(tListener* listener) { mListeners.push_back(listener); }
    void fRemoveListener(tListener* listener);

    const tValues& fStatValues() const noexcept { return mValues; }
    // Replaces every value without telling anyone (restoring a saved state).
    void fAssignStatValues(const tValues& values) { mValues = values; }

private:
    tValues mValues;
    std::vector<tListener*> mListeners;
};
} // namespace Ekr
