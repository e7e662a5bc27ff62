#pragma once

// The Steam client's utilities interface as the game uses it: the gamepad text input that the
// client shows in Big Picture, and the text the player entered there. The dismissed input
// comes back as notice 714 (SteamCallbacks.hpp). The stand-in shows the input only while a
// test says Big Picture is on, and the test plays the player.

#include <cstdint>
#include <string>

namespace Platform::Steam
{
struct tGamepadTextInputDismissed
{
    static constexpr std::int32_t cCallbackId = 714;
    // Non-zero when the player submitted the text, zero when the input was cancelled.
    std::uint8_t mSubmitted = 0;
    std::uint8_t mPadding[3] = {};
    std::uint32_t mSubmittedTextLength = 0;
};
static_assert(sizeof(tGamepadTextInputDismissed) == 8);

// Opens the gamepad text input (input mode 0 normal, 1 password; line mode 0 single line);
// false when the client cannot show it (not started, or not in Big Picture).
bool fShowGamepadTextInput(std::int32_t inputMode, std::int32_t lineMode, const char* description,
                           std::uint32_t maxCharacters, const char* existingText) noexcept;
// The length in bytes of the text entered last, without a terminator.
std::uint32_t fGetEnteredGamepadTextLength() noexcept;
// Copies the text entered last with its terminator; false when it does not fit or there is
// none.
bool fGetEnteredGamepadTextInput(char* text, std::uint32_t capacity) noexcept;

namespace Test
{
void fSetBigPicture(bool on);
// The description and maximum of the input opened last; empty and 0 before one.
std::string fGamepadTextDescription();
std::uint32_t fGamepadTextMaxCharacters();
// Closes the open input as the player would: the text (bytes as given) becomes the entered
// text when submitted, and notice 714 is posted. False when no input is open.
bool fDismissGamepadTextInput(bool submitted, const std::string& text);
// Makes the entered text unreadable, as when the client fails to hand it over.
void fFailEnteredText(bool fail);
void fResetUtils();
} // namespace Test
} // namespace Platform::Steam
