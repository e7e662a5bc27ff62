/*
 * Exposes a player's profile to the UI movies as one data store class, whose entries pair a name
 * with a callback on an untyped instance. Small builders capture a member pointer or a bit lookup,
 * so one lambda serves several entries. Getters and setters of settings work on the working block,
 * and each setter applies its change at once. Nothing is saved until the commit entry runs, while
 * cancel brings the committed block back.
 */
#include "game/profile/tUserProfile.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
namespace
{
using Ekr::tDataStoreFunction;
using Ekr::tFuiFunctionArgs;

// The cast checks nothing: the instance must be non-null and must have been a `tUserProfile*` when
// it became `void*`. A pointer to a base or another type would compile and give undefined
// behaviour.
tUserProfile& fProfile(void* instance)
{
    return *static_cast<tUserProfile*>(instance);
}

// Counts go to the movies as 32-bit integers holding the unsigned value's bits.
tDataStoreFunction fCount(const char* name, Ekr::u32 (tUserProfile::*count)() const noexcept)
{
    // A count above 2147483647 reaches the movie as a negative number; 4294967295 arrives as -1.
    return {name, tDataStoreFunction::tIntFunction([count](void* instance, tFuiFunctionArgs&)
                                                   { return static_cast<Ekr::s32>((fProfile(instance).*count)()); })};
}

// Reads the working block, so a movie sees its uncommitted change. A stored 30 is returned as
// about 0.3.
tDataStoreFunction fPercent(const char* name, Ekr::u8 tProfileSettings::*member)
{
    return {name, tDataStoreFunction::tFloatFunction(
                      [member](void* instance, tFuiFunctionArgs&)
                      { return static_cast<Ekr::f32>(fProfile(instance).fSettings().*member) * 0.01f; })};
}

tDataStoreFunction fSetPercent(const char* name, Ekr::u8 tProfileSettings::*member)
{
    return {name, tDataStoreFunction::tVoidFunction(
                      [member](void* instance, tFuiFunctionArgs& args)
                      {
                          // Starts at 0 so the value is defined even if the read leaves it
                          // untouched.
                          Ekr::f32 fraction = 0.0f;
                          args.fNextFloat(fraction);
                          tUserProfile& profile = fProfile(instance);
                          // The byte is clamped and truncated: 0.456 is kept as 45, 1.7 as 100 and
                          // -0.2 as 0.
                          profile.fSettings().*member = tUserProfile::fPercentByte(fraction);
                          // The field is written directly, so it must be applied here;
                          // `fSetSetting` does this itself for the flag bits.
                          profile.fApplySettings();
                      })};
}

// A control profile's bit: its number is the first argument.
using tBitOf = Ekr::u32 (*)(Ekr::u32) noexcept;
// The UI profile maps to bit 16, so both of its queries answer 0.
tDataStoreFunction fProfileBit(const char* name, tBitOf bitOf)
{
    return {name, tDataStoreFunction::tIntFunction(
                      [bitOf](void* instance, tFuiFunctionArgs& args)
                      {
                          // A negative number wraps to a large unsigned one: -1 becomes
                          // 4294967295, which is outside the table and so maps to bit 13.
                          const Ekr::u32 controlProfile = static_cast<Ekr::u32>(args.fNextInt());
                          return fProfile(instance).fGetSetting(bitOf(controlProfile)) ? 1 : 0;
                      })};
}

tDataStoreFunction fSetProfileBit(const char* name, tBitOf bitOf)
{
    return {name, tDataStoreFunction::tVoidFunction(
                      [bitOf](void* instance, tFuiFunctionArgs& args)
                      {
                          // Arguments are consumed in order, so the profile number is taken in its
                          // own statement before the flag is read.
                          const Ekr::u32 controlProfile = static_cast<Ekr::u32>(args.fNextInt());
                          fProfile(instance).fSetSetting(bitOf(controlProfile), args.fNextBoolValue());
                      })};
}

// The action must apply its own result, since nothing is applied here; reset, commit and cancel
// all do.
tDataStoreFunction fAction(const char* name, void (tUserProfile::*action)())
{
    return {name, tDataStoreFunction::tVoidFunction([action](void* instance, tFuiFunctionArgs&)
                                                    { (fProfile(instance).*action)(); })};
}
} // namespace

