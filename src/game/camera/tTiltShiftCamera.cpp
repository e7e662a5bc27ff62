/*
 * Keeps four depth-of-field values in one store that C++ callers, level scripts and a dev variable
 * can write. The dev variable holds values of its own and copies all four into the store, while a
 * write from a script or from C++ goes to the store alone and leaves the variable as it was.
 * Scripts reach the setter through a class that has to be exported to their script machine first.
 */
#include "game/camera/tTiltShiftCamera.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <limits>

namespace Gav
{
namespace
{
// Must stay above gTiltShiftDofVar: objects in one source file are built in order, and that
// variable's constructor already writes here.
tTiltShiftDepthOfField gTiltShiftDepthOfField;

// Copies its four values into the store whenever they change, at start-up included.
class tDepthOfFieldDevVar : public Ekr::tDevVarVector4
{
public:
    tDepthOfFieldDevVar(const char* name, const Ekr::f32* value, const Ekr::f32* minimum,
                        const Ekr::f32* maximum)
        : tDevVarVector4(name, value, minimum, maximum, 3)
    {
        fCopy();
    }
    void fHandleInput(Ekr::tDevMenu& menu, Ekr::u32 item, const Ekr::tDevMenuInput& input, Ekr::f32 time,
                      Ekr::f32 frameTime) override
    {
        // Comparing the values around the base call lets input that changes nothing leave a
        // script's values in the store. Setting the variable by number or by text copies without
        // this test.
        const tTiltShiftDepthOfField before = fCurrent();
        tDevVarVector4::fHandleInput(menu, item, input, time, frameTime);
        if (!fSame(before, fCurrent()))
        {
            fCopy();
        }
    }
    void fSetFromNumbers(const Ekr::f32* values) override
    {
        tDevVarVector4::fSetFromNumbers(values);
        fCopy();
    }
    void fSetItemFromText(Ekr::u32 item, const std::string& text) override
    {
        tDevVarVector4::fSetItemFromText(item, text);
        fCopy();
    }

private:
    tTiltShiftDepthOfField fCurrent() const noexcept
    {
        tTiltShiftDepthOfField now;
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            now.mValues[i] = mValue[i];
        }
        return now;
    }
    static bool fSame(const tTiltShiftDepthOfField& a, const tTiltShiftDepthOfField& b) noexcept
    {
        for (Ekr::u32 i = 0; i < 4; ++i)
        {
            if (a.mValues[i] != b.mValues[i])
            {
                return false;
            }
        }
        return true;
    }
    void fCopy() noexcept { gTiltShiftDepthOfField = fCurrent(); }
};

// lowest() is the most negative float; min() would be the smallest positive normal one and would
// shut out zero and negative values.
constexpr Ekr::f32 cLowest = std::numeric_limits<Ekr::f32>::lowest();
constexpr Ekr::f32 cHighest = std::numeric_limits<Ekr::f32>::max();
const Ekr::f32 cTiltDofDefault[4] = {10.0f, 0.35f, 0.2f, 0.15f};
const Ekr::f32 cTiltDofMin[4] = {cLowest, cLowest, cLowest, cLowest};
const Ekr::f32 cTiltDofMax[4] = {cHighest, cHighest, cHighest, cHighest};
tDepthOfFieldDevVar gTiltShiftDofVar("Renderer_PostEffects_TiltShiftCam_DOF", cTiltDofDefault, cTiltDofMin,
                                     cTiltDofMax);

// Registered with the game's other camera variables; nothing reads them yet.
Ekr::tDevVarFloat gCollisionRadiusPadding("Gameplay_Camera_TiltShift_Collision_RadiusPadding", 1.5f);
Ekr::tDevVarFloat gResolverRoutineEpsilon("Gameplay_Camera_Resolver_RoutineEpsilon", 0.01f);
Ekr::tDevVarFloat gResolverBehindEyeFudge("Gameplay_Camera_Resolver_BehindEyeFudge", 0.01f);
Ekr::tDevVarFloat gResolverTriggerDist("Gameplay_Camera_Resolver_TriggerEyeToTargetDist", 5.0f);
Ekr::tDevVarFloat gViewLengthShiftTrigger("Gameplay_Camera_Resolver_ViewLengthShift_TriggerDist", 10.0f);
Ekr::tDevVarFloat gViewLengthShiftAtFull("Gameplay_Camera_Resolver_ViewLengthShift_AtFullDist", 0.0f);
Ekr::tDevVarFloat gViewLengthShiftFull("Gameplay_Camera_Resolver_ViewLengthShift_FullShiftDist", 1.25f);

void fScriptSetDepthOfField(Ekr::f32 a, Ekr::f32 b, Ekr::f32 c, Ekr::f32 d)
{
    tTiltShiftCamera::fSetDepthOfField(a, b, c, d);
}
} // namespace

// The reference is to the live store, so a caller that needs a fixed set of values has to copy the
// struct.
const tTiltShiftDepthOfField& tTiltShiftCamera::fDepthOfField() noexcept
{
    return gTiltShiftDepthOfField;
}

// The dev variable does not learn of this write. After a call with 1, 2, 3, 4, changing just the
// variable's first value to 12 stores 12, 0.35, 0.2, 0.15 if its other values are still the
// defaults.
void tTiltShiftCamera::fSetDepthOfField(Ekr::f32 a, Ekr::f32 b, Ekr::f32 c, Ekr::f32 d) noexcept
{
    gTiltShiftDepthOfField.mValues[0] = a;
    gTiltShiftDepthOfField.mValues[1] = b;
    gTiltShiftDepthOfField.mValues[2] = c;
    gTiltShiftDepthOfField.mValues[3] = d;
}

void tTiltShiftCamera::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tTiltShiftCamera, Ekr::tScriptNoConstructor<tTiltShiftCamera>> camera(vm.fVm());
    camera.fStaticFunc("SetDepthOfField", &fScriptSetDepthOfField);
    vm.fRootTable().fBind("TiltShiftCamera", camera);
}
} // namespace Gav
