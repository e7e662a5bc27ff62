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
// Rows beyond the second get no sequence (an empty name is refused). Beside the game camera's,
// each row gets the pause camera's sequence ("postEffectPauseCamN": fog, tone map and a
// saturation pass) once the overlay texture has loaded, and the film-grain sequence
// ("postEffectFilmGrainN": fog, depth of field, tone map, a saturation pass carrying the row's
// film-grain record, the film grain's four layers drawn from the grain texture of the record's
// key, and the damage texture blended over the picture) once both textures have.
//
// Each row keeps a stack of looks: the top one is in force, the bottom one is the row's base.
// A look with a film-grain record switches the row to the film-grain look (`fIsViewportActive`),
// as do a film-grain fade (the film look fading into the look in force) and the health effect
// (grain, colour and damage overlay flickering together, the more the higher the intensity).

#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tTextureReference.hpp"
#include "game/camera/tGamePostEffectsData.hpp"

#include <unordered_map>
#include <vector>

namespace Ekr
{
class tResourceDepot;
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tGamePostEffectManager : public Ekr::Gfx::tPostEffectManager
{
public:
    tGamePostEffectManager();
    ~tGamePostEffectManager() override;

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

    // One row per player (each with the default look), the sequences rebuilt for the screen,
    // then the rows reset; the rows are kept until the next call.
    void fCreateViewportRows(Ekr::Gfx::tScreen& screen, Ekr::u32 count);
    // Every row's stack back to its base look alone, its exposure boost and film-exposure
    // scale back to 1.
    void fResetViewportRows();
    Ekr::u32 fRowCount() const noexcept { return static_cast<Ekr::u32>(mRows.size()); }

    // Writes the values in force into the rows' passes; `paused` gives the film-grain sequence
    // the pause camera's depth of field.
    void fTick(Ekr::f32 dt, bool paused);

    // The look pushed on a viewport's stack (a copy, sharing the film-grain record) and in
    // force; a removal drops the top, the one below coming into force (the look in force stays
    // when the stack is left empty). Callers push and remove on valid viewports only.
    void fAddPostEffectOverlay(const tGamePostEffectsData& look, Ekr::u32 index);
    void fRemovePostEffectOverlay(Ekr::u32 index);
    Ekr::u32 fStackDepth(Ekr::u32 index) const noexcept;
    const tGamePostEffectsData& fBase(Ekr::u32 index) const { return mRows.at(index).mBase; }
    tGamePostEffectsData& fCurrent(Ekr::u32 index) { return mRows.at(index).mCurrent; }

    // Whether the viewport shows the film-grain look: its look in force has film grain, a fade
    // runs, or a health effect runs or has an intensity above 1; false out of range.
    bool fIsViewportActive(Ekr::u32 index) const noexcept;
    // A film-grain fade of that many seconds (the health effect stopped); ignored out of range.
    void fStartFilmGrainFade(Ekr::u32 index, Ekr::f32 seconds) noexcept;
    // The health effect with an intensity (0 to 1 grows the flicker; above 1 the full film look
    // without damage) for a period; cleared by `fClearHealthEffect`. Ignored out of range.
    void fSetHealthEffect(Ekr::u32 index, Ekr::f32 intensity, Ekr::f32 period) noexcept;
    void fClearHealthEffect(Ekr::u32 index) noexcept;
    // Multipliers of the exposure the row shows (the level's flash, the shell camera's film).
    void fSetExposureBoost(Ekr::u32 index, Ekr::f32 value) noexcept;
    void fSetFilmExposureScale(Ekr::u32 index, Ekr::f32 value) noexcept;
    // A film-grain texture by key (filter 1, address modes 0) of that size, replacing an earlier
    // one; the film-grain layers of a look whose record names the key draw from it (a look
    // naming no loaded texture draws no layers).
    void fAddFilmGrainTexture(const Ekr::tStringPtr& key, const Ekr::Gfx::tTextureReference& texture,
                              Ekr::u32 width = 1, Ekr::u32 height = 1);
    // The same, fetched through the depot and waited for.
    void fAddFilmGrainTexture(Ekr::tResourceDepot& depot, const Ekr::tStringPtr& key,
                              const Ekr::tFilePathPtr& path);

    // The damage and overlay textures the pause-camera and film-grain sequences need (filter 1,
    // address modes 1), the damage texture drawn at its size; they take effect at the next
    // rebuild.
    static const char* fDamageTexturePath() noexcept { return "gui\\Textures\\PostEffects\\damage_g.pngb"; }
    static const char* fOverlayTexturePath() noexcept
    {
        return "gui\\Textures\\PostEffects\\gameoverlay_d.pngb";
    }
    void fSetTextures(const Ekr::Gfx::tTextureReference& damage, const Ekr::Gfx::tTextureReference& overlay,
                      Ekr::u32 damageWidth = 1, Ekr::u32 damageHeight = 1);
    // Both fetched through the depot, the damage texture first, and waited for; a texture that
    // fails to load leaves its sequences out.
    void fLoadTextures(Ekr::tResourceDepot& depot);
    // Forgets the values a scene handed down (back to the pass material's defaults: no fog,
    // depth of field or tone map) and rebuilds: a level without an environment of its own shows
    // none rather than the last level's.
    void fForgetSceneValues(Ekr::Gfx::tScreen& screen);

    // The passes a row's sequences hand back, for the row's owner and its checks.
    struct tRowPasses
    {
        const Ekr::Gfx::tPostEffectHandles* mPauseCam;
        const Ekr::Gfx::tPostEffectHandles* mGameCam;
        const Ekr::Gfx::tPostEffectHandles* mFilmGrain;
        Ekr::Gfx::tPostEffectMaterial* mPauseCamSaturation;
        Ekr::Gfx::tPostEffectMaterial* mFilmGrainSaturation;
        Ekr::Gfx::tPostEffectMaterial* mFilmGrainLayers;
        Ekr::Gfx::tPostEffectMaterial* mDamageBlend;
    };
    tRowPasses fRowPasses(Ekr::u32 index) const;

    // The depth of field in force for a viewport: (focal distance, focal width, near blur
    // length, far blur length); (1, 1, 1, 1) by default, the dev values while
    // "Renderer_PostEffects_GameCam_UseDevMenuValues" is on.
    Ekr::Math::tVec4f fCurrentDepthOfField(Ekr::u32 index) const noexcept;
    void fSetDepthOfField(Ekr::u32 index, const Ekr::Math::tVec4f& dof) noexcept;
    // The other values in force for a viewport; (1, 1, 1) by default and out of range (the
    // unit tint (0, 0, 0, 0)); the "Renderer_PostEffects_GameCam_" dev values while the dev
    // switch is on (the unit tint's fourth component then 0).
    Ekr::Math::tVec3f fCurrentSaturation(Ekr::u32 index) const noexcept;
    Ekr::Math::tVec3f fCurrentContrast(Ekr::u32 index) const noexcept;
    Ekr::Math::tVec3f fCurrentExposure(Ekr::u32 index) const noexcept;
    Ekr::Math::tVec4f fCurrentUnitTint(Ekr::u32 index) const noexcept;
    Ekr::Math::tVec3f fCurrentBloom(Ekr::u32 index) const noexcept;
    // The four "Renderer_PostEffects_PauseCam_DOF_" values.
    static Ekr::Math::tVec4f fPauseCamDepthOfField() noexcept;

    // The two record classes (`tGamePostEffectsData::fExportScriptInterface`), then script
    // class "PostEffects": static functions acting on every row of the manager the
    // pointer holds when they are called ("SetSaturation", "SetContrast" and "SetExposure" on
    // the values in force; "SetDepthOfField" and "SetBloom" on the base look too); nothing
    // while it holds none.
    static void fExportScriptInterface(Ekr::tScriptVm& vm,
                                       const Ekr::tRefCounterPtr<tGamePostEffectManager>* manager);
    // The manager of the running game, the newest one alive (null when none is): the cameras
    // reach their viewport's row through it.
    static tGamePostEffectManager* fInstance() noexcept;

    // "postEffectGameCam0" and "postEffectGameCam1" (and the pause camera's and film grain's
    // names alike); the empty name for 2 or more.
    static Ekr::tStringPtr fGameCamSequenceName(Ekr::u32 index);
    static Ekr::tStringPtr fPauseCamSequenceName(Ekr::u32 index);
    static Ekr::tStringPtr fFilmGrainSequenceName(Ekr::u32 index);

    // Set by the application before every tick: whether the current level is the front end.
    Ekr::s32 mFrontEnd = 0;
    // Behind the front end's menu, and behind the pause screen once the pause has settled (its
    // look faded in), the scene is drawn when it changes (a camera moved, an object filed, moved
    // or taken out) and otherwise at a lower rate, for what changes without that
    // ("Renderer_PostEffects_FrontEnd_WorldFrameInterval", 60: once a second at 60).
    Ekr::u32 fWorldFrameInterval() const override;
    // The graphics settings' ambient-occlusion switch and whether anti-aliasing is on; from their
    // post-effect level, whether the game camera blurs by depth and the bloom's levels (0 to 4).
    Ekr::s32 mAllowAO = 1;
    Ekr::s32 mAllowFXAA = 1;
    Ekr::s32 mAllowDOF = 1;
    Ekr::u32 mBloomLevels = 4;
    // How long the game has been paused, by the ticks' frame times (0 while it runs).
    Ekr::f32 mPausedFor = 0.0f;

private:
    using tLook = tGamePostEffectsData;
    struct tViewportPostEffects
    {
        // The fog (0) and depth-of-field (1) passes of each sequence.
        Ekr::Gfx::tPostEffectHandles mPauseCam;
        Ekr::Gfx::tPostEffectHandles mGameCam;
        Ekr::Gfx::tPostEffectHandles mFilmGrain;
        Ekr::Gfx::tPostEffectMaterialPtr mPauseCamSaturation;
        // Carries the row's film-grain record.
        Ekr::Gfx::tPostEffectMaterialPtr mFilmGrainSaturation;
        // Draws the record's layers with the flicker and offsets stepped on the saturation pass.
        Ekr::Gfx::tPostEffectMaterialPtr mFilmGrainLayers;
        Ekr::Gfx::tPostEffectMaterialPtr mDamageBlend;
        Ekr::f32 mFadeDuration = -1.0f;
        Ekr::f32 mFadeElapsed = 0.0f;
        Ekr::f32 mPulsePeriod = -1.0f;
        Ekr::f32 mPulseElapsed = 0.0f;
        Ekr::f32 mPulseIntensity = 0.0f;
        Ekr::f32 mPulseStartIntensity = 0.0f;
        Ekr::f32 mPulseSmoothed = 1.0f;
        Ekr::s32 mFilmGrainOverrideActive = 0;
        Ekr::f32 mFilmExposureScale = 1.0f;
        Ekr::f32 mExposureBoost = 1.0f;
        tLook mBase;
        tLook mCurrent;
        std::vector<tLook> mStack;
        Ekr::u32 mViewportIndex = 0;
    };
    // Every row's look in force (and its base look when asked) takes the value of the script's
    // manager.
    template <typename tValue>
    static void fSetEveryRow(tValue tLook::*field, const tValue& value, bool base);
    // A value of the look in force, (1, 1, 1) out of range.
    Ekr::Math::tVec3f fCurrent(Ekr::u32 index, Ekr::Math::tVec3f tLook::*value) const noexcept;
    void fTickRow(tViewportPostEffects& row, Ekr::f32 dt, bool paused);
    void fApplyFilmGrain(const Ekr::Gfx::tPostEffectParams& filmGrain, Ekr::u32 index);
    void fClearFilmGrain(Ekr::u32 index);
    void fBindFilmGrainTexture(Ekr::u32 index);
    static bool fLoaded(const Ekr::Gfx::tTextureReference& texture) noexcept;
    // Whether the layers pass reads a loaded grain texture.
    static bool fHasGrainTexture(const Ekr::Gfx::tPostEffectMaterial& layers) noexcept;

    struct tSizedTexture
    {
        // Keeps the key's intern id in use.
        Ekr::tStringPtr mKey;
        Ekr::Gfx::tTextureReference mTexture;
        Ekr::u32 mWidth = 1;
        Ekr::u32 mHeight = 1;
    };
    // The scene's depth of field as every row's base look, and as the look in force of the rows
    // that show their base look.
    void fGiveRowsTheSceneDof(const Ekr::Math::tVec4f& dof);
    // The depot's texture of the path, loaded and waited for, with its size.
    static tSizedTexture fFetchTexture(Ekr::tResourceDepot& depot, const Ekr::tFilePathPtr& path,
                                       const void* requester);

    tSizedTexture mDamageTexture;
    Ekr::Gfx::tTextureReference mOverlayTexture;
    // Read by a layers pass before a look names a loaded grain texture.
    Ekr::Gfx::tTextureReference mNoGrainTexture;
    // By the key's intern id (the passes point at the entries, which stay where they are).
    std::unordered_map<Ekr::u32, tSizedTexture> mFilmGrainTextures;
    // Steps only the health effect's flicker and the film grain.
    Ekr::tRandom mRandom{1};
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
    Ekr::Math::tVec4f mStoredSettings[9];
};
using tGamePostEffectManagerPtr = Ekr::tRefCounterPtr<tGamePostEffectManager>;
} // namespace Gav
