#pragma once

// Holds a file reader in an open at level 0 until released (at the latest when the object
// goes), so that requests a test queues meanwhile wait behind it and are served together.

#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"

#include <future>

namespace Ekr
{
class tHeldReader
{
public:
    explicit tHeldReader(tAsyncFileReaderQueue& queue) : mOpen(new tHeldOpen(queue))
    {
        auto& open = static_cast<tHeldOpen&>(*mOpen);
        queue.fQueueOpen(mOpen.fGetRawPtr(), 0);
        open.mEntered.get_future().wait();
    }
    ~tHeldReader() { fRelease(); }
    tHeldReader(const tHeldReader&) = delete;
    tHeldReader& operator=(const tHeldReader&) = delete;

    void fRelease()
    {
        if (!mReleased)
        {
            mReleased = true;
            static_cast<tHeldOpen&>(*mOpen).mRelease.set_value();
        }
    }

private:
    class tHeldOpen : public tAsyncFile
    {
    public:
        explicit tHeldOpen(tAsyncFileReaderQueue& queue) : tAsyncFile(queue, tFilePathPtr()) {}
        void fOpenOnThread() override
        {
            mEntered.set_value();
            mRelease.get_future().wait();
            fSetState(cOpenFailed);
        }

        std::promise<void> mEntered;
        std::promise<void> mRelease;
    };

    tAsyncFilePtr mOpen;
    bool mReleased = false;
};
} // namespace Ekr
