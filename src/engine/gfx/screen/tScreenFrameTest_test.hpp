#pragma once

// What the screen's frame tests on the recording back end share: a scene that hands every
// viewport one record, and a 1280 x 720 screen over it with two viewports side by side whose
// frames are read back as the marks, executions, finishes and flushes of each context.

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tRenderableLists.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
// A scene that hands every viewport one record (or the records it is given) and remembers what
// the screen asked.
class tScreenFrameScene final : public tRenderScene
{
public:
    void fUpdateEyeGroups(const Math::tVec3f& eye) override { mEyes.push_back(eye); }
    void fPrepareForCamera(const tCamera& camera) override { mCameraEyes.push_back(camera.fEye()); }
    void fAddVisibleRenderables(const tViewport& viewport, tRenderableLists& lists) override
    {
        mBuilt.push_back(viewport.fIndex());
        if (mRecords.empty())
        {
            lists.fAddInstance(tRenderRecord());
        }
        for (const tRenderRecord& record : mRecords)
        {
            lists.fAddInstance(record);
        }
    }
    std::vector<tRenderRecord> mRecords;
    u32 fChangeCount() const override { return mChanges; }

    void fGatherLights(const tViewport&, tGrowableArray<tSceneLight*>& lights) override
    {
        for (tSceneLight* light : mLights)
        {
            lights.fPushBack(light);
        }
    }

    std::vector<Math::tVec3f> mEyes;
    std::vector<Math::tVec3f> mCameraEyes;
    std::vector<s32> mBuilt;
    std::vector<tSceneLight*> mLights;
    u32 mChanges = 0;
};

class tScreenFrameTest : public tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        tScreenCreateOpts options;
        options.mWidth = 1280;
        options.mHeight = 720;
        options.mShadowResolution = 4;
        mScreen = new tScreen(mDevice.fGetRawPtr(), &mScene, options);
        mScreen->fSetViewportCount(2);
        mScreen->fViewport(0)->fSetRect(fRect(0.0f, 0.5f));
        mScreen->fViewport(1)->fSetRect(fRect(0.5f, 1.0f));
    }
    void TearDown() override
    {
        mScreen->fShutdown();
        mScreen.fRelease();
        tRecordingDeviceTest::TearDown();
    }
    static Math::tRect fRect(f32 left, f32 right)
    {
        Math::tRect rect;
        rect.mLeft = left;
        rect.mRight = right;
        rect.mBottom = 1.0f;
        return rect;
    }
    // One frame; the record's marks, executions, finishes and flushes by context.
    std::vector<std::string> fFrame()
    {
        Platform::D3d11::fClearRecordedCalls();
        mScreen->fRender({});
        std::vector<std::string> lines;
        for (const std::string& call : Platform::D3d11::fRecordedCalls())
        {
            for (const char* kind : {".Marker ", ".ExecuteCommandList", ".FinishCommandList", ".Flush"})
            {
                if (call.find(kind) != std::string::npos)
                {
                    lines.push_back(call);
                }
            }
        }
        return lines;
    }
    // The lines of one context, without its prefix.
    static std::vector<std::string> fOf(const std::vector<std::string>& lines, const std::string& context)
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
        {
            if (line.rfind(context + ".", 0) == 0)
            {
                found.push_back(line.substr(context.size() + 1));
            }
        }
        return found;
    }

    tScreenFrameScene mScene;
    tScreenPtr mScreen;
};
} // namespace Ekr::Gfx
