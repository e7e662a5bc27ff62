#pragma once

// The text and picture of one achievement as scripts pass it around ("AchievementData"): a
// label, a description and the id of its image (-1: none).

#include "engine/base/core/Types.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

namespace Ekr
{
class tScriptVm;

struct tAchievementData
{
    tLocalizedString mLabel;
    tLocalizedString mDescription;
    s32 mImageId = -1;

    // Registers "AchievementData" in the root table; script makes records with the values above.
    static void fExportScriptInterface(tScriptVm& vm);
};
} // namespace Ekr
