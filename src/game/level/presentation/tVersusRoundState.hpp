#pragma once

// The turn state of round-based versus play: which side attacks, which side attacked first, the
// phase of the round, the phase timer and the rounds played; and per local player the start of
// its wave-selection countdown and the waves it chose this round. The records only store and step
// values: the level logic decides when a phase ends (tLevelLogicVersus.cpp).
//
// Phases: 0 no round play, 1 waiting for the first defend countdown, 2 defend countdown (the
// announce), 3 countdown over, 4 wave selection, 5 round starts, 6 attack running, 7 round over
// (the summary); after 7 the sides swap and 2 follows.
//
// The machine moves one phase an update, so a phase that ends runs out in whichever frame reaches
// it. So that the rounds keep their lengths in game time at every frame step, the record keeps
// how long ago the machine's last move was due (`mLate`): a timer's end was due when it reached
// 0, a phase passed through in one update (the announcement's end, the round's start, an attack
// that sent nothing) adds nothing of its own, and the next timed phase counts from then, as a
// restarting countdown does.

#include "engine/base/core/Types.hpp"

#include <functional>
#include <span>
#include <unordered_map>

namespace Gav
{
class tPlayer;

struct tVersusRoundState
{
    static constexpr Ekr::s32 cNoSide = 3;
    enum tPhase : Ekr::s32
    {
        cPhaseNone = 0,
        cPhaseWaiting = 1,
        cPhaseDefend = 2,
        cPhaseDefendOver = 3,
        cPhaseWaveSelect = 4,
        cPhaseRoundStart = 5,
        cPhaseAttack = 6,
        cPhaseRoundOver = 7,
    };

    void fClear() noexcept { *this = tVersusRoundState(); }
    // Round play begins with the first side attacking; the timer is left as it is.
    void fStart(Ekr::s32 firstSide) noexcept
    {
        mAttackingSide = firstSide;
        mFirstAttackingSide = firstSide;
        mPhase = cPhaseWaiting;
        mRoundsPlayed = 0;
        mLate = 0.0f;
    }
    // The phase setters check nothing about the phase they leave.
    void fBeginDefend(Ekr::f32 seconds) noexcept { fEnter(cPhaseDefend, seconds); }
    void fEndDefend() noexcept { mPhase = cPhaseDefendOver; }
    void fBeginWaveSelect(Ekr::f32 seconds) noexcept { fEnter(cPhaseWaveSelect, seconds); }
    void fBeginRound() noexcept { mPhase = cPhaseRoundStart; }
    void fBeginAttack() noexcept { mPhase = cPhaseAttack; }
    void fEndRound(Ekr::f32 seconds) noexcept { fEnter(cPhaseRoundOver, seconds); }
    // The first side's half gives way to the other side's; the other side's ends the round and
    // the first side attacks again. With no side yet, side 0 attacks.
    void fSwapSides() noexcept
    {
        if (mAttackingSide == mFirstAttackingSide)
        {
            mAttackingSide = mAttackingSide == 0 ? 1 : 0;
        }
        else
        {
            ++mRoundsPlayed;
            mAttackingSide = mFirstAttackingSide;
        }
    }
    void fTick(Ekr::f32 dt) noexcept
    {
        mLate += dt;
        if (mPhaseTimer <= 0.0f)
        {
            mPhaseTimer = 0.0f;
            return;
        }
        mPhaseTimer -= dt;
        if (mPhaseTimer <= 0.0f)
        {
            // Due when it reached 0: the step's part beyond that is how late this update is.
            mLate = -mPhaseTimer;
            mPhaseTimer = 0.0f;
        }
    }
    // The move this update makes was due `ago` seconds back (a purchase whose countdown ran
    // out), or, with 0, at this update itself (an attack's end, found in the frame that sees it).
    void fDueAgo(Ekr::f32 ago) noexcept { mLate = ago > 0.0f ? ago : 0.0f; }
    Ekr::f32 fLate() const noexcept { return mLate; }

    Ekr::s32 fAttackingSide() const noexcept { return mAttackingSide; }
    Ekr::s32 fFirstAttackingSide() const noexcept { return mFirstAttackingSide; }
    Ekr::s32 fPhase() const noexcept { return mPhase; }
    Ekr::s32 fRoundsPlayed() const noexcept { return mRoundsPlayed; }
    Ekr::f32 fPhaseTimer() const noexcept { return mPhaseTimer; }

    Ekr::s32 mAttackingSide = cNoSide;
    Ekr::s32 mFirstAttackingSide = cNoSide;
    Ekr::s32 mPhase = cPhaseNone;
    Ekr::s32 mRoundsPlayed = 0;
    Ekr::f32 mPhaseTimer = 0.0f;

private:
    // A timed phase counts from when the move into it was due; one entered later than its whole
    // length ran out when its timer would have reached 0.
    void fEnter(tPhase phase, Ekr::f32 seconds) noexcept
    {
        mPhase = phase;
        mPhaseTimer = seconds - mLate;
        if (mPhaseTimer <= 0.0f)
        {
            mLate = -mPhaseTimer;
            mPhaseTimer = 0.0f;
        }
    }

    // Game time since the machine's last move was due (the start of the current phase, or the
    // end of its timer once that ran out).
    Ekr::f32 mLate = 0.0f;
};

// Per local player: the phase timer's value when its current selection countdown started and the
// waves it chose in this round (8 bits, wrapping after 255). A null player and one that is not a
// local user (the owner's test; no player is local without one) have no entry: reads give 0,
// writes do nothing.
class tVersusSelectionTable
{
public:
    using tIsLocal = std::function<bool(const tPlayer&)>;
    explicit tVersusSelectionTable(tIsLocal isLocal = {}) : mIsLocal(std::move(isLocal)) {}

    struct tEntry
    {
        Ekr::f32 mSelectionStart = 0.0f;
        Ekr::u8 mWavesSelected = 0;
    };

    // Empties the table, then gives each of the local players a fresh entry.
    void fResetForLocalPlayers(std::span<tPlayer* const> localPlayers);
    void fSetSelectionStart(const tPlayer* player, Ekr::f32 time);
    Ekr::f32 fSelectionStart(const tPlayer* player) const;
    void fCountSelection(const tPlayer* player);
    Ekr::u8 fWavesSelected(const tPlayer* player) const;
    bool fHasEntry(const tPlayer* player) const { return mEntries.count(player) != 0; }

private:
    bool fTracks(const tPlayer* player) const { return player != nullptr && mIsLocal && mIsLocal(*player); }
    const tEntry* fFind(const tPlayer* player) const;

    tIsLocal mIsLocal;

    std::unordered_map<const tPlayer*, tEntry> mEntries{8};
};
} // namespace Gav
