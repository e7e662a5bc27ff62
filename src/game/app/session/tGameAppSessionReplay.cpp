// The game session's gameplay steps with their recordings and replays: a level's start and end,
// the recorder's file of every frame's input (one file per level, named after it) and the sync
// file of the match's state beside it, and a replay that plays a recorded level again with the
// same seed, players and input, checked frame by frame against the sync file its recording
// wrote.

#include "game/app/session/tGameAppSession.hpp"

#include "game/app/session/tGameSessionHost.hpp"

#include "engine/app/replay/tReplayReader.hpp"
#include "engine/app/replay/tReplayWriter.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/sync/SyncCompare.hpp"
#include "engine/sync/SyncFileName.hpp"
#include "engine/sync/tSync.hpp"
#include "engine/sync/tSyncReader.hpp"
#include "engine/user/tUser.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace Gav
{
namespace
{
Ekr::tDevVarBool gGameRecord("Game_Record", false);
Ekr::tDevVarBool gGameRecordSync("Game_Record_Sync", false);

// The match's lines beside a recording, and the most of them a replay reads.
constexpr const char* cMatchLinesSuffix = ".lines";
constexpr Ekr::u32 cMaxMatchLinesBytes = 4u * 1024u * 1024u;

// Bit 4 of the game settings: the level runs on two machines.
constexpr Ekr::u32 cSettingsTwoMachines = 4;
// The start record's fixed part: three words, then six after the players' sixteen bytes each,
// and the name's count.
constexpr std::size_t cStartHead = 12;
constexpr std::size_t cStartPlayerBytes = 16;
constexpr std::size_t cStartTail = 28;

using tHostPlayerKind = tGameSessionHost::ePlayerKind;

// Blob 1 of a recording: how its level began. A word of flags (bit 0: the game was paused), the
// seconds the match had played before (a single float's bits), then the rewind save the level
// was loaded from (nothing for a level loaded afresh). Recordings without it began afresh.
constexpr Ekr::u32 cLevelStartBlob = 1;
constexpr Ekr::u32 cLevelStartPaused = 1;
constexpr std::size_t cLevelStartHead = 8;

// Blob 2 of a recording of a level played with other machines: the network manager's match as
// the machine knew it at the level's start (tOZMNetwork::fRecordedMatch).
constexpr Ekr::u32 cMatchBlob = 2;
// A received block's words before the message: how it came, session, sender, where in the frame.
constexpr std::size_t cReceivedHead = 16;

std::string fUpperHex(Ekr::u64 value)
{
    char digits[17];
    std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(value));
    return digits;
}

void fPutU32(std::vector<Ekr::u8>& bytes, Ekr::u32 value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(static_cast<Ekr::u8>(value >> (8 * i)));
    }
}

Ekr::u32 fGetU32(const std::vector<Ekr::u8>& bytes, std::size_t at)
{
    Ekr::u32 value = 0;
    for (int i = 0; i < 4; ++i)
    {
        value |= static_cast<Ekr::u32>(bytes[at + i]) << (8 * i);
    }
    return value;
}

// The bits of a key table: key k is bit k % 8 of byte k / 8.
void fPutKeyBits(Ekr::tReplayRecord& record, const Ekr::u8 (&keys)[256])
{
    for (Ekr::u32 key = 0; key < 256; ++key)
    {
        if (keys[key] != 0)
        {
            record[key / 8] = static_cast<Ekr::u8>(record[key / 8] | (1u << (key % 8)));
        }
    }
}

bool fKeyBit(const Ekr::tReplayRecord& record, Ekr::u32 key)
{
    return (record[key / 8] & (1u << (key % 8))) != 0;
}

// A mouse sample: six signed 16-bit fields and the flags.
Ekr::tReplayRecord fMouseRecord(const Ekr::tMouseState& state)
{
    Ekr::tReplayRecord record{};
    const Ekr::s16 fields[] = {state.mX,      state.mY,      state.mWheel,
                               state.mDeltaX, state.mDeltaY, state.mWheelDelta};
    Ekr::u32 at = 0;
    for (const Ekr::s16 field : fields)
    {
        Ekr::fPutReplayU16(record, at, static_cast<Ekr::u16>(field));
        at += 2;
    }
    Ekr::fPutReplayU16(record, at, state.mFlags);
    return record;
}

Ekr::tMouseState fMouseState(const Ekr::tReplayRecord& record)
{
    Ekr::tMouseState state;
    Ekr::s16* const fields[] = {&state.mX,      &state.mY,      &state.mWheel,
                                &state.mDeltaX, &state.mDeltaY, &state.mWheelDelta};
    Ekr::u32 at = 0;
    for (Ekr::s16* const field : fields)
    {
        *field = static_cast<Ekr::s16>(Ekr::fGetReplayU16(record, at));
        at += 2;
    }
    state.mFlags = Ekr::fGetReplayU16(record, at);
    return state;
}

// The file's name as a person reads it in a message.
std::string fFileName(const Ekr::tFilePathPtr& path)
{
    const std::string_view text = path.fView();
    const std::size_t slash = text.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

const char* fKindName(Ekr::u32 kind)
{
    switch (kind)
    {
        case tGameAppSession::cPlayerLocalUser:
            return "a local user";
        case tGameAppSession::cPlayerBot:
            return "the player bot";
        default:
            return "another machine's player";
    }
}

std::string fLevelText(Ekr::s32 mapType, Ekr::s32 row)
{
    return "table " + std::to_string(mapType) + ", row " + std::to_string(row);
}

std::string fPlayersText(const std::vector<Ekr::u32>& kinds)
{
    std::string text;
    for (std::size_t i = 0; i < kinds.size(); ++i)
    {
        text += (i == 0 ? "" : ", ") + std::string(fKindName(kinds[i]));
    }
    return kinds.empty() ? "nobody" : text;
}

// Long texts (a desync report) go to the log line by line: a line has a limit.
void fLogLines(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "%s\n", line.c_str());
    }
}
} // namespace

// Gameplay ---------------------------------------------------------------------------------------

