#pragma once

// The weapon HUD of a station a player controls. The HUD's script object draws the reticle,
// ammunition counters, target and lock markers and the screen overlays; the native side draws
// nothing: every change is a call, by name, of one of that object's functions. It also keeps
// the screen effect in force (normal, scope, special view, shell camera). Without a script
// object the calls are only kept in the call list (the latest 512 to 1024). The HUD's script file
// makes the script object ("CanvasCreateWeaponUI"), whose canvas the station puts on its
// player's HUD layer. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "game/camera/tGamePostEffectsData.hpp"

#include <span>
#include <string>
#include <vector>

namespace Ekr
{
class tEntity;
class tScriptVm;
class tUser;
} // namespace Ekr

namespace Gav
{
class tPlayer;

// What one screen effect shows (script class "Gui.WeaponEffectData"): its post-effect overlay
// ("Data", the look the HUD's script fills in, pushed on the viewport's post effects while the
// effect is in force) and whether it is a night-vision view ("NightVision"), which the shots'
// damage sources record.
class tWeaponEffectData : public Ekr::tRefCounter
{
public:
    tGamePostEffectsDataPtr mData{new tGamePostEffectsData()};
    bool mNightVision = false;
};
using tWeaponEffectDataPtr = Ekr::tRefCounterPtr<tWeaponEffectData>;

class tWeaponUI : public Ekr::tScriptObjectPtr
{
public:
    static constexpr Ekr::s32 cScreenEffectNone = -1;
    static constexpr Ekr::s32 cScreenEffectNormal = 0;
    static constexpr Ekr::s32 cScreenEffectScope = 1;
    static constexpr Ekr::s32 cScreenEffectSpecial = 2;
    static constexpr Ekr::s32 cScreenEffectShellCam = 3;

    // One call of a script function: its name and its arguments as text, comma-separated.
    struct tCall
    {
        std::string mName;
        std::string mArguments;
        bool operator==(const tCall&) const = default;
    };

    explicit tWeaponUI(Ekr::tScriptObject scriptObject = {});
    // The HUD of a station made from its loaded script file: the file's "CanvasCreateWeaponUI"
    // is given this HUD and returns the canvas whose functions the calls reach. A file without
    // the function, or not loaded, leaves a HUD whose calls are only kept.
    explicit tWeaponUI(const Ekr::tResourcePtr& script);

    // The sounds of the screen effects, in the order normal enter, normal leave, shell camera
    // enter, shell camera leave, scope enter, scope leave, special enter, special leave (empty
    // names play nothing), and the "WEAPON_TYPE" switch value they play under.
    static constexpr Ekr::u32 cEffectSoundCount = 8;
    void fSetScreenEffectSounds(std::span<const Ekr::tStringPtr, cEffectSoundCount> names);
    void fSetWeaponTypeSwitch(const Ekr::tStringPtr& value) { mWeaponType = value; }

    // "Gui.WeaponUI" and "Gui.WeaponEffectData", and the WEAPON_SCREEN_EFFECT_* constants.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // The data of a screen effect (0 to 3), made on first access; null for another index.
    tWeaponEffectData* fScreenEffectData(Ekr::s32 effect);

