#pragma once

// What a run of the game that nobody watches reports of its match: a hash of the match's state
// once a second of the level's game time while the match runs (when asked for; a second the
// match's last frame reaches is not hashed), and at the match's end one result line on standard
// output, after which the game ends (with the development switch Debug_Headless_FramesAfterTheEnd,
// that many frames later, so that saved frames show the results screen).
//
// In a networked match the owner of the level takes the state of each whole second and sends
// it to the other machines with its level root (whether hashes are asked for or not), and its
// hash line is the hash of what it sent. Another machine compares the owner's state of each
// second with its own state of the same second, what its player sees, once the owner's next
// second has come (or at the match's end): its line gives the owner's hash, then the hashes of
// what replication carries of the owner's state and of its own snapped to the owner's within
// the precision replication carries it (tNetCopyCheck::mSnapped, tNetSecondState::fReplicatedHash
// of every value as it is: the two are equal exactly when the copy is within it), and the
// largest distance between a unit here and there. Its own state is the owner's when each value
// is within that precision (tNetCopyCheck); at the first second where one is not it writes a desync report:
// one line naming the second and the report's first lines on standard error, the whole report in a file of
// the user folder's "desync" folder. A state that does not hash as its owner hashed it says so. At the
// match's end a copy sums its checks up in one line.

#include "engine/base/core/Types.hpp"
#include "game/level/net/tNetSecondState.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ekr
{
class tEntity;
class tSync;
} // namespace Ekr

namespace Gav
{
class tGameApp;
class tLevelLogic;
class tPlayer;

class tHeadlessMatch
{
public:
    // `headless`: nobody watches the run (a window's run that hashes its match has one too).
    explicit tHeadlessMatch(bool stateHashes, bool headless = true) noexcept;

    // Once a frame: the hash lines of the seconds the level's time has passed, then, once the
    // level's match has ended, the result line and the game's end.
    void fOnFrame(tGameApp& app);
    // While held, the match's end prints its result line but does not end the game yet.
    void fHoldExit(bool held) noexcept { mExitHeld = held; }