void tGameAppSession::fUseReplayFrameStep()
{
    if (mHost != nullptr && (gGameRecord || mReplayReader))
    {
        mHost->fSetFixedFrameStep(cReplayFrameStep);
    }
}

void tGameAppSession::fOnLevelSpawning()
{
    if (mHost == nullptr)
    {
        return;
    }
    // The level ticks from its spawn on, while its load screen still shows: its recording, or
    // its replay, starts here.
    if (mReplayReader && mReplayPlaying && !mReplayEnded && !mMismatch)
    {
        // A level spawns while the recorded one plays (a rewind loads it again from its point):
        // its recording ended here, as its level did, and so does the replay.
        fFinishReplay();
        mHost->fExitGame();
    }
    else if (mReplayReader)
    {
        fReplayLevelBegins();
    }
    else
    {
        fStartRecording();
    }
}

void tGameAppSession::fReplayLevelBegins()
{
    if (mReplayPlaying || mReplayEnded || mMismatch)
    {
        return;
    }
    if (fIsReplayLevel())
    {
        fBeginReplay();
    }
    else if (mReplayLevelAsked)
    {
        // Asked for, the recorded level did not come (a row the tables lack, a map that failed):
        // the replay ends here, never playing on in another level.
        const std::string other = mHost->fCurrentLevelName();
        fReplayMismatch("the level it recorded, " + mReplayStart.mLevelName + " (" +
                            fLevelText(mReplayStart.mMapType, mReplayStart.mLevelRow) + "), did not start; " +
                            (other.empty() ? std::string("a level without a map") : other) + " did",
                        "");
    }
}

void tGameAppSession::fBeginGameplay()
{
    mLoadingLevel = 0;
    if (mNetIndicators)
    {
        mNetIndicators->fHideDesync();
    }
    if (mHost == nullptr)
    {
        return;
    }
    // No button counts as held across the level's start (a replay's gamepads likewise, so that
    // their history is the recording's).
    const Ekr::tGamepadState rest;
    for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : Ekr::tUser::fLocalUsers())
    {
        if (user && user->fGamepad() != nullptr)
        {
            user->fGamepad()->fPushState(rest);
            user->fGamepad()->fPushState(rest);
        }
    }
    mHost->fSetSimulationRunning(true);
    // A level that did not spawn through the application starts its replay or recording now.
    if (mReplayReader)
    {
        fReplayLevelBegins();
    }
    else if (!mReplayWriter)
    {
        fStartRecording();
    }
    // A level before the recorded one plays as it comes, with no input, and is not recorded;
    // the front end asks for the recorded level once the players have joined (fTick).
}

void tGameAppSession::fEndGameplay(Ekr::s32 keepLevel)
{
    if (mNetIndicators)
    {
        mNetIndicators->fHideLag();
    }
    // The writer's last chunk goes out as it closes.
    fFinishRecording();
    if (mHost == nullptr)
    {
        mLoadingLevel = 1;
        return;
    }
    if (mReplayReader && mReplayPlaying && mLoadingLevel == 0)
    {
        // A replay ends the program when its level ends.
        fFinishReplay();
        mReplayReader.reset();
        mHost->fExitGame();
    }
    mHost->fSetSimulationRunning(true);
    mLoadingLevel = 1;
    if (keepLevel == 0)
    {
        fOnLevelSwitch();
        mHost->fStartPendingLevelLoad();
    }
    mHost->fClosePreviousTransition();
}

void tGameAppSession::fOnProgramEnd()
{
    fFinishRecording();
    fFinishReplay();
}

// Start records ------------------------------------------------------------------------------------

