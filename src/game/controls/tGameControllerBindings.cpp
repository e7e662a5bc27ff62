// The bindings document "keybindings.xml": the data tree's defaults and the user's own file share
// one format. Under the root, "Version", then the gamepad, keyboard and mouse lists (one entry per
// control profile and action: the profile's name, the action's value string and the bound key's
// name, empty when unbound) and the mouse settings of each profile. Every value is the text of a
// child element; a list's entries are all its child elements, whatever they are named, so the
// count attribute a file gives is never trusted.

#include "game/controls/tGameController.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/xml/tNamedFieldSerializer.hpp"
#include "engine/xml/tXml.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "game/flags/GameFlags.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/window/KeyNames.hpp"
#include "game/controls/tGameControllerServices.hpp"

#include <charconv>
#include <string_view>

namespace Gav
{
using namespace Ekr;

namespace
{
constexpr const char* cDefaultBindingsSource = "the data tree's default bindings";

// The index is the profile number and the text is what saved files carry, so the order has to
// match the class's numbering, and a renamed entry would make older files' entries unknown. A
// count raised without a new name would leave a null pointer here, which the comparison in
// fProfileFromName cannot take.
constexpr const char* cProfileNames[tGameController::cProfileCount] = {
    "ProfileCharacters", "ProfileCamera",   "ProfileTurrets", "ProfilePlanes",
    "ProfileVehicles",   "ProfileShellCam", "ProfileUI",
};

// Returns cProfileCount for a name not in the table, so callers compare against the count before
// using the result as an index. The match is exact, case included: "ProfileCharacter" without its
// final s is unknown.
u32 fProfileFromName(const std::string& name) noexcept
{
    for (u32 profile = 0; profile < tGameController::cProfileCount; ++profile)
    {
        if (name == cProfileNames[profile])
        {
            return profile;
        }
    }
    return tGameController::cProfileCount;
}

// A string member: a non-empty text goes inside CDATA.
void fWriteString(const tXmlNode& parent, const char* name, const char* text)
{
    // The text must not be null, since its first character decides between CDATA and a plain empty
    // element.
    parent.fAddChild(name).fSetText(text, text[0] != '\0');
}

enum eDevice : u32
{
    cGamepad,
    cKeyboard,
    cMouse,
};
// Indexed by eDevice, so both must keep the same order; the reader and the writer both take the
// element name from here.
constexpr const char* cListNames[] = {"Gamepad", "Keyboard", "Mouse"};

// The meaning of the code depends on the device: a button value for the gamepad, a key code for
// the keyboard, a button index for the mouse. It is the inverse of the lookups in fApplyBinding,
// and a saved file reads back only while the two agree.
const tStringPtr& fKeyName(eDevice device, s32 code) noexcept
{
    switch (device)
    {
        case cGamepad:
            return tGamepad::fNameFromButtons(static_cast<u32>(code));
        case cKeyboard:
            return fNameFromKey(static_cast<u32>(code));
        case cMouse:
        default:
            return tMouse::fNameFromButton(static_cast<u32>(code));
    }
}

s32 fGetBinding(const tGameController& controller, eDevice device, u32 profile, u32 action) noexcept
{
    switch (device)
    {
        case cGamepad:
            return controller.fGetGamepadBinding(profile, action);
        case cKeyboard:
            return controller.fGetKeyboardBinding(profile, action);
        case cMouse:
        default:
            return controller.fGetMouseBinding(profile, action);
    }
}

// A key name the device does not know, or an empty one, unbinds.
void fApplyBinding(tGameController& controller, eDevice device, u32 profile, u32 action,
                   const std::string& key)
{
    const tStringPtr name(key.c_str());
    switch (device)
    {
        // Gamepad and keyboard lookups are stored as they come; an unknown name yields 0 there,
        // which is also their unbound value.
        case cGamepad:
            controller.fSetGamepadBinding(profile, action,
                                          static_cast<s32>(tGamepad::fButtonsFromName(name)));
            break;
        case cKeyboard:
            controller.fSetKeyboardBinding(profile, action, static_cast<s32>(fKeyFromName(name)));
            break;
        case cMouse:
        {
            // Button 0 is a real mouse button, so unbound needs a value of its own. Anything from
            // 3 up becomes cNoMouseButton: "M" gives 1 and is stored, "Q" names no button and
            // unbinds.
            const u32 button = tMouse::fButtonFromName(name);
            controller.fSetMouseBinding(
                profile, action, button < 3 ? static_cast<s32>(button) : tGameController::cNoMouseButton);
            break;
        }
    }
}

void fReadList(const tXmlNode& root, eDevice device, tGameController& controller)
{
    tXmlNode list;
    // A document without this list leaves the device's bindings as they are, so a file may hold
    // only the lists it wants to change.
    if (!root.fFindChild(cListNames[device], list))
    {
        return;
    }
    tXmlNodeArray entries;
    list.fChildren(entries);
    // Entries are applied in document order, so when two name the same profile and action the
    // later one wins.
    for (u32 i = 0; i < entries.fCount(); ++i)
    {
        const tNamedFieldReader entry(entries[i]);
        // The strings are made anew for each entry, so an element missing from one entry cannot
        // pick up the text of the entry before it.
        std::string profileName;
        std::string actionName;
        std::string key;
        entry.fRead("ControlProfile", profileName);
        entry.fRead("Name", actionName);
        entry.fRead("Key", key);
        const u32 profile = fProfileFromName(profileName);
        const s32 action = GAME_CONTROLSValueStringToEnum(tStringPtr(actionName.c_str()));
        // The action is signed because an unknown value string gives a negative number; that is
        // ruled out before the cast, which would turn it into a huge index. "_JUMP" is a value
        // string and passes, "JUMP" is not and its entry is skipped.
        if (profile < tGameController::cProfileCount && action >= 0 &&
            static_cast<u32>(action) < tGameController::cActionCount)
        {
            fApplyBinding(controller, device, profile, static_cast<u32>(action), key);
        }
    }
}

// A sensitivity's text as the writer writes it (decimal, C locale): the number only when the
// whole text is one, blanks around it aside.
bool fParseSensitivity(std::string_view text, f32& value) noexcept
{
    // Empty or blank text is refused here, which also guarantees that the search for the last
    // non-blank character below finds one.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
    {
        return false;
    }
    // For " 0.25 " the first non-blank is at 1 and the last at 4, so 4 - 1 + 1 = 4 characters
    // remain: "0.25".
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is dropped first.
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
    }
    f32 parsed = 0.0f;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Stopping short of the end is a refusal too: "0.5x" stops at the x, and "0x1p-1" reads as 0
    // and stops at its x. "1e39" does not fit an f32 and sets the error code. "nan" and "inf" do
    // parse, so the range check is left to fSetMouseSensitivity. The output is untouched on
    // failure.
    if (read.ec != std::errc() || read.ptr != text.data() + text.size())
    {
        return false;
    }
    value = parsed;
    return true;
}

// Where a file of the user lies, as the player's system names it.
std::string fShownPath(const tFilePathPtr& path)
{
    std::string shown;
    // When the path cannot be translated, the game's own spelling of it is shown instead.
    return Platform::fTranslatePath(path.fView(), shown) ? shown : std::string(path.fCStr());
}

void fWriteList(const tXmlNode& root, eDevice device, const tGameController& controller)
{
    const tXmlNode list = root.fAddChild(cListNames[device]);
    list.fSetAttribute("count",
                       static_cast<s32>(tGameController::cProfileCount * tGameController::cActionCount));
    // Unbound actions are written as well, with an empty key. The user's file is loaded on top of
    // the defaults, so an action left out would get its default key back after the player had
    // cleared it.
    for (u32 profile = 0; profile < tGameController::cProfileCount; ++profile)
    {
        for (u32 action = 0; action < tGameController::cActionCount; ++action)
        {
            const tXmlNode entry = list.fAddChild("i");
            fWriteString(entry, "ControlProfile", cProfileNames[profile]);
            // This must be the value string, which fReadList turns back into the action; the name
            // from GAME_CONTROLSEnumToString used for text ids is a different one.
            fWriteString(entry, "Name", GAME_CONTROLSEnumToValueString(action).fCStr());
            fWriteString(entry, "Key",
                         fKeyName(device, fGetBinding(controller, device, profile, action)).fCStr());
        }
    }
}
} // namespace

