#include "platform/sound/SoundBankFile.hpp"

#include <bit>
#include <cmath>
#include <cstring>

namespace Platform::Sound
{
namespace
{
constexpr std::uint32_t cHeaderSize = 24;
constexpr std::uint32_t cMediumEntrySize = 12;
constexpr std::uint32_t cEventEntrySize = 8;
// An action's entry: 16 bytes in the first version, 20 with the attenuation radius.
constexpr std::uint32_t cFirstVersion = 1;
constexpr std::uint32_t cFirstActionEntrySize = 16;
constexpr std::uint32_t cActionEntrySize = 20;
constexpr std::uint32_t cParameterEntrySize = 8;

// Reads little-endian words from a byte range, failing once past its end.
class tReader
{
public:
    tReader(const std::uint8_t* data, std::size_t size) noexcept : mData(data), mSize(size) {}
    bool fU32(std::uint32_t& value) noexcept
    {
        if (mSize - mAt < 4)
        {
            return false;
        }
        value = std::uint32_t(mData[mAt]) | std::uint32_t(mData[mAt + 1]) << 8 |
                std::uint32_t(mData[mAt + 2]) << 16 | std::uint32_t(mData[mAt + 3]) << 24;
        mAt += 4;
        return true;
    }
    bool fU16(std::uint16_t& value) noexcept
    {
        if (mSize - mAt < 2)
        {
            return false;
        }
        value = std::uint16_t(mData[mAt] | mData[mAt + 1] << 8);
        mAt += 2;
        return true;
    }
    std::size_t fLeft() const noexcept { return mSize - mAt; }
    std::size_t fAt() const noexcept { return mAt; }
    bool fSkip(std::size_t bytes) noexcept
    {
        if (fLeft() < bytes)
        {
            return false;
        }
        mAt += bytes;
        return true;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
};

void fPut32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(std::uint8_t(value >> shift));
    }
}
void fPut16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
} // namespace

bool fReadBankFile(const std::uint8_t* data, std::size_t size, tBankFile& bank, std::string& error)
{
    bank = tBankFile();
    tReader reader(data, size);
    std::uint32_t version = 0;
    std::uint32_t mediaCount = 0;
    std::uint32_t eventCount = 0;
    std::uint32_t parameterCount = 0;
    if (size < cHeaderSize || std::memcmp(data, "SBNK", 4) != 0)
    {
        error = "not a sound bank";
        return false;
    }
    reader.fSkip(4);
    reader.fU32(version);
    reader.fU32(bank.mBankId);
    reader.fU32(mediaCount);
    reader.fU32(eventCount);
    reader.fU32(parameterCount);
    if (version != cBankVersion && version != cFirstVersion)
    {
        error = "unknown bank version";
        return false;
    }
    const std::uint32_t actionEntrySize = version == cFirstVersion ? cFirstActionEntrySize : cActionEntrySize;
    if (std::uint64_t(mediaCount) * cMediumEntrySize > reader.fLeft())
    {
        error = "media table past the end";
        return false;
    }
    bank.mMedia.resize(mediaCount);
    for (tBankMedium& medium : bank.mMedia)
    {
        std::uint32_t offset = 0;
        std::uint32_t bytes = 0;
        reader.fU32(medium.mId);
        reader.fU32(offset);
        reader.fU32(bytes);
        if (std::uint64_t(offset) + bytes > size)
        {
            error = "medium past the end";
            return false;
        }
        medium.mBytes.assign(data + offset, data + offset + bytes);
    }
    if (std::uint64_t(eventCount) * cEventEntrySize > reader.fLeft())
    {
        error = "event table past the end";
        return false;
    }
    bank.mEvents.resize(eventCount);
    for (tBankEvent& event : bank.mEvents)
    {
        std::uint32_t actionCount = 0;
        if (!reader.fU32(event.mId) || !reader.fU32(actionCount) ||
            std::uint64_t(actionCount) * actionEntrySize > reader.fLeft())
        {
            error = "event past the end";
            return false;
        }
        event.mActions.resize(actionCount);
        for (tBankAction& action : event.mActions)
        {
            reader.fU32(action.mKind);
            reader.fU32(action.mMediaId);
            reader.fU32(action.mBusId);
            reader.fU32(action.mFlags);
            if (action.mKind != cActionPlay && action.mKind != cActionStop)
            {
                error = "unknown action kind";
                return false;
            }
            if (version != cFirstVersion)
            {
                std::uint32_t radius = 0;
                reader.fU32(radius);
                action.mRadius = std::bit_cast<float>(radius);
                if (!std::isfinite(action.mRadius) || action.mRadius < 0.0f)
                {
                    error = "attenuation radius not a finite number of 0 or more";
                    return false;
                }
            }
        }
    }
    if (std::uint64_t(parameterCount) * cParameterEntrySize > reader.fLeft())
    {
        error = "parameter table past the end";
        return false;
    }
    bank.mParameters.resize(parameterCount);
    for (tBankParameter& parameter : bank.mParameters)
    {
        reader.fU32(parameter.mParameterId);
        reader.fU32(parameter.mBusId);
    }
    return true;
}

