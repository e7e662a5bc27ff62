#pragma once

// A fixture for drawing through the engine's lists on the OpenGL back end: the device's system
// resources made, a frame begun, and a pass context for the 64 x 64 target; on request an
// orthographic camera at z = -5 looking along +z whose window spans -1 to 1 around the eye, given
// to a viewport and the pass. Its projection mirrors x: world (-x, y - eye y) is the target's
// normalised point (x, y).

#include "engine/gfx/device/tGlDeviceTest_test.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
class tGlFrameTest : public tGlDeviceTest
{
protected:
    void SetUp() override
    {
        tGlDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_TRUE(mDevice->fCreateSystemResources());
        mDevice->fBeginFrame();
        mPass.mRenderTargetDims =
            Math::tVec4f(static_cast<f32>(cSize), static_cast<f32>(cSize), 1.0f / cSize, 1.0f / cSize);
    }
    void TearDown() override
    {
        if (mDevice)
        {
            mDevice->fSetBoundPass(nullptr);
        }
        tGlDeviceTest::TearDown();
    }

    // Gives the viewport and the pass the camera, its eye at (0, y, -5).
    void fLookAlongZ(f32 y)
    {
        tLens lens;
        lens.mKind = tLens::cOrthographic;
        lens.mNear = 0.0f;
        lens.mFar = 10.0f;
        lens.mLeft = lens.mBottom = -1.0f;
        lens.mRight = lens.mTop = 1.0f;
        tTripod tripod;
        tripod.mEye = Math::tVec3f(0.0f, y, -5.0f);
        tripod.mLookAt = Math::tVec3f(0.0f, y, 0.0f);
        const tCamera camera(lens, tripod);
        mViewport->fSetCamera(camera);
        mCameraMatrices.mWorldToProjection = camera.fWorldToProjection();
        mPass.mCamera = &mCameraMatrices;
    }

    // A square of two triangles over the four vertices (indices 0 1 2 and 0 2 3, made in
    // `indices`), drawn with the material in its render state. Null when the device refused the
    // indices.
    static tRefCounterPtr<tRenderBatch> fSquareBatch(tDevice& device, tMaterial& material, const tRenderState& state,
                                                     const tGeometryBufferVRam& vertices, tIndexBufferVRam& indices)
    {
        const u16 corners[6] = {0, 1, 2, 0, 2, 3};
        indices.fSetup(tIndexFormat::fMake(cIndexStorage16, cPrimitiveTriangleList), 6, 2, 0, 0);
        if (!indices.fCreateDeviceBuffer(device, corners))
        {
            return tRefCounterPtr<tRenderBatch>();
        }
        tRenderBatchDesc desc;
        desc.mState = &state;
        desc.mMaterial = &material;
        desc.mVertexFormat = &vertices.fFormat();
        desc.mVertexBuffer = &vertices;
        desc.mIndexBuffer = &indices;
        desc.mVertexCount = 4;
        desc.fSetPrimitives(2, cPrimitiveTriangleList);
        return tRenderBatch::fCreate(desc);
    }

    tRefCounterPtr<tViewport> mViewport{new tViewport(0, nullptr)};
    tCameraMatrices mCameraMatrices;
    tPassContext mPass;
};
} // namespace Ekr::Gfx
