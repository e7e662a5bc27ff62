/*
 * Turns the scene's values, the graphics switches and each row's look into post-effect passes, and
 * keeps those passes current. A rebuild decides which passes exist and leaves their materials in
 * the rows; a tick only writes numbers into those materials. The scene setters store values and
 * flags, so a rebuild has to follow before newly given fog or tone mapping shows. Looks go from a
 * row's stack into its current look, which rebuild and tick read through the getters, where one
 * developer switch replaces them all. A row's material stays null while its sequence is not built.
 */
#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/textures/TextureFileRecords.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// While on, the fCurrent getters return the developer values below for every row, whatever look is
// in force. The rows' own looks are kept and show again once it is switched off.
Ekr::tDevVarBool gUseDevMenuValues("Renderer_PostEffects_GameCam_UseDevMenuValues", false);
Ekr::tDevVarFloat gDofFocalDist("Renderer_PostEffects_GameCam_DOFFocalDist", 30.0f);
Ekr::tDevVarFloat gDofFocalWidth("Renderer_PostEffects_GameCam_DOFFocalWidth", 0.0f);
Ekr::tDevVarFloat gDofBlurNear("Renderer_PostEffects_GameCam_DOFBlurLengthNear", 20.0f);
Ekr::tDevVarFloat gDofBlurFar("Renderer_PostEffects_GameCam_DOFBlurLengthFar", 100.0f);
// Split screen draws two sequences: these keep the costly passes out of it.
Ekr::tDevVarBool gCoopDisableAo("Renderer_CoopPerfHacks_DisableAO", true);
Ekr::tDevVarBool gCoopDisableFxaa("Renderer_CoopPerfHacks_DisableFXAA", true);

// Lower bound shared by the three- and four-component variables, hence four elements.
const Ekr::f32 cZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const Ekr::f32 cThree[3] = {3.0f, 3.0f, 3.0f};
const Ekr::f32 cTen[3] = {10.0f, 10.0f, 10.0f};
const Ekr::f32 cTwo[3] = {2.0f, 2.0f, 2.0f};
const Ekr::f32 cFour[4] = {4.0f, 4.0f, 4.0f, 4.0f};
const Ekr::f32 cBloomMax[3] = {1.0f, 1.0e10f, 1.0e10f};
// The code reads these vectors directly. The variables declared after them get only the address of
// the first component, so a vector has to outlive its variable.
Ekr::Math::tVec3f gSaturation{1.0f, 1.0f, 1.0f};
Ekr::Math::tVec3f gContrast{1.0f, 1.0f, 1.0f};
Ekr::Math::tVec3f gExposure{1.0f, 1.0f, 1.0f};
Ekr::Math::tVec3f gCharacterTint{0.0f, 0.0f, 0.0f};
Ekr::Math::tVec3f gBloom{0.6f, 1.9f, 2.7f};
Ekr::tDevVarVec3Ref gSaturationVar("Renderer_PostEffects_GameCam_Saturation", &gSaturation.x, cZero, cThree,
                                   3);
Ekr::tDevVarVec3Ref gContrastVar("Renderer_PostEffects_GameCam_Contrast", &gContrast.x, cZero, cThree, 3);
Ekr::tDevVarVec3Ref gExposureVar("Renderer_PostEffects_GameCam_Exposure", &gExposure.x, cZero, cTen, 3);
Ekr::tDevVarVec3Ref gCharacterTintVar("Renderer_PostEffects_GameCam_CharacterTint", &gCharacterTint.x, cZero,
                                      cTwo, 3);
Ekr::tDevVarVec3Ref gBloomVar("Renderer_PostEffects_GameCam_Bloom", &gBloom.x, cZero, cBloomMax, 2);
Ekr::tDevVarFloat gPauseFocalDist("Renderer_PostEffects_PauseCam_DOF_FocalDist", 30.0f);
Ekr::tDevVarFloat gPauseFocalWidth("Renderer_PostEffects_PauseCam_DOF_FocalWidth", 0.0f);
Ekr::tDevVarFloat gPauseBlurNear("Renderer_PostEffects_PauseCam_DOF_BlurLengthNear", 20.0f);
Ekr::tDevVarFloat gPauseBlurFar("Renderer_PostEffects_PauseCam_DOF_BlurLengthFar", 100.0f);
// In the front end these replace the exposure and saturation of the film-grain record, whatever
// record the row carries.
Ekr::Math::tVec3f gFrontEndExposure{1.4f, 1.3f, 1.24f};
Ekr::Math::tVec3f gFrontEndSaturation{1.0f, 1.0f, 1.0f};
Ekr::tDevVarVec3Ref gFrontEndExposureVar("Renderer_PostEffects_FilmGrain_FrontEnd_Exposure",
                                         &gFrontEndExposure.x, cZero, cTen, 3);
Ekr::tDevVarVec3Ref gFrontEndSaturationVar("Renderer_PostEffects_FilmGrain_FrontEnd_Saturation",
                                           &gFrontEndSaturation.x, cZero, cThree, 3);
// While on, the film-grain sequence shows the fixed saturation below, in place of the blended one
// and of the front end's.
Ekr::tDevVarBool gNormalSaturationOverrideOn("Renderer_PostEffects_FilmGrain_Normal_Saturation_OverrideOn",
                                             false);
Ekr::Math::tVec3f gNormalSaturation{1.0f, 1.0f, 1.0f};
Ekr::tDevVarVec3Ref gNormalSaturationVar("Renderer_PostEffects_FilmGrain_Normal_Saturation_OverrideValue",
                                         &gNormalSaturation.x, cZero, cThree, 3);
