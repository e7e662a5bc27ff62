/*
 * Runs online sessions on two layers: a Steam lobby that makes a game findable and carries its
 * host's addresses, and the network library's session beneath it. Searches fill mFound from
 * Steam's lobbies, the local network or a named address, and JoinSession takes an entry out again.
 * Creating, and joining through a lobby, take two steps: the arguments wait in mRequest until
 * Steam answers, then fOnLobbyEnter starts the library's session with them. Results of the library
 * go on to the manager. mCurrentLobby is the created lobby that later calls publish to, hide or
 * open.
 */
#include "game/multiplayer/tSteamLobbyController.hpp"

#include "engine/app/tCmdLineOption.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/user/tUser.hpp"
#include "game/multiplayer/tLobbyUserSource.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "nimbral/punch/PunchGuid.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"

#include <algorithm>
#include <cstring>

namespace Gav
{
tSteamLobbyController::tSteamLobbyController(tOZMNetwork& manager, std::string_view commandLine) noexcept
    : mManager(manager)
{
    // The callbacks are bound before the command line is read, because a lobby named there is
    // asked for at once and its answer arrives through mLobbyDataUpdate.
    mLobbyMatchList.fRegister(this, &tSteamLobbyController::fOnLobbyMatchList);
    mLobbyCreated.fRegister(this, &tSteamLobbyController::fOnLobbyCreated);
    mLobbyEnter.fRegister(this, &tSteamLobbyController::fOnLobbyEnter);
    mLobbyChatUpdate.fRegister(this, &tSteamLobbyController::fOnLobbyChatUpdate);
    mLobbyGameCreated.fRegister(this, &tSteamLobbyController::fOnLobbyGameCreated);
    mGameLobbyJoinRequested.fRegister(this, &tSteamLobbyController::fOnGameLobbyJoinRequested);
    mLobbyDataUpdate.fRegister(this, &tSteamLobbyController::fOnLobbyDataUpdate);

    // A launch with connect_lobby takes the same path as an invitation accepted while the game
    // runs. Without the option nothing more happens; a value that does not read as a number is
    // logged, cut to 64 characters, and dropped.
    const Ekr::tCmdLineOption option("connect_lobby", commandLine);
    if (!option.mFound)
    {
        return;
    }
    Ekr::u64 lobby = 0;
    if (!option.fValueAsU64(lobby))
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "WARNING: connect_lobby needs a decimal lobby id, not \"%.64s\"\n",
                     option.mValue.c_str());
        return;
    }
    Platform::Steam::tGameLobbyJoinRequested invitation;
    invitation.mLobby = lobby;
    fOnGameLobbyJoinRequested(invitation);
}

// The bindings are members declared in registration order: they unregister in reverse.
tSteamLobbyController::~tSteamLobbyController() = default;

bool tSteamLobbyController::fIsOnlineReady() const noexcept
{
    // Without a user source the answer is not ready, so callers need not check for one first.
    return mUserSource != nullptr && mUserSource->fIsReady();
}

