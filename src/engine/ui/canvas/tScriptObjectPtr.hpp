#pragma once

// The holder of a UI element that a script builds: it loads a script file and calls one of its
// exported creation functions ("CanvasCreate" and the element's name) with the element, and
// keeps the canvas the function returns through its script instance. When the holder dies, its
// canvas leaves its frame at the frame's next tick, unless the holder was told to leave it, and
// the script instance that stood for the element loses its native pointer: a script still
// holding it gets "'this' pointer is NULL!" from its calls, never the freed element.
// Main thread only.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/script/tScriptFunction.hpp"

namespace Ekr
{
class tScriptObjectPtr : public tRefCounter
{
public:
    // Holds the script file and asks it to load on this holder's behalf.
    explicit tScriptObjectPtr(const tResourcePtr& resource);
    tScriptObjectPtr(const tScriptObjectPtr&) = delete;
    tScriptObjectPtr& operator=(const tScriptObjectPtr&) = delete;
    ~tScriptObjectPtr() override;

    // Calls the exported creation function with the element pushed as an instance of its
    // script class and keeps the canvas it returns. A missing function, or one that returns
    // no canvas, leaves no canvas and drops the script file; false then.
    template <typename tElement>
    bool fCreateCanvas(const tStringPtr& exportedName, tElement* element)
    {
        return fCreateCanvasFor(exportedName,
                                [element](HSQUIRRELVM vm) { return fMakeScriptInstance(vm, element); });
    }
    // The same with the element's instance made by `makeInstance`(vm), for an element whose
    // script class is chosen at run time.
    template <typename tMakeInstance>
    bool fCreateCanvasFor(const tStringPtr& exportedName, tMakeInstance&& makeInstance)
    {
        tScriptFunction function;
        if (!fFindScriptExport(mResource, exportedName, function))
        {
            fReleaseResource();
            mCanvas = Gui::tCanvasRef();
            return false;
        }
        fDetachScriptInstance(mElementInstance);
        mElementInstance = makeInstance(function.fVm());
        tScriptObject canvas;
        function.fEvaluate(canvas, mElementInstance);
        mCanvas = Gui::tCanvasRef(canvas);
        if (mCanvas.fNative() == nullptr)
        {
            fReleaseResource();
            return false;
        }
        return true;
    }

    // Calls the canvas's script method of that name with the arguments (the canvas is the
    // call's "this"); false without a canvas or such a method, or when the call fails.
    template <typename... tArgs>
    bool fCallMethod(const char* name, const tArgs&... args) const
    {
        if (mCanvas.fScriptObject().fIsNull() || !mCanvas.fScriptObject().fIsLive())
        {
            return false;
        }
        const tScriptFunction method(mCanvas.fScriptObject(), name);
        return !method.fIsNull() && method.fCall(args...);
    }

    // The same call, its result read as the script language's truth value or as an integer
    // (a float is cut to its whole part); false and 0 when there is nothing to call or the call
    // fails.
    template <typename... tArgs>
    bool fCallMethodTruth(const char* name, const tArgs&... args) const
    {
        tScriptObject result;
        return fEvaluateMethod(result, name, args...) && fScriptTruth(result);
    }
    template <typename... tArgs>
    s32 fCallMethodInt(const char* name, const tArgs&... args) const
    {
        tScriptObject result;
        return fEvaluateMethod(result, name, args...) ? fScriptInteger(result) : 0;
    }

    // Adds the canvas, when there is one, to the frame.
    void fAddToFrame(Gui::tCanvasFrame& frame);
    // Drops the script file.
    void fReleaseResource() noexcept { mResource.fRelease(); }
    // Whether the canvas stays in its frame when the holder dies.
    void fSetLeaveCanvas(bool leave) noexcept { mLeaveCanvas = leave; }

    const tResourcePtr& fResource() const noexcept { return mResource; }
    const Gui::tCanvasRef& fCanvas() const noexcept { return mCanvas; }
    // The script instance that the creation function was given; null before.
    const tScriptObject& fElementInstance() const noexcept { return mElementInstance; }

protected:
    template <typename... tArgs>
    bool fEvaluateMethod(tScriptObject& result, const char* name, const tArgs&... args) const
    {
        if (mCanvas.fScriptObject().fIsNull() || !mCanvas.fScriptObject().fIsLive())
        {
            return false;
        }
        const tScriptFunction method(mCanvas.fScriptObject(), name);
        return !method.fIsNull() && method.fEvaluate(result, args...);
    }
    static bool fScriptTruth(const tScriptObject& value) noexcept;
    static s32 fScriptInteger(const tScriptObject& value) noexcept;

    tResourcePtr mResource;
    Gui::tCanvasRef mCanvas;
    tScriptObject mElementInstance;
    bool mLeaveCanvas = false;
};
} // namespace Ekr