std::vector<Ekr::u8> tGameAppSession::fWriteStartRecord(const tStartRecord& record)
{
    const std::size_t players = record.mUserIds.size();
    const std::string name = record.mLevelName.substr(0, cMaxLevelNameBytes);
    std::vector<Ekr::u8> bytes;
    bytes.reserve(cStartHead + cStartPlayerBytes * players + cStartTail + name.size());
    fPutU32(bytes, record.mSeed);
    fPutU32(bytes, record.mSettingsFlags);
    fPutU32(bytes, static_cast<Ekr::u32>(players));
    for (std::size_t i = 0; i < players; ++i)
    {
        const Ekr::u64 id = record.mUserIds[i];
        fPutU32(bytes, static_cast<Ekr::u32>(id));
        fPutU32(bytes, static_cast<Ekr::u32>(id >> 32));
        fPutU32(bytes, i < record.mPlayerKinds.size() ? record.mPlayerKinds[i] : cPlayerOther);
        fPutU32(bytes, i < record.mLocalUsers.size() ? record.mLocalUsers[i] : 0);
    }
    fPutU32(bytes, static_cast<Ekr::u32>(record.mMapType));
    fPutU32(bytes, static_cast<Ekr::u32>(record.mLevelRow));
    fPutU32(bytes, record.mViewWidth);
    fPutU32(bytes, record.mViewHeight);
    fPutU32(bytes, record.mDeviceStreams);
    fPutU32(bytes, static_cast<Ekr::u32>(record.mLocalPlayer));
    fPutU32(bytes, static_cast<Ekr::u32>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

std::optional<tGameAppSession::tStartRecord>
tGameAppSession::fReadStartRecord(const std::vector<Ekr::u8>& bytes)
{
    if (bytes.size() < cStartHead + cStartTail)
    {
        return std::nullopt;
    }
    const Ekr::u32 players = fGetU32(bytes, 8);
    // The count is checked against the bytes before anything is allocated for it.
    if (players > (bytes.size() - cStartHead - cStartTail) / cStartPlayerBytes)
    {
        return std::nullopt;
    }
    const std::size_t tail = cStartHead + cStartPlayerBytes * players;
    const Ekr::u32 nameLength = fGetU32(bytes, tail + cStartTail - 4);
    if (nameLength > cMaxLevelNameBytes || bytes.size() != tail + cStartTail + nameLength)
    {
        return std::nullopt;
    }
    tStartRecord record;
    record.mSeed = fGetU32(bytes, 0);
    record.mSettingsFlags = fGetU32(bytes, 4);
    for (Ekr::u32 i = 0; i < players; ++i)
    {
        const std::size_t at = cStartHead + cStartPlayerBytes * i;
        const Ekr::u32 kind = fGetU32(bytes, at + 8);
        if (kind > cPlayerBot)
        {
            return std::nullopt;
        }
        record.mUserIds.push_back(fGetU32(bytes, at) | static_cast<Ekr::u64>(fGetU32(bytes, at + 4)) << 32);
        record.mPlayerKinds.push_back(kind);
        record.mLocalUsers.push_back(fGetU32(bytes, at + 12));
    }
    record.mMapType = static_cast<Ekr::s32>(fGetU32(bytes, tail));
    record.mLevelRow = static_cast<Ekr::s32>(fGetU32(bytes, tail + 4));
    record.mViewWidth = fGetU32(bytes, tail + 8);
    record.mViewHeight = fGetU32(bytes, tail + 12);
    record.mDeviceStreams = fGetU32(bytes, tail + 16);
    record.mLocalPlayer = static_cast<Ekr::s32>(fGetU32(bytes, tail + 20));
    if (record.mDeviceStreams != 0 && record.mDeviceStreams != cDeviceStreams)
    {
        return std::nullopt;
    }
    const auto* const name = reinterpret_cast<const char*>(bytes.data() + tail + cStartTail);
    record.mLevelName.assign(name, nameLength);
    // The name is a level table's row name: a file name's characters only.
    if (Ekr::fSyncSafeFileName(record.mLevelName) != record.mLevelName)
    {
        return std::nullopt;
    }
    return record;
}

std::vector<Ekr::u8> tGameAppSession::fWriteLevelStart(const tLevelStart& level)
{
    std::vector<Ekr::u8> bytes;
    bytes.reserve(cLevelStartHead + level.mSave.size());
    fPutU32(bytes, level.mPaused ? cLevelStartPaused : 0u);
    fPutU32(bytes, std::bit_cast<Ekr::u32>(level.mMatchTimeBefore));
    bytes.insert(bytes.end(), level.mSave.begin(), level.mSave.end());
    return bytes;
}

std::optional<tGameAppSession::tLevelStart>
tGameAppSession::fReadLevelStart(const std::vector<Ekr::u8>& bytes)
{
    if (bytes.size() < cLevelStartHead)
    {
        return std::nullopt;
    }
    tLevelStart level;
    level.mPaused = (fGetU32(bytes, 0) & cLevelStartPaused) != 0;
    level.mMatchTimeBefore = std::bit_cast<Ekr::f32>(fGetU32(bytes, 4));
    // A time no match can have played is no level's start.
    if (!std::isfinite(level.mMatchTimeBefore) || level.mMatchTimeBefore < 0.0f)
    {
        return std::nullopt;
    }
    level.mSave.assign(bytes.begin() + cLevelStartHead, bytes.end());
    return level;
}

// Recording ---------------------------------------------------------------------------------------

void tGameAppSession::fStartRecording()
{
    if (!gGameRecord || mReplayReader || mHost == nullptr)
    {
        return;
    }
    fFinishRecording();
    mMatchLines.clear();
    mMatchLineHashes = false;
    mMatchEndSentAt = -1.0f;
    mHost->fSetFixedFrameStep(cReplayFrameStep);
    const Ekr::s32 primary = mHost->fPrimaryPlayerIndex();
    const Ekr::tUser* const primaryUser =
        primary >= 0 ? mHost->fPlayerUser(static_cast<Ekr::u32>(primary)) : nullptr;
    const Ekr::u32 settings = mHost->fGameSettingsFlags();
    const Ekr::u32 players = mHost->fPlayerCount();

    tStartRecord start;
    start.mSeed = Ekr::tRandom::fObjectiveRand().fState();
    start.mSettingsFlags = settings;
    for (Ekr::u32 i = 0; i < players; ++i)
    {
        const Ekr::tUser* const user = mHost->fPlayerUser(i);
        Ekr::u32 localUser = 0;
        const auto kind = static_cast<Ekr::u32>(mHost->fPlayerKind(i, localUser));
        start.mUserIds.push_back(user != nullptr ? user->fInfo().mUserId : 0);
        start.mPlayerKinds.push_back(kind);
        start.mLocalUsers.push_back(localUser);
        start.mDeviceStreams = kind == cPlayerLocalUser ? cDeviceStreams : start.mDeviceStreams;
    }
    start.mMapType = mHost->fCurrentMapType();
    start.mLevelRow = mHost->fCurrentLevelRow();
    start.mLevelName = Ekr::fSyncSafeFileName(mHost->fCurrentLevelName()).substr(0, cMaxLevelNameBytes);
    mHost->fViewSize(start.mViewWidth, start.mViewHeight);

    // One file per level: named after it, and once more with a count when this run recorded
    // that level before.
    std::string name = start.mLevelName.empty() ? std::string("level") : start.mLevelName;
    const std::string base = name;
    for (Ekr::u32 again = 2;
         std::find(mRecordedNames.begin(), mRecordedNames.end(), name) != mRecordedNames.end(); ++again)
    {
        name = base + "-" + std::to_string(again);
    }
    mRecordedNames.push_back(name);
    // A level played with other machines keeps what came from them.
    const bool severalMachines = mHost->fLevelOnSeveralMachines();
    mReplayWriter = std::make_unique<Ekr::tReplayWriter>(
        severalMachines ? 3 : 2, players, mHost->fAppFolder(),
        (settings & cSettingsTwoMachines) != 0 || severalMachines ? 2u : 1u, name,
        fUpperHex(primaryUser != nullptr ? primaryUser->fInfo().mUserId : 0), gGameRecordSync,
        start.mDeviceStreams, severalMachines);
    const std::vector<Ekr::u8> bytes = fWriteStartRecord(start);
    mReplayWriter->fSetBlob(0, static_cast<Ekr::u32>(bytes.size()), bytes.data());
    if (severalMachines)
    {
        const std::vector<Ekr::u8> match = mHost->fRecordedMatch();
        mReplayWriter->fSetBlob(cMatchBlob, static_cast<Ekr::u32>(match.size()), match.data());
    }
    tLevelStart level;
    level.mPaused = mHost->fPaused();
    level.mSave = mHost->fLevelStartSave(level.mMatchTimeBefore);
    const std::vector<Ekr::u8> levelBytes = fWriteLevelStart(level);
    mReplayWriter->fSetBlob(cLevelStartBlob, static_cast<Ekr::u32>(levelBytes.size()), levelBytes.data());
    if (!mReplayWriter->fIsOpen())
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "WARNING: the replay of level %s cannot be written (%s)\n",
                     name.c_str(),
                     mReplayWriter->fPath().fNull() ? "its path is too long" : "the file cannot be made");
    }
    mFramePlayerKinds = start.mPlayerKinds;
    mFrameDevices = start.mDeviceStreams;
    mFrameRecords.assign(mReplayWriter->fStreamCount(), Ekr::tReplayRecord{});
    mFrames = 0;
    mFrameOpen = false;
    mReplayStart = start;
    if (!mReplayWriter->fSyncPath().fNull())
    {
        fStartSync(mReplayWriter->fSyncPath());
    }
    // The level began in this frame, after its input was read, and ticks in it: it is the
    // recording's first frame.
    fWriteRecordedFrame();
}