namespace
{
namespace Steam = Platform::Steam;

// Requests whose answer nobody waits for: tag -2, user data -1.
constexpr nimbral::U64 cSessionUnanswered = nimbral::MakeCookie(nimbral::U32(-2), nimbral::U32(-1));

// The longest lobby-data text the controller takes from another machine.
constexpr std::size_t cMaxLobbyText = 256;

// A longer text is taken as none.
std::string fLobbyText(Ekr::u64 lobby, const char* key)
{
    const char* text = Steam::fGetLobbyData(lobby, key);
    // Looks at no more than 257 characters: a result of 256 is a text of just the allowed length,
    // while 257 means there is more and the text counts as absent.
    const std::size_t length = ::strnlen(text, cMaxLobbyText + 1);
    return length <= cMaxLobbyText ? std::string(text, length) : std::string();
}

// Hexadecimal text as bytes; false (nothing) for an odd length or a character that is no digit.
bool fParseHex(const std::string& text, std::vector<Ekr::u8>& bytes)
{
    const auto digit = [](char c) -> int
    {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    if (text.empty() || text.size() % 2 != 0)
    {
        return false;
    }
    // The bytes are gathered apart and handed over after the last pair, so a bad digit near the
    // end leaves the caller's vector as it was.
    std::vector<Ekr::u8> read;
    for (std::size_t i = 0; i < text.size(); i += 2)
    {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
        {
            return false;
        }
        // The first digit of a pair is the upper half: "a5" gives 10 << 4 | 5 = 165.
        read.push_back(static_cast<Ekr::u8>(high << 4 | low));
    }
    bytes = std::move(read);
    return true;
}

// A decimal or "0x" hexadecimal number no greater than the limit; false for any other text.
bool fParseBounded(const std::string& text, Ekr::u64 limit, Ekr::u64& value)
{
    // "0x" with nothing behind it is too short to count as hexadecimal; it is read as decimal and
    // fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::size_t start = hex ? 2 : 0;
    const Ekr::u64 base = hex ? 16 : 10;
    // Empty text is refused, and so is anything beyond 20 digits, the length of the largest 64-bit
    // number in decimal.
    if (text.size() == start || text.size() - start > 20)
    {
        return false;
    }
    Ekr::u64 number = 0;
    for (std::size_t i = start; i < text.size(); ++i)
    {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        // Checks the bound before multiplying, so the number cannot overflow. With limit 255,
        // "255" passes its last digit because 25 is not above (255 - 5) / 10 = 25, while "256"
        // fails because 25 is above (255 - 6) / 10 = 24. The limit must be at least as large as
        // any single digit, or the subtraction would wrap.
        if (digit < 0 || number > (limit - static_cast<Ekr::u64>(digit)) / base)
        {
            return false;
        }
        number = number * base + static_cast<Ekr::u64>(digit);
    }
    value = number;
    return true;
}

// "a.b.c.d:port", the form the host publishes.
bool fIsAddressText(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
    {
        return false;
    }
    // Four decimal parts of at most 255, without signs or spaces.
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part)
    {
        // The first three parts end at the next dot, the fourth at the colon. "1.2.3:80" fails
        // because no third dot is found, and "1.2.3.4.5:80" fails because its fourth part would be
        // "4.5".
        const std::size_t end = part < 3 ? text.find('.', start) : colon;
        Ekr::u64 value = 0;
        if (end == std::string::npos || end > colon || end == start || end - start > 3)
        {
            return false;
        }
        const std::string digits = text.substr(start, end - start);
        // The digit check is needed beside the bound, since fParseBounded alone would take "0x9"
        // as a hexadecimal 9.
        if (digits.find_first_not_of("0123456789") != std::string::npos || !fParseBounded(digits, 255, value))
        {
            return false;
        }
        start = end + 1;
    }
    Ekr::u64 port = 0;
    const std::string digits = text.substr(colon + 1);
    // The port must lie between 1 and 65535. An empty port is refused inside fParseBounded, and
    // the digit check keeps the hexadecimal form out here too.
    return start == colon + 1 && digits.find_first_not_of("0123456789") == std::string::npos &&
           fParseBounded(digits, 65535, port) && port != 0;
}

// Why another machine's lobby data cannot be taken, or null when they can. Keys left out are
// allowed; a key given must read, and the versions must be this machine's.
const char* fLobbyDataFault(Ekr::u64 lobby, Ekr::u32 clientVersion, Ekr::u32 contentVersion)
{
    struct tVersion
    {
        const char* mKey;
        Ekr::u32 mExpected;
    };
    // The key that fails is what gets returned, so the caller can name it in its warning. A lobby
    // that gives no version passes here; one that gives another version does not.
    const tVersion versions[] = {{tSteamLobbyController::cKeyClientVersion, clientVersion},
                                 {tSteamLobbyController::cKeyContentVersion, contentVersion}};
    for (const tVersion& version : versions)
    {
        const std::string text = fLobbyText(lobby, version.mKey);
        Ekr::u64 value = 0;
        if (!text.empty() && (!fParseBounded(text, 0xFFFFFFFFull, value) || value != version.mExpected))
        {
            return version.mKey;
        }
    }
    const std::string level = fLobbyText(lobby, tSteamLobbyController::cKeyPlayerLevel);
    Ekr::u64 value = 0;
    // The level has to fit a signed 32-bit integer.
    if (!level.empty() && !fParseBounded(level, 0x7FFFFFFFull, value))
    {
        return tSteamLobbyController::cKeyPlayerLevel;
    }
    const std::string punch = fLobbyText(lobby, tSteamLobbyController::cKeyPunchGuid);
    if (!punch.empty() && !nimbral::punch::PunchGuid::IsText(punch.c_str()))
    {
        return tSteamLobbyController::cKeyPunchGuid;
    }
    const std::string local = fLobbyText(lobby, tSteamLobbyController::cKeyLocalAddress);
    if (!local.empty() && !fIsAddressText(local))
    {
        return tSteamLobbyController::cKeyLocalAddress;
    }
    std::vector<Ekr::u8> guid;
    const std::string peer = fLobbyText(lobby, tSteamLobbyController::cKeyPeerGuid);
    // The bytes are read here just to learn whether they can be; fMakeLobbyEntry reads them again
    // for the entry.
    if (!peer.empty() && !fParseHex(peer, guid))
    {
        return tSteamLobbyController::cKeyPeerGuid;
    }
    return nullptr;
}

bool fSameKey(const nimbral::ByteVectorMember& id, const nimbral::sonvel::SessionKey& key) noexcept
{
    // An empty key equals another empty one without calling memcmp, whose pointers must be valid
    // even for a length of zero.
    return id.GetCount() == key.Count() &&
           (key.Count() == 0 || std::memcmp(id.GetData(), key.Data(), key.Count()) == 0);
}

// The lobby whose Steam id is the session id block (8 bytes, big-endian); 0 for another form.
Ekr::u64 fLobbyOfBlock(const nimbral::ByteVectorMember& id) noexcept
{
    if (id.GetCount() != 8)
    {
        return 0;
    }
    // Each byte moves the earlier ones up by eight bits, so a block ending in 01 02 after six zero
    // bytes gives lobby 0x0102 = 258.
    Ekr::u64 lobby = 0;
    for (nimbral::U32 i = 0; i < 8; ++i)
    {
        lobby = lobby << 8 | id.GetData()[i];
    }
    return lobby;
}
} // namespace

