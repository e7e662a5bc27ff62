/*
 * Checks how controller bindings travel between a tGameController and its XML document: what the
 * writer puts out, what the reader accepts, and what is logged when it refuses. Most tests feed
 * hand-written documents to fLoadFromXmlText and compare the bindings afterwards, while the
 * user-file tests go through a temporary folder that stands for the player's drive. The settings
 * folder and the default bindings come from the fake services in the fixture, so a test sets those
 * before it loads or saves. Log output is captured and compared by its exact text, which ties
 * these tests to the wording of the warnings.
 */
#include "game/controls/tGameController.hpp"
#include "game/controls/tFakeGameControllerServices_test.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/xml/tXml.hpp"
#include "platform/file/FileSystem.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace Gav::BindingsFileTest
{
namespace
{
constexpr Ekr::u32 cCharacters = 0;
constexpr Ekr::u32 cUI = tGameController::cProfileUI;
// The number of the action whose value string is "_JUMP"; the entries below use the string, the
// getters this number.
constexpr Ekr::u32 cJump = 24;
constexpr Ekr::u32 cMenuUp = tGameController::cMenuUp;

std::size_t fCount(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches would be counted
    // too; the element and CDATA strings searched for here cannot overlap themselves.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    {
        ++count;
    }
    return count;
}

// One binding entry of a document; the writer names entries "i", a reader takes any name.
std::string fEntry(const char* profile, const char* name, const char* key, const std::string& element = "i")
{
    // The values are plain text, where the writer uses CDATA, so these documents also show that
    // the reader takes both forms. Nothing is escaped: the arguments must not contain markup
    // characters.
    return "<" + element + "><ControlProfile>" + profile + "</ControlProfile><Name>" + name + "</Name><Key>" +
           key + "</Key></" + element + ">";
}

// A controller with a few bindings set, as a menu leaves it.
void fBindSome(tGameController& controller)
{
    // These values are the starting point of the document cases: menu up on key 38 and the pad's
    // up button, jump on key 32 and mouse button 2. Each differs from its device's unbound value,
    // so a cleared binding can be told from one left alone.
    controller.fSetKeyboardBinding(cUI, cMenuUp, 38);
    controller.fSetKeyboardBinding(cCharacters, cJump, 32);
    controller.fSetMouseBinding(cCharacters, cJump, 2);
    controller.fSetGamepadBinding(cUI, cMenuUp, Ekr::GAMEPAD_BUTTON_DPAD_UP);
    controller.fSetGamepadBinding(cCharacters, cJump, Ekr::GAMEPAD_BUTTON_A);
}

class tGameControllerBindingsTest : public ::testing::Test
{
protected:
    // The default controller is shared by all controllers and outlives a test; dropping it keeps
    // one test's defaults, and the fact that they were loaded, out of the next.
    void TearDown() override { tGameController::fForgetDefaultGameController(); }

    // What the application would answer: no settings folder until a test gives one.
    tFakeGameControllerServices mServices;
};

// A fresh controller's document: every profile and action in each device list, every value
// element's text as CDATA, the seven mouse settings at their defaults.
TEST_F(tGameControllerBindingsTest, SavedDocumentHoldsEveryEntry)
{
    tGameController controller;
    Ekr::tXmlWriter writer;
    writer.fSave(tGameController::cBindingsRootName, controller,
                 [](Ekr::tXmlWriter& out, tGameController& in)
                 { tGameController::fSerializeBindings(out, in); });
    const std::string text = writer.fText();
    // A reverse search limited to position 0 succeeds only if the text starts with this
    // declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>", 0), 0u);
    EXPECT_NE(text.find("<EkrKeyBindings>"), std::string::npos);
    EXPECT_NE(text.find("<Version>1</Version>"), std::string::npos);
    // 490 is 7 profiles times 70 actions; a new profile or action changes this number and the
    // totals below.
    EXPECT_NE(text.find("<Gamepad count=\"490\">"), std::string::npos);
    EXPECT_NE(text.find("<Keyboard count=\"490\">"), std::string::npos);
    EXPECT_NE(text.find("<Mouse count=\"490\">"), std::string::npos);
    EXPECT_NE(text.find("<MouseSettings count=\"7\">"), std::string::npos);
    // Three device lists of 490 entries and 7 mouse settings make 1477 entries, unbound actions
    // included.
    EXPECT_EQ(fCount(text, "<i>"), 3u * 490u + 7u);
    EXPECT_EQ(fCount(text, "<Sensitivity>0.5</Sensitivity>"), 7u);
    EXPECT_EQ(fCount(text, "<Inverted>0</Inverted>"), 7u);
    // An action's name appears once per profile in each of the three lists, so 21 times.
    EXPECT_EQ(fCount(text, "<![CDATA[MENU_ACCEPT]]>"), 3u * 7u);
    EXPECT_EQ(fCount(text, "<![CDATA[_JUMP]]>"), 3u * 7u);
    // One profile's name stands in 70 entries of each list and once in the mouse settings: 211 in
    // all.
    EXPECT_EQ(fCount(text, "<![CDATA[ProfileShellCam]]>"), 3u * 70u + 1u);
    const std::size_t first = text.find("<i>");
    // Within the first entry the profile's name comes before the action's.
    EXPECT_LT(text.find("ProfileCharacters", first), text.find("MENU_ACCEPT", first));
}

// What one controller saves, another reads back, and the file's root may be in any case.
TEST_F(tGameControllerBindingsTest, UserFileRoundTripsThroughTheSettingsFolder)
{
    Ekr::tTempFolder folder;
    // Writing a file creates the folder that "c:\gavrolt" stands for, so that the save has
    // somewhere to go.
    folder.fWriteRaw("drive_c/gavrolt/.keep", "");
    tGameController saved;
    // The fake services still answer with an empty settings folder, so the save gives up before it
    // builds a path.
    EXPECT_FALSE(saved.fSaveGameControlsBindings()) << "no settings folder yet";
    mServices.mUserSettingsFolder = Ekr::tFilePathPtr("c:\\gavrolt");
    fBindSome(saved);
    // Both settings differ from a fresh controller's 0.5 and not inverted, so a value lost on the
    // way would show. 0.25 is exact in binary, so its text form loses nothing.
    saved.fSetMouseSensitivity(2, 0.25f);
    saved.fSetMouseInverted(3, true);
    ASSERT_TRUE(saved.fSaveGameControlsBindings());

    // A second controller that has loaded nothing else: whatever it holds afterwards came from the
    // file.
    tGameController loaded;
    ASSERT_TRUE(loaded.fLoadUserBindings());
    for (Ekr::u32 profile = 0; profile < tGameController::cProfileCount; ++profile)
    {
        for (Ekr::u32 action = 0; action < tGameController::cActionCount; ++action)
        {
            // The whole grid is compared, so a binding that landed on a wrong profile or action is
            // caught as well as a missing one.
            EXPECT_EQ(loaded.fGetKeyboardBinding(profile, action),
                      saved.fGetKeyboardBinding(profile, action));
            EXPECT_EQ(loaded.fGetMouseBinding(profile, action), saved.fGetMouseBinding(profile, action));
            EXPECT_EQ(loaded.fGetGamepadBinding(profile, action), saved.fGetGamepadBinding(profile, action));
        }
    }
    EXPECT_FLOAT_EQ(loaded.fGetMouseSensitivity(2), 0.25f);
    EXPECT_TRUE(loaded.fGetMouseInverted(3));

    // Unsaved changes are lost on revert, the saved ones come back.
    loaded.fSetKeyboardBinding(cCharacters, cJump, 'J');
    // Revert loads the defaults and then the saved file. The file has an entry for each action, so
    // jump returns to 32 whatever the defaults say.
    EXPECT_TRUE(loaded.fRevertGameControlsBindings());
    EXPECT_EQ(loaded.fGetKeyboardBinding(cCharacters, cJump), 32);

    // This file replaces the saved one and has neither a version nor a count, and its root is in
    // lower case.
    folder.fWriteRaw("drive_c/gavrolt/keybindings.xml", "<ekrkeybindings><Keyboard>" +
                                                            fEntry("ProfileUI", "MENU_DOWN", "DOWN") +
                                                            "</Keyboard></ekrkeybindings>");
    ASSERT_TRUE(loaded.fLoadUserBindings());
    // MENU_DOWN is the action right after MENU_UP, and 40 is the code of the key named "DOWN".
    EXPECT_EQ(loaded.fGetKeyboardBinding(cUI, cMenuUp + 1), 40) << "a lower-case root is read";
}

// How documents apply: a missing version is read, version 0 switches the document off,
// unknown names are skipped, unknown or empty keys unbind, a list left out keeps its bindings.
TEST_F(tGameControllerBindingsTest, DocumentsApplyEntryByEntry)
{
    // The four numbers are the bindings expected after the load, in the order menu up on keyboard
    // and gamepad, then jump on keyboard and mouse.
    struct tCase
    {
        const char* mWhat;
        std::string mText;
        Ekr::s32 mUiUpKey;
        Ekr::s32 mUiUpPad;
        Ekr::s32 mJumpKey;
        Ekr::s32 mJumpMouse;
    };
    const std::string keyboardUnbindsUp =
        "<Keyboard count=\"1\">" + fEntry("ProfileUI", "MENU_UP", "") + "</Keyboard>";
    // A row ending in 38, 1, 32, 2 expects no change from fBindSome. Unbound shows as 0 for
    // keyboard and gamepad but as 3 for the mouse. The truncated text breaks off inside the
    // profile's name, with its elements still open; the whole text is parsed before anything is
    // applied, so nothing changes.
    const tCase cases[] = {
        {"no version", "<EkrKeyBindings>" + keyboardUnbindsUp + "</EkrKeyBindings>", 0, 1, 32, 2},
        {"version 0", "<EkrKeyBindings><Version>0</Version>" + keyboardUnbindsUp + "</EkrKeyBindings>", 38, 1,
         32, 2},
        {"version 2", "<EkrKeyBindings><Version>2</Version>" + keyboardUnbindsUp + "</EkrKeyBindings>", 0, 1,
         32, 2},
        {"gamepad empty key",
         "<EkrKeyBindings><Gamepad>" + fEntry("ProfileUI", "MENU_UP", "") + "</Gamepad></EkrKeyBindings>", 38,
         0, 32, 2},
        {"JUMP is no value string",
         "<EkrKeyBindings><Keyboard>" + fEntry("ProfileCharacters", "JUMP", "A") +
             "</Keyboard></EkrKeyBindings>",
         38, 1, 32, 2},
        {"_JUMP",
         "<EkrKeyBindings><Keyboard>" + fEntry("ProfileCharacters", "_JUMP", "A") +
             "</Keyboard></EkrKeyBindings>",
         38, 1, 65, 2},
        {"unknown profile",
         "<EkrKeyBindings><Keyboard>" + fEntry("ProfileCharacter", "_JUMP", "A") +
             "</Keyboard></EkrKeyBindings>",
         38, 1, 32, 2},
        {"unknown key unbinds",
         "<EkrKeyBindings><Keyboard>" + fEntry("ProfileCharacters", "_JUMP", "NOSUCHKEY") +
             fEntry("ProfileUI", "MENU_UP", "SPACE", "x") + "</Keyboard><Mouse>" +
             fEntry("ProfileCharacters", "_JUMP", "Q") + "</Mouse></EkrKeyBindings>",
         32, 1, 0, 3},
        {"mouse by name",
         "<EkrKeyBindings><Mouse count=\"9999999\">" + fEntry("ProfileCharacters", "_JUMP", "M") +
             "</Mouse></EkrKeyBindings>",
         38, 1, 32, 1},
        {"other root", "<KeyBindings>" + keyboardUnbindsUp + "</KeyBindings>", 38, 1, 32, 2},
        {"empty", "", 38, 1, 32, 2},
        {"truncated", "<EkrKeyBindings>" + keyboardUnbindsUp.substr(0, 40), 38, 1, 32, 2},
    };
    for (const tCase& test : cases)
    {
        // Each case starts from a new controller, so no case sees what an earlier one changed.
        tGameController controller;
        fBindSome(controller);
        // The result is not checked here because the table mixes accepted and refused documents;
        // the bindings tell them apart.
        controller.fLoadFromXmlText(test.mText);
        EXPECT_EQ(controller.fGetKeyboardBinding(cUI, cMenuUp), test.mUiUpKey) << test.mWhat;
        EXPECT_EQ(controller.fGetGamepadBinding(cUI, cMenuUp), test.mUiUpPad) << test.mWhat;
        EXPECT_EQ(controller.fGetKeyboardBinding(cCharacters, cJump), test.mJumpKey) << test.mWhat;
        EXPECT_EQ(controller.fGetMouseBinding(cCharacters, cJump), test.mJumpMouse) << test.mWhat;
    }
    tGameController controller;
    // Neither an empty text nor a lone XML declaration has a root element, so both are refused.
    EXPECT_FALSE(controller.fLoadFromXmlText(""));
    EXPECT_FALSE(controller.fLoadFromXmlText("<?xml version=\"1.0\" ?>"));
}

// A mouse-settings entry lacking a value keeps the profile's current one.
TEST_F(tGameControllerBindingsTest, MouseSettingsKeepWhatTheEntryLacks)
{
    tGameController controller;
    // Values other than the defaults, so that a reader which reset missing fields to 0.5 or to not
    // inverted would fail the checks below.
    controller.fSetMouseSensitivity(1, 0.75f);
    controller.fSetMouseInverted(2, true);
    // Profile 1 gets only an inversion and profile 2 only a sensitivity. The third entry names no
    // profile, so its 0.9 must not land anywhere; the check of profile 0 watches for it ending up
    // at the first index.
    ASSERT_TRUE(controller.fLoadFromXmlText(
        "<EkrKeyBindings><MouseSettings count=\"3\">"
        "<i><ControlProfile>ProfileCamera</ControlProfile><Inverted>1</Inverted></i>"
        "<i><ControlProfile>ProfileTurrets</ControlProfile><Sensitivity>0.125</Sensitivity></i>"
        "<i><ControlProfile>ProfileNone</ControlProfile><Sensitivity>0.9</Sensitivity></i>"
        "</MouseSettings></EkrKeyBindings>"));
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(1), 0.75f);
    EXPECT_TRUE(controller.fGetMouseInverted(1));
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(2), 0.125f);
    EXPECT_TRUE(controller.fGetMouseInverted(2));
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(0), 0.5f);
}