Ekr::tDevVarBool gHealthOverrideOn("Renderer_PostEffects_HealthEffect_OverrideOn", false);
Ekr::tDevVarFloat gHealthOverrideValue("Renderer_PostEffects_HealthEffect_OverrideValue", 1.0f);
// The share of the way the flicker moves to its new target in one tick: 0 freezes it, 1 jumps
// straight there.
Ekr::tDevVarFloat gPulseSmooth("Renderer_PostEffects_HealthEffect_PulseSmooth", 0.25f, 0.0f, 1.0f);
Ekr::Math::tVec4f gHealthTint{1.3f, 1.3f, 1.3f, 1.0f};
Ekr::tDevVarVec4Ref gHealthTintVar("Renderer_PostEffects_HealthEffect_Tint", &gHealthTint.x, cZero, cFour, 3);
// The fade's length for whoever starts one; nothing here reads it.
Ekr::tDevVarFloat gFadeInTime("Renderer_PostEffects_FilmGrain_FadeInTime", 10.0f, 0.0f, 30.0f, 2);

// Until a scene hands down its values, the pass material's own defaults: all zeros would
// scale the tone-mapped scene by a key of 0 (a black picture) and make its white point 0.
const Ekr::Math::tVec4f cDefaultStoredSettings[9] = {
    {10.0f, 0.5f, 1.0f, 0.0f},    {32.0f, 8.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
    {0.0f, 100.0f, 0.0f, 1.0f},   {1.0f, 1.0f, 1.0f, 1.0f},  {0.0f, 100.0f, 0.0f, 0.0f},
    {30.0f, 30.0f, 0.05f, 0.01f}, {0.0f, 1.0f, 0.0f, 0.0f},  {0.18f, 0.0f, 10000.0f, 1.0f}};

// The name of a row's sequence of a kind, the empty name from the third row on.
Ekr::tStringPtr fRowName(const char* const (&names)[2], Ekr::u32 index)
{
    // The reference to an array of exactly two makes a longer name list fail to compile until this
    // limit is changed with it.
    return index < 2 ? Ekr::tStringPtr(names[index]) : Ekr::tStringPtr("");
}
} // namespace

namespace
{
// Main thread only, as the managers are.
tGamePostEffectManager* gNewestManager = nullptr;
} // namespace

namespace
{
Ekr::tDevVarU32 gFrontEndWorldInterval("Renderer_PostEffects_FrontEnd_WorldFrameInterval", 60, 1, 600);
// The pause's look comes over the first frames of a pause: they are drawn as they come.
constexpr Ekr::f32 cPauseSettles = 0.5f;
} // namespace

// An interval of 1 draws the world every frame. With ticks of 1/60 s a pause crosses the 0.5 s
// limit after about 30 ticks, and the interval then goes from 1 to the variable's 60.
Ekr::u32 tGamePostEffectManager::fWorldFrameInterval() const
{
    return mFrontEnd != 0 || mPausedFor >= cPauseSettles
               ? std::max<Ekr::u32>(gFrontEndWorldInterval.mValue, 1)
               : 1;
}

// The newest manager built becomes the one fInstance returns, even while an older one is still
// alive.
tGamePostEffectManager::tGamePostEffectManager()
{
    std::copy(std::begin(cDefaultStoredSettings), std::end(cDefaultStoredSettings),
              std::begin(mStoredSettings));
    gNewestManager = this;
}

tGamePostEffectManager::~tGamePostEffectManager()
{
    // An older manager may be destroyed after its successor was built; the test keeps it from
    // clearing the successor's registration.
    if (gNewestManager == this)
    {
        gNewestManager = nullptr;
    }
}

tGamePostEffectManager* tGamePostEffectManager::fInstance() noexcept
{
    return gNewestManager;
}

// Puts all nine stored settings back, ambient occlusion included. Rows that show their base focus
// return to the default look's focus; a focus set by a camera or record stays. The flags must be
// cleared before the rebuild, which reads them to decide on fog, depth of field and tone mapping.
void tGamePostEffectManager::fForgetSceneValues(Ekr::Gfx::tScreen& screen)
{
    std::copy(std::begin(cDefaultStoredSettings), std::end(cDefaultStoredSettings),
              std::begin(mStoredSettings));
    mValuesGiven = 0;
    fGiveRowsTheSceneDof(tLook().mDof);
    fRebuildSequences(screen);
}

void tGamePostEffectManager::fCreateTargets(Ekr::Gfx::tScreen& screen)
{
    // The base goes first because the rebuild asks for the display targets and hands them to the
    // saturation, grain and damage passes.
    tPostEffectManager::fCreateTargets(screen);
    fRebuildSequences(screen);
}

