/*
 * Compiles script text into images in the depot, loads them as resources and checks what the
 * shared script VM holds afterwards. A load runs the script after its imports and binds its
 * exports, which the tests then look up and call. Scripts leave marks in the root table that show
 * whether, how often and in which order they ran. Since the VM is one instance for the whole
 * program, the fixture resets it before and after each test. The last test follows a script-made
 * canvas through its holder and the frames it is put in.
 */
#include "ContentDepot.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/resource/lip/tScriptFile.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

namespace Ekr::Testing
{
namespace
{
// Counts its runs in the root table; refuses to run while "refuse" is set.
constexpr std::string_view cTower = R"(
//@export Damage
//@export Range = TowerRange
//@export Missing
//@standard 0 Create
//@standard 2 Damage
//@class Tower
//@id 77
if ("refuse" in getroottable() && refuse) throw "refused";
runs <- ("runs" in getroottable()) ? runs + 1 : 1;
function Damage(level) { return level * 3 + 0.5; }
function TowerRange(level) { return "range " + (level + 2); }
function Create() { return "made"; }
)";

class ScriptFiles : public tContentDepot
{
protected:
    ScriptFiles()
    {
        tScriptVm::fInstance().fReset();
        // A path still recorded here with the same write time would not be run again, and the run
        // counts of the test would be wrong.
        tScriptVm::fInstance().fRunScripts().clear();
    }
    ~ScriptFiles() override { tScriptVm::fInstance().fReset(); }

    // The image is written under a .nutb name, while the tests query the same path ending in .nut.
    // A failed assertion leaves only this helper, so the calling test is marked as failed but goes
    // on.
    void fWriteScript(const std::string& path, std::string_view text,
                      Tools::tScriptCompileOptions options = {})
    {
        std::vector<u8> image;
        std::string error;
        ASSERT_TRUE(Tools::fCompileScriptSource(text, path.c_str(), options, image, error)) << error;
        fWriteRaw("data/" + path, std::string(image.begin(), image.end()));
    }

    // Gives -1 when the slot is missing or holds nothing that reads as an integer, so the tests
    // take -1 in "runs" to mean that the script never got that far. The pop keeps the VM's stack
    // balanced.
    s32 fRoot(const char* name)
    {
        s32 value = -1;
        tScriptObject slot = tScriptVm::fInstance().fRootTable().fGetSlot(name);
        if (!slot.fIsNull())
        {
            sq_pushobject(slot.fVm(), slot.fGetObject());
            SQInteger integer = -1;
            sq_getinteger(slot.fVm(), -1, &integer);
            sq_pop(slot.fVm(), 1);
            value = static_cast<s32>(integer);
        }
        return value;
    }

    // Gives an empty string when the slot is missing or holds no string. The characters belong to
    // the VM, so they are copied before the pop.
    std::string fRootText(const char* name)
    {
        std::string value;
        tScriptObject slot = tScriptVm::fInstance().fRootTable().fGetSlot(name);
        if (!slot.fIsNull())
        {
            sq_pushobject(slot.fVm(), slot.fGetObject());
            const SQChar* text = nullptr;
            if (SQ_SUCCEEDED(sq_getstring(slot.fVm(), -1, &text)))
            {
                value = text;
            }
            sq_pop(slot.fVm(), 1);
        }
        return value;
    }

