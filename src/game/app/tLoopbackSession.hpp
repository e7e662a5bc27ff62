#pragma once

// A co-operative match between two game processes, hosted or joined from the command line:
// the network manager starts on the local network, takes a player of its own for this process,
// and goes the manager's own way to the match: the host makes a session and turns it into a
// co-operative game lobby on the development level, waits for the other process to join and
// starts the match once both are in; the joiner looks for the game at the address it was
// given, joins it and waits for the host's start. The manager then loads the level on both
// (its match-level load), waits for each machine's level and sets up the level's replicated
// root. A joiner that finds nothing (the host may still be starting) leaves the session the
// manager then makes and looks again, for 15 s.
//
// The host binds the address it was given (127.0.0.1 by default) on the game's port, its LAN
// module listening for searches on the port after it; the game is known by that address, so a
// joiner told the address joins it without a search. A joiner of a loopback address binds
// another loopback address (127.0.0.2, or 127.0.0.3 to join 127.0.0.2) on the same ports, a
// joiner of any other address the machine's own (any free port where another game of this
// machine has the game's port there).
//
// Both players speak in the session's voice chat: each process says when the voice state the
// lobby shows for the other player changes ("Co-op host: the client's voice state 2": 0 no
// chatter or headset, 1 silent, 2 talking, 3 microphone muted). With the voice chat's test
// devices (`Network_VoiceDevices` "Test") each process waits for the other's voice before play:
// the joiner marks its seat ready only once it hears its host, and the host starts the match
// only once it hears the joiner and has listened to it (tLoopbackVoice), so that both have heard
// each other before the match.
//
// What fails (no network, no host found,
// nobody joined in time, the host gone before its match's end) ends the program with status 3
// and one line on standard error.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/app/tLoopbackVoice.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Ekr
{
class tUser;
}

namespace Gav
{
class tGameApp;
class tGameAppSession;
class tLevelLogic;
class tLobbySlot;
class tOZMNetwork;
class tPlayer;
class tSessionPlayer;

// How long a client's host has been silent as the client heard it: the time since its count of
// the host's replicated-state packets last grew, counting only the time the client listened. What
// came while the client's process stood still (a frame that stalled, a process the system held)
// is read at its next frame, so a gap between two frames counts as at most cListeningGap; a slow
// client still counts that much a frame, and finds a host that died.
class tHostSilence
{
public:
    using tClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds cListeningGap{1000};

    // Nothing is silent yet: `heard` packets so far, at `now`.
    void fRestart(tClock::time_point now, Ekr::u32 heard) noexcept;
    // A frame at `now` that has counted `heard` packets: the silence so far (none at the first
    // frame, or when the count moved).
    tClock::duration fOnFrame(tClock::time_point now, Ekr::u32 heard) noexcept;

private:
    bool mStarted = false;
    Ekr::u32 mHeard = 0;
    tClock::time_point mLastFrame;
    tClock::duration mSilence{0};
};

class tLoopbackSession
{
public:
    // The game's port when none is given.
    static constexpr Ekr::u16 cDefaultPort = 6210;
    // The program's status when the session fails.
    static constexpr int cFailureStatus = 3;
    // The waits: the network's start, the joiner's search, the host's wait for a joiner.
    static constexpr std::chrono::seconds cStartLimit{20};
    static constexpr std::chrono::seconds cSearchLimit{15};
    static constexpr std::chrono::seconds cJoinerLimit{120};
    // The host's hold after its match's end, for its end to reach the other machine: once the
    // client has reported the end's clock (its end is there) at most cEndHoldLimit, before that
    // (a slow client) at most cEndUnheardHoldLimit, longer than a client waits for a silent host.
    static constexpr std::chrono::seconds cEndHoldLimit{10};
    static constexpr std::chrono::seconds cEndUnheardHoldLimit{40};
    // The client's hold after its end, until what it sent before its end is confirmed by the
    // host (or the host has gone): at most this long.
    static constexpr std::chrono::seconds cClientSettleLimit{10};
    // A network that sends nothing more after the end has sent all it had by then.
    static constexpr std::chrono::seconds cEndSendWait{1};
    // A client that heard no replicated state of its host for this long while it listened
    // (tHostSilence; the host sends its level's clock at least every 5 s) takes it as gone: a
    // host that died is not always reported.
    static constexpr std::chrono::seconds cHostSilenceLimit{15};
    // Before its match runs the client hears no replicated state (the host waits for its
    // level); a client whose match does not run this long after it joined takes its host as
    // gone.
    static constexpr std::chrono::seconds cMatchRunLimit{60};
    // A host whose client has reported no clock of its match this long after the host's runs
    // says so (and plays on).
    static constexpr std::chrono::seconds cClientStartLimit{10};
    // What a fast frame of a wait for the other program gives up.
    static constexpr std::chrono::milliseconds cWaitingFramePause{5};
    // In fast frames the host's level runs at most this far (in game time) ahead of the client,
    // as the client last reported it (a report goes with each of its sends, every 100 ms of its
    // game time): of its own clock, and of the host's clock it took (which came after all the
    // host sent before it); and the client's at most this far beyond the host's clock it took
    // last. A match of fast frames lasts a fraction of a second, and what the client's player
    // does would otherwise reach the host after its match; a client whose clock the host's
    // pulled on by more, or whose copies heard of the host's units later in game time, would
    // see them walk on further in each of its seconds than its copies can follow; and a client
    // that ran ahead would have its clock set back while what its level did stays done (its
    // generators' timers running on ahead of the host's). The host holds its frames for the client at most
    // this long at a time (then it goes on, and says so once).
    static constexpr Ekr::f32 cFastLeadSeconds = 0.25f;
    // The host's clock comes at most its lead (and a frame) ahead of the client's clock it
    // heard, which is not behind the client's own: a waiting client takes a clock twice that
    // far ahead only when the two sides truly parted (its playback too).
    static constexpr Ekr::f32 cClientClockSlack = 2.0f * cFastLeadSeconds;
    static constexpr std::chrono::seconds cKeepStepLimit{15};
    // How often the host's clock goes to the client again, though it has not moved: while the
    // host waits for the client, and while its match runs (its idle sends come at a pace of its
    // level's clock, which a slow machine's frames may make slower than the client's silence limit).
    static constexpr std::chrono::milliseconds cClockAgainPause{500};
    // The host's address when none is given.
    static constexpr const char* cHostAddress = "127.0.0.1";
    // A joiner of this address searches the local network by broadcast.
    static constexpr const char* cEveryMachine = "255.255.255.255";

