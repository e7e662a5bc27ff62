#pragma once

// A queued job that asks the player for a short text and has the web backend verify it. The
// text is entered in Steam's gamepad text input when Steam can show it (Big Picture), else in
// the game's own text input dialog, which the application provides through
// `tTextInputHost`. The entered text goes to "GET" "/v1/game/verifystrings?strings=<text>"
// (percent-encoded byte by byte, so no byte of the player's text can change the query); the
// job succeeds (200) only when the backend declares every string valid, fails with 500
// otherwise, and ends with 204 without a request when the player cancels. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/webbackend/client/tClient.hpp"
#include "game/webbackend/request/tRequest.hpp"
#include "game/webbackend/request/tRequestBase.hpp"
#include "platform/steam/SteamCallbacks.hpp"
#include "platform/steam/SteamUtils.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Ekr
{
class tUser;
}

namespace Gav::Client
{
class tTextInput;

// The game's own text input dialog. The host feeds the typed characters to
// `tTextInput::fOnCharacter` and reports the closing with `tTextInput::fOnDialogClosed`.
class tTextInputHost
{
public:
    virtual ~tTextInputHost() = default;
    // Opens the dialog for the user with the prompt; false when it cannot.
    virtual bool fOpenTextDialog(Ekr::tUser* user, const std::u16string& prompt, tTextInput& input) = 0;
    virtual void fSetDialogText(tTextInput& input, const std::u16string& text) = 0;
    // The input no longer listens (its job was released while the dialog was open).
    virtual void fForgetInput(tTextInput& input) = 0;
};
// The application's dialog; null: only Steam's input can be shown.
void fSetTextInputHost(tTextInputHost* host) noexcept;

// "strings=" and the text's bytes, letters, digits and "-_.~" as they are, every other byte
// as "%" and two upper-case hex digits.
std::string fVerifyStringsQuery(std::string_view text);

// One entry per object of a verification reply (an array of objects): 1 when its "isValid"
// is true, else 0. Empty for any other reply.
std::vector<Ekr::u32> fReadVerifyResults(std::string_view body);

class tTextInput : public tRequestBase
{
public:
    static const tRequestClass cClass;

    // Input status values.
    static constexpr Ekr::s32 cInputNone = 0;
    static constexpr Ekr::s32 cInputSubmitted = 200;
    static constexpr Ekr::s32 cInputCancelled = 204;

    // The job, not queued; null for a maximum length of 0.
    static Ekr::tRefCounterPtr<tTextInput> fCreate(Ekr::u32 maxLength, const std::u16string& prompt);
    ~tTextInput() override;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    // 0 none, 200 verified, 204 cancelled, 500 failed.
    Ekr::s32 fHttpStatus() const override { return mStatus; }
    ePoll fPoll() override;
    void fReleaseTransfer() override;
    bool fSend(tClientContext& context) override;

    // The entered text.
    std::u16string fText() const { return mText; }
    bool fAnyInvalid() const noexcept;
    const std::vector<Ekr::u32>& fResults() const noexcept { return mResults; }
    Ekr::s32 fInputStatus() const noexcept { return mInputStatus; }
    bool fInputActive() const noexcept { return mInputActive; }
    bool fSteamInputShown() const noexcept { return mSteamInputShown; }

    // The game's dialog: a typed character (8 is backspace), and the dialog closing.
    void fOnCharacter(char16_t c);
    void fOnDialogClosed(bool accepted);

private:
    tTextInput(Ekr::u32 maxLength, const std::u16string& prompt);
    void fOnSteamInputDismissed(const Platform::Steam::tGamepadTextInputDismissed& notice);
    bool fMakeVerifyRequest(tClientContext& context);
    ePoll fEnd(Ekr::s32 status, ePoll result);

    std::u16string mPrompt;
    Ekr::s32 mStatus = 0;
    Ekr::s32 mInputStatus = cInputNone;
    Ekr::u32 mMaxLength = 0;
    bool mSteamInputShown = false;
    bool mInputActive = false;
    tHttpRequestPtr mVerify;
    std::vector<Ekr::u32> mResults;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    std::u16string mText;
    bool mDialogOpen = false;
    Platform::Steam::tCallback<Platform::Steam::tGamepadTextInputDismissed, tTextInput> mSteamDismissed;
};
using tTextInputPtr = Ekr::tRefCounterPtr<tTextInput>;

// A new text input queued on queue 0 of the client; null for a maximum length of 0 or no
// client.
tTextInputPtr fRequestTextInput(tClient* client, Ekr::u32 maxLength, const std::u16string& prompt);
} // namespace Gav::Client