void tGameController::fSerializeBindings(tXmlReader& reader, tGameController& controller, const char* source)
{
    const tXmlNode root = reader.fRoot();
    // A document without a version is read; version 0 switches a document off.
    s32 version = -1;
    // A missing element leaves the -1 in place, which passes the test below, as does any other
    // number than 0.
    tNamedFieldReader(root).fRead("Version", version);
    if (version == 0)
    {
        return;
    }
    fReadList(root, cGamepad, controller);
    fReadList(root, cKeyboard, controller);
    fReadList(root, cMouse, controller);
    tXmlNode settings;
    // The lists above are already applied at this point; without mouse settings the sensitivities
    // and inversions stay unchanged.
    if (!root.fFindChild("MouseSettings", settings))
    {
        return;
    }
    tXmlNodeArray entries;
    settings.fChildren(entries);
    for (u32 i = 0; i < entries.fCount(); ++i)
    {
        const tNamedFieldReader entry(entries[i]);
        std::string profileName;
        entry.fRead("ControlProfile", profileName);
        const u32 profile = fProfileFromName(profileName);
        if (profile >= cProfileCount)
        {
            continue;
        }
        // A value the entry lacks keeps the profile's current one; so does one that is no
        // sensitivity (the aim's gain is made from it), which is named with its line.
        s32 inverted = controller.fGetMouseInverted(profile) ? 1 : 0;
        std::string text;
        if (entry.fRead("Sensitivity", text))
        {
            f32 sensitivity = 0.0f;
            // The setter runs only on text that parsed, and it refuses what lies outside 0 to 1,
            // "nan" included. Either refusal leaves the old value, which the warning then reads
            // back.
            if (!fParseSensitivity(text, sensitivity) ||
                !controller.fSetMouseSensitivity(profile, sensitivity))
            {
                fLogRaw(LOG_GROUP_INPUT,
                        "WARNING: %s, line %d: the mouse sensitivity \"%s\" of %s is refused (a number "
                        "from 0 to 1); it stays %g\n",
                        source, entries[i].fLine(), text.substr(0, 64).c_str(), profileName.c_str(),
                        static_cast<double>(controller.fGetMouseSensitivity(profile)));
            }
        }
        // The variable starts from the current setting, so a missing element stores the same value
        // again; any number but 0 means inverted.
        entry.fRead("Inverted", inverted);
        controller.fSetMouseInverted(profile, inverted != 0);
    }
}