    // `host`: host at `address` on `port`; else join the host at `address` on `port`, or with an
    // empty address the game LAN discovery finds on `port`.
    tLoopbackSession(bool host, const std::string& address, Ekr::u16 port);
    // The window game's session: nothing until its front end asks for the multiplayer search
    // (fStartFrontEndSearch), then a search of `port` (or the port of the option
    // `Network_FrontEndCoopPort`) on this machine and the local network by LAN discovery (the
    // option `Network_FrontEndCoopSearch` narrows it), whose sessions the front end lists once the
    // search's time is up; the person joins the one picked (or searches again), and from there
    // the session is a joiner's.
    struct tFrontEnd
    {
    };
    tLoopbackSession(tFrontEnd, Ekr::u16 port);
    ~tLoopbackSession();
    tLoopbackSession(const tLoopbackSession&) = delete;
    tLoopbackSession& operator=(const tLoopbackSession&) = delete;

    // Reads "ADDRESS:PORT": an IPv4 address in dotted form ("localhost" for 127.0.0.1) that
    // names one machine (not 0.0.0.0, a broadcast or a multicast address), the port from 1 to
    // 65534; or "PORT" alone, the address then empty (a game LAN discovery finds on this
    // machine); or "255.255.255.255:PORT" (a game LAN discovery finds on the local network);
    // false with the reason otherwise.
    static bool fReadJoinTarget(const std::string& text, std::string& address, Ekr::u16& port,
                                std::string& fault);
    // Reads what `--host` takes: "PORT", "ADDRESS:PORT" or "ADDRESS" (the default port), the
    // address as a join target's; false with the reason otherwise.
    static bool fReadHostTarget(const std::string& text, std::string& address, Ekr::u16& port,
                                std::string& fault);
    // Reads a port from 1 to 65534 (the next one is the LAN module's).
    static bool fReadPort(const std::string& text, Ekr::u16& port);
    // The address a joiner of the host's address binds: another loopback address for a
    // loopback host (127.0.0.2 for a search of this machine), the machine's address on its
    // network for a search of the network (empty when it has none), else empty (the machine's
    // own).
    static std::string fJoinerBindAddress(const std::string& hostAddress);

    // Before the application starts: its scripts start no level, the session does.
    void fPrepare(tGameApp& app);
    // The front end's multiplayer search: the window game's session starts its way to the
    // match as a joiner that searches, or searches again while the front end lists what the
    // last search found (or after a search or join that failed); false otherwise.
    bool fStartFrontEndSearch(tGameApp& app);
    // The front end's hosting ("HostPartyLobby"), from the list of a search or after a search,
    // join or hosting that failed: the window game hosts a co-op game on the dev level where its network
    // runs (its address and the game's port, or the port its socket took where another game of
    // this machine had that one), which the local network's searches find (its LAN module
    // answers them), and from there the session is a host's; false otherwise.
    bool fStartFrontEndHost(tGameApp& app);
    // Once a frame: the next step of the way to the match; in the match, once the level's
    // match has ended, the co-op line (before the headless match's result line).
    void fOnFrame(tGameApp& app);