// Safe to repeat at any time between frames is not assumed here: everything that holds a pass of a
// row must fetch it again afterwards, since the old materials are released and new ones made. The
// stacks, looks, fades and health effects of the rows are kept.
void tGamePostEffectManager::fRebuildSequences(Ekr::Gfx::tScreen& screen)
{
    fClearSequences();
    const bool oneRow = mRows.size() == 1;
    // The split-screen switches count only when there is not exactly one row. With two rows and
    // the default switches both ambient occlusion and FXAA are off, even if the graphics settings
    // allow them.
    const Ekr::u32 ao = mAllowAO != 0 && (oneRow || !gCoopDisableAo) ? 1 : 0;
    const bool fxaa = mAllowFXAA != 0 && (oneRow || !gCoopDisableFxaa);
    const bool overlay = fLoaded(mOverlayTexture);
    // The damage texture alone is not enough: without the overlay neither the pause-camera nor the
    // film-grain sequence is built.
    const bool damage = overlay && fLoaded(mDamageTexture.mTexture);
    Ekr::Gfx::tRenderToTexture* const display[2] = {fDisplayTarget(0), fDisplayTarget(1)};
    for (Ekr::u32 i = 0; i < mRows.size(); ++i)
    {
        tViewportPostEffects& row = mRows[i];
        for (Ekr::Gfx::tPostEffectHandles* handles : {&row.mPauseCam, &row.mGameCam, &row.mFilmGrain})
        {
            (*handles)[0].fSetCount(0);
            (*handles)[1].fSetCount(0);
        }
        // Released up front because the sequences below are conditional. A material left over from
        // the last build would pass the null tests in the tick and in the film-grain methods
        // although its sequence is gone.
        row.mPauseCamSaturation.fRelease();
        row.mFilmGrainSaturation.fRelease();
        row.mFilmGrainLayers.fRelease();
        row.mDamageBlend.fRelease();
        Ekr::Gfx::tPostEffectSettings settings;
        settings.mAmbientOcclusion = ao;
        settings.mFog = (mValuesGiven & cFogGiven) != 0 ? 1 : 0;
        settings.mHdr = (mValuesGiven & cHdrGiven) != 0 ? 1 : 0;
        settings.mBloomLevels = mBloomLevels;
        fGetParams(settings);
        // Fills in the scene's nine vectors, after which the row's own focus replaces the scene's.
        // The scene's is set aside for the film-grain sequence.
        const Ekr::Math::tVec4f storedDof = settings.mDofParams;
        settings.mDofParams = fCurrentDepthOfField(i);
        if (overlay && display[0] != nullptr)
        {
            // Copied before depth of field and FXAA are filled in below, so the pause sequence
            // keeps the settings' defaults for both.
            Ekr::Gfx::tPostEffectSettings pause = settings;
            Ekr::Gfx::tPostEffectPassList passes;
            fAddSaturationPass(passes, *display[0], *display[1], fCurrentSaturation(i));
            // The pass list is filled in call order, so index 0 is the saturation pass just added.
            // The row keeps it because the tick writes into it.
            row.mPauseCamSaturation = passes.mPasses[0].mMaterial;
            fCreateSequence(pause, &row.mPauseCam, screen, fPauseCamSequenceName(i), &passes);
        }
        // Needs both a scene that gave a focus and a graphics level that allows the blur. The
        // film-grain settings are copied from these further down and inherit the result.
        settings.mDepthOfField = (mValuesGiven & cDofGiven) != 0 && mAllowDOF != 0 ? 1 : 0;
        settings.mFxaa = fxaa ? 1 : 0;
        const Ekr::Gfx::tPostEffectPassList none;
        fCreateSequence(settings, &row.mGameCam, screen, fGameCamSequenceName(i), &none);
        if (damage && display[0] != nullptr)
        {
            Ekr::Gfx::tPostEffectSettings film = settings;
            // Only the starting value: the tick that ends the rebuild writes the row's current
            // focus into this sequence's depth-of-field passes.
            film.mDofParams = storedDof;
            film.mFxaa = fxaa && screen.fDeferredShadingActive() ? 1 : 0;
            Ekr::Gfx::tPostEffectPassList passes;
            fAddSaturationPass(passes, *display[0], *display[1], fCurrentSaturation(i));
            fAddFilmGrainPass(passes, *display[0], mNoGrainTexture, 1, 1, *display[1]);
            fAddBlendSrc1AlphaTexturePass(passes, *display[0], mDamageTexture.mTexture, mDamageTexture.mWidth,
                                          mDamageTexture.mHeight, *display[1]);
            // The indices follow the order of the three calls above: saturation, grain layers,
            // damage. A pass inserted between them shifts these and would send the tick's values
            // to the wrong material.
            row.mFilmGrainSaturation = passes.mPasses[0].mMaterial;
            row.mFilmGrainLayers = passes.mPasses[1].mMaterial;
            row.mDamageBlend = passes.mPasses[2].mMaterial;
            // Starts with a fourth component of 0; the tick scales it with the damage strength.
            row.mDamageBlend->mTint[0] = Ekr::Math::tVec4f(gHealthTint.x, gHealthTint.y, gHealthTint.z, 0.0f);
            fCreateSequence(film, &row.mFilmGrain, screen, fFilmGrainSequenceName(i), &passes);
            // The look in force keeps its film grain across rebuilds (a level's values handed
            // down mid-level rebuild the passes).
            if (const Ekr::Gfx::tPostEffectParams* filmGrain = row.mCurrent.fFilmGrain())
            {
                // The new saturation pass knows nothing of the row's record, so it is written
                // again here, which also binds the grain texture to the new layers pass.
                fApplyFilmGrain(*filmGrain, i);
            }
            else
            {
                fClearFilmGrain(i);
            }
        }
    }
    fAddDebugViews(screen);
    // Gives the new materials their first values before anything is drawn. It counts as an
    // unpaused tick, so it sets the paused time back to 0: after a rebuild during a pause the
    // world is drawn every frame until 0.5 s have passed again. A running fade also moves on by
    // 0.01 s.
    fTick(0.01f, false);
}