nimbral::EResult tSteamLobbyController::DiscoverSessions(nimbral::ResultRelayer&) noexcept
{
    // mRequest has room for one outstanding Steam call, so a search is refused while an answer is
    // awaited.
    if (mRequest.mPendingCall != 0)
    {
        return nimbral::EResult::Failed;
    }
    // Drops the entries of the last search; pointers handed out by fFindFound or fMakeLobbyEntry
    // do not survive this.
    mFound.clear();
    // Steam applies the filters to the next lobby list request, so they have to be added before
    // it. The versions must match exactly, whereas the near-value filter for the level sorts
    // lobbies by closeness and excludes none.
    Steam::fAddRequestLobbyListNumericalFilter(
        cKeyClientVersion, static_cast<std::int32_t>(mManager.fPackedClientVersion()), Steam::cCompareEqual);
    Steam::fAddRequestLobbyListNumericalFilter(cKeyContentVersion,
                                               static_cast<std::int32_t>(mManager.fPackedContentVersion()),
                                               Steam::cCompareEqual);
    Steam::fAddRequestLobbyListNearValueFilter(cKeyPlayerLevel, mManager.fAverageHeroLevel());
    mRequest.mPendingCall = Steam::fRequestLobbyList();
    mRequests.push_back("scan");
    if (!mManager.fJoinAddress().empty())
    {
        // The game at the address named: known by its address, found there and nowhere else.
        const std::vector<Ekr::u8> key =
            tOZMNetwork::fAddressSessionKey(mManager.fJoinAddress(), mManager.fJoinPort());
        // An address that yields no key adds no entry, and the search then ends without a result
        // from it.
        if (!key.empty())
        {
            auto entry = std::make_unique<tLobbySessionEntry>();
            entry->descriptor.sessionId.Set(key.data(), static_cast<nimbral::U32>(key.size()));
            entry->mHost.address.Set(
                nimbral::IpAddress(mManager.fJoinAddress().c_str(), mManager.fJoinPort()));
            const std::vector<Ekr::u8> guid =
                tOZMNetwork::fAddressPeerKey(mManager.fJoinAddress(), mManager.fJoinPort());
            entry->mHost.peerGuid.Set(guid.data(), static_cast<nimbral::U32>(guid.size()));
            entry->mHasHostAddress = true;
            mFound.push_back(std::move(entry));
        }
        // Steam's search runs here as well, because its answer is what makes fOnLobbyMatchList
        // report the results to the manager. That callback adds no lobby while a join address is
        // set, so the entry above stays the only one.
        return mRequest.mPendingCall != 0 ? nimbral::EResult::OkAsync : nimbral::EResult::Failed;
    }
    // On the local network the library's LAN discovery searches too; what it finds joins the
    // results as it arrives.
    fRepeatLanDiscovery();
    return mRequest.mPendingCall != 0 ? nimbral::EResult::OkAsync : nimbral::EResult::Failed;
}

void tSteamLobbyController::fRepeatLanDiscovery() noexcept
{
    // Asks only in online mode 0 and without a join address. Replies come in through OnEvent and
    // end in fOnLanSessionDiscovered, so one call may add several sessions or none.
    if (mManager.fOnlineMode() == 0 && mManager.fJoinAddress().empty())
    {
        mRequests.push_back("lan discovery");
        nimbral::sonvel::lan::inEvent::RequestLanDiscovery(0, GetRefId(), cSessionUnanswered);
    }
}

nimbral::EResult tSteamLobbyController::CreateSession(nimbral::ResultRelayer&,
                                                      const nimbral::sonvel::SessionDescriptor& descriptor,
                                                      const nimbral::sonvel::SessionKey& key,
                                                      nimbral::U32 maxPlayers, nimbral::S32 hostId,
                                                      bool openFlag, bool joinableFlag,
                                                      nimbral::U32 extra) noexcept
{
    // The library is not called yet. The arguments are kept because the session can start only
    // once Steam has made the lobby: fOnLobbyCreated completes the descriptor and key, and
    // fOnLobbyEnter passes them on.
    mRequest.mCreateDescriptor = descriptor;
    mRequest.mCreateKey = key;
    mRequest.mMaxPlayers = maxPlayers;
    mRequest.mHostId = hostId;
    mRequest.mOpen = openFlag;
    mRequest.mJoinable = joinableFlag;
    mRequest.mExtra = extra;
    // The lobby starts visible to friends and has room for four members.
    const Ekr::u64 call = Steam::fCreateLobby(Steam::cLobbyFriendsOnly, 4);
    mRequests.push_back("create");
    if (call == 0)
    {
        // Nothing would ever answer an accepted request.
        return nimbral::EResult::Failed;
    }
    mRequest.mPendingCall = call;
    mRequest.mCreating = true;
    return nimbral::EResult::OkAsync;
}

tLobbySessionEntry*
tSteamLobbyController::fFindFound(const nimbral::sonvel::SessionKey& session) const noexcept
{
    // Compares whole session ids. The pointer belongs to mFound and is good until that entry is
    // erased or the list is cleared.
    const auto found =
        std::find_if(mFound.begin(), mFound.end(),
                     [&](const auto& entry) { return fSameKey(entry->descriptor.sessionId, session); });
    return found != mFound.end() ? found->get() : nullptr;
}

nimbral::EResult tSteamLobbyController::JoinSession(nimbral::ResultRelayer& relayer,
                                                    const nimbral::IpAddress& target,
                                                    const nimbral::sonvel::SessionKey& session,
                                                    nimbral::U32 playerCount,
                                                    nimbral::U32 attachmentFlags) noexcept
{
    // Needs the iterator and not just the entry, since both ways below erase it. A session that no
    // search or invitation has put into mFound cannot be joined.
    const auto found =
        std::find_if(mFound.begin(), mFound.end(),
                     [&](const auto& entry) { return fSameKey(entry->descriptor.sessionId, session); });
    if (found == mFound.end())
    {
        return nimbral::EResult::Failed;
    }
    const Ekr::u64 lobby = (*found)->fLobbyId();
    if (lobby == 0)
    {
        // A session of the local network. The caller's address and key may be the entry's own,
        // which goes now: they are copied first.
        const nimbral::IpAddress address = target;
        const nimbral::sonvel::SessionKey key = session;
        nimbral::sonvel::PeerDescriptor host;
        // The host is copied for the same reason as the address and key: the erase destroys the
        // entry it lives in.
        host.AssignFrom((*found)->mHost);
        mFound.erase(found);
        // Prefers the address the host announced; one without a port is not usable, and the
        // caller's target is remembered in its place.
        mLastJoinedHost = host.address.Get().GetPort() != 0 ? host.address.Get() : address;
        return fJoinHost(relayer, host, address, key);
    }
    // Everything fOnLobbyEnter will need is copied before the entry is erased. The relayer is not
    // kept: when the lobby has been entered, the manager is asked for a new one.
    mRequest.mJoinHost.AssignFrom((*found)->mHost);
    mRequest.mJoinTarget = target;
    mRequest.mJoinKey = session;
    mRequest.mPlayerCount = playerCount;
    mRequest.mAttachmentFlags = attachmentFlags;
    mFound.erase(found);
    const Ekr::u64 call = Steam::fJoinLobby(lobby);
    mRequests.push_back("join " + std::to_string(lobby));
    // A call id of zero means no answer will come, so the request fails now and mJoining stays
    // unset.
    if (call == 0)
    {
        return nimbral::EResult::Failed;
    }
    mRequest.mPendingCall = call;
    mRequest.mJoining = true;
    return nimbral::EResult::OkAsync;
}

