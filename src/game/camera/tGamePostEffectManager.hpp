#pragma once

// The game's post-effect manager: one row per player of the application's list, each row with
// the game camera's named sequence ("postEffectGameCam0", "postEffectGameCam1") built from the
// manager's switches and the scene's stored settings, and the depth of field in force, which
// every tick writes into the sequence's depth-of-field passes. The application makes it with its
// screen and hands it to the screen, so every frame of a viewport that names a row's sequence
// goes through its passes.
//
// The game camera fogs, blurs by depth and tone-maps only once a scene has handed down the
// values of that effect: the key and white point have no neutral value, and the defaults wash a
// dark scene out to white; the default fog greys everything from the eye on, and the rows'
// default depth of field (focus 1) blurs all beyond 2.5 units.
//
// Rows beyond the second get no sequence (an empty name is refused). The pause-camera and
// film-grain sequences are built only once their overlay textures have loaded; nothing loads
// them yet, so only the game camera's sequence and the debug views exist.

#include "engine/gfx/screen/tPostEffectManager.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tGamePostEffectManager : public Ekr::Gfx::tPostEffectManager
{
public:
    // The base's targets, then every row's sequences again.
    void fCreateTargets(Ekr::Gfx::tScreen& screen) override;
    // Drops every sequence and builds each row's, then the debug views, then ticks once
    // (0.01 s, not paused).
    void fRebuildSequences(Ekr::Gfx::tScreen& screen) override;
    // The nine stored values, in order, into the settings' parameter vectors.
    void fGetParams(Ekr::Gfx::tPostEffectSettings& settings) const override;

    // The scene's values, kept in order as the nine stored settings.
    void fSetAmbientOcclusionParams(const Ekr::Math::tVec4f& params,
                                    const Ekr::Math::tVec4f& blurParams) override;
    void fSetFogParams(const Ekr::Math::tVec4f& colour, const Ekr::Math::tVec4f& params,
                       const Ekr::Math::tVec4f& verticalColour,
                       const Ekr::Math::tVec4f& verticalParams) override;
    void fSetDofParams(const Ekr::Math::tVec4f& params) override;
    void fSetHdrParams(const Ekr::Math::tVec4f& hdrParams, const Ekr::Math::tVec4f& toneMapParams) override;

    // One row per player (each with the default look), then the sequences rebuilt for the
    // screen; the rows are kept until the next call.
    void fCreateViewportRows(Ekr::Gfx::tScreen& screen, Ekr::u32 count);
    // Every row back to the default look.
    void fResetViewportRows() noexcept;
    Ekr::u32 fRowCount() const noexcept { return static_cast<Ekr::u32>(mRows.size()); }

    // Writes the values in force into the rows' passes.
    void fTick(Ekr::f32 dt, bool paused);

    // The depth of field in force for a viewport: (focal distance, focal width, near blur
    // length, far blur length); (1, 1, 1, 1) by default, the dev values while
    // "Renderer_PostEffects_GameCam_UseDevMenuValues" is on.
    Ekr::Math::tVec4f fCurrentDepthOfField(Ekr::u32 index) const noexcept;
    void fSetDepthOfField(Ekr::u32 index, const Ekr::Math::tVec4f& dof) noexcept;
    // The other values in force for a viewport; (1, 1, 1) by default and out of range.
    Ekr::Math::tVec3f fCurrentSaturation(Ekr::u32 index) const noexcept;
    Ekr::Math::tVec3f fCurrentContrast(Ekr::u32 index) const noexcept;
    Ekr::Math::tVec3f fCurrentExposure(Ekr::u32 index) const noexcept;
    Ekr::Math::tVec3f fCurrentBloom(Ekr::u32 index) const noexcept;

    // Script class "PostEffects": static functions acting on every row of the manager the
    // pointer holds when they are called ("SetSaturation", "SetContrast" and "SetExposure" on
    // the values in force; "SetDepthOfField" and "SetBloom" on the base look too); nothing
    // while it holds none.
    static void fExportScriptInterface(Ekr::tScriptVm& vm, const Ekr::tRefCounterPtr<tGamePostEffectManager>* manager);

    // "postEffectGameCam0" and "postEffectGameCam1"; the empty name for 2 or more.
    static Ekr::tStringPtr fGameCamSequenceName(Ekr::u32 index);

    // Set by the application before every tick: whether the current level is the front end.
    Ekr::s32 mFrontEnd = 0;
    // The graphics settings' ambient-occlusion switch and whether anti-aliasing is on.
    Ekr::s32 mAllowAO = 1;
    Ekr::s32 mAllowFXAA = 1;

private:
    // A viewport's look: depth of field, saturation, contrast, exposure and bloom.
    struct tLook
    {
        Ekr::Math::tVec4f mDof{1.0f, 1.0f, 1.0f, 1.0f};
        Ekr::Math::tVec3f mSaturation{1.0f, 1.0f, 1.0f};
        Ekr::Math::tVec3f mContrast{1.0f, 1.0f, 1.0f};
        Ekr::Math::tVec3f mExposure{1.0f, 1.0f, 1.0f};
        Ekr::Math::tVec3f mBloom{1.0f, 1.0f, 1.0f};
    };
    struct tViewportPostEffects
    {
        // The fog (0) and depth-of-field (1) passes of the game camera's sequence.
        Ekr::Gfx::tPostEffectHandles mGameCam;
        // The row's own look and the one in force.
        tLook mBase;
        tLook mCurrent;
    };
    // Every row's look in force (and its base look when asked) takes the value of the script's
    // manager.
    template <typename tValue>
    static void fSetEveryRow(tValue tLook::*field, const tValue& value, bool base);
    // A value of the look in force, (1, 1, 1) out of range.
    Ekr::Math::tVec3f fCurrent(Ekr::u32 index, Ekr::Math::tVec3f tLook::*value) const noexcept;

    std::vector<tViewportPostEffects> mRows;
    // Until a scene hands down its values, the pass material's own defaults: all zeros would
    // scale the tone-mapped scene by a key of 0 (a black picture) and make its white point 0.
    // The effects whose values a scene handed down: fog, depth of field, tone mapping.
    enum : Ekr::u32
    {
        cFogGiven = 1,
        cDofGiven = 2,
        cHdrGiven = 4,
    };
    Ekr::u32 mValuesGiven = 0;
    Ekr::Math::tVec4f mStoredSettings[9] = {
        {10.0f, 0.5f, 1.0f, 0.0f},    {32.0f, 8.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 100.0f, 0.0f, 1.0f},   {1.0f, 1.0f, 1.0f, 1.0f},  {0.0f, 100.0f, 0.0f, 0.0f},
        {30.0f, 30.0f, 0.05f, 0.01f}, {0.0f, 1.0f, 0.0f, 0.0f},  {0.18f, 0.0f, 10000.0f, 1.0f}};
};
using tGamePostEffectManagerPtr = Ekr::tRefCounterPtr<tGamePostEffectManager>;
} // namespace Gav
