/*
 * Routes the calls of the unit services through replaceable answers, so a test can set the few it
 * cares about. Most overrides hand fAnswer the answer member, a call on the service that fBase()
 * gives, the interface's own implementation and the arguments. The overrides written out by hand
 * show the order of choice: a set answer comes first, an unset one passes the call to the base
 * service, and one that is neither takes the interface's own. Two overrides skip the base service,
 * and two yes-or-no queries look at whether an answer is set without calling it.
 */
#pragma once

// The unit services a test gives the answers it sets; a unit's sound events go to mPostAudioEvent
// in place of its audio source once it is set, the game shows out-of-bounds indicators once
// mShowOutOfBounds is set and makes icon markers once mCreateIconMarker is.

#include "game/unit/tUnitServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
// A service takes three parts that must agree: an answer member with its signature, an override,
// and the arguments at the end of the override's fAnswer call in the order of that signature.
// Arguments that share a type, such as the two u32 of mPlayerAudioSwitch, can be swapped without
// an error from the compiler, so their order needs care when one is added.
class tFakeUnitServices : public tFakeService<tUnitServices>
{
public:
    using tFakeService::tFakeService;

    // The answer hands out a pointer, so the test has to keep the tables alive for as long as the
    // code under test may read them.
    tFakeAnswer<const tUnitTables*()> mUnitTables;
    tFakeAnswer<const tDebrisSettings*(Ekr::s32)> mDebrisSettings;
    tFakeAnswer<const Ekr::lip::tDataTable*(const Ekr::tStringPtr&)> mCharacterProps;
    tFakeAnswer<Ekr::s32(const Ekr::tStringPtr&)> mTracerIndex;
    tFakeAnswer<Ekr::tResourcePtr()> mOptionsMenuScript;
    tFakeAnswer<Ekr::s32()> mDifficulty;
    tFakeAnswer<Ekr::s32()> mDifficultyOverride;
    tFakeAnswer<Ekr::u32(Ekr::s32)> mGoalBoxFactor;
    tFakeAnswer<Ekr::f32()> mGoalBoxLobbyPercent;
    tFakeAnswer<Ekr::f32()> mLevelUnitTimeScale;
    // Answers with a reference. A lambda set here needs an explicit reference return type, since a
    // plain one would return a copy, and the generator has to outlive its use.
    tFakeAnswer<Ekr::tRandom&()> mRandom;
    tFakeAnswer<bool(Ekr::s32, const Ekr::Math::tVec3f&)> mInsideTeamArea;
    tFakeAnswer<void(Ekr::tEntity&, tUnitLogic&)> mGoalBoxTakesUnit;
    tFakeAnswer<void(Ekr::s32, tUnitLogic&)> mReachedGoal;
    // The parameters are team, hit, amount and unit.
    tFakeAnswer<void(Ekr::s32, const tHitRecord&, Ekr::f32, tUnitLogic&)> mKillCredit;
    // The parameters are team, the lost unit and the attacker.
    tFakeAnswer<void(Ekr::s32, tUnitLogic&, Ekr::tEntity*)> mUnitLost;
    // The parameters are the effect's name, the entity it is made at, the point and the scale. The
    // pointer it returns goes back to the caller as it is.
    tFakeAnswer<Ekr::tEntity*(const Ekr::tStringPtr&, Ekr::tEntity&, const Ekr::Math::tVec3f&, Ekr::f32)>
        mSpawnEffect;
    tFakeAnswer<bool()> mTakeDeathVoice;
    tFakeAnswer<Ekr::tRefCounterPtr<tUnitHealthBar>(tUnitLogic&)> mCreateHealthBar;
    // Setting this has a second effect: fMakesIconMarkers answers true from then on, before a
    // marker has been made.
    tFakeAnswer<Ekr::tRefCounterPtr<tUnitIconMarker>(tUnitLogic&, Ekr::s32)> mCreateIconMarker;
    tFakeAnswer<void(tUnitLogic&, bool)> mRegisterIconMarker;
    tFakeAnswer<void(tUnitLogic&, Ekr::f32)> mBossBarHealth;
    // The parameters are unit, stage and value.
    tFakeAnswer<void(tUnitLogic&, Ekr::u32, Ekr::f32)> mBossBarStage;
    tFakeAnswer<void(tUnitLogic&, Ekr::u32)> mBossStageNotice;
    tFakeAnswer<void(const Ekr::Math::tVec4f&)> mBossHealthColour;
    // The parameters are unit, text, whether the text is localized, colour and font size.
    tFakeAnswer<void(tUnitLogic&, const Ekr::tStringPtr&, bool, const Ekr::Math::tVec4f&, Ekr::f32)>
        mFloatingText;
    tFakeAnswer<void(tUnitLogic&)> mRemovePickupIcon;
    // Also decides fShowsOutOfBounds, which is true while this is set.
    tFakeAnswer<void(const tPlayer&, bool)> mShowOutOfBounds;
    // Gets the caller's own vector by reference, so an answer fills it in place and returns
    // nothing.
    tFakeAnswer<void(std::vector<tUnitSelectionPulse::tCursor>&)> mRtsCursors;
    tFakeAnswer<Ekr::u32()> mPlayerCount;
    // The view is filled through the reference; the bool is the service's return value.
    tFakeAnswer<bool(Ekr::s32, tUnitPlayerLooks::tView&)> mPlayerView;
    tFakeAnswer<Ekr::tRefCounterPtr<tUnitNamePlate>(tUnitLogic&, Ekr::s32, bool)> mAddNamePlate;
    tFakeAnswer<Ekr::Math::tVec4f(Ekr::s32)> mGameCameraTint;
    tFakeAnswer<Ekr::s32()> mMainPlayerTeam;
    tFakeAnswer<tPlayer*(Ekr::s32)> mPlayerBySlot;
    tFakeAnswer<tPlayer*(Ekr::s32)> mPlayerAt;
    // Without an answer here the call never goes to the base service; see fSeatBySlot.
    tFakeAnswer<tPlayer*(Ekr::s32)> mSeatBySlot;
    tFakeAnswer<tPlayer*(Ekr::s32)> mTeamSeat;
    // Like mSeatBySlot, falls back on the interface's own answer and not on the base service.
    tFakeAnswer<tPlayer*(const tHitRecord&)> mAttackingPlayer;
    tFakeAnswer<Ekr::s32(Ekr::s32)> mPlayerTeam;
    tFakeAnswer<bool(const tHitRecord&)> mHitMadeHere;
    tFakeAnswer<bool(Ekr::s32)> mIsLocalUser;
    tFakeAnswer<bool(Ekr::s32)> mHasUser;
    tFakeAnswer<void(Ekr::s32, tUnitLogic&)> mReleaseFromPlayer;
    // The parameters are player, switch group and value.
    tFakeAnswer<void(Ekr::s32, Ekr::u32, Ekr::u32)> mPlayerAudioSwitch;
    tFakeAnswer<void(Ekr::s32, const Ekr::tStringPtr&)> mPostPlayerAudio;
    tFakeAnswer<void(Ekr::s32, const Ekr::tStringPtr&, Ekr::f32)> mCountStat;
    tFakeAnswer<void(Ekr::s32, const Ekr::tStringPtr&, Ekr::f32)> mMaxStat;
    // The parameters are player, unit type, velocity and time step.
    tFakeAnswer<void(Ekr::s32, Ekr::s32, const Ekr::Math::tVec3f&, Ekr::f32)> mCountDistance;
    // Fills the record through the reference and tells by its return value whether the row exists.
    tFakeAnswer<bool(const Ekr::tStringPtr&, tCargoRecord&)> mCargoRow;
    tFakeAnswer<Ekr::tFilePathPtr(const Ekr::tStringPtr&, const Ekr::tStringPtr&)> mUnitScene;
    // The parameters are the carrier, the dropped unit, the place and the path name. Carrier and
    // unit have the same type, so a lambda that swaps them still compiles.
    tFakeAnswer<void(tUnitLogic&, tUnitLogic&, const Ekr::Math::tVec3f&, const Ekr::tStringPtr&)>
        mUnitDropped;
    tFakeAnswer<void(tUnitLogic&, const Ekr::tStringPtr&)> mFocusTarget;
    // Returns a plain vector although the service returns an optional. A set answer therefore
    // cannot say that a team has no facing; the two fallbacks can.
    tFakeAnswer<Ekr::Math::tVec3f(Ekr::s32)> mTeamFacing;
    // Returns nothing. fPostAudioEvent reports true on its behalf, so an answer cannot decline an
    // event.
    tFakeAnswer<void(tUnitLogic&, Ekr::u32)> mPostAudioEvent;
    // Returns nothing either, and fShowPickupIcon reports true for it.
    tFakeAnswer<void(tUnitLogic&, Ekr::s32)> mShowPickupIcon;