void tGamePostEffectManager::fGetParams(Ekr::Gfx::tPostEffectSettings& settings) const
{
    // This order is the layout of the stored settings. The default table and the scene setters use
    // the same indices, for example 6 for depth of field, so a change here has to be made in all
    // of them.
    Ekr::Math::tVec4f* const into[9] = {
        &settings.mAoParams,  &settings.mAoBlurParams,     &settings.mFogColor,
        &settings.mFogParams, &settings.mVerticalFogColor, &settings.mVerticalFogParams,
        &settings.mDofParams, &settings.mHdrParams,        &settings.mToneMapParams};
    for (Ekr::u32 i = 0; i < 9; ++i)
    {
        *into[i] = mStoredSettings[i];
    }
}

// Sets no flag, unlike the other scene setters: whether ambient occlusion is built depends on the
// graphics switch and the number of rows.
void tGamePostEffectManager::fSetAmbientOcclusionParams(const Ekr::Math::tVec4f& params,
                                                        const Ekr::Math::tVec4f& blurParams)
{
    mStoredSettings[0] = params;
    mStoredSettings[1] = blurParams;
}

void tGamePostEffectManager::fSetFogParams(const Ekr::Math::tVec4f& colour, const Ekr::Math::tVec4f& params,
                                           const Ekr::Math::tVec4f& verticalColour,
                                           const Ekr::Math::tVec4f& verticalParams)
{
    mStoredSettings[2] = colour;
    mStoredSettings[3] = params;
    mStoredSettings[4] = verticalColour;
    mStoredSettings[5] = verticalParams;
    // Makes the next rebuild switch fog on. Nothing is rebuilt here, so a scene can hand down
    // several effects and pay for one rebuild.
    mValuesGiven |= cFogGiven;
}

void tGamePostEffectManager::fSetDofParams(const Ekr::Math::tVec4f& params)
{
    mStoredSettings[6] = params;
    mValuesGiven |= cDofGiven;
    // The rows take the focus at once, but it shows only where depth-of-field passes exist, and
    // the flag above creates those at the next rebuild.
    fGiveRowsTheSceneDof(params);
}

void tGamePostEffectManager::fGiveRowsTheSceneDof(const Ekr::Math::tVec4f& dof)
{
    // A row's base look takes the scene's focus; a row that shows its base look (no camera or
    // record set a focus of its own) shows it at once, so the level is sharp where it says.
    for (tViewportPostEffects& row : mRows)
    {
        // A copy of the old base, which is written last because both comparisons need the old
        // value. With a base focus of 1 and a scene focus of 30, a row showing 1 goes to 30, while
        // one whose camera set 12 stays at 12 and only its base changes.
        const Ekr::Math::tVec4f base = row.mBase.mDof;
        if (row.mCurrent.mDof == base)
        {
            row.mCurrent.mDof = dof;
        }
        // Only the bottom entry can be the base look. Updating it lets a later removal of the
        // looks above bring back the new focus, not the old one.
        if (!row.mStack.empty() && row.mStack.front().mDof == base)
        {
            row.mStack.front().mDof = dof;
        }
        row.mBase.mDof = dof;
    }
}

void tGamePostEffectManager::fSetHdrParams(const Ekr::Math::tVec4f& hdrParams,
                                           const Ekr::Math::tVec4f& toneMapParams)
{
    mStoredSettings[7] = hdrParams;
    mStoredSettings[8] = toneMapParams;
    mValuesGiven |= cHdrGiven;
}

// Replaces all rows, so stacks, fades and health effects are lost, and references from fBase or
// fCurrent and pointers from fRowPasses are no longer valid.
void tGamePostEffectManager::fCreateViewportRows(Ekr::Gfx::tScreen& screen, Ekr::u32 count)
{
    mRows.clear();
    mRows.resize(count);
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        // The tick gets only the row and uses this index to look up its values, so it must match
        // the position in the list.
        mRows[i].mViewportIndex = i;
        // New rows start with the default look. A scene may have given its focus before the
        // players' rows were made, so it is put into them here.
        if ((mValuesGiven & cDofGiven) != 0)
        {
            mRows[i].mBase.mDof = mStoredSettings[6];
            mRows[i].mCurrent.mDof = mStoredSettings[6];
        }
    }
    fRebuildSequences(screen);
    // Pushes each base look, so every stack starts with one entry. It comes after the rebuild so
    // that a film-grain record finds its pass.
    fResetViewportRows();
}

// Leaves a running fade or health effect alone; only the stack and the two exposure multipliers
// are reset.
void tGamePostEffectManager::fResetViewportRows()
{
    for (Ekr::u32 i = 0; i < mRows.size(); ++i)
    {
        tViewportPostEffects& row = mRows[i];
        row.mFilmExposureScale = 1.0f;
        row.mExposureBoost = 1.0f;
        row.mStack.clear();
        const tLook base = row.mBase;
        fAddPostEffectOverlay(base, i);
    }
}

void tGamePostEffectManager::fAddPostEffectOverlay(const tGamePostEffectsData& look, Ekr::u32 index)
{
    // An index out of range throws here and in the removal, whereas the fade, health and exposure
    // setters ignore it.
    tViewportPostEffects& row = mRows.at(index);
    row.mStack.push_back(look);
    // The current look is a copy apart from the stack entry. Values written to it afterwards, by
    // fSetDepthOfField for instance, do not reach the stack and are lost at the next push.
    row.mCurrent = row.mStack.back();
    if (const Ekr::Gfx::tPostEffectParams* filmGrain = row.mCurrent.fFilmGrain())
    {
        fApplyFilmGrain(*filmGrain, index);
    }
    else
    {
        fClearFilmGrain(index);
    }
}

