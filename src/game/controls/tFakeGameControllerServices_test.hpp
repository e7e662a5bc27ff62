/*
 * Stands in for the controller services in tests. Questions go through fAnswer, which is given the
 * test's own answer, a call to the fBase() service and the interface's default. Notices are only
 * recorded, for the test to read afterwards.
 */
#pragma once

// The controllers' services a test gives the answers it sets; the controls' notices (the
// input-configuration event and the movie calls) are recorded here unless the test answers them.

#include "game/controls/tGameControllerServices.hpp"
#include "game/services/tFakeService_test.hpp"

#include <string>
#include <vector>

namespace Gav
{
class tFakeGameControllerServices : public tFakeService<tGameControllerServices>
{
public:
    using tFakeService::tFakeService;

    // The function name is copied into a string, so a record stays valid after the caller's
    // pointer is gone.
    struct tMovieCall
    {
        std::string mFunction;
        Ekr::f64 mValue = 0.0;
    };

    tFakeAnswer<bool(const void*)> mIsPrimaryOwner;
    tFakeAnswer<Ekr::s32(const void*)> mPlayerIndex;
    tFakeAnswer<bool(Ekr::s32&, Ekr::s32&)> mScreenSize;
    tFakeAnswer<bool(std::string&)> mDefaultBindingsText;
    // The settings folder while it is not empty.
    Ekr::tFilePathPtr mUserSettingsFolder;

    Ekr::u32 mRecordedInputConfigChanged = 0;
    std::vector<tMovieCall> mRecordedMovieCalls;

    // Naming tGameControllerServices in the last lambda calls the default directly; a plain
    // virtual call would come back into this override.
    bool fIsPrimaryOwner(const void* owner) override
    {
        return fAnswer(
            mIsPrimaryOwner, [&] { return fBase().fIsPrimaryOwner(owner); },
            [&] { return tGameControllerServices::fIsPrimaryOwner(owner); }, owner);
    }
    Ekr::s32 fPlayerIndex(const void* owner) override
    {
        return fAnswer(
            mPlayerIndex, [&] { return fBase().fPlayerIndex(owner); },
            [&] { return tGameControllerServices::fPlayerIndex(owner); }, owner);
    }
    // Width and height are captured by reference, so whichever source answers writes straight into
    // the caller's variables.
    bool fScreenSize(Ekr::s32& width, Ekr::s32& height) override
    {
        return fAnswer(
            mScreenSize, [&] { return fBase().fScreenSize(width, height); },
            [&] { return tGameControllerServices::fScreenSize(width, height); }, width, height);
    }
    bool fDefaultBindingsText(std::string& text) override
    {
        return fAnswer(
            mDefaultBindingsText, [&] { return fBase().fDefaultBindingsText(text); },
            [&] { return tGameControllerServices::fDefaultBindingsText(text); }, text);
    }
    Ekr::tFilePathPtr fUserSettingsFolder() override
    {
        // An empty path means the test has set nothing, so an empty folder cannot itself be given
        // as the answer.
        return mUserSettingsFolder.fEmpty() ? fBase().fUserSettingsFolder() : mUserSettingsFolder;
    }
    // The event is counted here and not passed on to fBase().
    void fPostInputConfigChanged() override { ++mRecordedInputConfigChanged; }
    void fCallMovie(const char* function, Ekr::f64 value) override
    {
        mRecordedMovieCalls.push_back({function, value});
    }
};
} // namespace Gav