    // Notes the success value of each call it gets. The observer holds the address of this object,
    // so the object must stay in place while it is registered.
    struct tHeard
    {
        std::vector<u32> mCalls;
        tResource::tObserver mObserver{this, [](void* self, tResource&, u32 success)
                                       { static_cast<tHeard*>(self)->mCalls.push_back(success); }};
    };
};

TEST_F(ScriptFiles, TextAndByteCodeExportTheSameFunctions)
{
    Tools::tScriptCompileOptions text;
    // The same source is stored once as byte code and once as text; the flags checked below tell
    // the two apart.
    text.mKeepText = true;
    fWriteScript("scripts/tower.nutb", cTower);
    fWriteScript("scripts/tower_text.nutb", cTower, text);
    const tResourcePtr compiled = fQuery("scripts\\tower.nut");
    const tResourcePtr source = fQuery("scripts\\tower_text.nut");
    ASSERT_TRUE(fLoad(compiled));
    ASSERT_TRUE(fLoad(source));
    // Both files share one root table, so the second run finds the first one's "runs" and raises
    // it from 1 to 2.
    EXPECT_EQ(fRoot("runs"), 2) << "each file ran once";

    const lip::tScriptFile* file = compiled->fFileAs<lip::tScriptFile>(Rtti::FixedId::tScriptFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->mFlags, lip::tScriptFile::cFlagByteCode);
    EXPECT_EQ(file->mUniqueId, 77u);
    EXPECT_EQ(source->fFileAs<lip::tScriptFile>(Rtti::FixedId::tScriptFile)->mFlags, 0u);

    for (const tResourcePtr& resource : {compiled, source})
    {
        tScriptFunction damage, range, missing;
        ASSERT_TRUE(fFindScriptExport(resource, tStringPtr("Damage"), damage));
        ASSERT_TRUE(fFindScriptExport(resource, tStringPtr("Range"), range));
        EXPECT_FALSE(fFindScriptExport(resource, tStringPtr("TowerRange"), range))
            << "found by the exported name only";
        EXPECT_FALSE(fFindScriptExport(resource, tStringPtr("Missing"), missing))
            << "the script defines none";
        EXPECT_TRUE(missing.fIsNull());
        // The refused lookup of TowerRange went through the same variable, so Range is fetched
        // again before it is called.
        ASSERT_TRUE(fFindScriptExport(resource, tStringPtr("Range"), range));
        f32 dealt = 0;
        std::string reach;
        // Level 4 gives 4 * 3 + 0.5 = 12.5, and level 5 gives "range " and 5 + 2 = 7.
        EXPECT_TRUE(damage.fEvaluate(dealt, 4));
        EXPECT_TRUE(range.fEvaluate(reach, 5));
        EXPECT_EQ(dealt, 12.5f);
        EXPECT_EQ(reach, "range 7");

        const lip::tScriptFile& loaded = *resource->fFileAs<lip::tScriptFile>(Rtti::FixedId::tScriptFile);
        std::string made;
        // The script fills the standard slots 0 and 2. Slot 1 was left out and 3 lies past the
        // last slot, so both come back null.
        EXPECT_TRUE(fStandardExport(loaded, 0).fEvaluate(made));
        EXPECT_EQ(made, "made");
        EXPECT_TRUE(fStandardExport(loaded, 1).fIsNull());
        EXPECT_TRUE(fStandardExport(loaded, 2).fEvaluate(dealt, 0));
        EXPECT_EQ(dealt, 0.5f);
        EXPECT_TRUE(fStandardExport(loaded, 3).fIsNull());
    }
    tScriptFunction none;
    // A null resource is allowed and finds nothing.
    EXPECT_FALSE(fFindScriptExport(tResourcePtr(), tStringPtr("Damage"), none));
}

TEST_F(ScriptFiles, AFileRunsOncePerVersion)
{
    fWriteScript("scripts/tower.nutb", cTower);
    // Set by hand, so that the later change of the write time doesn't depend on the clock or on
    // how fast the test runs.
    fSetWriteTime("data/scripts/tower.nutb", 1000000);
    const tResourcePtr tower = fQuery("scripts\\tower.nut");
    ASSERT_TRUE(fLoad(tower));
    EXPECT_EQ(fRoot("runs"), 1);

    // Loading again finds the path recorded with the same time stamp and skips the run; the
    // functions are still in the root table, so the exports can be bound from there.
    tower->fUnload();
    ASSERT_TRUE(fLoad(tower));
    EXPECT_EQ(fRoot("runs"), 1) << "unchanged: not run again";
    tScriptFunction damage;
    EXPECT_TRUE(fFindScriptExport(tower, tStringPtr("Damage"), damage)) << "but bound again";

    fSetWriteTime("data/scripts/tower.nutb", 2000000);
    EXPECT_TRUE(tower->fReloadIfChanged(true));
    ASSERT_TRUE(fLoad(tower));
    EXPECT_EQ(fRoot("runs"), 2) << "a new write time runs it again";
    EXPECT_EQ(tScriptVm::fInstance().fRunScripts().at(tower->fGetPath()), tower->fTimeStamp());
}

TEST_F(ScriptFiles, AFailedFirstRunFailsTheLoadAndIsRetried)
{
    fWriteScript("scripts/tower.nutb", cTower);
    // Has to be set before the load: the script throws before it touches "runs", which therefore
    // stays missing.
    ASSERT_TRUE(tScriptVm::fInstance().fCompileAndRun("refuse <- true;", "setup.nut"));
    const tResourcePtr tower = fQuery("scripts\\tower.nut");
    tHeard heard;
    tower->fLoadDefault(this);
    // Registered after the load has begun and before fLoad completes it, so the observer is there
    // to hear the outcome.
    tower->fCallWhenLoaded(heard.mObserver);
    EXPECT_FALSE(fLoad(tower));
    EXPECT_EQ(heard.mCalls, std::vector<u32>{0}) << "observers hear the failure";
    EXPECT_EQ(fRoot("runs"), -1);
    EXPECT_EQ(tScriptVm::fInstance().fRunScripts().count(tower->fGetPath()), 0u)
        << "the path is not recorded";
    tScriptFunction damage;
    EXPECT_FALSE(fFindScriptExport(tower, tStringPtr("Damage"), damage)) << "nothing bound";

    ASSERT_TRUE(tScriptVm::fInstance().fCompileAndRun("refuse = false;", "setup.nut"));
    // The failed load is dropped first, so that the following one starts afresh. As the failed run
    // wasn't recorded, the script runs then although its file is unchanged.
    tower->fUnload();
    EXPECT_TRUE(fLoad(tower)) << "the next load runs it again";
    EXPECT_EQ(fRoot("runs"), 1);
    EXPECT_TRUE(fFindScriptExport(tower, tStringPtr("Damage"), damage));
}

TEST_F(ScriptFiles, ByteCodeTheReaderRefusesNeverRuns)
{
    Tools::tScriptCompileOptions swapped;
    swapped.mSwapBytes = true;
    fWriteScript("scripts/swapped.nutb", cTower, swapped);

    std::vector<u8> image;
    std::string error;
    ASSERT_TRUE(Tools::fCompileScriptSource(cTower, "cut.nut", {}, image, error)) << error;
    // Damage the middle of the byte code where it lies in the image.
    auto* header = reinterpret_cast<const lip::tScriptFile*>(image.data());
    // The header points into the first image, so the damage is done to a copy.
    std::vector<u8> damaged = image;
    // The stored word carries the owner bit, which is masked off. What remains is 4 more than the
    // index in the image, so a masked word of 104 means that the code starts at byte 100.
    const u32 codeWord = header->mByteCode.base.mItems.fWord() & ~lip::cOwnerBit;
    const u32 codeStart = codeWord - 4;
    const u32 codeCount = header->mByteCode.fCount();
    // Changes 16 bytes from a third of the way in; with 300 bytes of code these are bytes 100 to
    // 115. XOR with a value other than zero changes each of them for certain.
    for (u32 i = codeCount / 3; i < codeCount / 3 + 16; ++i)
    {
        damaged[codeStart + i] ^= 0x5A;
    }
    fWriteRaw("data/scripts/damaged.nutb", std::string(damaged.begin(), damaged.end()));

    for (const char* path : {"scripts\\swapped.nut", "scripts\\damaged.nut"})
    {
        const tResourcePtr script = fQuery(path);
        ASSERT_TRUE(script);
        EXPECT_FALSE(fLoad(script)) << path;
        EXPECT_EQ(fRoot("runs"), -1) << path;
    }
}

TEST_F(ScriptFiles, TheCompilerRefusesBadDirectivesAndScripts)
{
    const struct
    {
        const char* mText;
        const char* mError;
    } cCases[] = {
        {"//@export 3d\n", "1: @export takes Name or Shown = Callable"},
        {"\n// @standard 3 Make\n", "2: @standard takes a slot 0, 1 or 2 and a function name"},
        {"//@id many\n", "1: @id takes a 32-bit number"},
        {"//@exports A\n", "1: unknown directive @exports"},
        {"function A() {\n  return 1 +;\n}\n", "2:"},
    };
    for (const auto& test : cCases)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(Tools::fCompileScriptSource(test.mText, "bad.nut", {}, image, error)) << test.mText;
        EXPECT_TRUE(error.starts_with(test.mError)) << error;
    }
}

