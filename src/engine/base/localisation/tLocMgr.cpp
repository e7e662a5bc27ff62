#include "engine/base/localisation/tLocMgr.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"

namespace Ekr
{
namespace
{
// How a locale writes numbers: 1 234,5 (France), 1.234,5 or 1,234.5.
enum class eNumberStyle
{
    cCommaGroups,
    cStopGroups,
    cSpaceGroups,
};

eNumberStyle fNumberStyle(s32 locale) noexcept
{
    switch (locale)
    {
        case LOCALE_FRANCE:
            return eNumberStyle::cSpaceGroups;
        case LOCALE_AUSTRIA:
        case LOCALE_BELGIUM:
        case LOCALE_BRAZIL:
        case LOCALE_CHILE:
        case LOCALE_COLOMBIA:
        case LOCALE_CZECH_REPUBLIC:
        case LOCALE_DENMARK:
        case LOCALE_FINLAND:
        case LOCALE_GERMANY:
        case LOCALE_GREECE:
        case LOCALE_HUNGARY:
        case LOCALE_ITALY:
        case LOCALE_NETHERLANDS:
        case LOCALE_NORWAY:
        case LOCALE_POLAND:
        case LOCALE_PORTUGAL:
        case LOCALE_SLOVAK_REPUBLIC:
        case LOCALE_SOUTH_AFRICA:
        case LOCALE_SPAIN:
        case LOCALE_SWEDEN:
        case LOCALE_RUSSIAN_FEDERATION:
            return eNumberStyle::cStopGroups;
        default:
            return eNumberStyle::cCommaGroups;
    }
}
} // namespace

tLocMgr& tLocMgr::fInstance()
{
    static tLocMgr manager;
    return manager;
}

char tLocMgr::fThousandsSeparator() const noexcept
{
    switch (fNumberStyle(mLocale))
    {
        case eNumberStyle::cSpaceGroups:
            return ' ';
        case eNumberStyle::cStopGroups:
            return '.';
        default:
            return ',';
    }
}

char tLocMgr::fDecimalSeparator() const noexcept
{
    return fNumberStyle(mLocale) == eNumberStyle::cCommaGroups ? '.' : ',';
}

const tLocalizedString& tLocMgr::fLocString(const tStringPtr&) const
{
    return tLocalizedString::fEmptyString();
}
} // namespace Ekr
