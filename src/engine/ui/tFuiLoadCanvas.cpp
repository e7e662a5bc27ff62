/*
 * Calls the movie's load-complete function on request and offers that request to script. The fast
 * name is made afresh for each signal, so it belongs to the movie the canvas holds at that moment.
 */
#include "engine/ui/tFuiLoadCanvas.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiFunction.hpp"

namespace Ekr::Gui
{
void tFuiLoadCanvas::fSignalLoadComplete()
{
    tFuiPlayer* const movie = fMovie();
    if (movie == nullptr)
    {
        return;
    }
    tFuiFunction call;
    call.fCreate(cLoadCompleteFunction, movie);
    call.fExecute(nullptr, 0);
}

void tFuiLoadCanvas::fExportScriptInterface(tScriptVm& vm)
{
    // The base class must be registered before a class derived from it, and the check keeps it
    // from being registered twice.
    if (!fScriptClassData<tFuiCanvas>().fIsMade())
    {
        tFuiCanvas::fExportScriptInterface(vm);
    }
    using T = tFuiLoadCanvas;
    tScriptDerivedClass<T, tFuiCanvas, tScriptCountedAlloc<T>> canvas(vm.fVm());
    canvas.fFunc("SignalLoadComplete", &T::fSignalLoadComplete);
    vm.fNamespace("Gui").fBind("FuiLoadCanvas", canvas);
}
} // namespace Ekr::Gui