// A sensitivity is a finite number from 0 to 1: any other text keeps the profile's value and is
// named with the document and the line of its entry (each entry on a line of its own: line 3 is
// the first); a menu's store of such a value is refused too.
TEST_F(tGameControllerBindingsTest, SensitivitiesThatAreNoneAreRefusedAndNamedByLine)
{
    // The value counts only where the text is taken. The refused texts fail at different points:
    // some are no complete number, "1e39" overflows an f32, and others parse but lie outside 0 to
    // 1. The last two rows show that blanks and a leading plus are allowed.
    const struct
    {
        const char* mText;
        bool mTaken;
        Ekr::f32 mValue;
    } cases[] = {
        {"nan", false, 0.0f},    {"-nan", false, 0.0f},    {"inf", false, 0.0f},    {"3.3e34", false, 0.0f},
        {"1e39", false, 0.0f},   {"-0.5", false, 0.0f},    {"1.0001", false, 0.0f}, {"abc", false, 0.0f},
        {"0.5x", false, 0.0f},   {"0x1p-1", false, 0.0f},  {"0", true, 0.0f},       {"1", true, 1.0f},
        {" 0.25 ", true, 0.25f}, {"+0.125", true, 0.125f},
    };
    std::string text = "<EkrKeyBindings>\n<MouseSettings>\n";
    for (const auto& c : cases)
    {
        text += std::string("<i><ControlProfile>ProfileTurrets</ControlProfile><Sensitivity>") + c.mText +
                "</Sensitivity></i>\n";
    }
    text += "</MouseSettings>\n</EkrKeyBindings>\n";
    Ekr::tLogCapture log;
    tGameController controller;
    ASSERT_TRUE(controller.fSetMouseSensitivity(2, 0.75f));
    // Ten of the entries are refused, yet the load succeeds: a bad value costs only itself, not
    // the document.
    ASSERT_TRUE(controller.fLoadFromXmlText(text, "test.xml"));
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(2), 0.125f) << "the last entry taken";
    const std::string logged = log.fText();
    Ekr::f32 kept = 0.75f;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string line = "WARNING: test.xml, line " + std::to_string(i + 3) +
                                 ": the mouse sensitivity \"" + cases[i].mText +
                                 "\" of ProfileTurrets is refused";
        // Counting instead of just searching also catches a warning given twice, and one given for
        // a value that was taken.
        EXPECT_EQ(fCount(logged, line), cases[i].mTaken ? 0u : 1u) << cases[i].mText << "\n" << logged;
        kept = cases[i].mTaken ? cases[i].mValue : kept;
        // In the joint document a later entry hides the effect of an earlier one, so each text is
        // also loaded alone. A refused one must leave the fresh controller's 0.5.
        tGameController single;
        ASSERT_TRUE(single.fLoadFromXmlText("<EkrKeyBindings><MouseSettings><i><ControlProfile>ProfileTurrets"
                                            "</ControlProfile><Sensitivity>" +
                                            std::string(cases[i].mText) +
                                            "</Sensitivity></i></MouseSettings>"
                                            "</EkrKeyBindings>"));
        EXPECT_FLOAT_EQ(single.fGetMouseSensitivity(2), cases[i].mTaken ? cases[i].mValue : 0.5f)
            << cases[i].mText;
    }
    // The setter refuses these itself, so a value that does not come from a document meets the
    // same limits.
    EXPECT_FALSE(controller.fSetMouseSensitivity(2, std::numeric_limits<Ekr::f32>::quiet_NaN()));
    EXPECT_FALSE(controller.fSetMouseSensitivity(2, 2.0f));
    EXPECT_FLOAT_EQ(controller.fGetMouseSensitivity(2), 0.125f);
}

