// The options screen's UI class of the graphics settings: its calls act on the settings object
// the movie was given ("ProfileGraphicsSettingsForScript") and reach the application's screen,
// post effects and user folder.

#include "game/app/settings/tAppGraphicsSettings.hpp"
#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "platform/steam/SteamClient.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Gav
{
namespace
{
using Ekr::tDataStoreFunction;
using Ekr::tFuiFunctionArgs;

// The store hands the object back as an untyped pointer. The cast is right only while objects
// given out under cDataStoreName are tAppGraphicsSettings, and the instance must not be null.
tAppGraphicsSettings& fSettings(void* instance)
{
    return *static_cast<tAppGraphicsSettings*>(instance);
}

// Null while there is no application or it has no screen. Callers pass that null on to the
// settings, whose methods therefore have to accept a missing screen.
Ekr::Gfx::tAppScreen* fScreen()
{
    tGameApp* const app = tGameApp::fInstance();
    return app != nullptr ? app->fScreen().fGetRawPtr() : nullptr;
}

// Asked for at each use, like the screen, so a manager replaced in the meantime is not used by
// mistake.
tGamePostEffectManager* fPostEffects()
{
    tGameApp* const app = tGameApp::fInstance();
    return app != nullptr ? app->fPostEffects().fGetRawPtr() : nullptr;
}

// A key looked up in the localisation tables; no key gives the empty text.
Ekr::tLocalizedString fLocalised(const char* key)
{
    return key != nullptr && *key != '\0' ? Ekr::tLocMgr::fInstance().fLocString(Ekr::tStringPtr(key))
                                          : Ekr::tLocalizedString();
}

// The slider's value: a number (its fraction kept), or a text holding one. NaN when neither.
Ekr::f32 fNextValue(tFuiFunctionArgs& args)
{
    Ekr::f32 number = 0.0f;
    if (args.fHasNextInt())
    {
        // The test above only tells that the next argument is a number. Reading it as a float
        // keeps a slider value of 0.75 from being cut to 0.
        return args.fNextFloat(number) ? number : std::nanf("");
    }
    const std::string text = args.fNextString();
    char* end = nullptr;
    const Ekr::f32 value = std::strtof(text.c_str(), &end);
    // The whole text has to be used up by the number. "0.5" gives 0.5; "" and "abc" leave end at
    // the start and give NaN; "0.5x" stops at the x and gives NaN as well.
    return end != text.c_str() && *end == '\0' ? value : std::nanf("");
}

// The brightness the options screen offers: 0 (the darkest gamma ramp) to 1 (the brightest).
Ekr::f32 fOfferedBrightness(Ekr::f32 value)
{
    // 1.4 becomes 1 and -0.2 becomes 0. NaN and the infinities pass through unchanged, so an
    // unreadable value is not turned into a valid brightness here and fSetBrightness gets to see
    // it.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : value;
}

// Wraps a plain function so that it receives the typed settings in place of the store's untyped
// pointer. Only the function pointer is captured, by value, so the lambdas given here must have no
// captures of their own.
tDataStoreFunction fInt(const char* name, Ekr::s32 (*function)(tAppGraphicsSettings&, tFuiFunctionArgs&))
{
    return {name, tDataStoreFunction::tIntFunction([function](void* instance, tFuiFunctionArgs& args)
                                                   { return function(fSettings(instance), args); })};
}

// Does for texts what fInt does for integers. The one float function, "GetSettingSlider", is
// wrapped by hand.
tDataStoreFunction fText(const char* name,
                         Ekr::tLocalizedString (*function)(tAppGraphicsSettings&, tFuiFunctionArgs&))
{
    return {name, tDataStoreFunction::tTextFunction([function](void* instance, tFuiFunctionArgs& args)
                                                    { return function(fSettings(instance), args); })};
}
} // namespace

// The texts are the names the movie calls, so renaming one breaks the options screen. Arguments
// come from args one after another, in the order the UI passed them, and a function that wants the
// second must read the first. Calls that only act are registered as integer functions too and
// answer 0.
void tAppGraphicsSettings::fExportDataStore()
{
    using tSettings = tAppGraphicsSettings;
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction(fInt("SetToDefault",
                           [](tSettings& settings, tFuiFunctionArgs&)
                           {
                               settings.fSetToDefault(fScreen());
                               return 0;
                           }))
        .fAddFunction(fInt("CaptureSettings",
                           [](tSettings& settings, tFuiFunctionArgs&)
                           {
                               settings.fCaptureSettings(fScreen());
                               return 0;
                           }))
        .fAddFunction(fInt("TestChanges",
                           [](tSettings& settings, tFuiFunctionArgs&)
                           {
                               // Gets the screen and the post effects but no user folder, unlike
                               // "ResolveChanges", so this call names no place to write the
                               // settings to.
                               settings.fApply(fScreen(), fPostEffects());
                               return 0;
                           }))
        .fAddFunction(fInt("ResolveChanges",
                           [](tSettings& settings, tFuiFunctionArgs& args)
                           {
                               // Any number but 0 counts as yes.
                               settings.fResolveChanges(args.fNextInt() != 0, tGameApp::fUserFolder(),
                                                        fScreen(), fPostEffects());
                               return 0;
                           }))
        .fAddFunction(fInt("GetSettingCount", [](tSettings&, tFuiFunctionArgs&) { return cSettingCount; }))
        .fAddFunction(fInt("GetSettingType",
                           [](tSettings&, tFuiFunctionArgs& args) { return fSettingType(args.fNextInt()); }))
        .fAddFunction(fInt("GetSettingOptionCount", [](tSettings&, tFuiFunctionArgs& args)
                           { return fSettingOptionCount(args.fNextInt()); }))
        .fAddFunction(fText("GetSettingName", [](tSettings&, tFuiFunctionArgs& args)
                            { return fLocalised(fSettingName(args.fNextInt())); }))
        .fAddFunction(fText("GetSettingDesc", [](tSettings&, tFuiFunctionArgs& args)
                            { return fLocalised(fSettingDesc(args.fNextInt())); }))
        .fAddFunction(fText("GetSettingOptionName",
                            [](tSettings&, tFuiFunctionArgs& args)
                            {
                                // Both numbers are read before the branch, so the option is the
                                // second argument whichever way it goes. Setting 0 takes its
                                // option names from the list of display modes, whose labels are
                                // finished texts; the other settings have localisation keys.
                                const Ekr::s32 setting = args.fNextInt();
                                const Ekr::s32 option = args.fNextInt();
                                if (setting != 0)
                                {
                                    return fLocalised(fSettingOptionKey(setting, option));
                                }
                                const auto& modes = fDisplayModes();
                                // An option outside the list gives the empty text: with three
                                // modes, 0 to 2 have labels, while 3 and -1 have none.
                                return option >= 0 && static_cast<Ekr::u32>(option) < modes.fCount()
                                           ? modes[static_cast<Ekr::u32>(option)].mLabel
                                           : Ekr::tLocalizedString();
                            }))
        .fAddFunction(fText("GetSettingOptionDesc",
                            [](tSettings&, tFuiFunctionArgs& args)
                            {
                                // Read in a statement of its own because C++ leaves open which
                                // argument of a call is evaluated first. With both reads inside
                                // the call below, setting and option could change places.
                                const Ekr::s32 setting = args.fNextInt();
                                return fLocalised(fSettingOptionDescKey(setting, args.fNextInt()));
                            }))
        .fAddFunction({"GetSettingSlider",
                       tDataStoreFunction::tFloatFunction([](void* instance, tFuiFunctionArgs&)
                                                          { return fSettings(instance).mBrightness; })})
        .fAddFunction(fInt("SetSettingSlider",
                           [](tSettings& settings, tFuiFunctionArgs& args)
                           {
                               // Read only to step past the first argument to the slider's value,
                               // as the brightness is the one value this call can set.
                               args.fNextInt();
                               settings.fSetBrightness(fOfferedBrightness(fNextValue(args)), fScreen());
                               return 0;
                           }))
        .fAddFunction(fInt("GetSettingOption", [](tSettings& settings, tFuiFunctionArgs& args)
                           { return settings.fSettingOption(args.fNextInt()); }))
        .fAddFunction(fInt("SetSettingOption",
                           [](tSettings& settings, tFuiFunctionArgs& args)
                           {
                               // As with the option's description, the setting has to be read
                               // before the call that reads the option.
                               const Ekr::s32 setting = args.fNextInt();
                               settings.fSetSettingOption(setting, args.fNextInt(), fScreen());
                               return 0;
                           }))
        .fAddFunction(fInt("GetSettingEnabled", [](tSettings&, tFuiFunctionArgs&) { return 0; }))
        .fAddFunction(fInt("GetBigPictureMode", [](tSettings&, tFuiFunctionArgs&)
                           { return Platform::Steam::fInBigPictureMode() ? 1 : 0; }));
}
} // namespace Gav