    // The state of the match now, as `second`: the level's units in their registration order
    // (network id, position, hit points, destroyed), the projectiles below the scene graph's
    // root in tree order (position), each player's money by the player's seat number (players
    // without one in the application's order) and the goal boxes' hit points.
    // `order` numbers the units without a network id (none: they go unnumbered).
    static tNetSecondState fCaptureState(const tGameApp& app, const tLevelLogic& level, Ekr::s32 second,
                                         const tNetUnitOrder* order = nullptr);
    // Each seat's money now, by seat number (see fCaptureState).
    static std::vector<tNetSecondState::tSeat> fSeatsMoney(const tGameApp& app);
    // Logs the place of the unit the development switch Debug_Headless_TraceUnit names, and
    // what its path holds of its owner's records (a test's aid, to follow a copy frame by frame).
    static void fTraceUnit(const tLevelLogic& level);
    // How far a unit's position on a copy may lie from its owner's, from the replication's own
    // figures (tNetCopyCheck::cPositionPrecision and cGlideTime, not this machine's settings):
    // the distance a walking unit goes on its owner before its progress is sent again (the copy
    // knows it no closer), and beyond that what the unit goes in fPositionLagTime at its speed:
    // the time a copy takes to reach a transform it was sent (the glide), and in fast frames
    // (`fast`) as much as the two machines' clocks may be apart
    // (tLoopbackSession::cFastLeadSeconds); a walking copy takes the clocks' lead alone
    // with a send's interval in place of the glide (fWalkingLagTime). A hero's copy at 6 m/s:
    // 1 m + 0.2 s x 6 m/s = 2.2 m in real time, 1 m + 0.45 s x 6 m/s = 3.7 m in fast frames; a
    // walking soldier at 3 m/s 1.3 and 2.05 m; a vehicle on its path (the truck at 8 m/s), whose
    // drive eases onto its records, takes the glide: 2.6 and 4.6 m.
    // Where the copy's newest record of the unit's way is older than their cadence, the unit may
    // lie what it goes at its speed in that age (for tUnitPath::cNetReckonLimit at most) in
    // place of the 1 m; a hero of this machine's player, whose transforms this machine sends,
    // may lie as far from the owner's copy of it in how old at most the owner's newest transform
    // of it was (this machine's sends the owner confirmed tell it), and the copy of another
    // machine's player's hero what that hero goes in the time since its last transform came. A
    // walking, driving or gliding copy may lie as far off as the owner's unit stood from its
    // place over what the owner's confirmations say this machine had not taken yet (the owner's
    // figure in its state: records a resend holds back).
    // Each second's line says which unit lies farthest off, how far ahead of the owner's or
    // behind it along its way, and how old its newest record was.
    static Ekr::f32 fPositionPrecision() noexcept;
    static Ekr::f32 fPositionLagTime(bool fast) noexcept;
    // A walking copy walks on from its records as its owner walks: what a record takes to come,
    // a send's interval (tNetCopyCheck::cSendInterval), and the clocks' lead in fast frames.
    static Ekr::f32 fWalkingLagTime(bool fast) noexcept;
    // The whole seconds a record may be late (tUnitPath::cNetReckonLimit, the longest a copy
    // reckons on without one): a second is checked with the owner's and this machine's own
    // seconds that far on either side, a seat's money over them.
    static Ekr::s32 fResendWindow() noexcept;
    // The report of the first difference between the owner's state of a second and this
    // machine's (the sync records' comparison of the two as event lists); empty when equal.
    static std::string fDesyncReport(const tNetSecondState& owner, const tNetSecondState& here);
    // A state's values as sync events, in the order its hash takes them (a recording's sync file
    // and the comparison of two seconds' states).
    static void fLogSyncEvents(Ekr::tSync& sync, const tNetSecondState& state);
    // "won" or "lost", then the score, the medal, the level's game time, the kills and the
    // hit points of the playing team's goal box, of the player the match is played for: the
    // bot's seat when there is one, else the first player.
    static std::string fResultLine(const tGameApp& app, tLevelLogic& level);
    static void fLogCompletion(const tGameApp& app);
    // The seat the result is of; null without players.
    static tPlayer* fResultPlayer(const tGameApp& app) noexcept;

private:
    // Each whole second the level's time passed: the owner sends it, a machine without a
    // networked level (or the owner) logs its hash.
    void fOnSecond(tGameApp& app, tLevelLogic& level, Ekr::s32 second);
    // The owner's seconds that arrived are kept; each whose next second is there (all, once
    // the match `ended`) is compared with this machine's own.
    void fOnOwnerSeconds(tLevelLogic& level, bool ended);
    void fCheckSecond(const tNetSecondState& owner);
    // Prints a state hash line (to the log) or the result line (to standard output), and hands
    // it to the game session, whose recording keeps it and whose replay checks it.
    void fPrintLine(const std::string& line, bool hashLine);
    void fLogCopyChecks() const;
    // A headless owner's waves stand still while the file the development switch
    // Debug_Headless_HoldWavesWhileFileExists names exists (one log line as the hold begins and
    // as it ends).
    void fHoldWaves(tLevelLogic& level);
    // Takes each seat's money of this frame into the least and the most of the second.
    void fHoldMoney(const tGameApp& app);
    // Once a frame: a send tick of this frame is marked with the level time of the frame before
    // (the state it wrote), unless records wait unsent (they go with a later serial).
    void fMarkSends(const tGameApp& app, const tLevelLogic& level);
    // On the owner: each seat another machine plays takes that machine's clock in its newest
    // report here (tNetSecondState::tSeat::mClock).
    void fStampSeatClocks(const tGameApp& app, const tLevelLogic& level, tNetSecondState& state);
    // Each seat's hero takes as its record age how old its transforms are: this machine's
    // players' (whose transforms it sends) how old at most the other machines' newest one of
    // them is, with the farthest they stood from where they stand over that age (on the owner
    // that figure goes with its state), another machine's player's how long its copy here has
    // had no new one.
    void fAgeHeroTransforms(const tGameApp& app, const tLevelLogic& level, tNetSecondState& state);
    // How old at most the newest of this machine's sends the other machines took is, as their
    // confirmations tell it (tNetConfirmedSends).
    Ekr::f32 fConfirmedAge(const tGameApp& app, const tLevelLogic& level);
    // On the owner: each unit the copies walk or drive on to the records of its way takes the
    // farthest it stood from its place now over that age (tNetSecondState::tUnit::mWayBehind):
    // a copy whose newest records are still on their way, held back by a resend, walks on from
    // an older one, and may stand where its owner's unit stood then.
    void fAgeWalkers(const tGameApp& app, const tLevelLogic& level,
                     const std::vector<std::pair<Ekr::tEntity*, tNetSecondState::tUnit*>>& units);