// A user's bindings file that is no bindings document (random bytes, or XML of another root) is
// named with its path in a warning line and changes nothing; no file at all says nothing.
TEST_F(tGameControllerBindingsTest, AUserFileThatIsNoBindingsDocumentIsNamed)
{
    Ekr::tTempFolder folder;
    folder.fWriteRaw("drive_c/gavrolt/.keep", "");
    mServices.mUserSettingsFolder = Ekr::tFilePathPtr("c:\\gavrolt");
    std::string shown;
    // The warning shows the path as the player's system names it, so the expected text is built
    // with the same translation.
    ASSERT_TRUE(Platform::fTranslatePath("c:\\gavrolt\\keybindings.xml", shown));
    tGameController controller;
    controller.fSetKeyboardBinding(cCharacters, cJump, 32);
    {
        // The inner scope ends this capture before the loop below starts its own.
        Ekr::tLogCapture log;
        EXPECT_FALSE(controller.fLoadUserBindings());
        EXPECT_EQ(log.fText(), "");
    }
    // The first text is given with an explicit length because it contains a zero byte, at which a
    // plain C string would end. The second is well-formed and holds a usable jump binding, so only
    // its root keeps the key at 32 instead of 65.
    const struct
    {
        std::string mBytes;
        const char* mWhy;
    } files[] = {
        {std::string("\x9e\x01\xff\x00\x3c\x7f random bytes \x80\xc1", 20), "not XML"},
        {"<Settings><Keyboard>" + fEntry("ProfileCharacters", "_JUMP", "A") + "</Keyboard></Settings>",
         "its root is not <EkrKeyBindings>"},
    };
    for (const auto& file : files)
    {
        folder.fWriteRaw("drive_c/gavrolt/keybindings.xml", file.mBytes);
        Ekr::tLogCapture log;
        EXPECT_FALSE(controller.fLoadUserBindings()) << file.mWhy;
        // The whole log is compared, so a second line of any kind would fail this too.
        EXPECT_EQ(log.fText(), "WARNING: the bindings file " + shown + " is no bindings document (" +
                                   file.mWhy + "): it is ignored, the bindings stay as they were\n");
        EXPECT_EQ(controller.fGetKeyboardBinding(cCharacters, cJump), 32) << file.mWhy;
    }
}

