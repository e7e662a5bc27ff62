#include "platform/kernel/UserLocale.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Platform
{
namespace
{
struct tLanguageCode
{
    const char* mCode;
    std::uint32_t mPrimary;
};

// ISO 639-1 codes and the primary language ids of the Windows locale ids.
constexpr tLanguageCode cLanguageCodes[] = {
    {"en", 0x09}, {"de", 0x07}, {"es", 0x0A}, {"fr", 0x0C}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"zh", 0x04}, {"pt", 0x16}, {"ru", 0x19}, {"nl", 0x13}, {"pl", 0x15}, {"sv", 0x1D}, {"da", 0x06},
    {"fi", 0x0B}, {"nb", 0x14}, {"no", 0x14}, {"cs", 0x05}, {"hu", 0x0E}, {"el", 0x08}, {"sk", 0x1B},
};

struct tSubLanguage
{
    const char* mLocale;
    std::uint32_t mLcid;
};

// Territories that choose a sub-language other than the default one (1).
constexpr tSubLanguage cSubLanguages[] = {
    {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"es_MX", 0x080A}, {"nl_BE", 0x0813},
};

struct tNation
{
    const char* mTerritory;
    std::int32_t mNationId;
};

// ISO 3166 territories and the nation ids of the Windows location calls.
constexpr tNation cNations[] = {
    {"AT", 14},  {"AU", 12},  {"BE", 21},  {"BR", 32},  {"CA", 39},  {"CH", 223}, {"CN", 45},  {"CZ", 75},
    {"DE", 94},  {"DK", 61},  {"ES", 217}, {"FI", 77},  {"FR", 84},  {"GB", 242}, {"GR", 98},  {"HK", 104},
    {"HU", 109}, {"IE", 68},  {"IT", 118}, {"JP", 122}, {"KR", 134}, {"MX", 166}, {"NL", 176}, {"NO", 177},
    {"PL", 191}, {"PT", 193}, {"RU", 203}, {"SE", 221}, {"SG", 215}, {"SK", 143}, {"TW", 237}, {"US", 244},
};

constexpr std::uint32_t cEnglishUnitedStates = 0x0409;

std::atomic<bool> gInjected{false};
std::atomic<std::uint32_t> gInjectedLcid{0};
std::atomic<std::int32_t> gInjectedNation{-1};

// The locale name the environment gives for texts.
std::string fEnvironmentLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != 0)
        {
            return value;
        }
    }
    return {};
}

// "de_AT.UTF-8@euro" -> language "de", territory "AT".
void fSplitLocale(const char* name, std::string& language, std::string& territory)
{
    language.clear();
    territory.clear();
    const char* at = name != nullptr ? name : "";
    while (*at != 0 && *at != '_' && *at != '.' && *at != '@')
    {
        language += *at++;
    }
    if (*at == '_')
    {
        ++at;
        while (*at != 0 && *at != '.' && *at != '@')
        {
            territory += *at++;
        }
    }
}
} // namespace

std::uint32_t fLcidFromLocaleName(const char* name)
{
    std::string language, territory;
    fSplitLocale(name, language, territory);
    const std::string both = language + "_" + territory;
    for (const tSubLanguage& sub : cSubLanguages)
    {
        if (both == sub.mLocale)
        {
            return sub.mLcid;
        }
    }
    for (const tLanguageCode& code : cLanguageCodes)
    {
        if (language == code.mCode)
        {
            return (1u << 10) | code.mPrimary;
        }
    }
    return cEnglishUnitedStates;
}

std::int32_t fNationIdFromLocaleName(const char* name)
{
    std::string language, territory;
    fSplitLocale(name, language, territory);
    for (const tNation& nation : cNations)
    {
        if (territory == nation.mTerritory)
        {
            return nation.mNationId;
        }
    }
    return -1;
}

std::uint32_t fUserDefaultLcid()
{
    if (gInjected.load(std::memory_order_acquire))
    {
        return gInjectedLcid.load(std::memory_order_relaxed);
    }
    return fLcidFromLocaleName(fEnvironmentLocale().c_str());
}

std::int32_t fUserNationId()
{
    if (gInjected.load(std::memory_order_acquire))
    {
        return gInjectedNation.load(std::memory_order_relaxed);
    }
    return fNationIdFromLocaleName(fEnvironmentLocale().c_str());
}

namespace Test
{
void fSetUserLocale(std::uint32_t lcid, std::int32_t nationId)
{
    gInjectedLcid.store(lcid, std::memory_order_relaxed);
    gInjectedNation.store(nationId, std::memory_order_relaxed);
    gInjected.store(true, std::memory_order_release);
}

void fClearUserLocale()
{
    gInjected.store(false, std::memory_order_release);
}
} // namespace Test
} // namespace Platform