nimbral::EResult tSteamLobbyController::fJoinHost(nimbral::ResultRelayer& relayer,
                                                  const nimbral::sonvel::PeerDescriptor& host,
                                                  const nimbral::IpAddress& target,
                                                  const nimbral::sonvel::SessionKey& session) noexcept
{
    nimbral::sonvel::PeerDescriptor peer;
    peer.AssignFrom(host);
    // The port decides whether the host's address counts: with port 0 the whole address is
    // replaced by the target, not just the port.
    if (peer.address.Get().GetPort() == 0)
    {
        peer.address.Set(target);
    }
    // The players of this peer's home session come along; without one it comes alone.
    nimbral::S32 home = -1;
    if (nimbral::sonvel::GetHomeSessionRefId(home).GetCode() < nimbral::EResult::Ok)
    {
        home = -1;
    }
    // The relayer is armed before the request is posted, because the request carries its reference
    // id for the answer.
    relayer.Arm(this);
    return nimbral::sonvel::player::inEvent::PostRequestJoin(home, peer, session, 0, nullptr, false,
                                                             GetRefId(), relayer.GetRefId(), 0);
}

nimbral::EResult tSteamLobbyController::OnEvent(nimbral::Event& event) noexcept
{
    // The type is checked before the cast. The event goes on to the base class in either case, so
    // its own handling still takes place.
    if (nimbral::IsA<nimbral::sonvel::lan::outEvent::DiscoveredSession>(event))
    {
        fOnLanSessionDiscovered(static_cast<const nimbral::sonvel::lan::outEvent::DiscoveredSession&>(event));
    }
    return DefaultSessionController::OnEvent(event);
}

void tSteamLobbyController::fOnLanSessionDiscovered(
    const nimbral::sonvel::lan::outEvent::DiscoveredSession& event)
{
    // What a discovery reply says comes from whoever sent a datagram: a session is taken only
    // with a key of a session id's size and a host that names one machine and a port.
    const nimbral::IpAddress& host = event.hostPeerDescriptor.address.Get();
    // The address is kept in network order: its first byte is the most significant.
    const Ekr::u32 networkOrder = host.GetIPv4();
    Ekr::u8 bytes[4];
    std::memcpy(bytes, &networkOrder, sizeof(bytes));
    const Ekr::u32 ip =
        Ekr::u32(bytes[0]) << 24 | Ekr::u32(bytes[1]) << 16 | Ekr::u32(bytes[2]) << 8 | bytes[3];
    const bool oneMachine = ip != 0 && ip != 0xFFFFFFFFu && (ip >> 28) != 0xE && host.GetPort() != 0;
    if (event.sessionKey.IsEmpty() || event.sessionKey.Count() > cMaxSessionKeyBytes || !oneMachine)
    {
        Ekr::fLogRaw(
            Ekr::LOG_GROUP_NETWORK,
            "WARNING: a session the local network announced left out: its key or host does not read\n");
        return;
    }
    // Several replies may announce one session, and the first is kept. The limit is shared with
    // the lobbies, as both fill mFound.
    if (fFindFound(event.sessionKey) != nullptr || mFound.size() >= cMaxFoundLobbies)
    {
        return;
    }
    auto entry = std::make_unique<tLobbySessionEntry>();
    const nimbral::DataContainer* data = event.data.Get();
    // The announced data is optional and may be of another type; the entry then keeps its default
    // descriptor and is still joinable by key and host.
    if (data != nullptr && nimbral::IsA<nimbral::sonvel::SessionDescriptor>(*data))
    {
        entry->descriptor = static_cast<const nimbral::sonvel::SessionDescriptor&>(*data);
    }
    // Set after the descriptor is copied, so the key the event announced replaces whatever id that
    // descriptor carried.
    entry->descriptor.sessionId.Set(event.sessionKey.Data(), event.sessionKey.Count());
    entry->mHost.AssignFrom(event.hostPeerDescriptor);
    entry->mHasHostAddress = true;
    mFound.push_back(std::move(entry));
}

void tSteamLobbyController::fLeaveLobbyOf(nimbral::S32 sessionRefId)
{
    // The lobby is worked out from the session's own id, so a session whose id is not a lobby's
    // eight bytes leaves no lobby.
    const nimbral::SessionRecord* record = FindSession(sessionRefId);
    if (record == nullptr)
    {
        return;
    }
    const Ekr::u64 lobby = fLobbyOfBlock(record->descriptor.sessionId);
    if (lobby == 0)
    {
        return;
    }
    Steam::fLeaveLobby(lobby);
    // The session left may belong to another lobby than the current one; in that case
    // mCurrentLobby stays and keeps being published to.
    if (lobby == mCurrentLobby)
    {
        mCurrentLobby = 0;
    }
}