// The data tree's default bindings are loaded by every controller: when they are no bindings
// document, that is told once, with the first load.
TEST_F(tGameControllerBindingsTest, DefaultBindingsThatAreNoDocumentAreToldOnce)
{
    // Returning true tells the loader that there is a text; the text itself leaves its element
    // open and is refused by the parser.
    mServices.mDefaultBindingsText = [](std::string& text)
    {
        text = "<?xml version=\"1.0\"?><a>\xEC";
        return true;
    };
    Ekr::tLogCapture log;
    // Neither of these is the shared default controller, so the first load parses the text twice,
    // once for the shared controller and once for itself. Only the refusal of its own load is
    // logged.
    tGameController first;
    tGameController second;
    // The loader returns true even though nothing could be read, so the log is the only sign of
    // the refusal.
    EXPECT_TRUE(first.fLoadDefaultGameControlsBindings());
    EXPECT_TRUE(second.fLoadDefaultGameControlsBindings());
    // Loading the same controller again must stay as quiet as loading a new one.
    EXPECT_TRUE(first.fLoadDefaultGameControlsBindings());
    EXPECT_EQ(log.fText(),
              "WARNING: the data tree's default bindings are no bindings document: the controls stay "
              "unbound\n");
}

// A huge document of repeated entries only costs its own size: each entry is applied in turn and
// the last one wins.
TEST_F(tGameControllerBindingsTest, HugeDocumentAppliesInTurn)
{
    // The stated count is far beyond the real number of entries; a reader that reserved memory or
    // looped by it would fail here.
    std::string text = "<EkrKeyBindings><Keyboard count=\"4294967295\">";
    const std::string first = fEntry("ProfileCharacters", "_JUMP", "A");
    const std::string second = fEntry("ProfileCharacters", "_JUMP", "B");
    for (Ekr::u32 i = 0; i < 20000; ++i)
    {
        // The loop ends at i = 19999, which is odd, so the last entry binds B.
        text += (i % 2 == 0) ? first : second;
    }
    text += "</Keyboard></EkrKeyBindings>";
    tGameController controller;
    ASSERT_TRUE(controller.fLoadFromXmlText(text));
    EXPECT_EQ(controller.fGetKeyboardBinding(cCharacters, cJump), 'B');
}

