/*
 * Runs a text input job in two phases. The first fSend opens Steam's input or, failing that, the
 * host's dialog, and their callbacks store the text and an input status. After a submission fPoll
 * reports idle, so that the next fSend starts the verification request, which fPoll then follows
 * to its end. A cancelled input ends from fPoll without that second phase. The inputs share one
 * host pointer, which has to stay valid while it is set.
 */
#include "game/webbackend/client/tTextInput.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/user/tUser.hpp"
#include "game/webbackend/request/WebJson.hpp"

#include <algorithm>
#include <memory>

namespace Gav::Client
{
namespace
{
// Not owned, and null when no dialog is available, so it is tested before each call.
tTextInputHost* gHost = nullptr;

// What the game's own dialog accepts.
constexpr std::u16string_view cAccepted =
    u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789()[]_- ";

// The dev menu's test of the input: the newest client asks for a text and forgets it.
void fRequestTestInput(void*, Ekr::tDevVarCallbackArgs&)
{
    // The returned pointer is dropped at once; the client's queue keeps the job alive.
    fRequestTextInput(tClient::fFirst(), 128, u"InputText!!");
}
Ekr::tDevVarCallback gRequestInput("Input_Text_Request", "RequestInput", {nullptr, &fRequestTestInput});

std::string fNarrowed(const std::u16string& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const char16_t c : text)
    {
        // Keeps the low byte, so U+00E9 becomes the single byte E9, the reverse of the widening in
        // fOnSteamInputDismissed.
        narrow += static_cast<char>(c & 0xFF);
    }
    return narrow;
}
} // namespace

void fSetTextInputHost(tTextInputHost* host) noexcept
{
    gHost = host;
}

std::string fVerifyStringsQuery(std::string_view text)
{
    static const char cHex[] = "0123456789ABCDEF";
    std::string query = "strings=";
    for (const char c : text)
    {
        // A plain char may be negative and would then give a negative index into cHex. As
        // unsigned, byte E9 splits into 14 and 9 and is written "%E9"; a space becomes "%20".
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (plain)
        {
            query += c;
        }
        else
        {
            query += '%';
            query += cHex[byte >> 4];
            query += cHex[byte & 15];
        }
    }
    return query;
}

std::vector<Ekr::u32> fReadVerifyResults(std::string_view body)
{
    std::vector<Ekr::u32> results;
    Ekr::tJsonArray replies;
    if (fReadJsonObjectArray(body, replies))
    {
        for (const Ekr::tJsonValuePtr& reply : replies)
        {
            // The dereference relies on fReadJsonObjectArray having accepted objects alone. A
            // missing "isValid" counts as invalid, so [{"valid": true}] gives {0}.
            const std::optional<bool> valid = fJsonBool(*reply.fGet<Ekr::tJsonObject>(), "isValid");
            results.push_back(valid.value_or(false) ? 1u : 0u);
        }
    }
    return results;
}

const tRequestClass tTextInput::cClass = {"Client::tTextInput"};

tTextInputPtr tTextInput::fCreate(Ekr::u32 maxLength, const std::u16string& prompt)
{
    return maxLength == 0 ? tTextInputPtr() : tTextInputPtr(new tTextInput(maxLength, prompt));
}

tTextInput::tTextInput(Ekr::u32 maxLength, const std::u16string& prompt) : mPrompt(prompt), mMaxLength(maxLength)
{
}

tTextInput::~tTextInput()
{
    mSteamDismissed.fUnregister();
    // mDialogOpen survives fReleaseTransfer, so a host whose dialog is still open learns here that
    // its reference to this input ends.
    if (mDialogOpen && gHost != nullptr)
    {
        gHost->fForgetInput(*this);
    }
}

tRequestBase* tTextInput::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

bool tTextInput::fAnyInvalid() const noexcept
{
    // An empty list gives false as well, which is why fPoll tests for emptiness separately.
    return std::find(mResults.begin(), mResults.end(), 0u) != mResults.end();
}

bool tTextInput::fMakeVerifyRequest(tClientContext& context)
{
    if (!context.mConnection)
    {
        return false;
    }
    const std::string path = "/v1/game/verifystrings?" + fVerifyStringsQuery(fNarrowed(mText));
    // mVerify stays set when the send fails, so a later fSend retries this request instead of
    // building another.
    mVerify = tRequest::fCreate(tRequestDesc(context.mConnection, "GET", path.c_str()));
    return mVerify && mVerify->fTrySend(context);
}

