/*
 * Binds the record's three fields straight to script variables, so scripts read and write label,
 * description and image id without accessor functions in between.
 */
#include "engine/app/steam/tAchievementData.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
void tAchievementData::fExportScriptInterface(tScriptVm& vm)
{
    tScriptClass<tAchievementData> records(vm.fVm());
    records.fVar("Label", &tAchievementData::mLabel)
        .fVar("Description", &tAchievementData::mDescription)
        .fVar("ImageId", &tAchievementData::mImageId);
    vm.fRootTable().fBind("AchievementData", records);
}
} // namespace Ekr