void tGamePostEffectManager::fRemovePostEffectOverlay(Ekr::u32 index)
{
    tViewportPostEffects& row = mRows.at(index);
    // Cleared first, since the look below may have no film grain. With a plain base under a film
    // look, the removal switches the grain off here and does not apply it again at the end.
    if (row.mFilmGrainOverrideActive != 0)
    {
        fClearFilmGrain(index);
    }
    if (row.mStack.empty())
    {
        return;
    }
    row.mStack.pop_back();
    if (row.mStack.empty())
    {
        return;
    }
    row.mCurrent = row.mStack.back();
    if (const Ekr::Gfx::tPostEffectParams* filmGrain = row.mCurrent.fFilmGrain())
    {
        fApplyFilmGrain(*filmGrain, index);
    }
}

Ekr::u32 tGamePostEffectManager::fStackDepth(Ekr::u32 index) const noexcept
{
    return index < mRows.size() ? static_cast<Ekr::u32>(mRows[index].mStack.size()) : 0;
}

// Does nothing while the film-grain sequence is not built, and then the override flag stays unset
// too. Once the textures are there, a rebuild calls this again for the look in force.
void tGamePostEffectManager::fApplyFilmGrain(const Ekr::Gfx::tPostEffectParams& filmGrain, Ekr::u32 index)
{
    tViewportPostEffects& row = mRows[index];
    if (!row.mFilmGrainSaturation)
    {
        return;
    }
    // The record has to be in the pass before the binding, which reads the texture's key from it.
    row.mFilmGrainSaturation->mParams = filmGrain;
    row.mFilmGrainOverrideActive = 1;
    fBindFilmGrainTexture(index);
}

void tGamePostEffectManager::fClearFilmGrain(Ekr::u32 index)
{
    tViewportPostEffects& row = mRows[index];
    if (!row.mFilmGrainSaturation)
    {
        return;
    }
    // An empty record takes the place of the look's, so the pass keeps no old saturation, exposure
    // or key.
    row.mFilmGrainSaturation->mParams = Ekr::Gfx::tPostEffectParams();
    row.mFilmGrainOverrideActive = 0;
    fBindFilmGrainTexture(index);
}

// The saturation pass carries the record (its key among them); the layers pass draws the key's
// texture.
void tGamePostEffectManager::fBindFilmGrainTexture(Ekr::u32 index)
{
    // Callers must have checked the saturation pass, as the lookup reads its record without a
    // test. The layers pass and the texture are tested here.
    const tViewportPostEffects& row = mRows[index];
    const auto found = mFilmGrainTextures.find(row.mFilmGrainSaturation->mParams.mName.fId());
    if (!row.mFilmGrainLayers || found == mFilmGrainTextures.end() || !fLoaded(found->second.mTexture))
    {
        return;
    }
    fSetPassInput(*row.mFilmGrainLayers, found->second.mTexture, found->second.mWidth, found->second.mHeight);
}

// Input 1 is the grain texture. The pass may exist before any grain is loaded, so the pointer and
// then the texture behind it are both tested.
bool tGamePostEffectManager::fHasGrainTexture(const Ekr::Gfx::tPostEffectMaterial& layers) noexcept
{
    return layers.fInputCount() == 2 && layers.fInput(1).mTexture != nullptr &&
           fLoaded(*layers.fInput(1).mTexture);
}

void tGamePostEffectManager::fAddFilmGrainTexture(const Ekr::tStringPtr& key,
                                                  const Ekr::Gfx::tTextureReference& texture, Ekr::u32 width,
                                                  Ekr::u32 height)
{
    // An existing key is overwritten in place, so the entry's address stays valid for a pass that
    // already points at it.
    tSizedTexture& stored = mFilmGrainTextures[key.fId()];
    stored.mKey = key;
    stored.mTexture = texture;
    stored.mTexture.fSetSampler(1, 0);
    stored.mWidth = width;
    stored.mHeight = height;
}

void tGamePostEffectManager::fAddFilmGrainTexture(Ekr::tResourceDepot& depot, const Ekr::tStringPtr& key,
                                                  const Ekr::tFilePathPtr& path)
{
    // A failed load still stores an entry, with no platform handle and size 1 by 1, and the
    // binding then passes over it.
    const tSizedTexture texture = fFetchTexture(depot, path, this);
    fAddFilmGrainTexture(key, texture.mTexture, texture.mWidth, texture.mHeight);
}

void tGamePostEffectManager::fSetTextures(const Ekr::Gfx::tTextureReference& damage,
                                          const Ekr::Gfx::tTextureReference& overlay, Ekr::u32 damageWidth,
                                          Ekr::u32 damageHeight)
{
    mDamageTexture.mTexture = damage;
    mDamageTexture.mTexture.fSetSampler(1, 1);
    mDamageTexture.mWidth = damageWidth;
    mDamageTexture.mHeight = damageHeight;
    mOverlayTexture = overlay;
    mOverlayTexture.fSetSampler(1, 1);
}

void tGamePostEffectManager::fLoadTextures(Ekr::tResourceDepot& depot)
{
    const tSizedTexture damage = fFetchTexture(depot, Ekr::tFilePathPtr(fDamageTexturePath()), this);
    const tSizedTexture overlay = fFetchTexture(depot, Ekr::tFilePathPtr(fOverlayTexturePath()), this);
    fSetTextures(damage.mTexture, overlay.mTexture, damage.mWidth, damage.mHeight);
}