bool tTextInput::fSend(tClientContext& context)
{
    mUser = context.mUser;
    if (mVerify)
    {
        // A retry of the verification.
        return mVerify->fTrySend(context);
    }
    // Tested after mVerify, because the input status stays set during verification. A status here
    // means the player has finished, so no second dialog may open.
    if (mInputStatus != cInputNone)
    {
        return fMakeVerifyRequest(context);
    }
    const std::string description = fNarrowed(mPrompt);
    if (Platform::Steam::fShowGamepadTextInput(0, 0, description.c_str(), mMaxLength, ""))
    {
        mSteamDismissed.fRegister(this, &tTextInput::fOnSteamInputDismissed);
        mSteamInputShown = true;
        mInputActive = true;
        return true;
    }
    if (gHost != nullptr && gHost->fOpenTextDialog(mUser.fGetRawPtr(), mPrompt, *this))
    {
        mDialogOpen = true;
        mInputActive = true;
        return true;
    }
    return false;
}

void tTextInput::fOnCharacter(char16_t c)
{
    if (!mDialogOpen)
    {
        return;
    }
    // The copy shows whether the key had an effect: a rejected character, a full text or a
    // backspace on an empty text causes no call to the host.
    const std::u16string before = mText;
    if (c == 8)
    {
        if (!mText.empty())
        {
            mText.pop_back();
        }
    }
    else if (mText.size() < mMaxLength && cAccepted.find(c) != std::u16string_view::npos)
    {
        mText += c;
    }
    if (mInputActive && mText != before && gHost != nullptr)
    {
        gHost->fSetDialogText(*this, mText);
    }
}

// Just records the outcome for the next fPoll. Clearing mDialogOpen also keeps the destructor from
// calling fForgetInput for a dialog that is already closed.
void tTextInput::fOnDialogClosed(bool accepted)
{
    mInputActive = false;
    mInputStatus = accepted ? cInputSubmitted : cInputCancelled;
    mDialogOpen = false;
}

void tTextInput::fOnSteamInputDismissed(const Platform::Steam::tGamepadTextInputDismissed& notice)
{
    if (notice.mSubmitted == 0)
    {
        mInputStatus = cInputCancelled;
    }
    else
    {
        const Ekr::u32 length = Platform::Steam::fGetEnteredGamepadTextLength();
        // Bounded by what the input allows: the player's text is short.
        if (length <= 0xFFFF)
        {
            // One byte more than the text for the terminator; the trailing parentheses zero the
            // buffer, so the loop below also stops correctly at a shorter text.
            std::unique_ptr<char[]> buffer(new char[length + 1]());
            if (Platform::Steam::fGetEnteredGamepadTextInput(buffer.get(), length + 1))
            {
                mText.clear();
                for (Ekr::u32 i = 0; i < length && buffer[i] != '\0'; ++i)
                {
                    // Going through unsigned char turns byte E9 into U+00E9; a signed char would
                    // be extended to U+FFE9.
                    mText += static_cast<char16_t>(static_cast<unsigned char>(buffer[i]));
                }
            }
        }
        mInputStatus = cInputSubmitted;
    }
    mInputActive = false;
    mSteamDismissed.fUnregister();
}

ePoll tTextInput::fEnd(Ekr::s32 status, ePoll result)
{
    // Set before fFinish, so that a completion listener reading fHttpStatus gets the final value.
    mStatus = status;
    fFinish(true);
    return result;
}

ePoll tTextInput::fPoll()
{
    if (mVerify)
    {
        const ePoll poll = mVerify->fPoll();
        if (poll == cPollDone)
        {
            mResults = fReadVerifyResults(mVerify->fResponseBody().fView());
            // No results means failure too: the reply "[]", or one that is not an array of
            // objects, ends with 500.
            return !mResults.empty() && !fAnyInvalid() ? fEnd(200, cPollDone) : fEnd(500, cPollFailed);
        }
        return poll == cPollFailed ? fEnd(500, cPollFailed) : poll;
    }
    switch (mInputStatus)
    {
        case cInputNone:
            return mInputActive ? cPollRunning : cPollIdle;
        case cInputSubmitted:
            // Idle rather than done: the text is in, and the job has to be sent once more for its
            // verification.
            return cPollIdle;
        case cInputCancelled:
            return fEnd(204, cPollDone);
        default:
            return fEnd(500, cPollFailed);
    }
}

// Puts the job back to its unsent state, but leaves mText and mResults for the caller to read and
// mDialogOpen for the destructor.
void tTextInput::fReleaseTransfer()
{
    mUser.fRelease();
    mVerify.fRelease();
    mStatus = 0;
    mInputStatus = cInputNone;
    mInputActive = false;
    mSteamInputShown = false;
    mSteamDismissed.fUnregister();
}

tTextInputPtr fRequestTextInput(tClient* client, Ekr::u32 maxLength, const std::u16string& prompt)
{
    tTextInputPtr input = tTextInput::fCreate(maxLength, prompt);
    if (!input || client == nullptr || !client->fQueueRequest(input.fGetRawPtr(), 0))
    {
        return {};
    }
    return input;
}
} // namespace Gav::Client