void tGameAppSession::fRecordDevices(std::vector<Ekr::tReplayRecord>& records) const
{
    if (mFrameDevices == 0 || records.size() < mFrameDevices)
    {
        return;
    }
    const std::size_t first = records.size() - mFrameDevices;
    const Ekr::tKeyStates& keys = Ekr::tKeyboard::fInstance().fTables();
    records[first] = Ekr::tReplayRecord{};
    records[first + 1] = Ekr::tReplayRecord{};
    fPutKeyBits(records[first], keys.mDown);
    fPutKeyBits(records[first + 1], keys.mDownBefore);
    records[first + 2] = fMouseRecord(Ekr::tMouse::fInstance().fNewestState());
}

void tGameAppSession::fWriteRecordedFrame()
{
    if (!mReplayWriter)
    {
        return;
    }
    // The frame before, with what its bots decided, is complete now.
    fCloseFrame();
    mReplayWriter->fTick();
    ++mFrames;
    mFrameOpen = true;
    const Ekr::u32 players = static_cast<Ekr::u32>(mFramePlayerKinds.size());
    for (Ekr::u32 i = 0; i < players; ++i)
    {
        // A bot's decisions come at the frame's end.
        const Ekr::tUser* const user = i < mHost->fPlayerCount() ? mHost->fPlayerUser(i) : nullptr;
        mFrameRecords[i] = Ekr::fReplayRecordOf(user != nullptr && mFramePlayerKinds[i] != cPlayerBot
                                                    ? user->fNewestGamepadState()
                                                    : Ekr::tGamepadState());
    }
    fRecordDevices(mFrameRecords);
    for (Ekr::u32 stream = 0; stream < mFrameRecords.size(); ++stream)
    {
        mReplayWriter->fRecord(stream, mFrameRecords[stream]);
    }
}

void tGameAppSession::fRecordReceivedMessage(bool object, Ekr::s32 session, Ekr::s32 sender,
                                             const Ekr::u8* bytes, Ekr::u32 size)
{
    if (!mReplayWriter || !mReplayWriter->fRecordsReceived())
    {
        return;
    }
    std::vector<Ekr::u8> block;
    block.reserve(16 + std::size_t(size));
    fPutU32(block, object ? cReceivedThroughObject : cReceivedOverPeerChannel);
    fPutU32(block, static_cast<Ekr::u32>(session));
    fPutU32(block, static_cast<Ekr::u32>(sender));
    // A message the wait took before its first tick was called came in that tick's place.
    fPutU32(block,
            mInPacingWait ? std::max(mPacingWaitTicks, cReceivedInPacingWait) : cReceivedInNetworkTick);
    if (bytes != nullptr)
    {
        block.insert(block.end(), bytes, bytes + size);
    }
    mReplayWriter->fRecordReceived(block.data(), static_cast<Ekr::u32>(block.size()));
}

void tGameAppSession::fFinishRecording()
{
    if (!mReplayWriter)
    {
        return;
    }
    fCloseFrame();
    fStopSync();
    if (!mMatchLines.empty())
    {
        std::string text = mMatchLineHashes ? "hashes 1\n" : "hashes 0\n";
        for (const std::string& line : mMatchLines)
        {
            text += line + "\n";
        }
        if (mMatchEndSentAt >= 0.0f)
        {
            // Exactly, as the replay's level takes it.
            char sent[48];
            std::snprintf(sent, sizeof(sent), "endsent %a\n", static_cast<double>(mMatchEndSentAt));
            text += sent;
        }
        const Ekr::tFilePathPtr path = Ekr::tFilePathPtr::fAppend(mReplayWriter->fPath(), cMatchLinesSuffix);
        if (!Ekr::FileSystem::fWriteWholeFile(text.data(), static_cast<Ekr::u32>(text.size()), path))
        {
            Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "WARNING: the match's lines could not be written to %s\n",
                         fFileName(path).c_str());
        }
        mMatchLines.clear();
    }
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "Replay %s: %u frames of %s recorded\n",
                 fFileName(mReplayWriter->fPath()).c_str(), mFrames, mReplayStart.mLevelName.c_str());
    mReplayWriter.reset();
    mFrames = 0;
}

// Frames and their sync events ----------------------------------------------------------------------

