/*
 * Makes the user profile usable from scripts. The free functions that take a profile pointer first
 * become the methods and properties of the script class, and one call of fExportScriptInterface
 * registers them together with the level scores and the constants. Setters for volume, brightness
 * and listening mode change the working settings and apply them at once, so no separate apply call
 * is needed from the script.
 */
#include "game/profile/UserProfileScript.hpp"

#include "game/profile/tProfileServices.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tLevelScores.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <utility>

namespace Gav::UserProfileScript
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u8;

// Script integers are signed. A negative bit reads as false before the cast, which would turn -1
// into 4294967295.
bool fGetSetting(tUserProfile* profile, s32 bit)
{
    return bit >= 0 && profile->fGetSetting(static_cast<Ekr::u32>(bit));
}
// A negative bit is ignored without notice to the script.
void fSetSetting(tUserProfile* profile, s32 bit, bool on)
{
    if (bit >= 0)
    {
        profile->fSetSetting(static_cast<Ekr::u32>(bit), on);
    }
}

// A percentage of the working settings as a fraction; written back as the UI's setters do.
template <u8 tProfileSettings::*tMember>
f32 fPercent(tUserProfile* profile)
{
    // The setting is a whole percentage in a byte: 75 reads as 0.75.
    return static_cast<f32>(profile->fSettings().*tMember) * 0.01f;
}
// The member pointer is a template argument, so each property gets a plain function of its own
// from this one body. The conversion back to a byte is left to fPercentByte.
template <u8 tProfileSettings::*tMember>
void fSetPercent(tUserProfile* profile, f32 value)
{
    profile->fSettings().*tMember = tUserProfile::fPercentByte(value);
    profile->fApplySettings();
}
s32 fListeningMode(tUserProfile* profile)
{
    return profile->fSettings().mListeningMode;
}
void fSetListeningMode(tUserProfile* profile, s32 mode)
{
    // Only the low 8 bits are kept: 256 is stored as 0 and -1 as 255.
    profile->fSettings().mListeningMode = static_cast<u8>(mode & 0xFF);
    profile->fApplySettings();
}
// Wave 0 stands for no rewind point. The level and wave getters return their fields unchecked, so
// a script has to ask this first.
bool fLastPlayedRewindValid(tUserProfile* profile)
{
    return profile->mLastPlayedRewindWave != 0;
}
s32 fLastPlayedRewindLevel(tUserProfile* profile)
{
    return profile->mLastPlayedRewindLevel;
}
s32 fLastPlayedRewindWave(tUserProfile* profile)
{
    return profile->mLastPlayedRewindWave;
}