    bool fFailed() const noexcept { return mStep == tStep::cFailed; }
    // A joiner without the host's address: it finds the game by LAN discovery, on this machine
    // (no address) or on the local network (the broadcast address).
    bool fSearches() const noexcept { return !mHost && (mAddress.empty() || mAddress == cEveryMachine); }
    // The host's match has ended and the other machine is still in the session: the game goes
    // on until it has left (it had the end) or the hold's limit. The client's match has ended
    // and what it sent before is not all confirmed by the host: the game goes on until it is,
    // the host has gone or the settling's limit.
    bool fHoldsTheEnd() const noexcept { return mStep == tStep::cHolding || mStep == tStep::cSettling; }
    // "Co-op host: units spawned 17 killed 17 goalbox 100 money 0 200 waves 4/4 turrets
    // 103000:200,103001:200": the level's wave units, the playing team's goal box, each seat's
    // money in the order of the seats' player numbers ("-" for a seat without a player here),
    // the waves each of the level's wave lists went past of its waves, and the standing
    // turrets' network ids and hit points in id order, as this process saw them at the match's
    // end.
    static std::string fCoopLine(bool host, tLevelLogic& level);
    // "Co-op client: each seat's kills 1 15": the kills each seat's player made as this process
    // counted them, in the order of the seats' player numbers ("-" for a seat without a player
    // here), at the match's end; then a line each of the same form for their wave bonuses
    // ("each seat's wave bonuses"), infantry gassed and infantry set on fire, and for the figures
    // of the units they own or drive: hits taken, turrets crushed, vehicles lost, metres walked
    // and metres driven (whole metres).
    static std::string fSeatKillsLine(bool host);

private:
    // The session's seats in the order of their player numbers, which every machine gives alike.
    static std::vector<const tSessionPlayer*> fSeatsByNumber(const tGameApp& app);
    enum class tStep
    {
        cFrontEnd,
        cStart,
        cSignIn,
        cParty,
        cHosting,
        cSearching,
        cListing,
        cJoined,
        cInMatch,
        cHolding,
        cSettling,
        cEnded,
        cFailed,
    };
    void fFail(tGameApp& app, const std::string& why);
    // The host's wait for a joiner: cJoinerLimit, or what `Network_CoopJoinerWaitInSec` says
    // (at least a second).
    static std::chrono::seconds fJoinerLimit() noexcept;
    bool fOverdue(std::chrono::seconds limit) const;
    // The client's longest stand-still between two frames of its match (or two looks of a
    // frame's wait for the host), and the match time it ended at.
    void fNoteStall(const tLevelLogic* level);
    // What the client says when its host is gone before the match's end: that the host dropped
    // it, when it stood still longer than the host waits for a silent machine, else `left`.
    std::string fDroppedOr(const std::string& left) const;
    // A second local player whom the manager does not have yet becomes its user 2, who asks for
    // a seat of his own as the first user's guest; joined before this machine joins a game, his
    // seat is asked for with the first one's (a co-op game's two seats have no room for both
    // beside the host's player: the host refuses them as full).
    void fAddLocalGuest(tGameApp& app, tOZMNetwork& network);
    // The application's players of local users, in the order of its list (the front-end
    // player first).
    static std::vector<tPlayer*> fLocalPlayers(tGameApp& app);
    // In fast frames, a frame of a wait ends with a pause.
    void fPauseWhileWaiting(tGameApp& app) const;
    void fNextStep(tStep step);
    // A session of this process's own: the party from which the host hosts or the joiner
    // searches.
    void fCreateParty(tGameApp& app, tOZMNetwork& network);
    // The machine of the game lobby's other occupied slot, or -1.
    Ekr::s32 fOtherMachine(tOZMNetwork& network) const;
    // The game lobby's occupied slot of the other process's player, or null.
    const tLobbySlot* fOtherSlot(tOZMNetwork& network) const;
    // Follows the voice state the lobby shows for the other player, and with the test devices
    // holds this joiner's seat until it hears its host.
    void fFollowVoice(tOZMNetwork& network);
    // The voice chat's test devices speak: the players wait for each other's voice.
    static bool fWaitsForVoice() noexcept;
    // A joiner whose game lobby held its host's machine and holds it no more: the host left.
    bool fHostLeftTheLobby(tOZMNetwork& network);
    // The front end's search has ended: the person picks from its list.
    void fListForThePerson(tGameApp& app, tOZMNetwork& network);
    // Says once a match for each seat when its player's hero has come in on this machine: where,
    // and whether this machine's player or the other's ("Co-op host: the hero of seat 1 comes in
    // at 7.0 -8.0 (the other machine's)").
    void fSayNewHeroes(tOZMNetwork& network);
    // In fast frames (each `frame` long) each side holds its frames while it is ahead of the
    // other: the host more than cFastLeadSeconds of the client's clocks as the client last
    // reported them, the client at all of the host's clock as it last took it (at its level's
    // start before it took one). The recorder learns of each of the wait's network ticks.
    void fKeepStepWithTheOther(tOZMNetwork& network, const tLevelLogic& level, Ekr::f32 frame,
                               tGameAppSession& recorder);
    // The co-op line (mEndLine) on standard output, each seat's kills (mEndKillsLine) and the
    // count of packets heard: the client's at its match's end, the host's once the client has its
    // end (or left, or the hold's limit).
    void fSayTheEnd(tOZMNetwork& network);
    // The host, once a frame of its match: says at once when the client's machine has gone from
    // the session, and when its match has not started cClientStartLimit after the host's.
    void fWatchTheClient(tOZMNetwork& network, const tLevelLogic& level,
                         std::chrono::steady_clock::time_point now);