void tGameAppSession::fCloseFrame()
{
    if (mFrames == 0 || mHost == nullptr)
    {
        return;
    }
    // Closed once: the next frame's input opens the next.
    if (!mFrameOpen)
    {
        return;
    }
    mFrameOpen = false;
    const Ekr::u32 frame = mFrames;
    if (mReplayWriter)
    {
        for (Ekr::u32 i = 0; i < mFramePlayerKinds.size(); ++i)
        {
            Ekr::tReplayRecord record{};
            if (mFramePlayerKinds[i] == cPlayerBot && mHost->fTakeBotRecord(i, record))
            {
                mFrameRecords[i] = record;
                mReplayWriter->fRecord(i, record);
            }
        }
    }
    else if (mReplayReader)
    {
        // The bots played the record: what they noted is dropped.
        for (Ekr::u32 i = 0; i < mFramePlayerKinds.size(); ++i)
        {
            Ekr::tReplayRecord dropped{};
            if (mFramePlayerKinds[i] == cPlayerBot)
            {
                mHost->fTakeBotRecord(i, dropped);
            }
        }
    }
    if (!mSyncRunning)
    {
        return;
    }
    fLogFrameToSync();
    Ekr::tSync& sync = Ekr::tSync::fInstance();
    if (!mRecordedSync)
    {
        sync.fEndFrame(nullptr, false);
        return;
    }
    Ekr::tSyncFrame played;
    sync.fEndFrame(&played, true);
    if (mMismatch)
    {
        return;
    }
    std::vector<Ekr::u8> body;
    if (!mRecordedSync->fReadFrame(body))
    {
        fReplayMismatch("its sync file ends before frame " + std::to_string(frame) + " (or is damaged there)",
                        "");
        return;
    }
    std::string report;
    const Ekr::tFilePathPtr folder = mReplayPath.fParentDirectory();
    if (!Ekr::fCompareWithRecordedFrame(played, body, report, folder))
    {
        fReplayMismatch("its match differs from the recorded one at frame " + std::to_string(frame) + " of " +
                            std::to_string(mReplayReader->fFrameCount()) +
                            " (A is this run, B the recording)",
                        report);
    }
}

void tGameAppSession::fLogFrameToSync() const
{
    Ekr::tSync& sync = Ekr::tSync::fInstance();
    for (Ekr::u32 stream = 0; stream < mFrameRecords.size(); ++stream)
    {
        const Ekr::tReplayRecord& record = mFrameRecords[stream];
        Ekr::u32 words[10] = {};
        std::memcpy(words, record.data(), sizeof(words));
        const std::string context = "input stream " + std::to_string(stream);
        // Stable texts and numbers in place of source places: another build's events compare.
        sync.fLog(Ekr::Math::tVec4u(words[0], words[1], words[2], words[3]), context.c_str(), "replay",
                  "input", 1, 0);
        sync.fLog(Ekr::Math::tVec4u(words[4], words[5], words[6], words[7]), context.c_str(), "replay",
                  "input", 2, 0);
        sync.fLog(Ekr::Math::tVec2u(words[8], words[9]), context.c_str(), "replay", "input", 3, 0);
    }
    mHost->fLogSyncState();
}

void tGameAppSession::fStartSync(const Ekr::tFilePathPtr& writePath)
{
    Ekr::tSync& sync = Ekr::tSync::fInstance();
    sync.fSetTitle(mReplayStart.mLevelName, 0);
    sync.fRegisterThread(true);
    mSyncWasEnabled = Ekr::tSync::fIsEnabled();
    Ekr::tSync::fSetEnabled(true);
    sync.fStart(writePath, Ekr::tFilePathPtr());
    mSyncRunning = true;
}

void tGameAppSession::fStopSync()
{
    if (!mSyncRunning)
    {
        return;
    }
    Ekr::tSync& sync = Ekr::tSync::fInstance();
    sync.fStop();
    sync.fUnregisterThread();
    Ekr::tSync::fSetEnabled(mSyncWasEnabled);
    mSyncRunning = false;
}

// Replays ------------------------------------------------------------------------------------------

bool tGameAppSession::fInstallReplay(std::unique_ptr<Ekr::tReplayReader> reader, std::string* why)
{
    std::string problem;
    std::optional<tStartRecord> start;
    std::optional<tLevelStart> level = tLevelStart();
    if (!reader || reader->fPath().fNull())
    {
        problem = "no replay file is open";
    }
    else if (!reader->fProblem().empty())
    {
        problem = "it is damaged: " + reader->fProblem();
    }
    else if (reader->fBlobs().empty())
    {
        problem = "it holds no start record";
    }
    else if (!(start = fReadStartRecord(reader->fBlobs()[0])))
    {
        problem = "its start record is damaged";
    }
    else if (start->mViewWidth > cMaxViewSide || start->mViewHeight > cMaxViewSide)
    {
        // The view a replay with device streams is drawn at, and where its mouse points.
        problem = "its start record names a view of " + std::to_string(start->mViewWidth) + "x" +
                  std::to_string(start->mViewHeight) + "; each side is at most " +
                  std::to_string(cMaxViewSide);
    }
    else if (reader->fStreamCount() != start->mPlayerKinds.size() + start->mDeviceStreams)
    {
        problem = "it holds " + std::to_string(reader->fStreamCount()) +
                  " input streams where its start record names " +
                  std::to_string(start->mPlayerKinds.size() + start->mDeviceStreams);
    }
    else if (mHost != nullptr && !mHost->fCanStartLevel(start->mMapType, start->mLevelRow, start->mLevelName))
    {
        problem = "it recorded a level this program cannot start (" +
                  fLevelText(start->mMapType, start->mLevelRow) + ")";
    }
    else if (reader->fBlobs().size() > cLevelStartBlob &&
             !(level = fReadLevelStart(reader->fBlobs()[cLevelStartBlob])))
    {
        problem = "its record of how its level began is damaged";
    }
    else if (reader->fLayout() == Ekr::tReplayWriter::cLayoutReceived &&
             (reader->fBlobs().size() <= cMatchBlob || reader->fBlobs()[cMatchBlob].empty()))
    {
        problem = "it holds no record of the match its machine played with others";
    }
    if (!problem.empty())
    {
        if (why != nullptr)
        {
            *why = problem;
        }
        return false;
    }
    mReplayMatch = reader->fLayout() == Ekr::tReplayWriter::cLayoutReceived ? reader->fBlobs()[cMatchBlob]
                                                                            : std::vector<Ekr::u8>();
    mPacingWaitBlocks.clear();
    mReplayPath = reader->fPath();
    mReplayStart = *start;
    mReplayLevelStart = std::move(*level);
    mReplaySeed = start->mSeed;
    mReplayReader = std::move(reader);
    mReplayPlaying = false;
    mReplayEnded = false;
    mMismatch = false;
    mRecordedSync.reset();
    mUncheckedWhy.clear();
    // The sync file beside the replay, if its recording wrote one: the path in the file's own
    // text is not followed (the file may have come from anywhere).
    if (mReplayReader->fSyncPath().fNull())
    {
        mUncheckedWhy = "it was recorded without a sync file (Game_Record_Sync)";
    }
    else
    {
        auto recorded = std::make_unique<Ekr::tSyncReader>();
        if (recorded->fOpenFile(Ekr::tFilePathPtr::fAppend(mReplayPath, ".sync")))
        {
            mRecordedSync = std::move(recorded);
        }
        else
        {
            mUncheckedWhy = "its sync file " + fFileName(mReplayPath) + ".sync cannot be read";
        }
    }
    fReadMatchLines();
    if (!mUncheckedWhy.empty())
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "WARNING: the replay %s is played without checking its match: %s\n",
                     fFileName(mReplayPath).c_str(), mUncheckedWhy.c_str());
    }
    if (mHost != nullptr)
    {
        if (start->mSettingsFlags != mHost->fGameSettingsFlags())
        {
            Ekr::fLogRaw(Ekr::LOG_GROUP_NONE,
                         "WARNING: the replay %s was recorded with game settings %u, this run has %u\n",
                         fFileName(mReplayPath).c_str(), start->mSettingsFlags, mHost->fGameSettingsFlags());
        }
        mHost->fSetBotTakesEmptySeat(
            std::count(start->mPlayerKinds.begin(), start->mPlayerKinds.end(), cPlayerBot) != 0);
    }
    return true;
}