// Each file appends its name to "ran" when it runs.
constexpr std::string_view cLibrary = R"(
ran <- ("ran" in getroottable() ? ran : "") + "lib ";
function Twice(value) { return value * 2; }
)";

TEST_F(ScriptFiles, ImportsRunOnceEachBeforeTheScriptsImportingThem)
{
    fWriteScript("scripts/lib.nutb", cLibrary);
    // Both use the library while they run, so they fail unless it ran first.
    fWriteScript("scripts/first.nutb", "//@import scripts/lib.nut\n"
                                       "//@export Value\n"
                                       "ran <- ran + \"first \";\n"
                                       "doubled <- Twice(21);\n"
                                       "function Value() { return Twice(doubled); }\n");
    // Names the library with a backslash where the first script uses a slash; both must lead to
    // one resource, or the library would run twice.
    fWriteScript("scripts/second.nutb", "//@import scripts\\lib.nut\n"
                                        "ran <- ran + \"second \";\n"
                                        "tripled <- Twice(1) + 1;\n");
    const tResourcePtr first = fQuery("scripts\\first.nut");
    const tResourcePtr second = fQuery("scripts\\second.nut");
    ASSERT_TRUE(fLoad(first));
    ASSERT_TRUE(fLoad(second));
    // Twice(21) gives 42, and Value doubles that again to 84 when it is called. In the second
    // script Twice(1) + 1 gives 3.
    EXPECT_EQ(fRoot("doubled"), 42);
    EXPECT_EQ(fRoot("tripled"), 3);
    tScriptFunction value;
    ASSERT_TRUE(fFindScriptExport(first, tStringPtr("Value"), value));
    s32 result = 0;
    EXPECT_TRUE(value.fEvaluate(result));
    EXPECT_EQ(result, 84);
    EXPECT_EQ(fRootText("ran"), "lib first second ") << "the library ran once, before both";
    const tResourcePtr library = fQuery("scripts\\lib.nut");
    EXPECT_TRUE(library->fIsLoaded()) << "held by the files importing it";
}