// On failure it returns an unloaded texture of size 1 by 1, which callers recognise through
// fLoaded, so there is no separate error result.
tGamePostEffectManager::tSizedTexture tGamePostEffectManager::fFetchTexture(Ekr::tResourceDepot& depot,
                                                                            const Ekr::tFilePathPtr& path,
                                                                            const void* requester)
{
    tSizedTexture texture;
    const Ekr::tResourcePtr resource =
        depot.fQueryLoadBlock(Ekr::tResourceId{Ekr::Rtti::FixedId::tTextureFile, path}, requester);
    if (!resource)
    {
        return texture;
    }
    texture.mTexture.fSetResource(resource.fGetRawPtr());
    if (const auto* file = resource->fFileAs<Ekr::lip::tTextureFile>(Ekr::Rtti::FixedId::tTextureFile))
    {
        // Keeps a size of 0 in the file from reaching the passes: 0 by 64 becomes 1 by 64.
        texture.mWidth = std::max<Ekr::u32>(file->mWidth, 1);
        texture.mHeight = std::max<Ekr::u32>(file->mHeight, 1);
    }
    return texture;
}

bool tGamePostEffectManager::fLoaded(const Ekr::Gfx::tTextureReference& texture) noexcept
{
    return texture.fPlatformHandle() != nullptr;
}

bool tGamePostEffectManager::fIsViewportActive(Ekr::u32 index) const noexcept
{
    if (index >= mRows.size())
    {
        return false;
    }
    const tViewportPostEffects& row = mRows[index];
    // A duration or period counts as running only while it is greater than its elapsed time, so
    // the initial -1 against 0 means idle, as does the 0 left by fClearHealthEffect.
    return row.mFilmGrainOverrideActive != 0 || row.mFadeDuration > row.mFadeElapsed ||
           row.mPulseIntensity > 1.0f || row.mPulsePeriod > row.mPulseElapsed;
}

void tGamePostEffectManager::fStartFilmGrainFade(Ekr::u32 index, Ekr::f32 seconds) noexcept
{
    if (index >= mRows.size())
    {
        return;
    }
    tViewportPostEffects& row = mRows[index];
    // With 0 or less no fade runs, because the tick asks for a duration greater than the elapsed
    // time. That test also keeps its division away from 0.
    row.mFadeDuration = seconds;
    row.mFadeElapsed = 0.0f;
    // A period of -1 and an intensity of 0 stop the health effect, so it cannot take over when the
    // fade ends.
    row.mPulsePeriod = -1.0f;
    row.mPulseElapsed = 0.0f;
    row.mPulseIntensity = 0.0f;
    row.mPulseStartIntensity = 0.0f;
    row.mPulseSmoothed = 1.0f;
}

// Keeps the smoothed flicker value, so calling this again with a new intensity does not make the
// picture jump. A fade that is running goes first; the tick looks at the health effect only
// without one.
void tGamePostEffectManager::fSetHealthEffect(Ekr::u32 index, Ekr::f32 intensity, Ekr::f32 period) noexcept
{
    if (index >= mRows.size())
    {
        return;
    }
    tViewportPostEffects& row = mRows[index];
    row.mPulseElapsed = 0.0f;
    row.mPulsePeriod = period;
    row.mPulseIntensity = intensity;
    row.mPulseStartIntensity = intensity;
}

void tGamePostEffectManager::fClearHealthEffect(Ekr::u32 index) noexcept
{
    if (index >= mRows.size())
    {
        return;
    }
    tViewportPostEffects& row = mRows[index];
    row.mPulsePeriod = 0.0f;
    row.mPulseElapsed = 0.0f;
    row.mPulseIntensity = 0.0f;
    row.mPulseStartIntensity = 0.0f;
}

// Scales both the pause-camera and the film-grain picture, whereas the film exposure scale below
// reaches only the film-grain one.
void tGamePostEffectManager::fSetExposureBoost(Ekr::u32 index, Ekr::f32 value) noexcept
{
    if (index < mRows.size())
    {
        mRows[index].mExposureBoost = value;
    }
}

void tGamePostEffectManager::fSetFilmExposureScale(Ekr::u32 index, Ekr::f32 value) noexcept
{
    if (index < mRows.size())
    {
        mRows[index].mFilmExposureScale = value;
    }
}

void tGamePostEffectManager::fTick(Ekr::f32 dt, bool paused)
{
    // Counts up over paused ticks and drops to 0 at the first unpaused one. A negative frame time
    // adds nothing, so the count cannot run backwards.
    mPausedFor = paused ? mPausedFor + std::max(dt, 0.0f) : 0.0f;
    for (tViewportPostEffects& row : mRows)
    {
        fTickRow(row, dt, paused);
    }
}