nimbral::EResult tSteamLobbyController::Leave(nimbral::ResultRelayer& relayer,
                                              nimbral::S32 sessionRefId) noexcept
{
    // Comes before the base class call because the lobby is looked up through the session's
    // record, which must still be there.
    fLeaveLobbyOf(sessionRefId);
    return DefaultSessionController::Leave(relayer, sessionRefId);
}

nimbral::EResult tSteamLobbyController::Secede(nimbral::ResultRelayer& relayer,
                                               nimbral::S32 sessionRefId) noexcept
{
    // As in Leave, the lobby goes first, while the session's record can still be found.
    fLeaveLobbyOf(sessionRefId);
    return DefaultSessionController::Secede(relayer, sessionRefId);
}

tLobbySessionEntry* tSteamLobbyController::fMakeLobbyEntry(Ekr::u64 lobby)
{
    if (lobby == 0)
    {
        return nullptr;
    }
    // Checked before anything is built, so the readings below work on text that has already passed
    // or is absent.
    if (const char* fault =
            fLobbyDataFault(lobby, mManager.fPackedClientVersion(), mManager.fPackedContentVersion()))
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: lobby %llu left out: its \"%s\" does not read\n",
                     static_cast<unsigned long long>(lobby), fault);
        return nullptr;
    }
    auto entry = std::make_unique<tLobbySessionEntry>();
    // Gives the entry its session id, from which the key for the duplicate check is made further
    // down.
    entry->fSetLobbyId(lobby);
    Ekr::u32 ip = 0;
    Ekr::u16 port = 0;
    Ekr::u64 server = 0;
    // A host that has not published an address yet still gets an entry; fOnLobbyEnter asks for the
    // address once more after joining.
    if (Steam::fGetLobbyGameServer(lobby, ip, port, server))
    {
        nimbral::IpAddress address;
        address.SetIPv4(ip);
        address.SetPort(port);
        entry->mHost.address.Set(address);
        entry->mHasHostAddress = true;
    }
    const std::string local = fLobbyText(lobby, cKeyLocalAddress);
    if (!local.empty())
    {
        entry->mHost.localAddress.Set(nimbral::IpAddress(local.c_str()));
    }
    std::vector<Ekr::u8> guid;
    // An absent GUID reads as false and leaves the host's GUID unset.
    if (fParseHex(fLobbyText(lobby, cKeyPeerGuid), guid))
    {
        entry->mHost.peerGuid.Set(guid.data(), static_cast<nimbral::U32>(guid.size()));
    }
    entry->mHost.punchGuid.Set(fLobbyText(lobby, cKeyPunchGuid).c_str());
    // A name beyond the descriptor's limit is refused by the descriptor and stays empty.
    entry->descriptor.name.Set(fLobbyText(lobby, cKeySessionName).c_str());
    entry->descriptor.meshFlag.Set(1);
    nimbral::sonvel::SessionKey key;
    key.Resize(entry->descriptor.sessionId.GetCount());
    std::memcpy(key.Data(), entry->descriptor.sessionId.GetData(), key.Count());
    // A lobby that is already listed gives back its earlier entry, and the new one is discarded.
    // This comes before the limit check, so a full list still finds the lobbies it holds.
    if (tLobbySessionEntry* known = fFindFound(key))
    {
        return known;
    }
    if (mFound.size() >= cMaxFoundLobbies)
    {
        return nullptr;
    }
    mFound.push_back(std::move(entry));
    // The vector holds owning pointers, so this address stays good when the vector grows.
    return mFound.back().get();
}

nimbral::sonvel::session::SessionInfo
tSteamLobbyController::fSummaryOf(const nimbral::sonvel::session::resultEvent::SessionAnswer& event) noexcept
{
    nimbral::sonvel::session::SessionInfo info = event.info;
    // An info with all bits set in its reference id names no session; it gets the id of the event
    // itself, so the manager always receives the one the answer belongs to.
    if (info.sessionRefId == 0xFFFFFFFFu)
    {
        info.SetSessionRefId(event.sessionRefId);
    }
    return info;
}

nimbral::EResult tSteamLobbyController::OnRegister(nimbral::IProductParamStartup* parameters) noexcept
{
    const nimbral::EResult registered = DefaultSessionController::OnRegister(parameters);
    // A failed registration returns before the discovery handler is set and before the manager
    // hears of a sign-in.
    if (registered.GetCode() < nimbral::EResult::Ok)
    {
        return registered;
    }
    if (mManager.fOnlineMode() == 0)
    {
        // Names this controller as the receiver of discovery events, in the one mode where
        // fRepeatLanDiscovery searches the local network.
        nimbral::sonvel::lan::inEvent::SetLanDiscoveryHandler(GetRefId(), GetRefId(), cSessionUnanswered);
    }
    mManager.fOnSignIn();
    return registered;
}

void tSteamLobbyController::OnPeerDiscovered(
    const nimbral::sonvel::session::outEvent::PeerDiscovered& event) noexcept
{
    DefaultSessionController::OnPeerDiscovered(event);
    mManager.fOnSearchProgress();
}

void tSteamLobbyController::OnPlayerUpdate(
    const nimbral::sonvel::session::outEvent::PlayerUpdate& event) noexcept
{
    DefaultSessionController::OnPlayerUpdate(event);
    mManager.fOnPlayerConnectivity();
}

void tSteamLobbyController::OnPeerGone(const nimbral::sonvel::session::outEvent::PeerGone& event) noexcept
{
    // The order matters: the base class updates its records, the manager takes the peer out, and
    // the level published last is the average the manager gives after that.
    DefaultSessionController::OnPeerGone(event);
    mManager.fOnPeerLeft(event.sessionRefId, event.peerId, tOZMNetwork::fLeaveKind(event.reasonId.GetText()));
    fUpdatePlayerLevel();
}

