#include "nimbral/session/IdPool.hpp"

namespace nimbral::sonvel::session
{
IdPool::IdPool(U32 size) noexcept : mSize(size)
{
    mFree.Reserve(size, true);
    for (U32 id = 0; id < size; ++id)
        mFree.PushBack(id);
}

EResult IdPool::Take(U32& id) noexcept
{
    std::lock_guard lock(mLock);
    if (mFree.IsEmpty())
        return EResult(EResult::Failed);
    id = mFree[0];
    mFree.EraseAt(0);
    return EResult(EResult::Ok);
}

EResult IdPool::Return(U32 id) noexcept
{
    std::lock_guard lock(mLock);
    for (U32 free : mFree)
        if (free == id)
            return EResult(EResult::Failed);
    return EResult(mFree.PushBack(id) ? EResult::Ok : EResult::Failed);
}

EResult IdPool::Remove(U32 id) noexcept
{
    std::lock_guard lock(mLock);
    for (U32 i = 0; i < mFree.Count(); ++i)
        if (mFree[i] == id)
        {
            mFree.EraseAt(i);
            return EResult(EResult::Ok);
        }
    return EResult(EResult::Failed);
}

U32 IdPool::Count() const noexcept
{
    std::lock_guard lock(mLock);
    return mFree.Count();
}
} // namespace nimbral::sonvel::session
