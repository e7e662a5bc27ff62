#pragma once

// The sound engine's bank files and the WAV media inside them.
//
// A bank is little-endian throughout:
//   header   "SBNK", u32 version (2; 1 is still read), u32 bank id, u32 media count,
//            u32 event count, u32 parameter count                        (24 bytes)
//   media    per medium: u32 id, u32 offset from the file start, u32 size (12 bytes each)
//   events   per event: u32 id, u32 action count, then per action: u32 kind (1 play, 2 stop),
//            u32 medium id, u32 bus id, u32 flags (bit 0: loop), f32 attenuation radius
//            (version 2 only)                                  (8 + 20 per action; 16 in 1)
//   params   per game parameter: u32 parameter id, u32 bus id             (8 bytes each)
//   data     the media's bytes, each a WAV file of 16-bit PCM at 48 kHz, mono or stereo.
// A game parameter sets its bus's gain to value / 100, clamped to 0..1. A stop action ends
// the voices of its medium on the posting object. A play action with an attenuation radius
// (metres, above 0) is placed: heard from where its object is, falling to silence at the
// radius (SoundEngine.hpp says how); with 0 it plays as it is, wherever its object is (music,
// the menus', the HUD's).
//
// Bank files come from outside: the reader checks every count against the bytes left, every
// medium's range against the file and refuses unknown action kinds and radii that are not a
// finite number of 0 or more.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Sound
{
constexpr std::uint32_t cBankVersion = 2;
constexpr std::uint32_t cActionPlay = 1;
constexpr std::uint32_t cActionStop = 2;
constexpr std::uint32_t cActionLoop = 1;

struct tBankAction
{
    std::uint32_t mKind = cActionPlay;
    std::uint32_t mMediaId = 0;
    std::uint32_t mBusId = 0;
    std::uint32_t mFlags = 0;
    // Metres at which a placed sound falls silent; 0 for a sound without a place.
    float mRadius = 0.0f;
};
struct tBankEvent
{
    std::uint32_t mId = 0;
    std::vector<tBankAction> mActions;
};
struct tBankMedium
{
    std::uint32_t mId = 0;
    // The WAV file's bytes.
    std::vector<std::uint8_t> mBytes;
};
struct tBankParameter
{
    std::uint32_t mParameterId = 0;
    std::uint32_t mBusId = 0;
};
struct tBankFile
{
    std::uint32_t mBankId = 0;
    std::vector<tBankMedium> mMedia;
    std::vector<tBankEvent> mEvents;
    std::vector<tBankParameter> mParameters;
};

// False with a reason when the bytes are not a whole, consistent bank.
bool fReadBankFile(const std::uint8_t* data, std::size_t size, tBankFile& bank, std::string& error);
std::vector<std::uint8_t> fWriteBankFile(const tBankFile& bank);

// Decodes a WAV file of 16-bit PCM at 48 kHz into interleaved stereo (mono is doubled).
bool fDecodeWav(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& stereo,
                std::string& error);
// A WAV file of 16-bit PCM at 48 kHz holding the samples (`channels` 1 or 2, interleaved).
std::vector<std::uint8_t> fEncodeWav(const std::vector<std::int16_t>& samples, std::uint32_t channels);
} // namespace Platform::Sound