TEST_F(ScriptFiles, AScriptWhoseImportFailsNeverRuns)
{
    fWriteScript("scripts/thrower.nutb", "throw \"no\";\n");
    fWriteRaw("data/scripts/garbage.nutb", "not a script file");
    // Three ways for an import to fail: there is no such file, its script throws, or its content
    // is no script image.
    for (const char* import : {"scripts/missing.nut", "scripts/thrower.nut", "scripts/garbage.nut"})
    {
        SCOPED_TRACE(import);
        fWriteScript("scripts/user.nutb", std::string("//@import ") + import + "\nruns <- 1;\n");
        const tResourcePtr user = fQuery("scripts\\user.nut");
        EXPECT_FALSE(fLoad(user));
        EXPECT_EQ(fRoot("runs"), -1);
        // The next pass writes another import under the same path, so the failed resource is let
        // go before it is queried again.
        user->fUnload();
    }
}

TEST_F(ScriptFiles, ScriptsImportingEachOtherFailInsteadOfWaitingForever)
{
    fWriteScript("scripts/ping.nutb", "//@import scripts/pong.nut\nruns <- 1;\n");
    fWriteScript("scripts/pong.nutb", "//@import scripts/ping.nut\nruns <- 2;\n");
    const tLogCapture log;
    const tResourcePtr ping = fQuery("scripts\\ping.nut");
    ping->fLoadDefault(this);
    // That this call returns at all is part of the test: if each script waited for the other, it
    // would block here.
    ping->fBlockUntilLoaded();
    EXPECT_FALSE(ping->fIsLoaded());
    EXPECT_FALSE(fQuery("scripts\\pong.nut")->fIsLoaded());
    EXPECT_EQ(fRoot("runs"), -1) << "neither ran";
    EXPECT_NE(log.fText().find("the reference cycle fails to load"), std::string::npos) << log.fText();
}