// The sample tree's defaults: every key named is one the devices know (an unknown name would
// unbind silently), and the menus answer to keyboard and gamepad.
TEST_F(tGameControllerBindingsTest, SampleTreeDefaultsNameOnlyKnownKeys)
{
    // The path of the sample file comes from the build as a macro.
    std::ifstream file(GAV_DEFAULT_BINDINGS);
    std::stringstream text;
    text << file.rdbuf();
    // A file that cannot be opened leaves the stream empty, so the test stops here with a clear
    // cause instead of failing at the parse.
    ASSERT_FALSE(text.str().empty());
    std::string document = text.str();
    tGameController controller;
    ASSERT_TRUE(controller.fLoadFromXmlText(document));
    EXPECT_EQ(controller.fGetKeyboardBinding(cUI, cMenuUp), 38);
    EXPECT_EQ(controller.fGetGamepadBinding(cUI, 0), Ekr::GAMEPAD_BUTTON_A);
    // Button 0 is the left mouse button, a real binding and not the unbound value.
    EXPECT_EQ(controller.fGetMouseBinding(cUI, 0), 0);
    EXPECT_EQ(controller.fGetKeyboardBinding(cCharacters, cJump), 32);

    // Every entry read alone binds something.
    for (std::size_t at = document.find("<i><ControlProfile>"); at != std::string::npos;
         at = document.find("<i><ControlProfile>", at + 1))
    {
        // The closing tag is 4 characters long, so adding 4 to its position takes it into the
        // entry.
        const std::size_t end = document.find("</i>", at);
        const std::string entry = document.substr(at, end + 4 - at);
        // Mouse settings start with the same two elements but have no key, and so nothing to bind.
        if (entry.find("<Key>") == std::string::npos)
        {
            continue;
        }
        // The nearest count attribute before the entry belongs to its list. From the bracket
        // before it the element's name is cut out, less the bracket and the space: in a list
        // opened by Keyboard at 100, the attribute is at 110 and 110 - 100 - 2 = 8 characters
        // remain. This relies on the attribute coming first, after a single space.
        const std::size_t list = document.rfind("count=", at);
        const std::size_t open = document.rfind('<', list);
        const std::string device = document.substr(open + 1, list - open - 2);
        // A new controller has nothing bound, so any binding found afterwards was made by this one
        // entry.
        tGameController single;
        ASSERT_TRUE(single.fLoadFromXmlText("<EkrKeyBindings><" + device + ">" + entry + "</" + device +
                                            "></EkrKeyBindings>"));
        bool bound = false;
        for (Ekr::u32 profile = 0; profile < tGameController::cProfileCount; ++profile)
        {
            for (Ekr::u32 action = 0; action < tGameController::cActionCount; ++action)
            {
                // The mouse is compared with 3, its unbound value, because 0 would be the left
                // button.
                bound = bound || single.fGetKeyboardBinding(profile, action) != 0 ||
                        single.fGetMouseBinding(profile, action) != 3 ||
                        single.fGetGamepadBinding(profile, action) != 0;
            }
        }
        // A failure means that the entry's profile, action or key was not recognised; the message
        // shows the entry and its list.
        EXPECT_TRUE(bound) << device << ": " << entry;
    }
}
} // namespace
} // namespace Gav::BindingsFileTest
