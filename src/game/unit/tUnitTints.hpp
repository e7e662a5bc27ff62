#pragma once

// The tint layers a unit is drawn with over its base colour: the RTS cursor's pulse, the
// selection, the damage flash and the critical stage (a goal box keeps one layer, its "entered"
// flash). A layer's weight moves toward its target by its blend each update; a started layer
// holds its target for its timer's seconds, then fades out; a flashing layer pulses with its
// period while its weight is above 0.05. The stack's colour is the base blended toward each
// layer's colour in turn by that layer's weight times its intensity.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"

#include <vector>

namespace Gav
{
class tUnitLogic;

// A tint colour the dev menu tunes: red, green and blue up to 10 (tints may over-brighten),
// alpha up to 1.
class tTintColourVar : public Ekr::tDevVarVector4
{
public:
    tTintColourVar(const char* name, const Ekr::f32 (&rgba)[4]);
    Ekr::Math::tVec4f fColour() const noexcept
    {
        return Ekr::Math::tVec4f(mValue[0], mValue[1], mValue[2], mValue[3]);
    }
};

class tUnitTintLayer : public Ekr::tRefCounter
{
public:
    tUnitTintLayer(const Ekr::Math::tVec4f& colour, Ekr::f32 blend, Ekr::f32 flashRate = 0.0f) noexcept
        : mColour(colour), mBlend(blend), mFlashRate(flashRate)
    {
    }
    ~tUnitTintLayer() override = default;

    // Target weight `strength` for the seconds (-1: until changed).
    void fStart(Ekr::f32 strength, Ekr::f32 seconds) noexcept
    {
        mTarget = strength;
        mTimer = seconds;
    }
    void fSetTarget(Ekr::f32 strength) noexcept { mTarget = strength; }
    // Whether the layer's colour changed.
    virtual bool fTick(Ekr::f32 dt);
    // The layer's colour now, its flash applied.
    Ekr::Math::tVec4f fCurrentColour() const noexcept;
    Ekr::f32 fWeight() const noexcept { return mWeight; }
    Ekr::f32 fTarget() const noexcept { return mTarget; }
    Ekr::f32 fTimer() const noexcept { return mTimer; }

    Ekr::Math::tVec4f mColour;
    Ekr::f32 mBlend;
    Ekr::f32 mFlashRate;
    // The amplitude the layer's weight is scaled by (the RTS pulse's distance fade).
    Ekr::f32 mIntensity = 1.0f;

protected:
    Ekr::f32 mWeight = 0.0f;
    Ekr::f32 mTarget = 0.0f;
    Ekr::f32 mTimer = -1.0f;
    Ekr::f32 mFlashTime = 0.0f;
};
using tUnitTintLayerPtr = Ekr::tRefCounterPtr<tUnitTintLayer>;

// The RTS cursor's pulse: a friendly player's cursor near the unit makes it glow.
class tUnitSelectionPulse : public tUnitTintLayer
{
public:
    // A shown RTS cursor of a local player.
    struct tCursor
    {
        Ekr::s32 mTeam = -1;
        Ekr::tStringPtr mCountry;
        Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    };

    tUnitSelectionPulse(tUnitLogic& unit, Ekr::f32 maxDistance);
    // 1 - (d / maximum)^2 below the maximum, else 0.
    static Ekr::f32 fAmplitude(Ekr::f32 distanceSquared, Ekr::f32 maxDistance) noexcept;
    // The amplitude from the cursors of the unit's team and country; 0 while a player controls
    // the unit. Changed when lit, or on the first frame out of range.
    bool fTickWithCursors(Ekr::f32 dt, const std::vector<tCursor>& cursors);
    bool fTick(Ekr::f32 dt) override;
    bool fOutOfRange() const noexcept { return mOutOfRange; }

private:
    tUnitLogic& mUnit;
    Ekr::f32 mMaxDistance;
    Ekr::f32 mMaxDistanceSquared;
    bool mOutOfRange = true;
};

class tUnitTintStack
{
public:
    static constexpr Ekr::u32 cPulse = 0;
    static constexpr Ekr::u32 cSelection = 1;
    static constexpr Ekr::u32 cDamage = 2;
    static constexpr Ekr::u32 cCritical = 3;

    // The layer at the index, null when the stack has none there.
    tUnitTintLayer* fLayer(Ekr::u32 index) const noexcept
    {
        return index < mLayers.size() ? mLayers[index].fGetRawPtr() : nullptr;
    }
    // Puts the layer at the index, growing the stack with empty entries.
    void fSetLayer(Ekr::u32 index, const tUnitTintLayerPtr& layer);
    // Exactly `count` entries: extra ones are let go, missing ones are empty.
    void fResize(Ekr::u32 count) { mLayers.resize(count); }
    Ekr::u32 fCount() const noexcept { return static_cast<Ekr::u32>(mLayers.size()); }
    // Ticks every layer; whether any changed (the change flag also stays set until read).
    bool fTick(Ekr::f32 dt);
    // A change the layers' ticks do not see (an intensity set from outside).
    void fMarkChanged() noexcept { mChanged = true; }
    bool fTakeChanged() noexcept
    {
        const bool changed = mChanged;
        mChanged = false;
        return changed;
    }
    Ekr::Math::tVec4f fColour() const noexcept;

    Ekr::Math::tVec4f mBase{1.0f, 1.0f, 1.0f, 1.0f};

private:
    std::vector<tUnitTintLayerPtr> mLayers;
    bool mChanged = true;
};
} // namespace Gav
