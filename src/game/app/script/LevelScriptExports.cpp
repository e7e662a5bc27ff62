/*
 * Binds the game mode and the level record to the script machine, and the game mode to the UI as
 * well. A single table of names and predicates feeds both faces of the mode: scripts get one
 * instantiated function per entry, the UI one closure per entry, and the two flag setters are
 * shared. The level record is bound through small templates that turn a member pointer or a
 * challenge bit into a plain function. The exports keep no state here; each one registers into the
 * machine or data store it works on.
 */
#include "game/app/script/LevelScriptExports.hpp"

#include "game/level/data/tLevelLoadInfo.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <iterator>
#include <utility>

namespace Gav::LevelScriptExports
{
using namespace Ekr;

namespace
{

// The tests of a game mode, one table for both faces, in their script order.
struct tGameModeTest
{
    const char* mName;
    // The entries are lambdas without captures, which convert to plain function pointers and so
    // can sit in a constexpr table.
    bool (*mTest)(const tGameMode&);
};
constexpr tGameModeTest cTests[] = {
    {"Invalid", [](const tGameMode& mode) { return mode.fInvalid(); }},
    {"IsFrontEnd", [](const tGameMode& mode) { return mode.fIsFrontEnd(); }},
    {"IsSinglePlayer", [](const tGameMode& mode) { return mode.fIsSinglePlayer(); }},
    {"IsVersus", [](const tGameMode& mode) { return mode.fIsVersus(); }},
    {"IsCustomize", [](const tGameMode& mode) { return mode.fIsCustomise(); }},
    {"IsCoOp", [](const tGameMode& mode) { return mode.fIsCoOp(); }},
    {"IsSinglePlayerOrCoop", [](const tGameMode& mode) { return mode.fIsSinglePlayerOrCoop(); }},
    {"IsMultiPlayer", [](const tGameMode& mode) { return mode.fIsMultiPlayer(); }},
    {"IsLocal", [](const tGameMode& mode) { return mode.fIsLocal(); }},
    {"IsNet", [](const tGameMode& mode) { return mode.fIsNetworked(); }},
    {"IsSplitScreen", [](const tGameMode& mode) { return mode.fIsSplitScreen(); }},
    {"IsSurvival", [](const tGameMode& mode) { return mode.fIsSurvival(); }},
    {"IsRoundBased", [](const tGameMode& mode) { return mode.fIsRoundBased(); }},
};
// The position of "IsSplitScreen" in cTests, counted from 0. An entry added or removed ahead of it
// must change this number too, or the UI export would move a different test to the end.
constexpr u32 cSplitScreenTest = 10;

// The index is a template argument because the binder is given a plain function pointer, which can
// carry no index of its own. Each test thus gets its own function, answering 1 or 0 instead of a
// bool.
template <u32 Index>
s32 fScriptTest(tGameMode* mode)
{
    return cTests[Index].mTest(*mode) ? 1 : 0;
}

void fAddCoOpFlag(tGameMode* mode)
{
    mode->fAdd(tGameMode::cCoOp);
}

// Flags add up, and the tests read the combination: a mode with only the co-op flag answers as
// local and split screen, and adding this flag makes it networked and neither of those.
void fAddOnlineFlag(tGameMode* mode)
{
    mode->fAdd(tGameMode::cNetworked);
}

// Folds over the comma operator, which runs left to right, so the functions are bound in table
// order.
template <u32... Indices>
void fBindTests(tScriptClass<tGameMode>& binder, std::integer_sequence<u32, Indices...>)
{
    (binder.fFunc(cTests[Indices].mName, &fScriptTest<Indices>), ...);
}

tDataStoreFunction fUiTest(u32 index)
{
    // The index is captured by value because the closure outlives this call. The mode arrives
    // untyped, so the instance in a UI request must point to a tGameMode.
    return {cTests[index].mName, tDataStoreFunction::tIntFunction(
                                     [index](void* mode, tFuiFunctionArgs&) {
                                         return cTests[index].mTest(*static_cast<tGameMode*>(mode)) ? 1 : 0;
                                     })};
}

// The record's texts and paths as script strings: the empty string when empty.
template <tFilePathPtr tLevelLoadInfo::*Member>
tFilePathPtr fPathText(tLevelLoadInfo* record)
{
    // The member is a template argument, so the four path getters are separate plain functions
    // sharing this one body.
    return record->*Member;
}

template <tStringPtr tLevelLoadInfo::*Member>
tStringPtr fText(tLevelLoadInfo* record)
{
    return record->*Member;
}

template <u32 Bit>
bool fChallengeGet(tLevelLoadInfo* record)
{
    return record->fChallenge(Bit);
}

// Paired with fChallengeGet for the same bit to make one script property; writing one switch
// leaves the others as they were.
template <u32 Bit>
void fChallengeSet(tLevelLoadInfo* record, bool on)
{
    record->fSetChallenge(Bit, on);
}

// The record's own mode, handed out by copy: a script that keeps it holds no pointer into a
// record that may go first.
tGameMode fGameMode(tLevelLoadInfo* record)
{
    return record->mGameMode;
}

// Thresholds 0 to 3; another index reads 0.
f32 fRankThreshold(tLevelLoadInfo* record, s32 index)
{
    // The sign is tested before the cast, which makes the comparison unsigned on both sides. With
    // four thresholds, index 3 reads the last one, while 4 and -1 give 0.
    return index >= 0 && static_cast<u32>(index) < tLevelLoadInfo::cRankCount ? record->mRankThresholds[index]
                                                                              : 0.0f;
}
} // namespace

void fExportGameModeScript(tScriptVm& vm)
{
    tScriptClass<tGameMode> binder(vm.fVm());
    // The sequence takes its length from the table, so a new entry in cTests reaches scripts with
    // no change here.
    fBindTests(binder, std::make_integer_sequence<u32, std::size(cTests)>());
    binder.fFunc("AddCoOpFlag", &fAddCoOpFlag).fFunc("AddOnlineFlag", &fAddOnlineFlag);
    // The class gets its script name here, after its functions were added; scripts create a mode
    // by calling tGameMode().
    vm.fRootTable().fBind("tGameMode", binder);
}

void fExportGameModeFui()
{
    tDataStoreClass& ui = tFuiDataStore::fInstance().fRegisterClass(cGameModeDataStoreName);
    for (u32 index = 0; index < std::size(cTests); ++index)
    {
        // Left out of the loop and added after the setters, so the UI order is the twelve other
        // tests, the two setters, then "IsSplitScreen".
        if (index != cSplitScreenTest)
        {
            ui.fAddFunction(fUiTest(index));
        }
    }
    ui.fAddFunction({"AddCoOpFlag",
                     tDataStoreFunction::tVoidFunction([](void* mode, tFuiFunctionArgs&)
                                                       { fAddCoOpFlag(static_cast<tGameMode*>(mode)); })})
        .fAddFunction({"AddOnlineFlag",
                       tDataStoreFunction::tVoidFunction([](void* mode, tFuiFunctionArgs&)
                                                         { fAddOnlineFlag(static_cast<tGameMode*>(mode)); })})
        .fAddFunction(fUiTest(cSplitScreenTest));
}

void fExportLevelLoadInfoScript(tScriptVm& vm)
{
    tScriptClass<tLevelLoadInfo> binder(vm.fVm());
    // A property given only a getter is read-only: a script that assigns GameMode gets an error.
    // The challenge switches pass a setter as well, since each is a bit and has no member of its
    // own to bind.
    binder.fProp("GameMode", &fGameMode)
        .fProp("DescriptionLocId", &fText<&tLevelLoadInfo::mDescriptionLocId>)
        .fProp("RankDesc", &fText<&tLevelLoadInfo::mRankDesc>)
        .fProp("ChallengeVehicles", &fChallengeGet<tLevelLoadInfo::cChallengeVehicles>,
               &fChallengeSet<tLevelLoadInfo::cChallengeVehicles>)
        .fProp("ChallengeBarrages", &fChallengeGet<tLevelLoadInfo::cChallengeBarrages>,
               &fChallengeSet<tLevelLoadInfo::cChallengeBarrages>)
        .fProp("ChallengeTurretAI", &fChallengeGet<tLevelLoadInfo::cChallengeTurretAI>,
               &fChallengeSet<tLevelLoadInfo::cChallengeTurretAI>)
        .fVar("MapType", &tLevelLoadInfo::mMapType)
        .fVar("LevelIndex", &tLevelLoadInfo::mLevelIndex)
        .fVar("ChallengeMode", &tLevelLoadInfo::mChallengeMode)
        .fVar("Money", &tLevelLoadInfo::mMoney)
        .fVar("Tickets", &tLevelLoadInfo::mTickets)
        .fVar("Difficulty", &tLevelLoadInfo::mDifficulty)
        .fVar("DlcNumber", &tLevelLoadInfo::mDlcNumber)
        .fVar("SkipBriefing", &tLevelLoadInfo::mSkipBriefing)
        .fVar("MapDisplayName", &tLevelLoadInfo::mMapDisplayName)
        .fFunc("GetMapPath", &fPathText<&tLevelLoadInfo::mMapPath>)
        .fFunc("GetLoadScript", &fPathText<&tLevelLoadInfo::mLoadScript>)
        .fFunc("GetWaveList", &fPathText<&tLevelLoadInfo::mWaveList>)
        .fFunc("GetPreviewImagePath", &fPathText<&tLevelLoadInfo::mPreviewImage>)
        .fFunc("RankThreshold", &fRankThreshold);
    // The script name has no leading "t", unlike the C++ type, and scripts create records with
    // LevelLoadInfo().
    vm.fRootTable().fBind("LevelLoadInfo", binder);
}
} // namespace Gav::LevelScriptExports
