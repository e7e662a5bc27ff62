/*
 * Passes the weapon's state to a HUD script and keeps the screen effect that goes with it. Most
 * methods end in fCall, which records the call as text and then runs the script function of that
 * name if a live script object exists. fSetScreenEffect is the one place that changes the effect,
 * swapping post-effect overlays and playing the leave and enter sounds. It does nothing until
 * fSetViewportIndex has been given an index other than -1, so that call must come before
 * fUserControl.
 */
#include "game/weapon/tWeaponUI.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/level/services/tLevelOutlets.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"

#include <cmath>

#include <initializer_list>
#include <sstream>
#include <utility>

namespace Gav
{
using namespace Ekr;

namespace
{
// How a player appears in the call list.
std::string fPlayerText(const tPlayer* player)
{
    return player != nullptr ? "player" : "null";
}

std::string fEntityText(const tEntity* entity)
{
    return entity != nullptr ? "entity" : "null";
}
} // namespace

// Takes a ready script object and creates no canvas, unlike the constructor below.
tWeaponUI::tWeaponUI(tScriptObject scriptObject)
    : tScriptObjectPtr(tResourcePtr()), mScriptObject(std::move(scriptObject))
{
}

tWeaponUI::tWeaponUI(const tResourcePtr& script) : tScriptObjectPtr(script)
{
    // If the script is not loaded or the canvas cannot be created, mScriptObject stays null and
    // later calls are recorded without reaching a script.
    if (script && script->fIsLoaded() && fCreateCanvas(tStringPtr("CanvasCreateWeaponUI"), this))
    {
        mScriptObject = fCanvas().fScriptObject();
    }
}

void tWeaponUI::fSetScreenEffectSounds(std::span<const tStringPtr, cEffectSoundCount> names)
{
    for (u32 i = 0; i < cEffectSoundCount; ++i)
    {
        mEffectSounds[i] = names[i];
    }
}

void tWeaponUI::fPlayEffectSound(s32 effect, bool enter)
{
    // The sound list pairs enter and leave per effect in the order normal, shell camera,
    // scope, special.
    static constexpr u32 cSlotOfEffect[4] = {0, 4, 6, 2};
    if (effect < cScreenEffectNormal || effect > cScreenEffectShellCam)
    {
        return;
    }
    fPlayScreenEffectAudio(mEffectSounds[cSlotOfEffect[effect] + (enter ? 0u : 1u)]);
}

void tWeaponUI::fPlayScreenEffectAudio(const tStringPtr& name)
{
    if (name.fEmpty())
    {
        return;
    }
    // The player's own source is preferred and the master source is the fallback. The name is
    // recorded even when neither exists, but an empty name returned above leaves no record.
    tAudioSourcePtr source(mPlayer != nullptr ? mPlayer->fAudioSource() : nullptr);
    if (!source && tAudioSystem::fInstance())
    {
        source = tAudioSystem::fInstance()->fMasterSource();
    }
    mPlayedSounds.push_back(name);
    if (source)
    {
        // The switch must be set before the event is posted, so that the sound is chosen for the
        // current weapon type.
        source->fSetSwitchByName(tStringPtr("WEAPON_TYPE"), mWeaponType);
        source->fPostEventByName(name);
    }
}

// Creates the effect's data on first request. fSetScreenEffect and fNightVisionActive only look at
// existing data, so an effect that was never asked for here adds no overlay and has no night
// vision.
tWeaponEffectData* tWeaponUI::fScreenEffectData(s32 effect)
{
    if (effect < cScreenEffectNormal || effect > cScreenEffectShellCam)
    {
        return nullptr;
    }
    tWeaponEffectDataPtr& data = mEffectData[effect];
    if (!data)
    {
        data = new tWeaponEffectData();
    }
    return data.fGetRawPtr();
}

namespace
{
SQInteger fScriptScreenEffects(HSQUIRRELVM vm)
{
    tWeaponUI* ui = fScriptInstancePointer<tWeaponUI>(vm, 1);
    SQInteger index = 0;
    if (ui == nullptr || sq_gettop(vm) < 2 || SQ_FAILED(sq_getinteger(vm, 2, &index)))
    {
        return sq_throwerror(vm, "ScreenEffects takes a screen effect");
    }
    // The four slots are the whole table: another index answers null.
    tWeaponEffectData* data = index >= 0 && index <= tWeaponUI::cScreenEffectShellCam
                                  ? ui->fScreenEffectData(static_cast<s32>(index))
                                  : nullptr;
    if (data == nullptr)
    {
        sq_pushnull(vm);
        return 1;
    }
    fPushCountedScriptInstance(vm, data);
    return 1;
}

f32 fScriptAngleToAttacker(tWeaponUI& ui)
{
    return ui.fGetAngleToAttacker();
}

SQInteger fScriptEffectData(HSQUIRRELVM vm)
{
    tWeaponEffectData* data = fScriptInstancePointer<tWeaponEffectData>(vm, 1);
    if (data == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    // The script receives the same mData that fSetScreenEffect passes to the post effects when the
    // effect is entered.
    fPushCountedScriptInstance(vm, data->mData.fGetRawPtr());
    return 1;
}
} // namespace

void tWeaponUI::fExportScriptInterface(tScriptVm& vm)
{
    // Neither class can be constructed from script: a script gets its WeaponEffectData through
    // ScreenEffects, whose argument is one of the WEAPON_SCREEN_EFFECT constants set below.
    vm.fNamespace("Gui")
        .fBind("WeaponEffectData",
               tScriptClass<tWeaponEffectData, tScriptNoConstructor<tWeaponEffectData>>(vm.fVm())
                   .fSquirrelFunc("Data", &fScriptEffectData)
                   .fVar("NightVision", &tWeaponEffectData::mNightVision))
        .fBind("WeaponUI", tScriptClass<tWeaponUI, tScriptNoConstructor<tWeaponUI>>(vm.fVm())
                               .fSquirrelFunc("ScreenEffects", &fScriptScreenEffects)
                               .fFunc("GetAngleToAttacker", &fScriptAngleToAttacker));
    vm.fRootTable()
        .fSetInt("WEAPON_SCREEN_EFFECT_NORMAL", cScreenEffectNormal)
        .fSetInt("WEAPON_SCREEN_EFFECT_SCOPE", cScreenEffectScope)
        .fSetInt("WEAPON_SCREEN_EFFECT_SPECIAL", cScreenEffectSpecial)
        .fSetInt("WEAPON_SCREEN_EFFECT_SHELLCAM", cScreenEffectShellCam);
}

void tWeaponUI::fRecordCall(const char* name, const std::string& text)
{
    // Per-frame calls keep only the latest, dropped half a record at a time: dropping the oldest
    // call alone moved every kept one at each call of every frame.
    Gav::fRecordCall(mCalls, tCall{name, text});
}

// The text is what the call list shows and the arguments are what the script gets. They are built
// separately, so a change to one has to be made to the other as well.
template <typename... tArgs>
void tWeaponUI::fCall(const char* name, const std::string& text, const tArgs&... args)
{
    fRecordCall(name, text);
    if (mScriptObject.fIsNull() || !mScriptObject.fIsLive())
    {
        return;
    }
    const tScriptFunction function = mScriptObject.fGetFunction(name);
    function.fCall(args...);
}

// Asks the script for a size and falls back to the caller's value at each step that can fail: no
// live script, no such function, a failed call or an answer of another type.
tWeaponUI::tBoxSize tWeaponUI::fAskBoxSize(const char* name, tBoxSize given) const
{
    if (mScriptObject.fIsNull() || !mScriptObject.fIsLive())
    {
        return given;
    }
    const tScriptFunction function = mScriptObject.fGetFunction(name);
    // The answer is held while it is read; anything but a Math.Vec2 is no answer.
    tScriptObject answer;
    if (function.fIsNull() || !function.fEvaluate(answer))
    {
        return given;
    }
    const Math::tVec2f* const size = fScriptInstancePointer<Math::tVec2f>(answer);
    return size != nullptr ? tBoxSize{size->x, size->y} : given;
}

void tWeaponUI::fSetViewportIndex(s32 index)
{
    mViewportIndex = index;
    fCall("SetViewportIndex", std::to_string(index), index);
}

void tWeaponUI::fUserControl(bool on, tPlayer* player)
{
    // The order differs on purpose between the branches, since effect sounds play on mPlayer's
    // audio source. Taking control sets the player before the enter sound; giving it up plays the
    // leave sound before the player is cleared.
    if (on)
    {
        mPlayer = player;
        fSetScreenEffect(cScreenEffectNormal);
    }
    else
    {
        fSetScreenEffect(cScreenEffectNone);
        mPlayer = nullptr;
    }
    fCall("UserControl", std::string(on ? "1" : "0") + ", " + fPlayerText(player), on, player);
}

void tWeaponUI::fShowShellCam(bool on, tEntity* shell, tPlayer* player)
{
    if (on)
    {
        fShowControls(1);
        fHideControls(0);
        fSetScreenEffect(cScreenEffectShellCam);
    }
    else
    {
        fFadeOutControls(1);
        fSetScreenEffect(cScreenEffectNormal);
    }
    fShowShellCamOverlay(on, shell, player);
}

// Hides the overlay but leaves the shell-camera effect on screen. A later fShowShellCam(false,
// ...) brings the normal effect back.
void tWeaponUI::fLeaveShellCamView(tEntity* shell, tPlayer* player)
{
    fFadeOutControls(1);
    fShowShellCamOverlay(false, shell, player);
}

void tWeaponUI::fSetScreenEffect(s32 effect)
{
    // Repeating the current effect is free of sounds and overlay changes, so callers may set it
    // every frame.
    if (mViewportIndex == -1 || effect == mScreenEffect)
    {
        return;
    }
    // The looks go on the viewport's row of the game's post effects, when it has one.
    tGamePostEffectManager* const postEffects = tGamePostEffectManager::fInstance();
    // The sign is tested before the cast, and without a row the sounds still play while the
    // overlays are skipped.
    const bool hasRow = postEffects != nullptr && mViewportIndex >= 0 &&
                        static_cast<u32>(mViewportIndex) < postEffects->fRowCount();
    const auto fLook = [this](s32 which) -> tWeaponEffectData*
    {
        return which >= cScreenEffectNormal && which <= cScreenEffectShellCam
                   ? mEffectData[which].fGetRawPtr()
                   : nullptr;
    };
    // The old effect is left completely before the new one is entered. Going from shell camera to
    // normal plays the shell camera's leave sound, removes its overlay, adds the normal one and
    // plays the normal enter sound.
    if (mScreenEffect != cScreenEffectNone)
    {
        fPlayEffectSound(mScreenEffect, false);
        if (fLook(mScreenEffect) != nullptr && hasRow)
        {
            postEffects->fRemovePostEffectOverlay(static_cast<u32>(mViewportIndex));
        }
        mScreenEffect = cScreenEffectNone;
    }
    mScreenEffect = effect;
    if (const tWeaponEffectData* data = fLook(effect); data != nullptr && hasRow)
    {
        postEffects->fAddPostEffectOverlay(*data->mData, static_cast<u32>(mViewportIndex));
    }
    fPlayEffectSound(effect, true);
}

// The two flags reach the script as the integers 1 and 0, not as booleans.
void tWeaponUI::fSetAmmoValues(s32 bank, f32 fill, s32 clip, s32 reserve, bool reloading, bool handedOver)
{
    std::ostringstream text;
    text << bank << ", " << fill << ", " << clip << ", " << reserve << ", " << (reloading ? 1 : 0) << ", "
         << (handedOver ? 1 : 0);
    fCall("SetAmmoValues", text.str(), bank, fill, clip, reserve, reloading ? 1 : 0, handedOver ? 1 : 0);
}

namespace
{
// Joins values with ", ", so {0.5, 0.25} gives "0.5, 0.25". The stream's default of six
// significant digits applies, so the recorded text can be rounder than the number the script gets.
std::string fListText(std::initializer_list<f32> values)
{
    std::ostringstream text;
    const char* separator = "";
    for (const f32 value : values)
    {
        text << separator << value;
        separator = ", ";
    }
    return text.str();
}
} // namespace

// The script gets the point as a vector with z 0, while the text shows only x and y: id 3 at (0.5,
// 0.25) is recorded as "3, 0.5, 0.25". The other target and lock positions work the same way.
void tWeaponUI::fAddTarget(s32 id, f32 x, f32 y)
{
    fCall("AddTarget", std::to_string(id) + ", " + fListText({x, y}), id, Math::tVec3f(x, y, 0.0f));
}

void tWeaponUI::fRemoveTarget(s32 id)
{
    fCall("RemoveTarget", std::to_string(id), id);
}

void tWeaponUI::fSetTargetPosition(s32 id, f32 x, f32 y)
{
    fCall("SetTargetPosition", std::to_string(id) + ", " + fListText({x, y}), id, Math::tVec3f(x, y, 0.0f));
}

void tWeaponUI::fAddLock(s32 id, f32 x, f32 y)
{
    fCall("AddLock", std::to_string(id) + ", " + fListText({x, y}), id, Math::tVec3f(x, y, 0.0f));
}

void tWeaponUI::fRemoveLock(s32 id)
{
    fCall("RemoveLock", std::to_string(id), id);
}

void tWeaponUI::fSetLockPosition(s32 id, f32 x, f32 y)
{
    fCall("SetLockPosition", std::to_string(id) + ", " + fListText({x, y}), id, Math::tVec3f(x, y, 0.0f));
}

void tWeaponUI::fSetReticleTint(f32 r, f32 g, f32 b)
{
    fCall("SetReticleTint", fListText({r, g, b}), Math::tVec3f(r, g, b));
}

void tWeaponUI::fSetReticlePos(f32 x, f32 y, f32 z)
{
    fCall("SetReticlePos", fListText({x, y, z}), Math::tVec3f(x, y, z));
}

void tWeaponUI::fSetReticleSpread(f32 spread)
{
    fCall("SetReticleSpread", fListText({spread}), spread);
}

void tWeaponUI::fSetCenterPos(f32 x, f32 y, const Math::tRect& safe)
{
    // The safe area goes as top, left, bottom, right.
    fCall("SetCenterPos", fListText({x, y, 0.0f, safe.mTop, safe.mLeft, safe.mBottom, safe.mRight}),
          Math::tVec3f(x, y, 0.0f), Math::tVec4f(safe.mTop, safe.mLeft, safe.mBottom, safe.mRight));
}

void tWeaponUI::fSetScopeBlend(f32 blend)
{
    mScopeBlend = blend;
    // A blend of exactly 0.5 is still normal. This choice replaces whatever effect is active, the
    // shell camera's included, and a steady blend on one side of the threshold changes nothing
    // further.
    fSetScreenEffect(blend > 0.5f ? cScreenEffectScope : cScreenEffectNormal);
    fCall("SetScopeBlend", fListText({blend}), blend);
}

void tWeaponUI::fSetVehicleStats(f32 speed, f32 engine, f32 load)
{
    std::ostringstream text;
    text << speed << ", " << engine << ", " << load;
    fCall("SetVehicleStats", text.str(), speed, engine, load);
}

void tWeaponUI::fOnSpecialScreenEffect(s32 value)
{
    fCall("OnSpecialScreenEffect", std::to_string(value), value);
}

// An empty path and a filled one have different argument types, so the choice is made by nested
// generic lambdas, the first path outside and the second inside. An empty first path, "b.gui" and
// 3 are recorded as "null, b.gui, 3".
void tWeaponUI::fAddAmmoCounter(const tFilePathPtr& first, const tFilePathPtr& second, s32 value)
{
    const auto text = [](const tFilePathPtr& path)
    { return path.fEmpty() ? std::string("null") : std::string(path.fCStr()); };
    // A path crosses as its text, an empty one as null.
    const auto withPath = [](const tFilePathPtr& path, const auto& next)
    {
        if (path.fEmpty())
        {
            next(tScriptObject());
        }
        else
        {
            next(path);
        }
    };
    const std::string shown = text(first) + ", " + text(second) + ", " + std::to_string(value);
    withPath(first,
             [&](const auto& a)
             { withPath(second, [&](const auto& b) { fCall("AddAmmoCounter", shown, a, b, value); }); });
}

// Hands the script function back for the caller to run with its own arguments, so the record has
// no text. Without a live script the returned function is empty.
tScriptFunction tWeaponUI::fSetWheelStats()
{
    fRecordCall("SetWheelStats", std::string());
    if (mScriptObject.fIsNull() || !mScriptObject.fIsLive())
    {
        return tScriptFunction();
    }
    return mScriptObject.fGetFunction("SetWheelStats");
}

void tWeaponUI::fGetHit(tUser* hitUser, tEntity* attacker)
{
    // All three fields are set before the script hears of the hit. GetHit carries no arguments,
    // and the script can ask for the direction through GetAngleToAttacker from within it.
    mHitUser = hitUser;
    mPlayer = tPlayerHost::fGet().fPlayerByUser(hitUser);
    mAttacker.fReset(attacker);
    fCall("GetHit", std::string());
}

namespace
{
// A direction on the ground plane, normalised; (0, 1) when it has no length.
Math::tVec2f fFlatDirection(f32 x, f32 z) noexcept
{
    const f32 length = std::sqrt(x * x + z * z);
    // Guards the division: eye and target at almost the same ground position would otherwise give
    // infinite or undefined components.
    return length >= -1e-6f && length <= 1e-6f ? Math::tVec2f(0.0f, 1.0f) : Math::tVec2f(x / length, z / length);
}
} // namespace

// Angle on the ground plane from the attacker to the view direction, less a quarter turn, in
// radians. Looking along +z, an attacker straight ahead gives 0 - 0 - pi/2, and one towards +x
// gives 0 - pi/2 - pi/2 = -pi. The result is not wrapped into one turn. The 0 returned when
// nothing can be measured is also a real angle, that of an attacker towards -x in this example.
f32 tWeaponUI::fGetAngleToAttacker()
{
    const tEntity* const attacker = mAttacker.fGetEntity();
    if (!mHitUser || !mHitUser->fIsActive() || attacker == nullptr)
    {
        return 0.0f;
    }
    // An attacker without a scene graph is forgotten, so later calls stop at the null test above.
    if (attacker->fSceneGraph() == nullptr)
    {
        mAttacker.fReset(nullptr);
        return 0.0f;
    }
    const Gfx::tViewport* const viewport = mHitUser->fViewport();
    if (viewport == nullptr)
    {
        return 0.0f;
    }
    const Gfx::tTripod& view = viewport->fCamera().fTripod();
    const Math::tVec3f at = attacker->fGetMatrix().fTranslation();
    // Height is left out: only x and z count, so an attacker directly above the eye falls back to
    // (0, 1).
    const Math::tVec2f toAttacker = fFlatDirection(at.x - view.mEye.x, at.z - view.mEye.z);
    const Math::tVec2f look = fFlatDirection(view.mLookAt.x - view.mEye.x, view.mLookAt.z - view.mEye.z);
    return std::atan2(look.x, look.y) - std::atan2(toAttacker.x, toAttacker.y) - 1.5707964f;
}

bool tWeaponUI::fNightVisionActive() const noexcept
{
    // The range test comes first because mScreenEffect can be cScreenEffectNone, which has no slot
    // in mEffectData.
    return mScreenEffect >= cScreenEffectNormal && mScreenEffect <= cScreenEffectShellCam &&
           mEffectData[mScreenEffect] && mEffectData[mScreenEffect]->mNightVision;
}

void tWeaponUI::fShowHideReticle(s32 show)
{
    fCall("ShowHideReticle", std::to_string(show), show);
}

void tWeaponUI::fClearTargets()
{
    fCall("ClearTargets", std::string());
}

void tWeaponUI::fShowShellCamOverlay(bool on, tEntity* shell, tPlayer* player)
{
    // The shell crosses as its script object, while the text notes only whether there was one.
    fCall("ShowShellCamOverlay",
          std::string(on ? "1" : "0") + ", " + fEntityText(shell) + ", " + fPlayerText(player), on,
          fEntityScriptObject(shell), player);
}

void tWeaponUI::fShowControls(s32 value)
{
    fCall("ShowControls", std::to_string(value), value);
}

void tWeaponUI::fHideControls(s32 value)
{
    fCall("HideControls", std::to_string(value), value);
}

// Sent on both ways out of the shell-camera view, so the script can receive it twice for one
// camera: once as the last shell goes and again as the camera ends.
void tWeaponUI::fFadeOutControls(s32 value)
{
    fCall("FadeOutControls", std::to_string(value), value);
}
} // namespace Gav
