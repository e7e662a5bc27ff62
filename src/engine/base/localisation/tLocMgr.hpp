#pragma once

// The engine's localisation manager: the current language, region and locale, the number
// separators of the locale, and the look-up of localised texts by id. Main thread only.
//
// Choosing the language and region at start-up, loading the string tables and the fonts come
// with the localisation tables; until a table is loaded every look-up answers the empty text.

#include "engine/base/localisation/Languages.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tLocalizedString;

class tLocMgr
{
public:
    // The one manager, made on first use.
    static tLocMgr& fInstance();

    s32 fLanguage() const noexcept { return mLanguage; }
    s32 fRegion() const noexcept { return mRegion; }
    s32 fLocale() const noexcept { return mLocale; }
    // The code of the current language ("en").
    const tStringPtr& fLanguageCode() const noexcept { return Ekr::fLanguageCode(mLanguage); }

    // The digit-group separator of the current locale: a space for France, a full stop for
    // most of continental Europe and South America, a comma elsewhere.
    char fThousandsSeparator() const noexcept;
    // A comma where the digit groups are separated by a space or a full stop, else a full stop.
    char fDecimalSeparator() const noexcept;

    // The text of an id, from the last loaded table that has it; the empty text while no
    // table is loaded.
    const tLocalizedString& fLocString(const tStringPtr& id) const;

    s32 mLanguage = LANGUAGE_ENGLISH;
    s32 mRegion = REGION_REST_OF_WORLD;
    s32 mLocale = LOCALE_NO_LOCALE;
};
} // namespace Ekr
