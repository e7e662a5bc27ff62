#include "engine/script/tScript64.hpp"

#include "engine/base/alloc/tHeap.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
static_assert(sizeof(tScript64) == 8, "a box holds the value's 8 bytes and nothing more");

void* tScript64::operator new(std::size_t size) noexcept
{
    return tHeap::fInstance()->fAlloc(static_cast<u32>(size), tAllocStamp::fNoContext());
}

void tScript64::operator delete(void* block) noexcept
{
    tHeap::fInstance()->fFree(block);
}

void tScript64::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind("Script64", tScriptClass<tScript64>(vm.fVm()));
}

void fPushScript64(HSQUIRRELVM vm, u64 value) noexcept
{
    fPushScriptCopy<tScript64>(vm, tScript64{value});
}

u64 fGetScript64(HSQUIRRELVM vm, SQInteger index) noexcept
{
    const tScript64* const box = fScriptInstancePointer<tScript64>(vm, index);
    return box != nullptr ? box->mValue : 0;
}
} // namespace Ekr