void tGameController::fSerializeBindings(tXmlWriter& writer, tGameController& controller)
{
    const tXmlNode root = writer.fRoot();
    // Must not be 0, or the reader would ignore the whole document.
    tNamedFieldWriter(root).fWrite("Version", static_cast<s32>(1));
    fWriteList(root, cGamepad, controller);
    fWriteList(root, cKeyboard, controller);
    fWriteList(root, cMouse, controller);
    const tXmlNode settings = root.fAddChild("MouseSettings");
    settings.fSetAttribute("count", static_cast<s32>(cProfileCount));
    for (u32 profile = 0; profile < cProfileCount; ++profile)
    {
        const tXmlNode entry = settings.fAddChild("i");
        fWriteString(entry, "ControlProfile", cProfileNames[profile]);
        const tNamedFieldWriter fields(entry);
        fields.fWrite("Sensitivity", controller.fGetMouseSensitivity(profile));
        fields.fWrite("Inverted", static_cast<s32>(controller.fGetMouseInverted(profile) ? 1 : 0));
    }
}

bool tGameController::fLoadFromXmlText(std::string_view text, const char* source)
{
    tXmlReader reader;
    // The callback runs only for a document that parsed under the expected root, so a refused text
    // changes no binding. The source pointer is captured as it is and has to stay valid during the
    // call.
    return reader.fParse(text, cBindingsRootName, *this,
                         [source](tXmlReader& in, tGameController& controller)
                         { fSerializeBindings(in, controller, source); });
}

bool tGameController::fLoadDefaultGameControlsBindings()
{
    std::string text;
    const bool haveText = tGameControllerServices::fGet().fDefaultBindingsText(text);
    // This shared controller holds the defaults apart from any player's changes; it is filled
    // once, by whichever controller loads first.
    tGameController& defaults = fStaticDefaultController();
    // Every controller loads the defaults; their refusal is told with their first load.
    const bool first = !fDefaultsLoaded();
    if (first)
    {
        fMarkDefaultsLoaded();
        // When the shared controller itself makes the first call, the load further down fills it,
        // so it is not loaded twice.
        if (haveText && &defaults != this)
        {
            defaults.fLoadFromXmlText(text, cDefaultBindingsSource);
        }
    }
    // The load stands before the test of first on purpose: with the two swapped, the short circuit
    // would skip loading for all controllers after the first one.
    if (haveText && !fLoadFromXmlText(text, cDefaultBindingsSource) && first)
    {
        fLogRaw(LOG_GROUP_INPUT, "WARNING: %s are no bindings document: the controls stay unbound\n",
                cDefaultBindingsSource);
    }
    return true;
}