bool tGameAppSession::fIsReplayLevel() const
{
    return mHost != nullptr && mHost->fCurrentMapType() == mReplayStart.mMapType &&
           mHost->fCurrentLevelRow() == mReplayStart.mLevelRow;
}

void tGameAppSession::fBeginReplay()
{
    mReplayPlaying = true;
    mFrames = 0;
    mFrameOpen = false;
    mPacingWaitDone = false;
    Ekr::tRandom::fSeedObjectiveRand(mReplaySeed);
    mHost->fSetSimulationRunning(true);
    mHost->fSetFixedFrameStep(cReplayFrameStep);
    // The level begins paused when the recorded one did (the rewind field pauses the level it
    // rewinds, and its reload starts so).
    if (mHost->fPaused() != mReplayLevelStart.mPaused)
    {
        mHost->fPause(mReplayLevelStart.mPaused);
    }
    mFramePlayerKinds = mReplayStart.mPlayerKinds;
    mFrameDevices = mReplayStart.mDeviceStreams;
    mFrameRecords.assign(mReplayReader->fStreamCount(), Ekr::tReplayRecord{});
    mReplayHeldFrames.fill(0);
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "Replay %s: plays %s, %u frames recorded\n",
                 fFileName(mReplayPath).c_str(), mReplayStart.mLevelName.c_str(),
                 mReplayReader->fFrameCount());
    // The recorded players, or the replay cannot be what it recorded.
    std::vector<Ekr::u32> kinds;
    for (Ekr::u32 i = 0; i < mHost->fPlayerCount(); ++i)
    {
        Ekr::u32 localUser = 0;
        kinds.push_back(static_cast<Ekr::u32>(mHost->fPlayerKind(i, localUser)));
    }
    const std::string name = Ekr::fSyncSafeFileName(mHost->fCurrentLevelName()).substr(0, cMaxLevelNameBytes);
    if (name != mReplayStart.mLevelName)
    {
        fReplayMismatch("it recorded " + mReplayStart.mLevelName + " and " +
                            fLevelText(mReplayStart.mMapType, mReplayStart.mLevelRow) + " is " + name +
                            " here",
                        "");
        return;
    }
    if (kinds != mReplayStart.mPlayerKinds)
    {
        fReplayMismatch("its level was recorded with " + fPlayersText(mReplayStart.mPlayerKinds) +
                            " playing, and this run has " + fPlayersText(kinds),
                        "");
        return;
    }
    if (mRecordedSync)
    {
        fStartSync(Ekr::tFilePathPtr());
    }
    // The level ticks in this frame too, with the recording's first frame of input.
    fPlayReplayFrame();
}

void tGameAppSession::fFeedDevices(const std::vector<Ekr::tReplayRecord>& records)
{
    if (mFrameDevices == 0 || records.size() < mFrameDevices)
    {
        return;
    }
    const std::size_t first = records.size() - mFrameDevices;
    Ekr::tKeyStates keys{};
    for (Ekr::u32 key = 0; key < 256; ++key)
    {
        const bool down = fKeyBit(records[first], key);
        keys.mDown[key] = down ? 1 : 0;
        keys.mDownBefore[key] = fKeyBit(records[first + 1], key) ? 1 : 0;
        // Counted here as the keyboard's poll counts them.
        mReplayHeldFrames[key] = down ? static_cast<Ekr::u8>(std::min(mReplayHeldFrames[key] + 1, 255)) : 0;
        keys.mHeldFrames[key] = mReplayHeldFrames[key];
    }
    Ekr::tKeyboard::fInstance().fSetState(keys);
    Ekr::tMouse::fInstance().fPushState(fMouseState(records[first + 2]));
}

void tGameAppSession::fDeliverBlocks(std::vector<tReceivedBlock>& blocks)
{
    for (const tReceivedBlock& block : blocks)
    {
        mHost->fDeliverRecordedMessage(block.mObject, block.mSession, block.mSender, block.mBytes);
    }
    blocks.clear();
}

void tGameAppSession::fOnNetworkTick()
{
    if (mHost != nullptr)
    {
        fDeliverBlocks(mNetworkTickBlocks);
    }
}