std::vector<std::uint8_t> fWriteBankFile(const tBankFile& bank)
{
    std::vector<std::uint8_t> out = {'S', 'B', 'N', 'K'};
    fPut32(out, cBankVersion);
    fPut32(out, bank.mBankId);
    fPut32(out, std::uint32_t(bank.mMedia.size()));
    fPut32(out, std::uint32_t(bank.mEvents.size()));
    fPut32(out, std::uint32_t(bank.mParameters.size()));
    std::size_t tables =
        cHeaderSize + bank.mMedia.size() * cMediumEntrySize + bank.mParameters.size() * cParameterEntrySize;
    for (const tBankEvent& event : bank.mEvents)
    {
        tables += cEventEntrySize + event.mActions.size() * cActionEntrySize;
    }
    std::size_t offset = tables;
    for (const tBankMedium& medium : bank.mMedia)
    {
        fPut32(out, medium.mId);
        fPut32(out, std::uint32_t(offset));
        fPut32(out, std::uint32_t(medium.mBytes.size()));
        offset += medium.mBytes.size();
    }
    for (const tBankEvent& event : bank.mEvents)
    {
        fPut32(out, event.mId);
        fPut32(out, std::uint32_t(event.mActions.size()));
        for (const tBankAction& action : event.mActions)
        {
            fPut32(out, action.mKind);
            fPut32(out, action.mMediaId);
            fPut32(out, action.mBusId);
            fPut32(out, action.mFlags);
            fPut32(out, std::bit_cast<std::uint32_t>(action.mRadius));
        }
    }
    for (const tBankParameter& parameter : bank.mParameters)
    {
        fPut32(out, parameter.mParameterId);
        fPut32(out, parameter.mBusId);
    }
    for (const tBankMedium& medium : bank.mMedia)
    {
        out.insert(out.end(), medium.mBytes.begin(), medium.mBytes.end());
    }
    return out;
}

bool fDecodeWav(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& stereo,
                std::string& error)
{
    stereo.clear();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    {
        error = "not a WAV file";
        return false;
    }
    tReader reader(data, size);
    reader.fSkip(12);
    bool haveFormat = false;
    std::uint16_t channels = 0;
    while (reader.fLeft() >= 8)
    {
        const std::size_t chunk = reader.fAt();
        std::uint32_t chunkSize = 0;
        reader.fSkip(4);
        reader.fU32(chunkSize);
        if (chunkSize > reader.fLeft())
        {
            error = "WAV chunk past the end";
            return false;
        }
        if (std::memcmp(data + chunk, "fmt ", 4) == 0)
        {
            tReader format(data + reader.fAt(), chunkSize);
            std::uint16_t tag = 0;
            std::uint32_t rate = 0;
            std::uint32_t byteRate = 0;
            std::uint16_t align = 0;
            std::uint16_t bits = 0;
            if (!format.fU16(tag) || !format.fU16(channels) || !format.fU32(rate) || !format.fU32(byteRate) ||
                !format.fU16(align) || !format.fU16(bits))
            {
                error = "WAV format chunk too short";
                return false;
            }
            if (tag != 1 || bits != 16 || rate != 48000 || (channels != 1 && channels != 2))
            {
                error = "WAV is not 16-bit PCM at 48 kHz in one or two channels";
                return false;
            }
            haveFormat = true;
        }
        else if (std::memcmp(data + chunk, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                error = "WAV data before its format";
                return false;
            }
            const std::size_t frames = chunkSize / (2u * channels);
            stereo.resize(frames * 2);
            const std::uint8_t* in = data + reader.fAt();
            for (std::size_t frame = 0; frame < frames; ++frame)
            {
                for (std::uint32_t channel = 0; channel < 2; ++channel)
                {
                    const std::size_t at = (frame * channels + (channels == 2 ? channel : 0)) * 2;
                    stereo[frame * 2 + channel] = std::int16_t(std::uint16_t(in[at] | in[at + 1] << 8));
                }
            }
            return true;
        }
        reader.fSkip(chunkSize + (chunkSize & 1u) <= reader.fLeft() ? chunkSize + (chunkSize & 1u)
                                                                    : chunkSize);
    }
    error = "WAV without data";
    return false;
}

std::vector<std::uint8_t> fEncodeWav(const std::vector<std::int16_t>& samples, std::uint32_t channels)
{
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    fPut32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    fPut32(out, 16);
    fPut16(out, 1);
    fPut16(out, std::uint16_t(channels));
    fPut32(out, 48000);
    fPut32(out, 48000 * 2 * channels);
    fPut16(out, std::uint16_t(2 * channels));
    fPut16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    fPut32(out, dataBytes);
    for (std::int16_t sample : samples)
    {
        fPut16(out, std::uint16_t(sample));
    }
    return out;
}
} // namespace Platform::Sound