// Works out the row's values for this frame and writes them into whichever passes exist. The
// film-grain part picks one state in the order fade, strong health effect, flicker, and otherwise
// shows the plain film look.
void tGamePostEffectManager::fTickRow(tViewportPostEffects& row, Ekr::f32 dt, bool paused)
{
    using Ekr::Math::tVec3f;
    using Ekr::Math::tVec4f;
    const Ekr::u32 i = row.mViewportIndex;
    // Empty when the sequence was built without depth of field, and the loop then does nothing.
    for (const Ekr::Gfx::tPostEffectMaterialPtr& dof : row.mGameCam[1])
    {
        dof->mDofParams = fCurrentDepthOfField(i);
    }
    for (const Ekr::Gfx::tPostEffectMaterialPtr& dof : row.mFilmGrain[1])
    {
        dof->mDofParams = paused ? fPauseCamDepthOfField() : fCurrentDepthOfField(i);
    }
    if (row.mPauseCamSaturation)
    {
        const tVec3f s = fCurrentSaturation(i);
        const tVec3f e = fCurrentExposure(i);
        const Ekr::f32 b = row.mExposureBoost;
        row.mPauseCamSaturation->mSaturation = tVec4f(s.x, s.y, s.z, 1.0f);
        // This field carries exposure, not contrast. With a boost of 1.5 and an exposure of 1.4 a
        // channel gets 2.1, and the fourth component holds the boost alone.
        row.mPauseCamSaturation->mContrast = tVec4f(b * e.x, b * e.y, b * e.z, b);
    }
    Ekr::f32 damage = 0.0f;
    if (row.mFilmGrainSaturation)
    {
        Ekr::Gfx::tPostEffectMaterial& pass = *row.mFilmGrainSaturation;
        const tVec3f s = mFrontEnd != 0 ? gFrontEndSaturation : pass.mParams.fSaturation();
        const tVec3f e = mFrontEnd != 0 ? gFrontEndExposure : pass.mParams.fExposure();
        // A blend of 0 is the pure film look and 1 the row's look in force. These starting values
        // also serve an intensity above 1: full film and grain, no damage.
        Ekr::f32 blend = 0.0f;
        Ekr::f32 grain = 1.0f;
        if (row.mFadeDuration > row.mFadeElapsed)
        {
            // Taken before the time moves on, so the first frame shows the pure film look. At 2.5
            // s of a 10 s fade t is 0.25: a quarter of the way to the look in force, with grain at
            // 0.75.
            const Ekr::f32 t = row.mFadeElapsed / row.mFadeDuration;
            row.mFadeElapsed += dt;
            blend = t;
            grain = 1.0f - t;
        }
        else if (row.mPulseIntensity > 1.0f)
        {
        }
        else if (row.mPulsePeriod > row.mPulseElapsed)
        {
            // A random dip, deeper with higher intensity. With r 0.5 and intensity 0.8, v is 0.6
            // and the target 0.4; from 1 with a smoothing of 0.25 the value goes to 0.85, giving
            // blend 0.85 and grain and damage 0.15 each.
            const Ekr::f32 r = mRandom.fFloatZeroToOne();
            const Ekr::f32 v = std::min(1.0f, r * 1.5f * row.mPulseIntensity);
            row.mPulseSmoothed += ((1.0f - v) - row.mPulseSmoothed) * gPulseSmooth.mValue;
            blend = row.mPulseSmoothed;
            grain = 1.0f - row.mPulseSmoothed;
            damage = 1.0f - row.mPulseSmoothed;
        }
        const tVec3f inForceS = fCurrentSaturation(i);
        const tVec3f inForceE = fCurrentExposure(i);
        // A film saturation of 0.2 and one of 1.0 in force give 0.4 at a blend of 0.25.
        const tVec3f s2 = s + (inForceS - s) * blend;
        const tVec3f e2 = e + (inForceE - e) * blend;
        // Has to run before the layers pass copies flicker and offsets, or the layers would be a
        // frame behind.
        pass.fStepFilmGrain(dt, mRandom, grain);
        if (row.mFilmGrainLayers)
        {
            // The layers drawn as stepped; none without a grain texture to draw them from.
            Ekr::Gfx::tPostEffectMaterial& layers = *row.mFilmGrainLayers;
            layers.mFilmGrainFlicker =
                fHasGrainTexture(layers) ? pass.mFilmGrainFlicker : tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
            layers.mFilmGrainOffsets[0] = pass.mFilmGrainOffsets[0];
            layers.mFilmGrainOffsets[1] = pass.mFilmGrainOffsets[1];
        }
        const tVec3f shown = gNormalSaturationOverrideOn ? gNormalSaturation : s2;
        pass.mSaturation = tVec4f(shown.x, shown.y, shown.z, 1.0f);
        // Both multipliers apply together, so a scale of 0.5 and a boost of 2 cancel out. The
        // product also goes into the fourth component.
        const Ekr::f32 m = row.mFilmExposureScale * row.mExposureBoost;
        pass.mContrast = tVec4f(m * e2.x, m * e2.y, m * e2.z, m);
    }
    if (row.mDamageBlend)
    {
        // Damage is above 0 only during the flicker, so without the override the overlay fades out
        // with it and is absent in a fade or the full film look.
        const Ekr::f32 h = gHealthOverrideOn ? gHealthOverrideValue.mValue : damage;
        row.mDamageBlend->mTint[0] = tVec4f(gHealthTint.x, gHealthTint.y, gHealthTint.z, gHealthTint.w * h);
    }
}