void tSteamLobbyController::OnHostElected(
    const nimbral::sonvel::session::outEvent::HostElected& event) noexcept
{
    DefaultSessionController::OnHostElected(event);
    // The base class has recorded the new host by now; the acknowledgement is sent without asking
    // the manager.
    AcknowledgeElectedHost(event.sessionRefId);
}

void tSteamLobbyController::OnCreateSucceeded(
    const nimbral::sonvel::session::resultEvent::Create& event) noexcept
{
    DefaultSessionController::OnCreateSucceeded(event);
    mManager.fOnSessionCreated(fSummaryOf(event));
}

void tSteamLobbyController::OnCreateFailed(const nimbral::sonvel::session::resultEvent::Create&) noexcept
{
    // Unlike the success case, a failure goes to the manager alone and not to the base class.
    mManager.fOnSessionCreateFailed();
}

void tSteamLobbyController::OnJoinSucceeded(
    const nimbral::sonvel::session::resultEvent::RequestJoin& event) noexcept
{
    DefaultSessionController::OnJoinSucceeded(event);
    mManager.fOnSessionJoined(fSummaryOf(event));
}

void tSteamLobbyController::OnJoinFailed(
    const nimbral::sonvel::session::resultEvent::RequestJoin& event) noexcept
{
    // The library's reason text is passed on; the failures found in fOnLobbyEnter report without
    // one.
    mManager.fOnSessionJoinFailed(event.reason.CStr());
}

void tSteamLobbyController::OnLeave(const nimbral::sonvel::session::outEvent::Leave& event) noexcept
{
    DefaultSessionController::OnLeave(event);
    // The reason is turned into the manager's kind of leaving, the same way as for a single peer
    // in OnPeerGone.
    mManager.fOnSessionLost(event.sessionRefId, tOZMNetwork::fLeaveKind(event.reasonId.GetText()));
}

void tSteamLobbyController::fHideLobby()
{
    if (mCurrentLobby == 0)
    {
        return;
    }
    // An invisible lobby still exists and keeps its members; it just no longer shows up for
    // friends. fOpenLobby makes it visible to them again.
    Steam::fSetLobbyType(mCurrentLobby, Steam::cLobbyInvisible);
    fUpdatePlayerLevel();
}

void tSteamLobbyController::fOpenLobby()
{
    if (mCurrentLobby != 0)
    {
        Steam::fSetLobbyType(mCurrentLobby, Steam::cLobbyFriendsOnly);
    }
}

void tSteamLobbyController::fSetOnlineRanked(bool ranked)
{
    // Ranked play hides the lobby. Turning it off changes no type here; fOpenLobby does that. The
    // level is published either way.
    if (ranked && mCurrentLobby != 0)
    {
        Steam::fSetLobbyType(mCurrentLobby, Steam::cLobbyInvisible);
    }
    fUpdatePlayerLevel();
}

void tSteamLobbyController::fUpdatePlayerLevel()
{
    // Does nothing without a current lobby, so callers may call it at any time. The value is what
    // the near-value filter in DiscoverSessions compares against.
    if (mCurrentLobby != 0)
    {
        Steam::fSetLobbyData(mCurrentLobby, cKeyPlayerLevel,
                             std::to_string(mManager.fAverageHeroLevel()).c_str());
    }
}

bool tSteamLobbyController::fInviteFriends()
{
    // The overlay's dialog invites into a given lobby, so without one nothing opens and the caller
    // learns it from the result.
    if (mCurrentLobby == 0)
    {
        return false;
    }
    Platform::Steam::fActivateGameOverlayInviteDialog(mCurrentLobby);
    return true;
}

void tSteamLobbyController::fRequestLobby(Ekr::u64 lobby) noexcept
{
    // The id is noted before the data is asked for; fOnLobbyDataUpdate starts the join when it
    // finds the id set.
    mRequestedLobby = lobby;
    Platform::Steam::fRequestLobbyData(lobby);
}

void tSteamLobbyController::fOnLobbyMatchList(const Platform::Steam::tLobbyMatchList& notice)
{
    // Frees the slot first, so that the manager may start another search from within
    // fOnSearchResults.
    mRequest.mPendingCall = 0;
    // The count is Steam's; the list ends at the first index Steam has no lobby for.
    const Ekr::u32 count = std::min<Ekr::u32>(notice.mLobbiesMatching, cMaxFoundLobbies);
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        const Ekr::u64 lobby = Steam::fGetLobbyByIndex(static_cast<std::int32_t>(i));
        if (lobby == 0)
        {
            break;
        }
        // The lobby this machine is in (its own party's among them) is no session to join; a
        // search for the game at an address takes no other.
        if (lobby != mCurrentLobby && mManager.fJoinAddress().empty())
        {
            // The result is not needed: an accepted lobby is already in mFound, and a refused one
            // has been logged or did not fit.
            fMakeLobbyEntry(lobby);
        }
    }
    mManager.fOnSearchResults();
}