    // "SetViewportIndex"(index); the index is kept. No screen effect changes while it is -1.
    void fSetViewportIndex(Ekr::s32 index);
    // On: the player is kept and the normal effect comes in force; off: no effect, and the
    // player is let go. Then "UserControl"(on, player).
    void fUserControl(bool on, tPlayer* player);
    // The shell-camera view. On: "ShowControls"(1), "HideControls"(0) and the shell-camera
    // effect; off: "FadeOutControls"(1) and the normal effect. Then
    // "ShowShellCamOverlay"(on, shell, player).
    void fShowShellCam(bool on, Ekr::tEntity* shell, tPlayer* player);
    // Leaves the shell-camera view ("FadeOutControls"(1), "ShowShellCamOverlay"(false, ...))
    // with the shell-camera effect kept, for a camera whose shells are gone before it ends.
    void fLeaveShellCamView(Ekr::tEntity* shell, tPlayer* player);
    // Switches the screen effect (nothing before a viewport index or for the one in force):
    // the effect in force plays its leave sound and takes its look off the viewport's post
    // effects, then the new one puts its look on (for an effect whose data script asked for)
    // and plays its enter sound.
    void fSetScreenEffect(Ekr::s32 effect);
    // "SetAmmoValues" of one bank: its fill, the rounds in its clips (-1 unlimited), its
    // reserve, whether it reloads and whether the station was just handed over.
    void fSetAmmoValues(Ekr::s32 bank, Ekr::f32 fill, Ekr::s32 clip, Ekr::s32 reserve, bool reloading,
                        bool handedOver);
    // "ShowHideReticle"(1 show, 0 hide) and "ClearTargets"().
    void fShowHideReticle(Ekr::s32 show);
    void fClearTargets();
    void fShowControls(Ekr::s32 value);
    void fHideControls(Ekr::s32 value);
    void fFadeOutControls(Ekr::s32 value);
    // "ShowShellCamOverlay"(on, shell, player).
    void fShowShellCamOverlay(bool on, Ekr::tEntity* shell, tPlayer* player);
    // Targets and locks, known to the HUD by id: "AddTarget"(id, position), "RemoveTarget"(id),
    // "SetTargetPosition"(id, position), "AddLock"(id, position), "RemoveLock"(id),
    // "SetLockPosition"(id, position); positions are viewport pixels, a Math.Vec3 (x, y, 0).
    void fAddTarget(Ekr::s32 id, Ekr::f32 x, Ekr::f32 y);
    void fRemoveTarget(Ekr::s32 id);
    void fSetTargetPosition(Ekr::s32 id, Ekr::f32 x, Ekr::f32 y);
    void fAddLock(Ekr::s32 id, Ekr::f32 x, Ekr::f32 y);
    void fRemoveLock(Ekr::s32 id);
    void fSetLockPosition(Ekr::s32 id, Ekr::f32 x, Ekr::f32 y);
    // The reticle: "SetReticleTint"(colour), "SetReticlePos"(position), each a Math.Vec3, and
    // "SetReticleSpread"(s).
    void fSetReticleTint(Ekr::f32 r, Ekr::f32 g, Ekr::f32 b);
    void fSetReticlePos(Ekr::f32 x, Ekr::f32 y, Ekr::f32 z);
    void fSetReticleSpread(Ekr::f32 spread);
    // "SetCenterPos"(centre, safe): the reticle centre as a Math.Vec3 (x, y, 0) and the safe area
    // as a Math.Vec4 (top, left, bottom, right).
    void fSetCenterPos(Ekr::f32 x, Ekr::f32 y, const Ekr::Math::tRect& safe);
    // The scope overlay's blend, 0 (hidden) to 1: "SetScopeBlend"(blend); the blend is kept.
    void fSetScopeBlend(Ekr::f32 blend);
    Ekr::f32 fScopeBlend() const noexcept { return mScopeBlend; }

    // The sizes (pixels) of the screen boxes the HUD's artwork draws around the reticle: where
    // a unit is a target, where the current target stays current, where a target becomes
    // current, and where a target can be locked. The script object answers them
    // ("TargetingBoxSize", "AutoAimBoxSize", "ReticleSize", "TargetLockSize", each a Math.Vec2);
    // without an answer the sizes given here count, zero until given.
    struct tBoxSize
    {
        Ekr::f32 mWidth = 0.0f;
        Ekr::f32 mHeight = 0.0f;
    };
    tBoxSize fTargetingBoxSize() const { return fAskBoxSize("TargetingBoxSize", mTargetingBox); }
    tBoxSize fAutoAimBoxSize() const { return fAskBoxSize("AutoAimBoxSize", mAutoAimBox); }
    tBoxSize fReticleSize() const { return fAskBoxSize("ReticleSize", mReticleBox); }
    tBoxSize fTargetLockSize() const { return fAskBoxSize("TargetLockSize", mLockBox); }
    void fSetBoxSizes(tBoxSize targeting, tBoxSize autoAim, tBoxSize reticle, tBoxSize lock) noexcept
    {
        mTargetingBox = targeting;
        mAutoAimBox = autoAim;
        mReticleBox = reticle;
        mLockBox = lock;
    }

