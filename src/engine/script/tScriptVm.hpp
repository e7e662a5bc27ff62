#pragma once

// The engine's one script VM and what hangs off it: the root table, the constant table, the
// namespaces under the root table, the registration of the engine's script classes in a fixed
// order, the error and print hooks, and the error-and-call-stack report that native code and
// scripts can ask for. Level, gameplay and UI scripts all run in it, on the main thread only.
//
// The VM is opened when the object is first asked for and closed at process exit; the engine's
// shutdown collects garbage and resets it, so that a fresh, empty VM exists until then. A reset
// drops every class object and handle made in the old VM: later binders make their classes
// again, and stale handles no longer touch the VM.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/script/tScriptTable.hpp"

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Ekr
{
class tResource;
namespace lip
{
struct tScriptFile;
} // namespace lip

class tScriptVm
{
public:
    // Binds one engine component's script interface.
    using tExporter = void (*)(tScriptVm& vm);

    // The rows of the engine's registration, in the order they run. Each row binds one
    // component; the components that live above the script layer fill their rows at start-up
    // (`fSetEngineExporter`), and a row left empty is skipped.
    enum eExportRow : u32
    {
        cExportDumpCallstack = 0,
        cExportScript64 = 1,
        cExportLog = 2,
        cExportMath = 3,
        cExportRandom = 4,
        cExportLocString = 5,
        cExportStringUtil = 6,
        cExportOsUtil = 7,
        cExportApplication = 8,
        cExportGameAppBase = 9,
        cExportUser = 10,
        cExportAudioSystem = 11,
        cExportLogic = 12,
        cExportLogicEvents = 13,
        cExportEntity = 14,
        cExportStateableEntity = 15,
        cExportMeshEntity = 16,
        cExportSceneGraph = 17,
        cExportShapeEntity = 18,
        cExportPathEntity = 19,
        cExportSceneRefEntity = 20,
        cExportProximity = 21,
        cExportUberBreakableLogic = 22,
        cExportTileEntity = 23,
        cExportKeyFrameAnim = 24,
        cExportPackFile = 25,
        cExportTrackInput = 26,
        cExportAnimTrackDesc = 27,
        cExportSkeleton = 28,
        cExportKeyFrameTrack = 29,
        cExportRotateTrack = 30,
        cExportOrientTrack = 31,
        cExportOrientBasisTrack = 32,
        cExportIK = 33,
        cExportCharacterMoveTrackFPS = 34,
        cExportIKTracks = 35,
        cExportAnimatable = 36,
        cExportMotionMap = 37,
        cExportDataTableRef = 38,
        cExportDataTable = 39,
        cExportDataTableFile = 40,
        cExportAIData = 41,
        cExportGoal = 42,
        cExportCompositeGoal = 43,
        cExportEkrAI = 44,
        cExportScriptableGoal = 45,
        cExportMotionGoal = 46,
        cExportTimedMotionGoal = 47,
        cExportOneShotMotionGoal = 48,
        cExportPhysical = 49,
        cExportPhysicsWorld = 50,
        cExportPhysicsStandard = 51,
        cExportPhysicsCharacter = 52,
        cExportOneWayHinge = 53,
        cExportRagDoll = 54,
        cExportRagDollAnimTrack = 55,
        cExportGfxFunctions = 56,
        cExportDevicePlatformBase = 57,
        cExportRenderableEntity = 58,
        cExportFollowPathCamera = 59,
        cExportTextureReference = 60,
        cExportLightEntity = 61,
        cExportLightDesc = 62,
        cExportCanvas = 63,
        cExportCanvasFrame = 64,
        cExportRenderableCanvas = 65,
        cExportColoredQuad = 66,
        cExportTexturedQuad = 67,
        cExportAnimatedQuad = 68,
        cExportMutableTexturedQuad = 69,
        cExportAsyncTexturedQuad = 70,
        cExportGamerPictureQuad = 71,
        cExportMovieQuad = 72,
        cExportWorldToScreenSpaceText = 73,
        cExportText = 74,
        cExportLoadScreen = 75,
        cExportSaveUI = 76,
        cExportWorldSpaceControl = 77,
        cExportLineList = 78,
        cExportFuiCanvas = 79,
        cExportFuiLoadCanvas = 80,
        cExportGamepad = 81,
        cExportMouse = 82,
        cExportKeyboard = 83,
        cExportControlsStyle = 84,
        cExportControlType = 85,
        cExportRemoteConnection = 86,
        cExportLeaderboard = 87,
        cExportAchievementData = 88,
        cExportAudioLogic = 89,
        cExportEffects = 90,
        cExportGameEffects = 91,
        cExportLocMgr = 92,
        cExportRowCount = 93,
    };

    // The VM, opened on first use.
    static tScriptVm& fInstance();

    void fCreate();
    void fShutdown();
    void fReset();
    // Runs the cycle collector; false when the VM reports a failure.
    bool fCollectGarbage();

    // The table of a namespace under the root table, made on first use. Names compare exactly;
    // the text is not copied, so callers pass literals.
    tScriptTable& fNamespace(const char* name);
    u32 fNamespaceCount() const noexcept { return static_cast<u32>(mNamespaces.size()); }

    // Binds every engine component's script interface in the order of the rows.
    void fRegisterEngineClasses();
    static void fSetEngineExporter(u32 row, tExporter exporter) noexcept;
    static tExporter fEngineExporter(u32 row) noexcept;

    // Writes the error-and-call-stack report of the current VM to the log; nothing without a
    // VM or with an empty VM stack. Scripts call it as "DumpCallstack".
    static void fDumpCallstack();
    // The report of a VM's current state: the message in stack slot 2, then every call level
    // with its locals (and the members of "this").
    static void fWriteErrorReport(std::ostream& out, HSQUIRRELVM vm);

    HSQUIRRELVM fVm() const noexcept { return mVm; }
    tScriptTable& fDefaultTable() noexcept { return *mDefaultTable; }
    tScriptRootTable& fRootTable() noexcept { return *mRootTable; }
    tScriptConstTable& fConstTable() noexcept { return *mConstTable; }

    // One list of integer constants: names ending at the first null name, and the value of
    // each name at the same place of the values.
    struct tConstantList
    {
        const tStringPtr* mNames;
        const s32* mValues;
    };
    // Binds the constants of every list in the constant table, list after list: a name given
    // again takes the later value. Scripts compiled afterwards see them.
    void fBindConstants(std::initializer_list<tConstantList> lists);

    // Compiles the text; true with the script's main closure pushed. A compile error is
    // recorded by the compile hook (its line and column) and reported only by false.
    bool fCompileBuffer(std::string_view text, const char* sourceName);
    // Calls the closure on top of the stack with the root table as "this" and pops it; false
    // when the call failed (the error handler has written its report).
    bool fRunTop();
    bool fCompileAndRun(std::string_view text, const char* sourceName);
    // The compiled-closure stream of the closure on top of the stack (which stays there), in
    // this machine's byte order or the other; the buffer is left as it was on failure.
    bool fCompileToByteCode(std::vector<u8>& buffer, bool swapBytes);
    // Runs a loaded script file's code unless this version of it (its path and time stamp) ran
    // already; false when the code does not read, compile or run, and the path stays unrecorded.
    bool fRunScriptFile(const lip::tScriptFile& file, tResource& resource);

    // Where the last compile error stopped (1-based), as the compile hook recorded it.
    static s32 fLastCompileErrorLine() noexcept;
    static s32 fLastCompileErrorColumn() noexcept;
    // What the compiler said of it.
    static const std::string& fLastCompileErrorMessage() noexcept;

    // The file time of the version of each script file that has run; it outlives resets.
    struct tPathHash
    {
        std::size_t operator()(const tFilePathPtr& path) const noexcept { return path.fKeyHash(); }
    };
    using tRunScripts = std::unordered_map<tFilePathPtr, u64, tPathHash>;
    tRunScripts& fRunScripts() noexcept { return mRunScripts; }

    tScriptVm(const tScriptVm&) = delete;
    tScriptVm& operator=(const tScriptVm&) = delete;

private:
    tScriptVm();
    ~tScriptVm();

    struct tNamespace
    {
        const char* mName;
        std::unique_ptr<tScriptTable> mTable;
    };

    HSQUIRRELVM mVm = nullptr;
    std::unique_ptr<tScriptTable> mDefaultTable;
    std::unique_ptr<tScriptRootTable> mRootTable;
    std::unique_ptr<tScriptConstTable> mConstTable;
    std::vector<tNamespace> mNamespaces;
    tRunScripts mRunScripts;
};
} // namespace Ekr