void tSteamLobbyController::fOnLobbyCreated(const Platform::Steam::tLobbyCreated& notice)
{
    // Result 1 is Steam's code for success. The lobby id is tested as well, since zero would read
    // as no lobby everywhere else.
    if (notice.mResult != 1 || notice.mLobby == 0)
    {
        mManager.fOnSessionCreateFailed();
        return;
    }
    const Ekr::u64 lobby = notice.mLobby;
    // Set before the data is written, because fUpdatePlayerLevel at the end publishes to the
    // current lobby.
    mCurrentLobby = lobby;
    Steam::fSetLobbyData(lobby, cKeyClientVersion, std::to_string(mManager.fPackedClientVersion()).c_str());
    Steam::fSetLobbyData(lobby, cKeyContentVersion, std::to_string(mManager.fPackedContentVersion()).c_str());
    // The created session: the lobby's id as both ids, the create call's name and values.
    mOwnEntry.fSetLobbyId(lobby);
    nimbral::sonvel::SessionDescriptor& descriptor = mOwnEntry.descriptor;
    descriptor.name.Set(mRequest.mCreateDescriptor.name.Get().CStr());
    // Every peer learns every peer, and the session answers LAN discovery (unless the manager
    // makes it only to search from, see tOZMNetwork::fAnswerLanSearches); then the call's two
    // flags and its last number in the descriptor's order (the manager's: no host-candidate limit).
    descriptor.meshFlag.Set(1);
    descriptor.lanDiscoverable.Set(mManager.fAnswersLanSearches());
    descriptor.joinable.Set(mRequest.mOpen);
    descriptor.migrateOnKick.Set(mRequest.mJoinable);
    descriptor.maxHostCandidates.Set(mRequest.mExtra);
    // A game hosted at a known address is known by it instead: a machine told the address
    // joins it without a search.
    if (mManager.fSessionKnownByAddress())
    {
        const std::vector<Ekr::u8> key =
            tOZMNetwork::fAddressSessionKey(mManager.fBindAddress(), mManager.fLocalPort());
        if (!key.empty())
        {
            descriptor.sessionId.Set(key.data(), static_cast<nimbral::U32>(key.size()));
        }
    }
    // The finished descriptor replaces the one from CreateSession, since fOnLobbyEnter starts the
    // library's session from mRequest.
    mRequest.mCreateDescriptor = descriptor;
    // The library makes the session under the lobby's id.
    mRequest.mCreateKey.Clear();
    // Reads the id after it may have been replaced by the address key, so the library's key and
    // the descriptor's id agree.
    const nimbral::ByteVectorMember& id = descriptor.sessionId;
    for (nimbral::U32 i = 0; i < id.GetCount(); ++i)
    {
        mRequest.mCreateKey.PushBack(id.GetData()[i]);
    }
    Steam::fSetLobbyData(lobby, cKeySessionName, descriptor.name.Get().CStr());
    // The local user's game type and mode, as far as the user has them.
    if (const Ekr::tUser* user = mUserSource != nullptr ? mUserSource->fUser() : nullptr)
    {
        Ekr::u32 value = 0;
        // The value is written only if the user has that context, so a missing one leaves its key
        // out of the lobby.
        if (user->fGetContext(cContextGameType, value))
        {
            Steam::fSetLobbyData(lobby, "gameType", std::to_string(value).c_str());
        }
        if (user->fGetContext(cContextGameMode, value))
        {
            Steam::fSetLobbyData(lobby, "gameMode", std::to_string(value).c_str());
        }
    }
    // Remembers the lobby if the local peer had no address yet; fPublishPendingPeer then tries
    // again. Zero means nothing is left to do.
    mPeerToPublish = fPublishLocalPeer(lobby) ? 0 : lobby;
    fUpdatePlayerLevel();
}

bool tSteamLobbyController::fPublishLocalPeer(Ekr::u64 lobby)
{
    // The library's local peer: its traversal id, its GUID and where it is reached.
    nimbral::sonvel::PeerDescriptor local;
    const bool known = nimbral::sonvel::GetLocalPeerDescriptor(local).GetCode() >= nimbral::EResult::Ok;
    if (known && !local.punchGuid.Get().IsEmpty())
    {
        Steam::fSetLobbyData(lobby, cKeyPunchGuid, local.punchGuid.Get().CStr());
    }
    Steam::fSetLobbyData(lobby, cKeyPeerGuid, mManager.fLocalPeerGuid().c_str());
    nimbral::IpAddress address;
    if (known)
    {
        // The address inside the local network comes first; the peer's other address is used when
        // that one is not known.
        address = local.localAddress.Get().GetIPv4() != 0 ? local.localAddress.Get() : local.address.Get();
        Steam::fSetLobbyData(lobby, cKeyLocalAddress, address.ToString().CStr());
    }
    // Takes the address's own port, then the one the session was started with, then 0. With no
    // port in the address and a startup port of 7000, the lobby names 7000.
    const nimbral::U16 port = address.GetPort() != 0 ? address.GetPort()
                              : mManager.fSessionParameters() != nullptr
                                  ? mManager.fSessionParameters()->localPort
                                  : 0;
    Steam::fSetLobbyGameServer(lobby, address.GetIPv4(), port, Steam::fCurrentUser());
    // The return value tells whether a joining machine has an address to go to; on false the
    // caller is expected to publish again later.
    return address.GetIPv4() != 0;
}

void tSteamLobbyController::fPublishPendingPeer()
{
    // The library tells its main half where its socket is bound only once its network thread has
    // started, which a loaded machine may let come after the lobby: until then the lobby names
    // no address to join at, and each frame tries again.
    if (mPeerToPublish != 0 && (mPeerToPublish != mCurrentLobby || fPublishLocalPeer(mPeerToPublish)))
    {
        mPeerToPublish = 0;
    }
}