// A UI element whose canvas a script makes.
class tScriptFilePanel : public tScriptObjectPtr
{
public:
    using tScriptObjectPtr::tScriptObjectPtr;
};

// The second function returns a number in place of a canvas, for the refusals at the end of the
// test below.
constexpr std::string_view cScriptFilePanel = R"(
//@export CanvasCreatePanel
//@export CanvasCreateNumber
function CanvasCreatePanel(element) { return ::Gui.Canvas(); }
function CanvasCreateNumber(element) { return 5; }
)";

TEST_F(ScriptFiles, AHolderKeepsTheCanvasItsScriptMakes)
{
    tScriptVm& vm = tScriptVm::fInstance();
    Gui::tCanvas::fExportScriptInterface(vm);
    // Lets the holder be handed to the script as its element. Bound without a constructor, so
    // scripts can't make one themselves.
    vm.fRootTable().fBind("Panel",
                          tScriptClass<tScriptFilePanel, tScriptNoConstructor<tScriptFilePanel>>(vm.fVm()));
    fWriteScript("scripts/panel.nutb", cScriptFilePanel);
    const tResourcePtr file = fQuery("scripts\\panel.nut");
    Gui::tCanvasFrame frame;
    Gui::tCanvasFrame other;

    // The holder may be made before its file has loaded; only the canvas has to wait for the
    // script.
    tRefCounterPtr<tScriptFilePanel> panel(new tScriptFilePanel(file));
    ASSERT_TRUE(fLoad(file));
    ASSERT_TRUE(panel->fCreateCanvas(tStringPtr("CanvasCreatePanel"), panel.fGetRawPtr()));
    Gui::tCanvas* const canvas = panel->fCanvas().fNative();
    ASSERT_NE(canvas, nullptr);
    // The script instance owns the canvas: frames hold the instance, not a native count.
    EXPECT_FALSE(panel->fCanvas().fIsCounted());
    // A canvas has one parent at a time: adding it to the second frame takes it out of the first.
    panel->fAddToFrame(other);
    panel->fAddToFrame(frame);
    EXPECT_EQ(other.fChildCount(), 0u);
    ASSERT_EQ(frame.fChildCount(), 1u);
    EXPECT_EQ(canvas->fParent(), &frame);
    frame.fOnTick(0.1f);
    EXPECT_FLOAT_EQ(canvas->fTickedTime(), 0.1f);
    // The frame's reference keeps the canvas; the holder's end sends it out at the next tick,
    // unticked, and the instance then frees it once (asan reports a second free).
    panel.fRelease();
    EXPECT_EQ(frame.fChildCount(), 1u);
    frame.fOnTick(0.1f);
    EXPECT_EQ(frame.fChildCount(), 0u);

    // A holder told to leave its canvas keeps it in the frame after its end.
    tRefCounterPtr<tScriptFilePanel> kept(new tScriptFilePanel(file));
    ASSERT_TRUE(kept->fCreateCanvas(tStringPtr("CanvasCreatePanel"), kept.fGetRawPtr()));
    kept->fAddToFrame(frame);
    // Must be set before the holder is released, since its end is what would otherwise send the
    // canvas out at the next tick.
    kept->fSetLeaveCanvas(true);
    kept.fRelease();
    frame.fOnTick(0.1f);
    EXPECT_EQ(frame.fChildCount(), 1u);

    // The first name isn't exported, and the second function returns 5, which is no canvas. Either
    // way the holder ends up without a canvas and lets go of its script file.
    for (const char* name : {"CanvasCreateMissing", "CanvasCreateNumber"})
    {
        tRefCounterPtr<tScriptFilePanel> failed(new tScriptFilePanel(file));
        EXPECT_FALSE(failed->fCreateCanvas(tStringPtr(name), failed.fGetRawPtr())) << name;
        EXPECT_EQ(failed->fCanvas().fNative(), nullptr) << name;
        EXPECT_FALSE(failed->fResource()) << name;
    }
}
} // namespace
} // namespace Ekr::Testing