void tGameAppSession::fDeliverPacingWaitBlocks()
{
    if (!mReplayMatch.empty())
    {
        mHost->fEndRecordedClientFrame();
    }
    // Each of the wait's own network ticks carried out what it took before the next took more:
    // an action that came in one tick was carried out before a state tree that came in a later
    // one was applied, and the units they make draw their random numbers in that order.
    std::size_t first = 0;
    while (first < mPacingWaitBlocks.size())
    {
        std::size_t end = first + 1;
        while (end < mPacingWaitBlocks.size() &&
               mPacingWaitBlocks[end].mPacingWaitTick == mPacingWaitBlocks[first].mPacingWaitTick)
        {
            ++end;
        }
        for (std::size_t i = first; i < end; ++i)
        {
            const tReceivedBlock& block = mPacingWaitBlocks[i];
            mHost->fDeliverRecordedMessage(block.mObject, block.mSession, block.mSender, block.mBytes);
        }
        mHost->fCarryOutRecordedMessages();
        first = end;
    }
    mPacingWaitBlocks.clear();
}

bool tGameAppSession::fTakeReceivedBlocks()
{
    for (const std::vector<Ekr::u8>& bytes : mReplayReader->fReceived())
    {
        const Ekr::u32 how = bytes.size() >= cReceivedHead ? fGetU32(bytes, 0) : 0;
        const Ekr::u32 point = bytes.size() >= cReceivedHead ? fGetU32(bytes, 12) : 0;
        if (how != cReceivedOverPeerChannel && how != cReceivedThroughObject)
        {
            fReplayMismatch("a block its machine received in frame " + std::to_string(mFrames) +
                                " does not read as a message of its match",
                            "");
            return false;
        }
        tReceivedBlock block;
        block.mObject = how == cReceivedThroughObject;
        block.mSession = static_cast<Ekr::s32>(fGetU32(bytes, 4));
        block.mSender = static_cast<Ekr::s32>(fGetU32(bytes, 8));
        block.mPacingWaitTick = point;
        block.mBytes.assign(bytes.begin() + cReceivedHead, bytes.end());
        (point >= cReceivedInPacingWait ? mPacingWaitBlocks : mNetworkTickBlocks).push_back(std::move(block));
    }
    return true;
}

void tGameAppSession::fOnFrameEnd()
{
    if (mReplayReader && mReplayPlaying && !mReplayEnded && !mMismatch && mFrameOpen && !mPacingWaitDone)
    {
        fDeliverPacingWaitBlocks();
        mPacingWaitDone = true;
    }
}

void tGameAppSession::fPlayReplayFrame()
{
    // The owner's end went out to the other machines with the recorded clock: the match's end
    // time is that one, here too.
    if (mMatchEndSentAt >= 0.0f && !mReplayMatch.empty())
    {
        mHost->fTakeRecordedMatchEndSentAt(mMatchEndSentAt);
    }
    // The last frame's pacing wait came before the frame closed (at its end, unless the frame
    // ended without one).
    if (!mPacingWaitDone)
    {
        fDeliverPacingWaitBlocks();
    }
    mPacingWaitDone = false;
    fCloseFrame();
    if (mMismatch)
    {
        return;
    }
    mReplayReader->fTick();
    if (!mReplayReader->fHasInput())
    {
        // The recording ends here: so does the program.
        fFinishReplay();
        mHost->fExitGame();
        return;
    }
    ++mFrames;
    mFrameOpen = true;
    if (!fTakeReceivedBlocks())
    {
        return;
    }
    for (Ekr::u32 stream = 0; stream < mFrameRecords.size(); ++stream)
    {
        mFrameRecords[stream] = mReplayReader->fRecord(stream);
    }
    const Ekr::u32 players =
        std::min<Ekr::u32>(static_cast<Ekr::u32>(mFramePlayerKinds.size()), mHost->fPlayerCount());
    for (Ekr::u32 i = 0; i < players; ++i)
    {
        if (mFramePlayerKinds[i] == cPlayerBot)
        {
            mHost->fPlayBotRecord(i, mFrameRecords[i]);
        }
        else if (Ekr::tUser* const user = mHost->fPlayerUser(i))
        {
            user->fPushGamepadState(Ekr::fParseReplayRecord(mFrameRecords[i]));
        }
    }
    fFeedDevices(mFrameRecords);
}

void tGameAppSession::fFinishReplay()
{
    if (!mReplayReader || !mReplayPlaying || mReplayEnded)
    {
        return;
    }
    fCloseFrame();
    fStopSync();
    mReplayEnded = true;
    if (mMismatch)
    {
        return;
    }
    // What the recording printed and this run did not.
    if (mCheckingLines && mResultLinesChecked < mRecordedResultLines.size())
    {
        fReplayMismatch("its recorded result line \"" + mRecordedResultLines[mResultLinesChecked] +
                            "\" did not come",
                        "");
        return;
    }
    if (mCheckingLines && mMatchLineHashes && mHashLinesPrinted &&
        mHashLinesChecked < mRecordedHashLines.size())
    {
        fReplayMismatch("its recorded line \"" + mRecordedHashLines[mHashLinesChecked] + "\" did not come",
                        "");
        return;
    }
    const std::string checked =
        mRecordedSync ? std::string(", every one as recorded") : " (not checked: " + mUncheckedWhy + ")";
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "Replay %s: %u of %u frames of %s played%s\n",
                 fFileName(mReplayPath).c_str(), mFrames, mReplayReader->fFrameCount(),
                 mReplayStart.mLevelName.c_str(), checked.c_str());
}

