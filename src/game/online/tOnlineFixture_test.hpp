#pragma once

// Test fixtures of the online layer: a scene graph whose run lists poll the wait lists (and run
// the telemetry update) on the test's thread, one frame per `fFrame`, and a local user whose
// platform client runs with a test account and ticket; `tOnlineFixture` adds the library's fake
// of the services (avuservices/testSupport) with the library's dispatcher thread.

#include "avuservices/testSupport/servicesFake.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/user/tUser.hpp"
#include "game/online/Orvia.hpp"
#include "game/online/tOnlineServices.hpp"
#include "platform/orvia/Orvia.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace Gav::Online
{
// The application's scene graph, served by the test, with no run-list workers.
class tFrames
{
public:
    tFrames() : mSceneGraph(new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0)))
    {
        Ekr::tSceneGraph::fSetApplicationSceneGraph(mSceneGraph.fGetRawPtr());
    }
    ~tFrames() { Ekr::tSceneGraph::fSetApplicationSceneGraph(nullptr); }
    tFrames(const tFrames&) = delete;
    tFrames& operator=(const tFrames&) = delete;

    // One frame of 1/60 s: every run list once, the co-render list as the render would run it.
    void fFrame()
    {
        mSceneGraph->fTick(1.0f / 60.0f);
        mSceneGraph->fStartCoRender();
        mSceneGraph->fJoinCoRender();
    }
    // Frames (each after `between`) until `done` holds; false after 20 s of real time.
    bool fUntil(const std::function<bool()>& done, const std::function<void()>& between = {})
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit)
        {
            if (between)
            {
                between();
            }
            fFrame();
            if (done())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    Ekr::tRefCounterPtr<Ekr::tSceneGraph> mSceneGraph;
};

// The platform client running with the given account; not running after the test.
inline void fRunPlatformClient(const std::string& accountId, const std::string& ticket)
{
    Platform::Orvia::Test::tSettings settings;
    settings.mRunning = true;
    settings.mAccountId = accountId;
    settings.mTicket = ticket;
    Platform::Orvia::Test::fConfigure(settings);
    fResetOrviaRecord();
    fStartOrvia();
}

inline void fStopPlatformClient()
{
    Platform::Orvia::Test::fConfigure(Platform::Orvia::Test::tSettings());
    fResetOrviaRecord();
}

// A listener that counts its calls and keeps the last context.
template <class tContext>
struct tCounted
{
    tCounted()
        : mListener(this, [](void* self, tContext context) { static_cast<tCounted*>(self)->fCall(context); })
    {
    }
    void fCall(tContext context)
    {
        ++mCalls;
        mLast = context;
        if (mAction)
        {
            mAction(context);
        }
    }
    Ekr::tCallbackListener<tContext> mListener;
    unsigned mCalls = 0;
    tContext mLast{};
    std::function<void(tContext)> mAction;
};

// A user with online services against the fake, the platform client running, and frames.
class tOnlineFixture : public avuservices::testing::ServicesFakeTest
{
protected:
    void SetUp() override
    {
        ServicesFakeTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        fRunPlatformClient("account-1", secret("orvia-ticket"));
        mServices = tOnlineServices::fFindOrCreate(mUser.fGetRawPtr());
    }
    void TearDown() override
    {
        // Every facade goes before the library does.
        fReleaseOnline();
        mServices.fRelease();
        fStopPlatformClient();
        ServicesFakeTest::TearDown();
    }
    // The test's own holders of objects built on the services.
    virtual void fReleaseOnline() {}

    // The configuration the fake answers a login with, holding the punch addresses too.
    static std::string fConfiguration()
    {
        std::string answer = configurationAnswer();
        answer.insert(
            answer.find("\"platformConfig\""),
            R"("punch":{"detectUrl1":"udp://10.0.0.1:3478","traversalUrl":"udp://10.0.0.2:3478"},)");
        return answer;
    }
    // Logs the user in through its services object; true once the session is valid.
    bool fLogIn()
    {
        answerLogin(sessionAnswer(secret("session-ticket")), fConfiguration());
        tCounted<tOnlineServices*> login;
        mServices->mOnLogin->fConnect(&login.mListener);
        return mServices->fLogin(12.5f) == 1 && mFrames.fUntil([&] { return login.mCalls != 0; }) &&
               mServices->fHasValidSession();
    }

    tFrames mFrames;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tOnlineServicesPtr mServices;
};
} // namespace Gav::Online
