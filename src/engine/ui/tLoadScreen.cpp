/*
 * Drives a level-load screen that is either a Flash movie on its own load canvas or a canvas made
 * by a script function. Movie and script reach the same flag setters, one through the data store
 * and the other through the bound class, and the loading steps read those flags. The constructor
 * registers the data-store class before any movie can ask for it, and the destructor takes the
 * object out of the store.
 */
#include "engine/ui/tLoadScreen.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiLoadCanvas.hpp"

namespace Ekr::Gui
{
namespace
{
// Adapts a setter without a result to the integer functions the data store takes, so the answer is
// 0 whatever the flag was. The store hands the object back as void*, so the pointer given to it
// must be a tLoadScreen*, not one to a base class.
tDataStoreFunction fFlagSetter(const char* name, void (tLoadScreen::*setter)() noexcept)
{
    return tDataStoreFunction(name, tDataStoreFunction::tIntFunction(
                                        [setter](void* screen, tFuiFunctionArgs&)
                                        {
                                            (static_cast<tLoadScreen*>(screen)->*setter)();
                                            return 0;
                                        }));
}
} // namespace

tLoadScreen::tLoadScreen(const tResourcePtr& resource)
    : tScriptObjectPtr(resource), mCustomData(tScriptVm::fInstance().fRootTable())
{
    fRegisterDataStoreClass();
}

tLoadScreen::~tLoadScreen()
{
    // A movie that still holds the screen's handle reaches nothing once it is gone.
    tFuiDataStore::fInstance().fForgetObject(this);
    mCustomData.fRelease();
}

void tLoadScreen::fShow(tCanvasFrame* statusCanvas)
{
    // The state changes before the canvas is made, so a screen without a file, or one whose canvas
    // could not be made, still counts as shown.
    mState = cStateShown;
    if (!mResource)
    {
        return;
    }
    if (mResource->fId().mClassId == Rtti::FixedId::tSwfFile)
    {
        // The movie plays on a load canvas of its own and sets the flags through the data store.
        tRefCounterPtr<tFuiLoadCanvas> canvas(new tFuiLoadCanvas);
        canvas->fLoadAndPlayMovie(fRemoveBinarySuffix(mResource->fId().mPath), 0);
        mCanvas = tCanvasRef(canvas.fGetRawPtr());
    }
    else if (!fCreateCanvas(tStringPtr(cCreateFunction), this))
    {
        return;
    }
    if (statusCanvas != nullptr)
    {
        fAddToFrame(*statusCanvas);
    }
}

bool tLoadScreen::fBeginLoading()
{
    // With a file and the flag at 0 the state stays as it was, and the caller can ask again. Once
    // SetCanvasIsFadedIn has set the flag to 1, the next call moves to loading. Without a file the
    // first call succeeds.
    if (mResource && mCanvasIsFadedIn == 0)
    {
        return false;
    }
    mState = cStateLoading;
    return true;
}

void tLoadScreen::fExportScriptInterface(tScriptVm& vm)
{
    using T = tLoadScreen;
    tScriptClass<T, tScriptNoConstructor<T>> screen(vm.fVm());
    screen.fFunc("SetCanvasIsFadedIn", &T::fSetCanvasIsFadedIn)
        .fFunc("SetCanvasIsFadedOut", &T::fSetCanvasIsFadedOut)
        .fFunc("SetCanProceedToNewLevel", &T::fSetCanProceedToNewLevel)
        .fFunc("NewLevelIsLoaded", &T::fNewLevelIsLoaded)
        .fFunc("CustomData", &T::fCustomData);
    vm.fNamespace("Gui").fBind("LoadScreen", screen);
}

void tLoadScreen::fRegisterDataStoreClass()
{
    // The four names match those bound for script, so movies and scripts use the same calls;
    // CustomData is offered to script alone.
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction(fFlagSetter("SetCanvasIsFadedIn", &tLoadScreen::fSetCanvasIsFadedIn))
        .fAddFunction(fFlagSetter("SetCanvasIsFadedOut", &tLoadScreen::fSetCanvasIsFadedOut))
        .fAddFunction(fFlagSetter("SetCanProceedToNewLevel", &tLoadScreen::fSetCanProceedToNewLevel))
        .fAddFunction(tDataStoreFunction(
            "NewLevelIsLoaded", tDataStoreFunction::tIntFunction(
                                    [](void* screen, tFuiFunctionArgs&)
                                    { return static_cast<tLoadScreen*>(screen)->fNewLevelIsLoaded(); })));
}
} // namespace Ekr::Gui