    const tUnitTables* fUnitTables() override
    {
        // Both fallbacks are lambdas, so passing them runs neither. The qualified call in the
        // second one bypasses virtual dispatch; without the class name it would come back to this
        // override and recurse without end. The other overrides have the same shape.
        return fAnswer(
            mUnitTables, [&] { return fBase().fUnitTables(); }, [&] { return tUnitServices::fUnitTables(); });
    }
    const tDebrisSettings* fDebrisSettings(Ekr::s32 debrisType) override
    {
        // The lambdas capture the argument for the two fallbacks; the one at the end is for the
        // set answer. An argument forgotten there would leave the answer without its input.
        return fAnswer(
            mDebrisSettings, [&] { return fBase().fDebrisSettings(debrisType); },
            [&] { return tUnitServices::fDebrisSettings(debrisType); }, debrisType);
    }
    const Ekr::lip::tDataTable* fCharacterProps(const Ekr::tStringPtr& country) override
    {
        return fAnswer(
            mCharacterProps, [&] { return fBase().fCharacterProps(country); },
            [&] { return tUnitServices::fCharacterProps(country); }, country);
    }
    Ekr::s32 fTracerIndex(const Ekr::tStringPtr& name) override
    {
        return fAnswer(
            mTracerIndex, [&] { return fBase().fTracerIndex(name); },
            [&] { return tUnitServices::fTracerIndex(name); }, name);
    }
    Ekr::tResourcePtr fOptionsMenuScript() override
    {
        return fAnswer(
            mOptionsMenuScript, [&] { return fBase().fOptionsMenuScript(); },
            [&] { return tUnitServices::fOptionsMenuScript(); });
    }
    Ekr::s32 fDifficulty() override
    {
        return fAnswer(
            mDifficulty, [&] { return fBase().fDifficulty(); }, [&] { return tUnitServices::fDifficulty(); });
    }
    Ekr::s32 fDifficultyOverride() override
    {
        return fAnswer(
            mDifficultyOverride, [&] { return fBase().fDifficultyOverride(); },
            [&] { return tUnitServices::fDifficultyOverride(); });
    }
    Ekr::u32 fGoalBoxFactor(Ekr::s32 difficulty) override
    {
        return fAnswer(
            mGoalBoxFactor, [&] { return fBase().fGoalBoxFactor(difficulty); },
            [&] { return tUnitServices::fGoalBoxFactor(difficulty); }, difficulty);
    }
    Ekr::f32 fGoalBoxLobbyPercent() override
    {
        return fAnswer(
            mGoalBoxLobbyPercent, [&] { return fBase().fGoalBoxLobbyPercent(); },
            [&] { return tUnitServices::fGoalBoxLobbyPercent(); });
    }
    Ekr::f32 fLevelUnitTimeScale() override
    {
        return fAnswer(
            mLevelUnitTimeScale, [&] { return fBase().fLevelUnitTimeScale(); },
            [&] { return tUnitServices::fLevelUnitTimeScale(); });
    }
    Ekr::tRandom& fRandom() override
    {
        // These lambdas spell out their return type because a lambda without one drops the
        // reference. Callers must draw from the generator itself, as numbers drawn from a copy
        // would not advance it.
        return fAnswer(
            mRandom, [&]() -> Ekr::tRandom& { return fBase().fRandom(); },
            [&]() -> Ekr::tRandom& { return tUnitServices::fRandom(); });
    }
    bool fInsideTeamArea(Ekr::s32 team, const Ekr::Math::tVec3f& point) override
    {
        return fAnswer(
            mInsideTeamArea, [&] { return fBase().fInsideTeamArea(team, point); },
            [&] { return tUnitServices::fInsideTeamArea(team, point); }, team, point);
    }
    void fGoalBoxTakesUnit(Ekr::tEntity& goalBox, tUnitLogic& unit) override
    {
        // Returning a void expression is allowed in a void function, which lets services without a
        // result use the same form as the others.
        return fAnswer(
            mGoalBoxTakesUnit, [&] { return fBase().fGoalBoxTakesUnit(goalBox, unit); },
            [&] { return tUnitServices::fGoalBoxTakesUnit(goalBox, unit); }, goalBox, unit);
    }
    void fReachedGoal(Ekr::s32 team, tUnitLogic& unit) override
    {
        return fAnswer(
            mReachedGoal, [&] { return fBase().fReachedGoal(team, unit); },
            [&] { return tUnitServices::fReachedGoal(team, unit); }, team, unit);
    }
    void fKillCredit(Ekr::s32 team, const tHitRecord& hit, Ekr::f32 amount, tUnitLogic& unit) override
    {
        return fAnswer(
            mKillCredit, [&] { return fBase().fKillCredit(team, hit, amount, unit); },
            [&] { return tUnitServices::fKillCredit(team, hit, amount, unit); }, team, hit, amount, unit);
    }
    void fUnitLost(Ekr::s32 team, tUnitLogic& unit, Ekr::tEntity* attacker) override
    {
        return fAnswer(
            mUnitLost, [&] { return fBase().fUnitLost(team, unit, attacker); },
            [&] { return tUnitServices::fUnitLost(team, unit, attacker); }, team, unit, attacker);
    }
    Ekr::tEntity* fSpawnEffect(const Ekr::tStringPtr& name, Ekr::tEntity& at, const Ekr::Math::tVec3f& point,
                               Ekr::f32 scale) override
    {
        // The point and the scale are passed through unchanged, so an answer sees exactly what the
        // code under test asked for.
        return fAnswer(
            mSpawnEffect, [&] { return fBase().fSpawnEffect(name, at, point, scale); },
            [&] { return tUnitServices::fSpawnEffect(name, at, point, scale); }, name, at, point, scale);
    }
    bool fTakeDeathVoice() override
    {
        return fAnswer(
            mTakeDeathVoice, [&] { return fBase().fTakeDeathVoice(); },
            [&] { return tUnitServices::fTakeDeathVoice(); });
    }
    Ekr::tRefCounterPtr<tUnitHealthBar> fCreateHealthBar(tUnitLogic& unit) override
    {
        return fAnswer(
            mCreateHealthBar, [&] { return fBase().fCreateHealthBar(unit); },
            [&] { return tUnitServices::fCreateHealthBar(unit); }, unit);
    }
    bool fMakesIconMarkers() const override
    {
        // Written out by hand, since fAnswer would call the member and thereby make a marker,
        // while this query needs to know just whether the member is set. The base service is asked
        // when it is unset.
        return mCreateIconMarker            ? true
               : mCreateIconMarker.fUnset() ? fBase().fMakesIconMarkers()
                                            : tUnitServices::fMakesIconMarkers();
    }
    Ekr::tRefCounterPtr<tUnitIconMarker> fCreateIconMarker(tUnitLogic& unit, Ekr::s32 scriptIndex) override
    {
        return fAnswer(
            mCreateIconMarker, [&] { return fBase().fCreateIconMarker(unit, scriptIndex); },
            [&] { return tUnitServices::fCreateIconMarker(unit, scriptIndex); }, unit, scriptIndex);
    }
    void fRegisterIconMarker(tUnitLogic& unit, bool registered) override
    {
        // Independent of mCreateIconMarker: a test that wants to see markers registered and
        // removed sets mRegisterIconMarker as well. Both directions arrive here, told apart by the
        // bool.
        return fAnswer(
            mRegisterIconMarker, [&] { return fBase().fRegisterIconMarker(unit, registered); },
            [&] { return tUnitServices::fRegisterIconMarker(unit, registered); }, unit, registered);
    }
    void fBossBarHealth(tUnitLogic& unit, Ekr::f32 fraction) override
    {
        return fAnswer(
            mBossBarHealth, [&] { return fBase().fBossBarHealth(unit, fraction); },
            [&] { return tUnitServices::fBossBarHealth(unit, fraction); }, unit, fraction);
    }
    void fBossBarStage(tUnitLogic& unit, Ekr::u32 stage, Ekr::f32 value) override
    {
        return fAnswer(
            mBossBarStage, [&] { return fBase().fBossBarStage(unit, stage, value); },
            [&] { return tUnitServices::fBossBarStage(unit, stage, value); }, unit, stage, value);
    }
    void fBossStageNotice(tUnitLogic& unit, Ekr::u32 stage) override
    {
        return fAnswer(
            mBossStageNotice, [&] { return fBase().fBossStageNotice(unit, stage); },
            [&] { return tUnitServices::fBossStageNotice(unit, stage); }, unit, stage);
    }
    void fBossHealthColour(const Ekr::Math::tVec4f& colour) override
    {
        return fAnswer(
            mBossHealthColour, [&] { return fBase().fBossHealthColour(colour); },
            [&] { return tUnitServices::fBossHealthColour(colour); }, colour);
    }
    void fFloatingText(tUnitLogic& unit, const Ekr::tStringPtr& text, bool localized,
                       const Ekr::Math::tVec4f& colour, Ekr::f32 fontSize) override
    {
        // The argument order at the end must match mFloatingText: unit, text, localized, colour,
        // font size.
        return fAnswer(
            mFloatingText, [&] { return fBase().fFloatingText(unit, text, localized, colour, fontSize); },
            [&] { return tUnitServices::fFloatingText(unit, text, localized, colour, fontSize); }, unit, text,
            localized, colour, fontSize);
    }
    void fRemovePickupIcon(tUnitLogic& unit) override
    {
        return fAnswer(
            mRemovePickupIcon, [&] { return fBase().fRemovePickupIcon(unit); },
            [&] { return tUnitServices::fRemovePickupIcon(unit); }, unit);
    }
    bool fShowsOutOfBounds() const override
    {
        // The same choice as for icon markers, made on mShowOutOfBounds. Asking calls no answer,
        // so it shows nothing and leaves a test's recorded calls as they were.
        return mShowOutOfBounds            ? true
               : mShowOutOfBounds.fUnset() ? fBase().fShowsOutOfBounds()
                                           : tUnitServices::fShowsOutOfBounds();
    }
    void fShowOutOfBounds(const tPlayer& player, bool show) override
    {
        // An answer gets the calls with show false as well as those with true, so a recording test
        // has to look at the flag and not just count calls.
        return fAnswer(
            mShowOutOfBounds, [&] { return fBase().fShowOutOfBounds(player, show); },
            [&] { return tUnitServices::fShowOutOfBounds(player, show); }, player, show);
    }
    void fRtsCursors(std::vector<tUnitSelectionPulse::tCursor>& cursors) override
    {
        // The lambdas capture the vector by reference, so whichever path is taken works on the
        // caller's list.
        return fAnswer(
            mRtsCursors, [&] { return fBase().fRtsCursors(cursors); },
            [&] { return tUnitServices::fRtsCursors(cursors); }, cursors);
    }
    Ekr::u32 fPlayerCount() override
    {
        return fAnswer(
            mPlayerCount, [&] { return fBase().fPlayerCount(); },
            [&] { return tUnitServices::fPlayerCount(); });
    }
    tPlayer* fPlayerBySlot(Ekr::s32 slot) override
    {
        return fAnswer(
            mPlayerBySlot, [&] { return fBase().fPlayerBySlot(slot); },
            [&] { return tUnitServices::fPlayerBySlot(slot); }, slot);
    }
    tPlayer* fPlayerAt(Ekr::s32 player) override
    {
        return fAnswer(
            mPlayerAt, [&] { return fBase().fPlayerAt(player); },
            [&] { return tUnitServices::fPlayerAt(player); }, player);
    }
    tPlayer* fTeamSeat(Ekr::s32 team) override
    {
        return fAnswer(
            mTeamSeat, [&] { return fBase().fTeamSeat(team); },
            [&] { return tUnitServices::fTeamSeat(team); }, team);
    }
    // Unless set, these two follow this fake's players (the interface's own answers over them).
    tPlayer* fSeatBySlot(Ekr::s32 slot) override
    {
        // The interface's own version runs on this object, so the players it looks up through
        // virtual calls are this fake's; the base service would look at its own. As the base is no
        // choice here, a plain test of the member is enough and fUnset is not asked.
        return mSeatBySlot ? mSeatBySlot(slot) : tUnitServices::fSeatBySlot(slot);
    }
    tPlayer* fAttackingPlayer(const tHitRecord& hit) override
    {
        // The same two-way choice, so an attacker is found among the players this fake answers
        // with.
        return mAttackingPlayer ? mAttackingPlayer(hit) : tUnitServices::fAttackingPlayer(hit);
    }
    bool fPlayerView(Ekr::s32 player, tUnitPlayerLooks::tView& view) override
    {
        // The view goes along by reference on all three paths, so a result written by the answer
        // or by a fallback reaches the caller.
        return fAnswer(
            mPlayerView, [&] { return fBase().fPlayerView(player, view); },
            [&] { return tUnitServices::fPlayerView(player, view); }, player, view);
    }
    Ekr::tRefCounterPtr<tUnitNamePlate> fAddNamePlate(tUnitLogic& unit, Ekr::s32 player,
                                                      bool ownTeam) override
    {
        return fAnswer(
            mAddNamePlate, [&] { return fBase().fAddNamePlate(unit, player, ownTeam); },
            [&] { return tUnitServices::fAddNamePlate(unit, player, ownTeam); }, unit, player, ownTeam);
    }
    Ekr::Math::tVec4f fGameCameraTint(Ekr::s32 player) override
    {
        // The tint is picked by player, so one answer can give different players different
        // colours.
        return fAnswer(
            mGameCameraTint, [&] { return fBase().fGameCameraTint(player); },
            [&] { return tUnitServices::fGameCameraTint(player); }, player);
    }
    Ekr::s32 fMainPlayerTeam() override
    {
        return fAnswer(
            mMainPlayerTeam, [&] { return fBase().fMainPlayerTeam(); },
            [&] { return tUnitServices::fMainPlayerTeam(); });
    }
    Ekr::s32 fPlayerTeam(Ekr::s32 player) override
    {
        return fAnswer(
            mPlayerTeam, [&] { return fBase().fPlayerTeam(player); },
            [&] { return tUnitServices::fPlayerTeam(player); }, player);
    }
    bool fHitMadeHere(const tHitRecord& hit) override
    {
        // The hit record is passed on whole, so an answer can decide by any of its fields.
        return fAnswer(
            mHitMadeHere, [&] { return fBase().fHitMadeHere(hit); },
            [&] { return tUnitServices::fHitMadeHere(hit); }, hit);
    }
    bool fIsLocalUser(Ekr::s32 player) override
    {
        return fAnswer(
            mIsLocalUser, [&] { return fBase().fIsLocalUser(player); },
            [&] { return tUnitServices::fIsLocalUser(player); }, player);
    }
    bool fHasUser(Ekr::s32 player) override
    {
        return fAnswer(
            mHasUser, [&] { return fBase().fHasUser(player); },
            [&] { return tUnitServices::fHasUser(player); }, player);
    }
    void fReleaseFromPlayer(Ekr::s32 player, tUnitLogic& unit) override
    {
        // The unit goes to the answer by reference, so a test can compare its address with the
        // unit it expects to be released.
        return fAnswer(
            mReleaseFromPlayer, [&] { return fBase().fReleaseFromPlayer(player, unit); },
            [&] { return tUnitServices::fReleaseFromPlayer(player, unit); }, player, unit);
    }
    void fPlayerAudioSwitch(Ekr::s32 player, Ekr::u32 group, Ekr::u32 value) override
    {
        return fAnswer(
            mPlayerAudioSwitch, [&] { return fBase().fPlayerAudioSwitch(player, group, value); },
            [&] { return tUnitServices::fPlayerAudioSwitch(player, group, value); }, player, group, value);
    }
    void fPostPlayerAudio(Ekr::s32 player, const Ekr::tStringPtr& event) override
    {
        // The event is a name here, while fPostAudioEvent for units takes a numeric id.
        return fAnswer(
            mPostPlayerAudio, [&] { return fBase().fPostPlayerAudio(player, event); },
            [&] { return tUnitServices::fPostPlayerAudio(player, event); }, player, event);
    }
    void fCountStat(Ekr::s32 player, const Ekr::tStringPtr& stat, Ekr::f32 amount) override
    {
        // Has the same parameter types as fMaxStat, so a test that tells the two apart needs both
        // answers set.
        return fAnswer(
            mCountStat, [&] { return fBase().fCountStat(player, stat, amount); },
            [&] { return tUnitServices::fCountStat(player, stat, amount); }, player, stat, amount);
    }
    void fMaxStat(Ekr::s32 player, const Ekr::tStringPtr& stat, Ekr::f32 value) override
    {
        return fAnswer(
            mMaxStat, [&] { return fBase().fMaxStat(player, stat, value); },
            [&] { return tUnitServices::fMaxStat(player, stat, value); }, player, stat, value);
    }
    void fCountDistance(Ekr::s32 player, Ekr::s32 unitType, const Ekr::Math::tVec3f& velocity,
                        Ekr::f32 dt) override
    {
        // An answer gets velocity and time step separately and has to multiply them itself if it
        // wants a distance.
        return fAnswer(
            mCountDistance, [&] { return fBase().fCountDistance(player, unitType, velocity, dt); },
            [&] { return tUnitServices::fCountDistance(player, unitType, velocity, dt); }, player, unitType,
            velocity, dt);
    }
    bool fCargoRow(const Ekr::tStringPtr& row, tCargoRecord& out) override
    {
        // The record is the caller's own, passed by reference. An answer that returns false should
        // leave it alone, as nothing here restores it.
        return fAnswer(
            mCargoRow, [&] { return fBase().fCargoRow(row, out); },
            [&] { return tUnitServices::fCargoRow(row, out); }, row, out);
    }
    Ekr::tFilePathPtr fUnitScene(const Ekr::tStringPtr& country, const Ekr::tStringPtr& row) override
    {
        return fAnswer(
            mUnitScene, [&] { return fBase().fUnitScene(country, row); },
            [&] { return tUnitServices::fUnitScene(country, row); }, country, row);
    }
    void fUnitDropped(tUnitLogic& carrier, tUnitLogic& unit, const Ekr::Math::tVec3f& at,
                      const Ekr::tStringPtr& pathName) override
    {
        // Carrier first, unit second; both are unit logics, so a swap would compile and go
        // unnoticed.
        return fAnswer(
            mUnitDropped, [&] { return fBase().fUnitDropped(carrier, unit, at, pathName); },
            [&] { return tUnitServices::fUnitDropped(carrier, unit, at, pathName); }, carrier, unit, at,
            pathName);
    }
    void fFocusTarget(tUnitLogic& unit, const Ekr::tStringPtr& name) override
    {
        return fAnswer(
            mFocusTarget, [&] { return fBase().fFocusTarget(unit, name); },
            [&] { return tUnitServices::fFocusTarget(unit, name); }, unit, name);
    }
    std::optional<Ekr::Math::tVec3f> fTeamFacing(Ekr::s32 team) override
    {
        // Chosen by hand because the types differ: the answer gives a vector, which the return
        // turns into a filled optional.
        if (mTeamFacing)
        {
            return mTeamFacing(team);
        }
        // Both fallbacks return an optional already, so an empty one, for a team without a facing,
        // passes through to the caller.
        return mTeamFacing.fUnset() ? fBase().fTeamFacing(team) : tUnitServices::fTeamFacing(team);
    }
    bool fPostAudioEvent(tUnitLogic& unit, Ekr::u32 eventId) override
    {
        if (mPostAudioEvent)
        {
            // The answer has no result of its own, so true is reported for it: the event counts as
            // taken and the fallbacks below are not asked.
            mPostAudioEvent(unit, eventId);
            return true;
        }
        // Without an answer the result of the chosen fallback is returned as it is, false
        // included.
        return mPostAudioEvent.fUnset() ? fBase().fPostAudioEvent(unit, eventId)
                                        : tUnitServices::fPostAudioEvent(unit, eventId);
    }
    bool fShowPickupIcon(tUnitLogic& unit, Ekr::s32 pickup) override
    {
        if (mShowPickupIcon)
        {
            // The same pattern as for audio events: the answer records the request and the caller
            // is told the icon is shown.
            mShowPickupIcon(unit, pickup);
            return true;
        }
        // An unset answer leaves the decision to the base service; one that is neither set nor
        // unset takes the interface's own result.
        return mShowPickupIcon.fUnset() ? fBase().fShowPickupIcon(unit, pickup)
                                        : tUnitServices::fShowPickupIcon(unit, pickup);
    }
};
} // namespace Gav