void tGameAppSession::fReadMatchLines()
{
    mCheckingLines = false;
    mMatchLineHashes = false;
    mRecordedHashLines.clear();
    mRecordedResultLines.clear();
    mHashLinesChecked = 0;
    mResultLinesChecked = 0;
    mHashLinesPrinted = false;
    mOffsetsUnchecked = false;
    const Ekr::tFilePathPtr path = Ekr::tFilePathPtr::fAppend(mReplayPath, cMatchLinesSuffix);
    if (!Ekr::FileSystem::fFileExists(path))
    {
        return;
    }
    // A line a second of the longest match this program plays, and then some: a larger file is
    // no recording's.
    std::string text;
    if (Ekr::FileSystem::fFileSize(path) > cMaxMatchLinesBytes ||
        !Ekr::FileSystem::fReadFileToString(text, path))
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "WARNING: the replay %s is played without checking its lines: %s\n",
                     fFileName(mReplayPath).c_str(), (fFileName(path) + " cannot be read").c_str());
        return;
    }
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    if (line != "hashes 0" && line != "hashes 1")
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "WARNING: the replay %s is played without checking its lines: %s\n",
                     fFileName(mReplayPath).c_str(), (fFileName(path) + " is damaged").c_str());
        return;
    }
    mMatchLineHashes = line == "hashes 1";
    static const std::string cHash = "hash ";
    static const std::string cResult = "result ";
    static const std::string cEndSent = "endsent ";
    mMatchEndSentAt = -1.0f;
    while (std::getline(lines, line))
    {
        if (line.starts_with(cEndSent))
        {
            char* end = nullptr;
            const double sent = std::strtod(line.c_str() + cEndSent.size(), &end);
            // A level time: finite, not negative and within a float.
            if (end != nullptr && *end == '\0' && std::isfinite(sent) && sent >= 0.0 && sent < 1.0e9)
            {
                mMatchEndSentAt = static_cast<Ekr::f32>(sent);
            }
            continue;
        }
        if (line.starts_with(cHash))
        {
            mRecordedHashLines.push_back(line.substr(cHash.size()));
        }
        else if (line.starts_with(cResult))
        {
            mRecordedResultLines.push_back(line.substr(cResult.size()));
        }
    }
    mCheckingLines = true;
}

void tGameAppSession::fOnMatchLine(const std::string& line, bool hashLine, bool hashes)
{
    if (mReplayWriter)
    {
        mMatchLines.push_back((hashLine ? "hash " : "result ") + line);
        mMatchLineHashes = hashes;
        if (!hashLine && mHost != nullptr)
        {
            mMatchEndSentAt = mHost->fMatchEndSentAt();
        }
        return;
    }
    if (!mReplayReader || !mReplayPlaying || mReplayEnded || mMismatch || !mCheckingLines)
    {
        return;
    }
    mHashLinesPrinted = mHashLinesPrinted || hashes;
    if (hashLine && !mMatchLineHashes)
    {
        return;
    }
    std::vector<std::string>& recorded = hashLine ? mRecordedHashLines : mRecordedResultLines;
    std::size_t& checked = hashLine ? mHashLinesChecked : mResultLinesChecked;
    const std::string what = hashLine ? "line" : "result line";
    if (checked >= recorded.size())
    {
        fReplayMismatch("its " + what + " \"" + line + "\" (frame " + std::to_string(mFrames) +
                            ") is not in the recording",
                        "");
        return;
    }
    // A copy's check of a second names its largest position offset and how old its last record
    // of that unit was: for its own hero, since the host confirmed this machine's sends, which
    // no recording holds (a replay sends nowhere). Its hashes are checked, up to that part.
    static const std::string cOffsetPart = "; the largest position offset ";
    const std::size_t offsetAt = hashLine ? line.find(cOffsetPart) : std::string::npos;
    if (offsetAt != std::string::npos)
    {
        if (!mOffsetsUnchecked)
        {
            mOffsetsUnchecked = true;
            Ekr::fLogRaw(Ekr::LOG_GROUP_NONE,
                         "WARNING: the replay %s checks its copy's state hash lines up to their largest "
                         "position offset: when the host confirmed this machine's sends is not recorded\n",
                         fFileName(mReplayPath).c_str());
        }
        if (recorded[checked].compare(0, offsetAt + cOffsetPart.size(), line, 0,
                                      offsetAt + cOffsetPart.size()) == 0)
        {
            ++checked;
            return;
        }
    }
    if (recorded[checked] != line)
    {
        fReplayMismatch("its " + what + " \"" + line + "\" (frame " + std::to_string(mFrames) +
                            ") differs from the recorded \"" + recorded[checked] + "\"",
                        "");
        return;
    }
    ++checked;
}

void tGameAppSession::fReplayMismatch(const std::string& what, const std::string& report)
{
    mMismatch = true;
    Ekr::fLogRaw(Ekr::LOG_GROUP_NONE, "gavrolt: the replay %s does not play as it was recorded: %s\n",
                 fFileName(mReplayPath).c_str(), what.c_str());
    if (!report.empty())
    {
        fLogLines(report);
    }
    if (mHost != nullptr)
    {
        mHost->fExitGameWithStatus(cReplayMismatchStatus);
    }
}

void tGameAppSession::fJoinReplayPlayers()
{
    // Before the recorded level: its local users join, then the front end asks for the level.
    if (!mReplayReader || mReplayPlaying || mReplayEnded || mReplayLevelAsked || mMismatch ||
        mLoadingLevel != 0 || mHost == nullptr || mHost->fCurrentMapType() != 0 || fIsReplayLevel())
    {
        return;
    }
    Ekr::u32 joined = 0;
    for (std::size_t i = 0; i < mReplayStart.mPlayerKinds.size(); ++i)
    {
        if (mReplayStart.mPlayerKinds[i] != cPlayerLocalUser)
        {
            continue;
        }
        if (joined++ >= mHost->fLocalPlayerCount() && !mHost->fJoinLocalUser(mReplayStart.mLocalUsers[i]))
        {
            fReplayMismatch("its level was played by local user " +
                                std::to_string(mReplayStart.mLocalUsers[i]) + ", whom this run does not have",
                            "");
            return;
        }
    }
    mReplayLevelAsked = true;
    // A level played with other machines: the network manager takes the match as its machine
    // knew it and loads the level as the match did.
    if (!mReplayMatch.empty())
    {
        if (!mHost->fEnterRecordedMatch(mReplayMatch))
        {
            fReplayMismatch("its record of the match its machine played with others is damaged", "");
        }
        return;
    }
    // A level its recording loaded from a rewind save loads from that save here too.
    if (!mReplayLevelStart.mSave.empty())
    {
        mHost->fLoadLevelFromSave(mReplayLevelStart.mSave, mReplayLevelStart.mMatchTimeBefore);
        return;
    }
    mHost->fLoadLevel(mReplayStart.mMapType, mReplayStart.mLevelRow);
}
} // namespace Gav
