/*
 * Applies keyed updates in order, telling the listeners of each accepted one before the next is
 * applied. A single update goes through as a batch of one, so both entry points share the refusal
 * check and the rules.
 */
#include "engine/scene/goals/tStatTable.hpp"

#include <algorithm>

namespace Ekr
{
f32 tStatTable::fStatValue(const tStringPtr& key) const
{
    const auto found = mValues.find(key);
    return found != mValues.end() ? found->second : 0.f;
}

bool tStatTable::fHasStat(const tStringPtr& key) const
{
    return mValues.find(key) != mValues.end();
}

void tStatTable::fNotifyChange(const tChange& change)
{
    // This walks the vector itself, so the list of listeners must not change until the loop ends.
    for (tListener* listener : mListeners)
    {
        listener->fOnStatChanged(change);
    }
}

void tStatTable::fRemoveListener(tListener* listener)
{
    // Removes each entry of a listener that was added more than once; an unknown one changes
    // nothing.
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void tStatTable::fUpdate(const tStringPtr& key, u32 kind, f32 value)
{
    const tUpdate update{key, kind, value};
    fUpdateAll(&update, 1);
}

void tStatTable::fUpdateAll(const tUpdate* updates, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        const tUpdate& update = updates[i];
        if (fRefuseUpdate(update.mKey))
        {
            continue;
        }
        // An absent key starts at 0 and takes part in the comparison: a first cUpdateMax with -3
        // stores 0.
        f32& stored = mValues.try_emplace(update.mKey, 0.f).first->second;
        const f32 old = stored;
        switch (update.mKind)
        {
            case cUpdateSet:
                stored = update.mValue;
                break;
            case cUpdateMax:
                stored = old > update.mValue ? old : update.mValue;
                break;
            case cUpdateMin:
                stored = update.mValue > old ? old : update.mValue;
                break;
            default:
                stored = old + update.mValue;
                break;
        }
        // The listeners may update the table again, which can move the stored value.
        const f32 now = stored;
        fNotifyChange({update.mKey, update.mKind, update.mValue, old, now});
    }
}
} // namespace Ekr