    // "SetVehicleStats": the gauges of a vehicle's driver (speed, engine and load shares).
    void fSetVehicleStats(Ekr::f32 speed, Ekr::f32 engine, Ekr::f32 load);
    // "OnSpecialScreenEffect"(value).
    void fOnSpecialScreenEffect(Ekr::s32 value);
    // "AddAmmoCounter"(first path, second path, value), an empty path going as null.
    void fAddAmmoCounter(const Ekr::tFilePathPtr& first, const Ekr::tFilePathPtr& second, Ekr::s32 value);
    // The call object of "SetWheelStats" (null without a script object): a wheeled vehicle pushes
    // its own arguments per wheel (index, f32, bool, vec3, f32, f32, f32), calls and releases it.
    Ekr::tScriptFunction fSetWheelStats();

    // The station was hit: the user whose station it is (its player becomes the controlling
    // one) and the attacking entity are kept, then "GetHit"() lets script ask for the angle.
    void fGetHit(Ekr::tUser* hitUser, Ekr::tEntity* attacker);
    // The heading of the last attacker seen from the hit user's view, on the ground plane, in
    // radians: the view's heading less the attacker's, less a quarter turn (not wrapped); 0
    // without a hit user or while its active flag is clear, without an attacker, or once the
    // attacker has left its scene.
    Ekr::f32 fGetAngleToAttacker();
    // The effect in force is a night-vision view (its data says so).
    bool fNightVisionActive() const noexcept;

    Ekr::s32 fViewportIndex() const noexcept { return mViewportIndex; }
    Ekr::s32 fScreenEffect() const noexcept { return mScreenEffect; }
    tPlayer* fControllingPlayer() const noexcept { return mPlayer; }
    const Ekr::tScriptObject& fScriptObject() const noexcept { return mScriptObject; }
    const std::vector<tCall>& fCalls() const noexcept { return mCalls; }
    void fClearCalls() noexcept { mCalls.clear(); }

    // The sound events posted for the screen effects, in order (for the HUD's tests).
    const std::vector<Ekr::tStringPtr>& fPlayedSounds() const noexcept { return mPlayedSounds; }

private:
    void fRecordCall(const char* name, const std::string& text);
    template <typename... tArgs>
    void fCall(const char* name, const std::string& text, const tArgs&... args);
    // The effect's enter or leave sound on the controlling player's audio source, else on the
    // application's.
    void fPlayEffectSound(Ekr::s32 effect, bool enter);
    // The named sound there, with the station's weapon type as its "WEAPON_TYPE" switch; nothing
    // for no name.
    void fPlayScreenEffectAudio(const Ekr::tStringPtr& name);
    tBoxSize fAskBoxSize(const char* name, tBoxSize given) const;

    Ekr::tScriptObject mScriptObject;
    Ekr::s32 mViewportIndex = -1;
    Ekr::s32 mScreenEffect = cScreenEffectNone;
    Ekr::tRefCounterPtr<Ekr::tUser> mHitUser;
    Ekr::tEntityWeakPtr mAttacker;
    tPlayer* mPlayer = nullptr;
    Ekr::f32 mScopeBlend = 0.0f;
    tWeaponEffectDataPtr mEffectData[4];
    tBoxSize mTargetingBox;
    tBoxSize mAutoAimBox;
    tBoxSize mReticleBox;
    tBoxSize mLockBox;
    std::vector<tCall> mCalls;
    Ekr::tStringPtr mEffectSounds[cEffectSoundCount];
    Ekr::tStringPtr mWeaponType;
    std::vector<Ekr::tStringPtr> mPlayedSounds;
};

using tWeaponUIPtr = Ekr::tRefCounterPtr<tWeaponUI>;
} // namespace Gav
