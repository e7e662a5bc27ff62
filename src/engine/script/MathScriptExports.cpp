/*
 * Binds the random generator class and the engine's two generators into the root table, with the
 * free function fChance serving as the method "Chance" on its first argument.
 */
#include "engine/script/MathScriptExports.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
bool fChance(tRandom& random, float probability) noexcept
{
    // A draw of exactly 0 would pass the comparison below, so probability 0 needs its own exit.
    if (probability == 0.0f)
    {
        return false;
    }
    return probability >= random.fFloatZeroToOne();
}

void fExportRandom(tScriptVm& vm)
{
    vm.fRootTable().fBind("Random", tScriptClass<tRandom>(vm.fVm())
                                        .fFunc("Bool", &tRandom::fBool)
                                        .fFunc("Int", &tRandom::fInt)
                                        .fFunc("Float", &tRandom::fFloat)
                                        .fFunc("Chance", &fChance));
    vm.fRootTable()
        .fSetInstance("ObjectiveRand", &tRandom::fObjectiveRand())
        .fSetInstance("SubjectiveRand", &tRandom::fSubjectiveRand());
}
} // namespace Ekr
