#pragma once

// What a headless stand-in records in place of doing it, in order, for tests (and programs
// without a desktop) to read. Any thread may add to it.

#include <mutex>
#include <vector>

namespace Platform
{
template <class T>
class tRecording
{
public:
    void fAdd(T item)
    {
        std::lock_guard lock(mLock);
        mItems.push_back(std::move(item));
    }
    std::vector<T> fItems() const
    {
        std::lock_guard lock(mLock);
        return mItems;
    }
    void fClear()
    {
        std::lock_guard lock(mLock);
        mItems.clear();
    }

private:
    mutable std::mutex mLock;
    std::vector<T> mItems;
};
} // namespace Platform
