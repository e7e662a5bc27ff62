/*
 * Requests the script load for the holder, tears its objects down in a fixed order and turns raw
 * script values into the truth value or integer that the calling templates return.
 */
#include "engine/ui/canvas/tScriptObjectPtr.hpp"

#include "engine/base/core/NumberConversion.hpp"

namespace Ekr
{
tScriptObjectPtr::tScriptObjectPtr(const tResourcePtr& resource) : mResource(resource)
{
    if (mResource)
    {
        mResource->fLoadDefault(this);
    }
}

tScriptObjectPtr::~tScriptObjectPtr()
{
    // The instance is detached while the holder still has its reference; after the release there
    // would be nothing left to detach through.
    fDetachScriptInstance(mElementInstance);
    mElementInstance.fRelease();
    if (!mLeaveCanvas && mCanvas.fNative() != nullptr)
    {
        mCanvas.fNative()->fDeleteSelf();
    }
    fReleaseResource();
    mCanvas.fRelease();
}

bool tScriptObjectPtr::fScriptTruth(const tScriptObject& value) noexcept
{
    const HSQOBJECT object = value.fGetObjectCopy();
    switch (object._type)
    {
        case OT_NULL:
            return false;
        case OT_BOOL:
            return object._unVal.nInteger != 0;
        case OT_INTEGER:
            return object._unVal.nInteger != 0;
        case OT_FLOAT:
            return object._unVal.fFloat != 0.0f;
        default:
            // Strings, tables and other objects count as true, even when empty.
            return true;
    }
}

s32 tScriptObjectPtr::fScriptInteger(const tScriptObject& value) noexcept
{
    const HSQOBJECT object = value.fGetObjectCopy();
    switch (object._type)
    {
        case OT_BOOL:
        case OT_INTEGER:
            return static_cast<s32>(object._unVal.nInteger);
        case OT_FLOAT:
            // A plain cast is undefined for a float out of range; this gives 2147483647 for 3e9
            // and 0 for NaN.
            return fTruncateSaturated<s32>(object._unVal.fFloat);
        default:
            return 0;
    }
}

void tScriptObjectPtr::fAddToFrame(Gui::tCanvasFrame& frame)
{
    if (mCanvas.fNative() != nullptr)
    {
        frame.fAddChild(mCanvas);
    }
}
} // namespace Ekr
