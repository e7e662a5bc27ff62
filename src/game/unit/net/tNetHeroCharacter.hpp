#pragma once

// What a hero's replicated state asks of the character it stands for: its eight control values
// (six words and two floats, whose meaning is the character's), taking the values a copy
// receives, and its weapon switch. The controllable character gives it; a unit without it has
// no hero state to send.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <cmath>

namespace Gav
{
class tNetSyncComponent;

struct tNetControlBlock
{
    static constexpr Ekr::f32 cFloatTolerance = 1e-5f;

    Ekr::u32 mWords[6] = {};
    Ekr::f32 mFloats[2] = {};

    // The words identical, the floats within 1e-5.
    bool fSameAs(const tNetControlBlock& other) const noexcept
    {
        for (int i = 0; i < 6; ++i)
        {
            if (mWords[i] != other.mWords[i])
            {
                return false;
            }
        }
        for (int i = 0; i < 2; ++i)
        {
            if (!(std::fabs(mFloats[i] - other.mFloats[i]) <= cFloatTolerance))
            {
                return false;
            }
        }
        return true;
    }
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        for (Ekr::u32& word : mWords)
        {
            archive.fU32(word);
        }
        for (Ekr::f32& value : mFloats)
        {
            archive.fF32(value);
        }
    }
};

class tNetHeroCharacter
{
public:
    virtual ~tNetHeroCharacter() = default;
    virtual tNetControlBlock fNetControlBlock() const = 0;
    virtual void fApplyNetControlBlock(const tNetControlBlock& block) = 0;
    virtual void fNetSwitchWeapons() = 0;
    // The character keeps its hero state (counted); null lets it go.
    virtual void fKeepHeroSync(tNetSyncComponent* sync) = 0;
};
} // namespace Gav