void tSteamLobbyController::fOnLobbyEnter(const Platform::Steam::tLobbyEnter& notice)
{
    mRequest.mPendingCall = 0;
    // Entering serves both kinds of request, and the flag set with the Steam call tells which. It
    // is cleared before going on, so a later notice does not start the same session twice. With
    // neither flag set, nothing is started.
    if (mRequest.mJoining)
    {
        mRequest.mJoining = false;
        // A lobby found before its host knew its own address: the address it names now.
        Ekr::u32 ip = 0;
        Ekr::u16 port = 0;
        Ekr::u64 server = 0;
        if (mRequest.mJoinHost.address.Get().GetIPv4() == 0 &&
            Steam::fGetLobbyGameServer(notice.mLobby, ip, port, server) && ip != 0)
        {
            nimbral::IpAddress address;
            address.SetIPv4(ip);
            address.SetPort(port);
            mRequest.mJoinHost.address.Set(address);
            // The target is replaced only when it has no address either, so one the caller gave is
            // kept.
            if (mRequest.mJoinTarget.GetIPv4() == 0)
            {
                mRequest.mJoinTarget = address;
            }
        }
        // Response 1 means Steam let this machine in. Otherwise no relayer is requested, and the
        // null takes the same refusal path as a manager that cannot track the request.
        nimbral::ResultRelayer* relayer =
            notice.mResponse == 1 ? mManager.fTrackRequest("JoinSession", mManager.fLongTimeoutMs())
                                  : nullptr;
        if (relayer == nullptr ||
            fJoinHost(*relayer, mRequest.mJoinHost, mRequest.mJoinTarget, mRequest.mJoinKey).GetCode() <
                nimbral::EResult::Ok)
        {
            mRequests.push_back("join refused");
            mManager.fOnSessionJoinFailed();
            return;
        }
        mRequests.push_back("join continued");
    }
    else if (mRequest.mCreating)
    {
        mRequest.mCreating = false;
        nimbral::ResultRelayer* relayer =
            notice.mResponse == 1 ? mManager.fTrackRequest("CreateSession", mManager.fLongTimeoutMs())
                                  : nullptr;
        // Calls the base class by name, since this class's own CreateSession would ask Steam for
        // another lobby. The condition's order matters: the relayer is dereferenced only after the
        // null test.
        if (relayer == nullptr ||
            DefaultSessionController::CreateSession(
                *relayer, mRequest.mCreateDescriptor, mRequest.mCreateKey, mRequest.mMaxPlayers,
                mRequest.mHostId, mRequest.mCreateDescriptor.lanDiscoverable.Get(),
                mRequest.mCreateDescriptor.joinable.Get(), mRequest.mExtra)
                    .GetCode() < nimbral::EResult::Ok)
        {
            mRequests.push_back("create refused");
            mManager.fOnSessionCreateFailed();
            return;
        }
        mRequests.push_back("create continued");
    }
}

void tSteamLobbyController::fOnLobbyChatUpdate(const Platform::Steam::tLobbyChatUpdate&) {}

void tSteamLobbyController::fOnLobbyGameCreated(const Platform::Steam::tLobbyGameCreated&)
{
    static_cast<void>(Platform::Steam::fCurrentUser());
}

void tSteamLobbyController::fOnGameLobbyJoinRequested(const Platform::Steam::tGameLobbyJoinRequested& notice)
{
    // Nothing is joined here. The lobby's version, address and keys have to arrive first, and the
    // join starts from fOnLobbyDataUpdate.
    fSetInvitedLobby(notice);
    Platform::Steam::fRequestLobbyData(notice.mLobby);
}

void tSteamLobbyController::fOnLobbyDataUpdate(const Platform::Steam::tLobbyDataUpdate&)
{
    // Whatever lobby the notice names: the data of the lobby waited for may have arrived.
    if (mInvitationLobby != 0 && mManager.fState() != tOZMNetwork::cStateInGame)
    {
        // The manager's invitation join, which joins the lobby through this controller.
        mManager.fLeaveSessions();
        mManager.fJoinInvitedPartyWith(mInvitationLobby);
    }
    fJoinRequestedLobby();
}

void tSteamLobbyController::fJoinRequestedLobby()
{
    if (mRequestedLobby != 0)
    {
        // Passes the member itself, which fJoinLobby sets to zero; further data notices then find
        // nothing to join.
        fJoinLobby(mRequestedLobby, "join requested ");
    }
}

void tSteamLobbyController::fJoinInvitedLobby()
{
    if (mInvitationLobby != 0)
    {
        // The same join for the invitation's lobby, with its own word in the list of requests.
        fJoinLobby(mInvitationLobby, "join invitation ");
    }
}

void tSteamLobbyController::fJoinLobby(Ekr::u64& lobby, const char* what)
{
    // Recorded before the id is cleared, for example "join requested 258".
    mRequests.push_back(what + std::to_string(lobby));
    const Ekr::u64 target = lobby;
    // Cleared through the reference before anything can fail, so each request gets one attempt,
    // even when the lobby's data turns out not to fit.
    lobby = 0;
    // Puts the lobby into mFound, or finds it there, because JoinSession accepts only sessions
    // from that list. A null entry also keeps the manager from tracking a request that would never
    // start.
    tLobbySessionEntry* entry = fMakeLobbyEntry(target);
    nimbral::ResultRelayer* relayer =
        entry != nullptr ? mManager.fTrackRequest("JoinSession", mManager.fLongTimeoutMs()) : nullptr;
    if (relayer == nullptr)
    {
        return;
    }
    const nimbral::ByteVectorMember& id = entry->descriptor.sessionId;
    // The key is a copy, but the address below is a reference into the entry. JoinSession erases
    // that entry after copying what it needs, so the entry must not be used after the call.
    nimbral::sonvel::SessionKey key;
    for (nimbral::U32 i = 0; i < id.GetCount(); ++i)
    {
        key.PushBack(id.GetData()[i]);
    }
    JoinSession(*relayer, entry->mHost.address.Get(), key, 1, 0);
}
} // namespace Gav