struct tConstant
{
    const char* mName;
    s32 mValue;
};
// BEGIN and END bound the control profiles as a half-open range, 0 up to but not including 7, so
// COUNT equals END and must grow with them. The settings bits are taken from tUserProfile, which
// keeps script names in step with what GetSetting and SetSetting expect.
constexpr tConstant cConstants[] = {
    {"USERPROFILE_CONTROLPROFILE_CHARACTERS", 0},
    {"USERPROFILE_CONTROLPROFILE_CAMERA", 1},
    {"USERPROFILE_CONTROLPROFILE_TURRETS", 2},
    {"USERPROFILE_CONTROLPROFILE_PLANES", 3},
    {"USERPROFILE_CONTROLPROFILE_VEHICLES", 4},
    {"USERPROFILE_CONTROLPROFILE_SHELL_CAM", 5},
    {"USERPROFILE_CONTROLPROFILE_UI", 6},
    {"USERPROFILE_CONTROLPROFILE_END", 7},
    {"USERPROFILE_CONTROLPROFILE_BEGIN", 0},
    {"USERPROFILE_CONTROLPROFILE_COUNT", 7},
    {"SETTINGS_CHARACTERINVERSION", tUserProfile::SETTINGS_CHARACTERINVERSION},
    {"SETTINGS_CHARACTERSOUTHPAW", tUserProfile::SETTINGS_CHARACTERSOUTHPAW},
    {"SETTINGS_CAMERAINVERSION", tUserProfile::SETTINGS_CAMERAINVERSION},
    {"SETTINGS_CAMERASOUTHPAW", tUserProfile::SETTINGS_CAMERASOUTHPAW},
    {"SETTINGS_TURRETSINVERSION", tUserProfile::SETTINGS_TURRETSINVERSION},
    {"SETTINGS_TURRETSSOUTHPAW", tUserProfile::SETTINGS_TURRETSSOUTHPAW},
    {"SETTINGS_PLANESINVERSION", tUserProfile::SETTINGS_PLANESINVERSION},
    {"SETTINGS_PLANESSOUTHPAW", tUserProfile::SETTINGS_PLANESSOUTHPAW},
    {"SETTINGS_VEHICLESINVERSION", tUserProfile::SETTINGS_VEHICLESINVERSION},
    {"SETTINGS_VEHICLESSOUTHPAW", tUserProfile::SETTINGS_VEHICLESSOUTHPAW},
    {"SETTINGS_SHELLCAMINVERSION", tUserProfile::SETTINGS_SHELLCAMINVERSION},
    {"SETTINGS_SHELLCAMSOUTHPAW", tUserProfile::SETTINGS_SHELLCAMSOUTHPAW},
    {"SETTINGS_DISABLE_CONTROLLER_VIBE", tUserProfile::SETTINGS_DISABLE_CONTROLLER_VIBE},
};
} // namespace

// With DLC numbers 0, 2, 2 in a table, row 1 is the first for DLC 2 and row 2 is not.
bool fIsFirstLevelInDlc(s32 table, s32 row, s32 dlc)
{
    const tProfileServices& levels = tProfileServices::fGet();
    const Ekr::u32 rows = levels.fLevelRowCount(table);
    for (Ekr::u32 i = 0; i < rows; ++i)
    {
        if (levels.fLevelDlcNumber(table, static_cast<s32>(i)) == dlc)
        {
            // The first match settles the answer, so later rows with the same number are not
            // looked at. A negative row can never match.
            return static_cast<s32>(i) == row;
        }
    }
    return false;
}

void fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tUserProfile, Ekr::tScriptNoConstructor<tUserProfile>> profile(vm.fVm());
    // This one is static because it asks about the level tables and needs no profile. The three
    // rewind properties further down are given a getter only, so scripts cannot assign them.
    profile.fStaticFunc("IsFirstLevelInDlc", &fIsFirstLevelInDlc)
        .fFunc("GetSetting", &fGetSetting)
        .fFunc("SetSetting", &fSetSetting)
        .fProp("MusicVolume", &fPercent<&tProfileSettings::mMusicVolume>,
               &fSetPercent<&tProfileSettings::mMusicVolume>)
        .fProp("SfxVolume", &fPercent<&tProfileSettings::mSfxVolume>,
               &fSetPercent<&tProfileSettings::mSfxVolume>)
        .fProp("Brightness", &fPercent<&tProfileSettings::mBrightness>,
               &fSetPercent<&tProfileSettings::mBrightness>)
        .fProp("ListeningMode", &fListeningMode, &fSetListeningMode)
        .fProp("LastPlayedRewindValid", &fLastPlayedRewindValid)
        .fProp("LastPlayedRewindLevel", &fLastPlayedRewindLevel)
        .fProp("LastPlayedRewindWave", &fLastPlayedRewindWave);
    vm.fRootTable().fBind("UserProfile", profile);
    tLevelScores::fExportScriptInterface(vm);
    for (const tConstant& constant : cConstants)
    {
        // The names go to the constant table, apart from the class in the root table.
        vm.fConstTable().fSetInt(constant.mName, constant.mValue);
    }
}
} // namespace Gav::UserProfileScript