    bool mStateHashes;
    bool mHeadless;
    tGameApp* mApp = nullptr;
    // This machine's own states of the last seconds, for the comparison with the owner's.
    std::vector<tNetSecondState> mOwnSeconds;
    // The owner's states that arrived, kept as long as this machine's own.
    std::vector<tNetSecondState> mOwnerSeconds;
    // On a copy, the seats' money as its match ended, as the state of the second after its last
    // own one: the seconds after that never come, yet what its money rose after it (a pay that
    // reached it late) is in its money at the end.
    std::optional<tNetSecondState> mEndMoney;
    // Where each unit stood at the last frame, and that frame's level time (the owner's, for
    // the units' speeds of its seconds).
    std::unordered_map<const Ekr::tEntity*, Ekr::Math::tVec3f> mLastPositions;
    // On the owner: each unit's place at each frame of the last tUnitPath::cNetReckonLimit
    // seconds, with its level time.
    std::unordered_map<const Ekr::tEntity*, std::vector<std::pair<Ekr::f32, Ekr::Math::tVec3f>>>
        mRecentPositions;
    Ekr::f32 mLastPositionsTime = -1.0f;
    tNetUnitOrder mUnitOrder;
    // On the owner: each unit's least and most hit points since the last second's state, and the
    // level time it was first seen at.
    struct tHeldUnit
    {
        Ekr::f32 mLeast = 0.0f;
        Ekr::f32 mMost = 0.0f;
        Ekr::f32 mSeen = 0.0f;
    };
    std::unordered_map<const Ekr::tEntity*, tHeldUnit> mHeldUnits;
    // The level time of the first frame whose units the owner saw (below 0: none yet): the
    // units there then came with the level.
    Ekr::f32 mUnitsSeenSince = -1.0f;
    // Each seat's money since the last second's state, the least and the most (the owner's).
    std::vector<tNetSecondState::tSeat> mHeldMoney;
    // The owner's seconds taken before its level root was there, sent once it is.
    std::vector<tNetSecondState> mUnsentSeconds;
    // The level is played in a session, and this machine owns it (or plays alone).
    bool mNetworked = false;
    bool mOwner = true;
    // The level runs in fast frames.
    bool mFast = false;
    // The first differing second has had its report.
    bool mDesyncReported = false;
    // The last of the owner's seconds compared, and what the comparisons found.
    Ekr::s32 mLastChecked = -1;
    Ekr::s32 mChecked = 0;
    Ekr::s32 mBeyond = 0;
    Ekr::f32 mLargestOffset = 0.0f;
    Ekr::s32 mLargestOffsetUnit = -1;
    Ekr::s32 mLargestOffsetSecond = -1;
    Ekr::f32 mLargestOffsetAhead = 0.0f;
    Ekr::f32 mLargestOffsetRecordAge = -1.0f;
    // The seconds with a walking copy on its way, and the largest offset of each kind of copy.
    Ekr::s32 mWalkingSeconds = 0;
    Ekr::f32 mLargestOffsetOf[tNetSecondState::cCopyKinds] = {};
    bool mEnded = false;
    bool mExitHeld = false;
    bool mExited = false;
    // Frames run since the match's end.
    Ekr::s64 mFramesAfterTheEnd = 0;
    // This machine's send ticks and what of them the owner confirmed; the send ticks counted
    // and the level time at the last frame.
    tNetConfirmedSends mConfirmedSends;
    Ekr::u32 mSendTicksSeen = 0;
    // Where this machine's players' heroes stood each frame of the last cTrailSeconds (their
    // transforms go from here; a copy's check of them looks back over their record age, up to
    // the record age limit before a second checked a resend window after it), and the seats
    // this machine plays as of its last second.
    static constexpr Ekr::f32 cTrailSeconds = 8.0f;
    tNetHeroTrail mOwnHeroTrail{cTrailSeconds};
    std::vector<Ekr::s32> mOwnSeats;
    Ekr::f32 mLastFrameTime = -1.0f;
    // The last whole second of level time hashed; -1 before the first.
    Ekr::s64 mLastSecond = -1;
    const tLevelLogic* mLevel = nullptr;
};
} // namespace Gav