    bool mHost;
    std::string mAddress;
    Ekr::u16 mPort;
    tStep mStep = tStep::cStart;
    // The window game's session, started by its front end.
    bool mFromFrontEnd = false;
    // The sessions the joiner's search had found when it last said so.
    Ekr::u32 mFoundSessions = 0;
    // The person picked a session of the front end's list: the search is a join now.
    bool mPicked = false;
    // Where the front end's game is hosted ("ADDRESS:PORT"); empty for a search.
    std::string mHostedAt;
    // The front end's search of the local network searches this machine's loopback too.
    bool mThisMachineToo = false;
    // The library's socket has the game's port (a joiner's, or the front end's, takes any other
    // where another game of this machine has it).
    bool mOnGamePort = true;
    std::chrono::steady_clock::time_point mStepStart;
    // The joiner's first search: searches are made again until the host is found or the
    // limit is reached.
    std::chrono::steady_clock::time_point mSearchStart;
    // When the joiner found its game.
    std::chrono::steady_clock::time_point mJoinedAt;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::u64 mPlatformId = 0;
    bool mPlaying = false;
    std::chrono::steady_clock::time_point mPlayingSince;
    // The host: the client's machine was in the match when last looked, the host said that the
    // client's match has not started, the match's lines were said.
    bool mClientSeen = false;
    bool mSaidNotStarted = false;
    bool mSaidTheEnd = false;
    // The client's first send after what its match's end sent (the records its players queued
    // up to the end go with the network's next send), once that send has gone.
    Ekr::u32 mEndSendSerial = 0;
    Ekr::u32 mEndSendTicks = 0;
    bool mEndSendsMarked = false;
    // The co-op line of the match's end, the host's taken again each frame of its hold while
    // the client is there.
    std::string mEndLine;
    std::string mEndKillsLine;
    // The seats whose heroes have been said, one bit a seat.
    Ekr::u32 mHeroesSeen = 0;
    // The host stopped waiting for a client that did not keep up.
    bool mKeepStepGaveUp = false;
    // The joiner has seen its host's machine in the game lobby: once the lobby no longer holds
    // it, the host's machine has left the game session (the manager cleared its seat).
    bool mHostSeated = false;
    // The manager's failed joins when the joiner last looked: one more means the host did not
    // answer, and the joiner looks again.
    Ekr::u32 mJoinFailures = 0;
    // The join requests the host had refused when the joiner last looked: one more ends the
    // join (the host's lobby had no room, or its game is not this one's).
    Ekr::u32 mJoinsRefused = 0;
    // The client: its host's silence.
    tHostSilence mHostSilence;
    std::chrono::steady_clock::time_point mLastMatchFrame;
    std::chrono::steady_clock::duration mLongestStall{0};
    float mStallEndedAt = -1.0f;
    std::chrono::steady_clock::time_point mStallEndedWhen;
    // When the host's clock last went again to the client.
    std::chrono::steady_clock::time_point mClockSentAt;
    // The voice state the lobby last showed for the other player, and whether it was heard
    // talking.
    Ekr::s32 mOtherVoiceState = 0;
    bool mOtherVoiceHeard = false;
    // The host's listening to its joiner's voice before the match.
    tLoopbackVoice mVoice;
    // The Steam stand-in's lobby folder this process made; removed with the session.
    std::string mLobbyFolder;
};
} // namespace Gav