Ekr::Math::tVec4f tGamePostEffectManager::fCurrentDepthOfField(Ekr::u32 index) const noexcept
{
    if (gUseDevMenuValues)
    {
        return Ekr::Math::tVec4f(gDofFocalDist.mValue, gDofFocalWidth.mValue, gDofBlurNear.mValue,
                                 gDofBlurFar.mValue);
    }
    // Out of range gives the default focus rather than an error, so callers need no row count of
    // their own.
    return index < mRows.size() ? mRows[index].mCurrent.mDof : Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void tGamePostEffectManager::fSetDepthOfField(Ekr::u32 index, const Ekr::Math::tVec4f& dof) noexcept
{
    if (index < mRows.size())
    {
        // Changes only the look in force. The next look taken from the stack, or a reset, brings
        // back that look's own focus.
        mRows[index].mCurrent.mDof = dof;
    }
}

// The member pointer picks the field, so saturation, contrast, exposure and bloom share one range
// check and one fallback.
Ekr::Math::tVec3f tGamePostEffectManager::fCurrent(Ekr::u32 index,
                                                   Ekr::Math::tVec3f tLook::*value) const noexcept
{
    return index < mRows.size() ? mRows[index].mCurrent.*value : Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentSaturation(Ekr::u32 index) const noexcept
{
    return gUseDevMenuValues ? gSaturation : fCurrent(index, &tLook::mSaturation);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentContrast(Ekr::u32 index) const noexcept
{
    return gUseDevMenuValues ? gContrast : fCurrent(index, &tLook::mContrast);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentExposure(Ekr::u32 index) const noexcept
{
    return gUseDevMenuValues ? gExposure : fCurrent(index, &tLook::mExposure);
}

Ekr::Math::tVec4f tGamePostEffectManager::fCurrentUnitTint(Ekr::u32 index) const noexcept
{
    if (gUseDevMenuValues)
    {
        return Ekr::Math::tVec4f(gCharacterTint.x, gCharacterTint.y, gCharacterTint.z, 0.0f);
    }
    return index < mRows.size() ? mRows[index].mCurrent.mUnitTint : Ekr::Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Ekr::Math::tVec3f tGamePostEffectManager::fCurrentBloom(Ekr::u32 index) const noexcept
{
    return gUseDevMenuValues ? gBloom : fCurrent(index, &tLook::mBloom);
}

Ekr::Math::tVec4f tGamePostEffectManager::fPauseCamDepthOfField() noexcept
{
    return Ekr::Math::tVec4f(gPauseFocalDist.mValue, gPauseFocalWidth.mValue, gPauseBlurNear.mValue,
                             gPauseBlurFar.mValue);
}

// The pointers are borrowed. A rebuild releases the materials and new rows replace the handles, so
// fetch them again after either. A material is null while its sequence is not built; an index out
// of range throws.
tGamePostEffectManager::tRowPasses tGamePostEffectManager::fRowPasses(Ekr::u32 index) const
{
    const tViewportPostEffects& row = mRows.at(index);
    return {&row.mPauseCam,
            &row.mGameCam,
            &row.mFilmGrain,
            row.mPauseCamSaturation.fGetRawPtr(),
            row.mFilmGrainSaturation.fGetRawPtr(),
            row.mFilmGrainLayers.fGetRawPtr(),
            row.mDamageBlend.fGetRawPtr()};
}

namespace
{
// Points at the owner's pointer rather than at a manager, so scripts reach whichever manager it
// holds at the time of the call. The owner's pointer must outlive the script's use of these
// functions.
const tGamePostEffectManagerPtr* gScriptManager = nullptr;
} // namespace

template <typename tValue>
void tGamePostEffectManager::fSetEveryRow(tValue tLook::*field, const tValue& value, bool base)
{
    // The first test covers a call before the export, the second an owner that holds no manager at
    // the moment.
    if (gScriptManager == nullptr || !*gScriptManager)
    {
        return;
    }
    for (auto& row : (*gScriptManager)->mRows)
    {
        // The stack entries are not written, so a value set for the current look alone lasts until
        // a look is next taken from the stack.
        row.mCurrent.*field = value;
        if (base)
        {
            row.mBase.*field = value;
        }
    }
}

void tGamePostEffectManager::fExportScriptInterface(Ekr::tScriptVm& vm,
                                                    const tGamePostEffectManagerPtr* manager)
{
    gScriptManager = manager;
    tGamePostEffectsData::fExportScriptInterface(vm);
    Ekr::tScriptClass<tGamePostEffectManager, Ekr::tScriptNoConstructor<tGamePostEffectManager>> effects(
        vm.fVm());
    // The plus turns the lambda into a plain function pointer, which allows no captures; that is
    // why the manager is found through the file's static pointer.
    effects.fStaticFunc(
        "SetSaturation", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mSaturation, v, false); });
    effects.fStaticFunc(
        "SetContrast", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mContrast, v, false); });
    effects.fStaticFunc(
        "SetExposure", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mExposure, v, false); });
    // Writing the base too lets the focus survive a reset of the rows. It also keeps current and
    // base equal, so the rows still follow a focus the scene gives later.
    effects.fStaticFunc(
        "SetDepthOfField", +[](const Ekr::Math::tVec4f& v) { fSetEveryRow(&tLook::mDof, v, true); });
    effects.fStaticFunc(
        "SetBloom", +[](const Ekr::Math::tVec3f& v) { fSetEveryRow(&tLook::mBloom, v, true); });
    vm.fRootTable().fBind("PostEffects", effects);
}

Ekr::tStringPtr tGamePostEffectManager::fGameCamSequenceName(Ekr::u32 index)
{
    // These names must match the ones viewports ask for, since a frame finds its passes by
    // sequence name.
    static const char* const names[2] = {"postEffectGameCam0", "postEffectGameCam1"};
    return fRowName(names, index);
}

Ekr::tStringPtr tGamePostEffectManager::fPauseCamSequenceName(Ekr::u32 index)
{
    static const char* const names[2] = {"postEffectPauseCam0", "postEffectPauseCam1"};
    return fRowName(names, index);
}

Ekr::tStringPtr tGamePostEffectManager::fFilmGrainSequenceName(Ekr::u32 index)
{
    static const char* const names[2] = {"postEffectFilmGrain0", "postEffectFilmGrain1"};
    return fRowName(names, index);
}
} // namespace Gav
