#pragma once

// The game on a test folder as its game root, reached through a drive of the tests' own (a host
// folder would hold one of the few drives for the rest of the process, and every test has a
// folder of its own), its frames as fast as the clock is moved: 1/60 s a frame.

#include "game/app/tGameApp.hpp"

#include "engine/base/core/Time.hpp"
#include "platform/file/FileSystem.hpp"

#include <string>
#include <utility>

namespace Gav
{
// The drive a test's game root is reached through unless it names another.
constexpr char cTestRootDrive = 'x';

class tTestGameApp : public tGameApp
{
public:
    explicit tTestGameApp(std::string root, char drive = cTestRootDrive)
        : mRoot(std::move(root)), mDrive(drive)
    {
        fSetClock(
            [this]
            {
                const Ekr::Time::tStamp now = mNow;
                mNow = Ekr::Time::fAddSeconds(mNow, 1.0f / 60.0f);
                return now;
            });
    }
    void fConfigureApp(Ekr::tApplicationInfo& info, Ekr::s32& iconId) override
    {
        tGameApp::fConfigureApp(info, iconId);
        Platform::fSetDriveFolder(mDrive, mRoot);
        info.mRootPath = Ekr::tFilePathPtr(std::string(1, mDrive) + ":");
    }

    std::string mRoot;
    char mDrive;
    Ekr::Time::tStamp mNow = Ekr::Time::fAddSeconds(0, 1000.0f);
};
} // namespace Gav