void tUserProfile::fExportFuiInterface()
{
    Ekr::tDataStoreClass& type = Ekr::tFuiDataStore::fInstance().fRegisterClass("class Gav::tUserProfile");
    // After a gain of 30 on 50 tokens, the original count reads 50 and the current one 80, which
    // leaves the front end a range to count through. The update entry then closes the gap, making
    // both 80.
    type.fAddFunction(fCount("originalSilverTokens", &tUserProfile::fOriginalTokens))
        .fAddFunction(fCount("currentSilverTokens", &tUserProfile::fTokens))
        .fAddFunction({"updateSilverTokens", tDataStoreFunction::tIntFunction(
                                                 [](void* instance, tFuiFunctionArgs&)
                                                 {
                                                     fProfile(instance).fUpdateSilverTokens();
                                                     // The entry is registered as an integer function and
                                                     // must return something; the 0 carries no result.
                                                     return 0;
                                                 })})
        .fAddFunction(fProfileBit("southPaw", &tUserProfile::fSouthPawSetting))
        .fAddFunction(fProfileBit("inversion", &tUserProfile::fInversionSetting))
        .fAddFunction(fPercent("musicVolume", &tProfileSettings::mMusicVolume))
        .fAddFunction(fPercent("sfxVolume", &tProfileSettings::mSfxVolume))
        .fAddFunction(fPercent("hudVolume", &tProfileSettings::mHudVolume))
        .fAddFunction(fPercent("brightness", &tProfileSettings::mBrightness))
        .fAddFunction({"listeningMode", tDataStoreFunction::tIntFunction(
                                            [](void* instance, tFuiFunctionArgs&)
                                            { return static_cast<Ekr::s32>(fProfile(instance).fSettings().mListeningMode); })})
        .fAddFunction({"gamepadVibration", tDataStoreFunction::tIntFunction(
                                               [](void* instance, tFuiFunctionArgs&)
                                               { return fProfile(instance).fGetSetting(SETTINGS_DISABLE_CONTROLLER_VIBE) ? 0 : 1; })})
        .fAddFunction(fSetProfileBit("setSouthPaw", &tUserProfile::fSouthPawSetting))
        .fAddFunction(fSetProfileBit("setInversion", &tUserProfile::fInversionSetting))
        .fAddFunction(fSetPercent("setMusicVolume", &tProfileSettings::mMusicVolume))
        .fAddFunction(fSetPercent("setSfxVolume", &tProfileSettings::mSfxVolume))
        .fAddFunction(fSetPercent("setHudVolume", &tProfileSettings::mHudVolume))
        .fAddFunction(fSetPercent("setBrightness", &tProfileSettings::mBrightness))
        .fAddFunction({"setListeningMode", tDataStoreFunction::tVoidFunction(
                                               [](void* instance, tFuiFunctionArgs& args)
                                               {
                                                   tUserProfile& profile = fProfile(instance);
                                                   // Only the low eight bits are kept, without a range
                                                   // check: 257 is stored as 1 and -1 as 255.
                                                   profile.fSettings().mListeningMode =
                                                       static_cast<Ekr::u8>(args.fNextInt() & 0xFF);
                                                   profile.fApplySettings();
                                               })})
        .fAddFunction({"setGamepadVibration", tDataStoreFunction::tVoidFunction(
                                                  [](void* instance, tFuiFunctionArgs& args)
                                                  {
                                                      // The stored bit means vibration is disabled, so the
                                                      // movie's value is inverted here and inverted back
                                                      // by the getter. Flags of 0, the default, therefore
                                                      // read as vibration on.
                                                      fProfile(instance).fSetSetting(SETTINGS_DISABLE_CONTROLLER_VIBE,
                                                                                     !args.fNextBoolValue());
                                                  })})
        .fAddFunction(fAction("resetSettings", &tUserProfile::fResetSettings))
        .fAddFunction(fAction("commitSettings", &tUserProfile::fCommitSettings))
        .fAddFunction(fAction("cancelSettings", &tUserProfile::fCancelSettings));
}
} // namespace Gav