tFilePathPtr tGameController::fUserBindingsPath()
{
    return tFilePathPtr::fConstructPath(tGameControllerServices::fGet().fUserSettingsFolder(),
                                        tFilePathPtr(cBindingsFileName));
}

bool tGameController::fLoadUserBindings()
{
    // Checked before the path is built, because fUserBindingsPath joins the folder and the file
    // name without testing for an empty folder.
    if (tGameControllerServices::fGet().fUserSettingsFolder().fEmpty())
    {
        return false;
    }
    const tFilePathPtr path = fUserBindingsPath();
    // Having no file is the normal state of a player who has not saved yet, so nothing is logged.
    if (!FileSystem::fFileExists(path))
    {
        return false;
    }
    // A file the player's bindings were saved in that does not read would otherwise leave them
    // at the defaults without a word.
    const std::string shown = fShownPath(path);
    tXmlReader reader;
    if (!reader.fLoad(path) || !reader.fRootNamed(cBindingsRootName))
    {
        fLogRaw(LOG_GROUP_INPUT,
                "WARNING: the bindings file %s is no bindings document (%s): it is ignored, the "
                "bindings stay as they were\n",
                shown.c_str(), reader.fRoot().fIsNull() ? "not XML" : "its root is not <EkrKeyBindings>");
        return false;
    }
    // The file is laid over the current bindings: what it does not mention keeps its value, so for
    // a clean result the defaults are loaded first, as fRevertGameControlsBindings does.
    fSerializeBindings(reader, *this, shown.c_str());
    return true;
}

bool tGameController::fSaveGameControlsBindings()
{
    if (tGameControllerServices::fGet().fUserSettingsFolder().fEmpty())
    {
        return false;
    }
    tXmlWriter writer;
    return writer.fSave(fUserBindingsPath(), cBindingsRootName, *this,
                        [](tXmlWriter& out, tGameController& controller)
                        { fSerializeBindings(out, controller); });
}

bool tGameController::fRevertGameControlsBindings()
{
    // The order matters, since the later load overrides the earlier. The result of the user's load
    // is ignored: without a usable file the defaults simply remain.
    fLoadDefaultGameControlsBindings();
    fLoadUserBindings();
    return true;
}

const char* tGameController::fProfileValueString(u32 profile) noexcept
{
    return profile < cProfileCount ? cProfileNames[profile] : "";
}

std::string tGameController::fLocStringId(u32 profile, u32 action)
{
    // For the last profile this gives "KeyBinding_ProfileUI_" followed by the action's name. A
    // profile out of range adds an empty name, so the lookup in fGameControlsLocString then
    // searches for an id without one.
    return std::string("KeyBinding_") + fProfileValueString(profile) + "_" +
           GAME_CONTROLSEnumToString(action).fCStr();
}

tLocalizedString tGameController::fGameControlsLocString(u32 profile, u32 action)
{
    tLocalizedString text;
    if (!tLocMgr::fInstance().fFindLocString(tStringPtr(fLocStringId(profile, action).c_str()), text))
    {
        return tLocalizedString::fEmptyString();
    }
    return text;
}

const tLocalizedString& tGameController::fKeyboardButtonToAscii(s32 key)
{
    // Zero means no key and a negative code is no key either; both are kept from the cast to
    // unsigned and end as the empty string.
    const std::u16string_view name =
        key > 0 ? Platform::fKeyNameText(static_cast<u32>(key)) : std::u16string_view();
    if (name.empty())
    {
        return tLocalizedString::fEmptyString();
    }
    // The length is passed along because a string view need not end in a zero. The returned
    // reference is to this one member, so the next call that finds a name replaces its text.
    mKeyNameText.fSet(name.data(), static_cast<s32>(name.size()));
    return mKeyNameText;
}

tLocalizedString tGameController::fGameControlsMouseBinding(u32 profile, u32 action) const
{
    static constexpr const char* cIds[] = {"KeyBinding_Mouse_LMB", "KeyBinding_Mouse_MMB",
                                           "KeyBinding_Mouse_RMB"};
    // The ids are indexed by button, left, middle, right, so 1 is the middle one. The unbound
    // value 3 falls outside the range and gives an empty text.
    const s32 button = fGetMouseBinding(profile, action);
    if (button < 0 || button > 2)
    {
        return tLocalizedString::fEmptyString();
    }
    return tLocMgr::fInstance().fLocString(tStringPtr(cIds[button]));
}
} // namespace Gav
