/*
 * Drives the device against a simulated Direct3D layer that logs its calls as text. A test that
 * needs special hardware changes `fMachine()` before it constructs the device, then checks the
 * getters, the logged calls and the fatal messages caught by the message-box hook. The fixture
 * resets machine, log and messages before each test and compares the count of live layer objects
 * afterwards. An object that a test obtains itself must therefore be released, or handed to the
 * device, before the test body ends.
 */
#include "engine/gfx/device/tDevice.hpp"

#include "engine/gfx/device/tShaderPass.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "platform/user/MessageBox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
namespace D3d = Platform::D3d11;

// Global because the hook is a free function that cannot reach the fixture. It keeps growing
// within a test, so a test that makes several devices counts all their messages unless it clears
// the list.
std::vector<std::string> gDeviceFatalTexts;

Platform::eMessageBoxAnswer fDeviceTestAnswerNo(const Platform::tMessageBoxRequest& request)
{
    gDeviceFatalTexts.emplace_back(request.mText);
    return Platform::eMessageBoxAnswer::cNo;
}

// A fresh machine, an empty record, and fatal messages collected instead of shown.
class tDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the live count is taken, so that the baseline belongs to the same
        // fresh machine that TearDown counts on.
        D3d::fResetMachine();
        D3d::fClearRecordedCalls();
        gDeviceFatalTexts.clear();
        mPrevious = Platform::fSetMessageBoxHook(&fDeviceTestAnswerNo);
        mLiveBefore = D3d::fLiveObjectCount();
    }
    void TearDown() override
    {
        Platform::fSetMessageBoxHook(mPrevious);
        D3d::fResetMachine();
        // A device local to the test body is already destroyed here, so whatever is left above the
        // baseline is a reference that nobody released.
        EXPECT_EQ(D3d::fLiveObjectCount(), mLiveBefore) << "every object of the layer is released";
    }
    static std::vector<std::string> fCallsStartingWith(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& call : D3d::fRecordedCalls())
        {
            // Searching backwards from position 0 can match only at the start. Calls on a context
            // carry its name in this log, so the prefix has to include it, as in
            // "immediate.RSSetState".
            if (call.rfind(prefix, 0) == 0)
            {
                found.push_back(call);
            }
        }
        return found;
    }

    Platform::tMessageBoxHook mPrevious = nullptr;
    s32 mLiveBefore = 0;
};

TEST_F(tDeviceTest, DefaultDeviceAsksForElevenThenTenAndFindsTheOutput)
{
    tDevice device;
    EXPECT_TRUE(device.fUsable());
    EXPECT_TRUE(device.fCreatedWithDefaults());
    EXPECT_FALSE(device.fWrapsExternal());
    EXPECT_EQ(device.fCapabilityCount(), 16u);
    EXPECT_EQ(device.fHardwareSkinning(), 1u);
    EXPECT_TRUE(device.fSupportsComputeShaders());
    EXPECT_NE(device.fOutput(), nullptr);
    // Comparing the whole list also proves that there was a single attempt. 0xB000 is feature
    // level 11.0 and 0xA000 is 10.0, in order of preference.
    EXPECT_EQ(
        fCallsStartingWith("D3D11CreateDevice"),
        std::vector<std::string>{
            "D3D11CreateDevice adapter=null driver=1 software=null flags=0x0 levels=0xB000,0xA000 sdk=7"});
    EXPECT_EQ(fCallsStartingWith("CreateDeferredContext").size(), 2u);
    EXPECT_EQ(fCallsStartingWith("CreateRasterizerState"),
              std::vector<std::string>{
                  "CreateRasterizerState fill=3 cull=1 ccw=0 clip=1 scissor=0 msaa=1 aaline=0"});
    EXPECT_EQ(fCallsStartingWith("immediate.RSSetState"),
              std::vector<std::string>{"immediate.RSSetState set"});
    EXPECT_TRUE(gDeviceFatalTexts.empty());
}

TEST_F(tDeviceTest, LevelTenOneGetsLevelTenWithoutCompute)
{
    // 10.1 is not among the levels asked for (11.0, then 10.0), so creation settles on 10.0, the
    // highest requested level that this machine reaches.
    D3d::fMachine().mBestLevel = D3d::cLevel10_1;
    tDevice device;
    EXPECT_TRUE(device.fUsable());
    EXPECT_EQ(device.fD3DDevice()->GetFeatureLevel(), D3d::cLevel10_0);
    EXPECT_FALSE(device.fSupportsComputeShaders());
    const char code[] = "cs";
    D3d::tShader* shader = nullptr;
    EXPECT_NE(device.fD3DDevice()->CreateComputeShader(code, sizeof(code), &shader), D3d::cOk);
    EXPECT_EQ(shader, nullptr);
    // The refused call leaves no entry in the log, so an empty result here goes together with the
    // error above.
    EXPECT_TRUE(fCallsStartingWith("CreateComputeShader").empty());
    // The same bytes pass as a vertex shader, which shows that the refusal above came from the
    // stage and not from the code.
    EXPECT_EQ(device.fD3DDevice()->CreateVertexShader(code, sizeof(code), &shader), D3d::cOk);
    ASSERT_NE(shader, nullptr);
    shader->Release();
}

TEST_F(tDeviceTest, OldHardwareGetsTheMinimumSpecText)
{
    struct tCase
    {
        u32 mLevel;
        const char* mVersion;
    };
    // 0x9400 lies below 10.0 but has no version text of its own, so it exercises the "unknown"
    // wording.
    for (const tCase& test :
         {tCase{D3d::cLevel9_3, "9.3).\n"}, tCase{D3d::cLevel9_1, "9.1).\n"}, tCase{0x9400, "unknown).\n"}})
    {
        // Without this the second case would find two messages and fail the count of one below.
        gDeviceFatalTexts.clear();
        D3d::fMachine().mBestLevel = test.mLevel;
        tDevice device;
        EXPECT_FALSE(device.fUsable());
        ASSERT_EQ(gDeviceFatalTexts.size(), 1u);
        const std::string expected =
            std::string("Your graphics card or drivers don't meet the minimum requirement "
                        "of Direct3D feature level 10.0 (your version is ") +
            test.mVersion +
            "Your graphics card does not meet the minimum specs. The application will "
            "now abort, sorry.\n";
        // Only the beginning is compared; the message may continue after the expected text.
        EXPECT_EQ(gDeviceFatalTexts[0].rfind(expected, 0), 0u) << gDeviceFatalTexts[0];
    }
}

TEST_F(tDeviceTest, DebugLayerFailureRetriesWithoutItSilently)
{
    tScopedDevVar debug("Renderer_Device_DebugRuntimes_Enable", "true");
    // Only creation with the debug flag fails with this setting, so the second attempt, made
    // without the flag, succeeds and no message appears.
    D3d::fMachine().mDebugCreateResult = D3d::cUnsupported;
    {
        tDevice device;
        EXPECT_TRUE(device.fUsable());
    }
    EXPECT_TRUE(gDeviceFatalTexts.empty());
    const std::vector<std::string> creates = fCallsStartingWith("D3D11CreateDevice");
    ASSERT_EQ(creates.size(), 2u);
    // The space after the number makes the match exact: "flags=0x2 " does not match a value such
    // as 0x20.
    EXPECT_NE(creates[0].find("flags=0x2 "), std::string::npos);
    EXPECT_NE(creates[1].find("flags=0x0 "), std::string::npos);
}

TEST_F(tDeviceTest, FailedCreationReportsCodeAndWidePointers)
{
    D3d::fMachine().mCreateResult = D3d::cUnsupported;
    tDevice device;
    EXPECT_FALSE(device.fUsable());
    ASSERT_EQ(gDeviceFatalTexts.size(), 1u);
    const std::string expected =
        "Gavrolt: Dellquist requires Direct3D 10 or above, but couldn't use it.\n"
        "If your graphics card supports Direct3D 10 or above, you may need to install "
        "or update your drivers.\n"
        "D3D11CreateDevice returned 0x887A0004\n"
        "device=0x0000000000000000\n"
        "immediateContext=0x0000000000000000\n";
    EXPECT_EQ(gDeviceFatalTexts[0].rfind(expected, 0), 0u) << gDeviceFatalTexts[0];
    // Equal positions prove two widths at once. Result 1 has to print as 0x00000001, as long as
    // 0x887A0004, or the device line would start elsewhere; and 0xAB has to be padded to sixteen
    // digits, or the search would find nothing.
    EXPECT_EQ(tDevice::fCreationFailureText(1, reinterpret_cast<const void*>(uintptr_t{0xAB}), nullptr)
                  .find("device=0x00000000000000AB\n"),
              expected.find("device="));

    // A new machine drops the failing result set above, so creation now reports success but hands
    // out no device. That still counts as a failure and adds the second message.
    D3d::fMachine() = D3d::tMachine();
    D3d::fMachine().mNullDevice = true;
    tDevice nullDevice;
    EXPECT_FALSE(nullDevice.fUsable());
    EXPECT_EQ(gDeviceFatalTexts.size(), 2u);
}

TEST_F(tDeviceTest, DisplayModes)
{
    using M = D3d::tModeDesc;
    const u32 c = D3d::cScalingCentered;
    const u32 u = D3d::cScalingUnspecified;
    const u32 s = D3d::cScalingStretched;
    struct tCase
    {
        const char* mName;
        std::vector<M> mModes;
        std::vector<u32> mWidths;
    };
    // The mode fields are width, height, refresh numerator and denominator, format, scanline order
    // and scaling. The expected widths fix the filter: a plain mode directly followed by a centred
    // one of the same size and rate is dropped along with it, a centred mode of another rate is
    // dropped alone, and a stretched one is listed. Sizes are not merged, so 800x600 at 60 and at
    // 75 gives 800 twice.
    const tCase cases[] = {
        {"every mode once plain and once centred",
         {M{800, 600, 60, 1, 28, 0, u}, M{800, 600, 60, 1, 28, 0, c}, M{1024, 768, 60, 1, 28, 0, u},
          M{1024, 768, 60, 1, 28, 0, c}},
         {}},
        {"only unspecified scaling",
         {M{800, 600, 60, 1, 28, 0, u}, M{800, 600, 75, 1, 28, 0, u}, M{1024, 768, 60, 1, 28, 0, u}},
         {800, 800, 1024}},
        {"a centred follower of another rate stays apart",
         {M{800, 600, 60, 1, 28, 0, u}, M{800, 600, 75, 1, 28, 0, c}, M{640, 480, 60, 1, 28, 0, s}},
         {800, 640}},
        {"other formats are not listed", {M{800, 600, 60, 1, 87, 0, u}}, {}},
    };
    for (const tCase& test : cases)
    {
        D3d::fMachine().mModes = test.mModes;
        tDevice device;
        tGrowableArray<tDisplayMode> modes;
        device.fGetDisplayModes(modes);
        std::vector<u32> widths;
        for (const tDisplayMode& mode : modes)
        {
            widths.push_back(mode.mWidth);
            EXPECT_EQ(mode.mReserved, 0u);
        }
        EXPECT_EQ(widths, test.mWidths) << test.mName;
    }

    // A failed mode count or a missing output gives the single fallback mode 1280x720, unlike a
    // list whose modes were all filtered out, which stays empty.
    for (const bool noOutput : {false, true})
    {
        D3d::fMachine() = D3d::tMachine();
        // The count succeeds in the no-output round, so each round has just one cause for the
        // fallback.
        D3d::fMachine().mModeCountResult = noOutput ? D3d::cOk : D3d::cFail;
        D3d::fMachine().mNoOutput = noOutput;
        tDevice device;
        tGrowableArray<tDisplayMode> modes;
        device.fGetDisplayModes(modes);
        ASSERT_EQ(modes.fCount(), 1u);
        EXPECT_EQ(modes[0].mWidth, 1280u);
        EXPECT_EQ(modes[0].mHeight, 720u);
    }
}

TEST_F(tDeviceTest, MissingDxgiLinksStopQuietly)
{
    // The search ends at its first link: without an adapter there is neither factory nor output,
    // and no outputs are enumerated. The device stays usable, since the DXGI objects play no part
    // in that.
    D3d::fMachine().mNoAdapter = true;
    tDevice device;
    EXPECT_TRUE(device.fUsable());
    EXPECT_EQ(device.fAdapter(), nullptr);
    EXPECT_EQ(device.fFactory(), nullptr);
    EXPECT_EQ(device.fOutput(), nullptr);
    EXPECT_TRUE(fCallsStartingWith("EnumOutputs").empty());
}

TEST_F(tDeviceTest, BindingsOnTheImmediateContext)
{
    tDevice device;
    Gfx::tGeometryBufferVRam vertices;
    vertices.fAllocate(device, Gfx::VertexFormats::fPositionColor(), 8, 0);
    Gfx::tIndexBufferVRam indices16;
    indices16.fAllocate(device, Gfx::tIndexFormat::fMake(Gfx::cIndexStorage16, Gfx::cPrimitiveTriangleList),
                        6, 2, 0, 0);
    Gfx::tIndexBufferVRam indices32;
    indices32.fAllocate(device, Gfx::tIndexFormat::fMake(Gfx::cIndexStorage32, Gfx::cPrimitiveTriangleList),
                        6, 2, 0, 0);
    D3d::fClearRecordedCalls();
    device.fSetScissorRect(nullptr);
    const Math::tRect rect(10.4f, 20.5f, 100.0f, 49.6f);
    device.fSetScissorRect(&rect);

    // Stream 1 was never bound on this thread, so this call must leave no trace in the expected
    // list; the same goes for the second unbinding of stream 0 below.
    device.fSetVertexStream(nullptr, 1, 0);
    device.fSetVertexStream(&vertices, 0, 3);
    device.fSetVertexStream(nullptr, 0, 0);
    device.fSetVertexStream(nullptr, 0, 0);
    device.fSetIndexBuffer(indices16);
    device.fSetIndexBuffer(indices32);
    device.fSetIndexBuffer(Gfx::tIndexBufferVRam());

    const D3d::tSamplerDesc desc;
    device.fSetSampler(2, &desc);
    // `fSetTexture` picks its stage from the thread's bound pass, so the compute pass has to be
    // set before the texture call and taken off after it.
    const Gfx::tShaderPass compute(device, "cs", 2);
    device.fSetBoundPass(&compute);
    device.fSetTexture(4, nullptr);
    device.fSetBoundPass(nullptr);
    EXPECT_TRUE(device.fSupportsRenderTarget(D3d::cFormatR8G8B8A8Unorm));
    D3d::tDeviceContext* deferred = device.fDeferredContext(0);
    D3d::tCommandList* list = nullptr;
    deferred->FinishCommandList(0, &list);
    D3d::fClearRecordedCalls();
    // The device releases the list after running it, so the test must not release it again.
    device.fExecuteCommandList(list);

    const std::vector<std::string> expected = {"immediate.ExecuteCommandList set 0"};
    EXPECT_EQ(D3d::fRecordedCalls(), expected);
    const std::vector<std::string> immediate = device.fImmediateContext()->fRecordedCalls();
    // The context's own log is not emptied by `fClearRecordedCalls` and still holds earlier calls,
    // so only its last eleven entries are compared.
    ASSERT_GE(immediate.size(), 11u);
    const std::vector<std::string> expectedBindings = {
        "RSSetScissorRects 0",
        // Rounded half up: left 10.4 -> 10, top 20.5 -> 21, right 110.4 -> 110, bottom 70.1 -> 70.
        "RSSetScissorRects 1 10,21,110,70",
        // Stride 16, from vertex 3; unbinding happens once, for the stream this thread bound.
        "IASetVertexBuffers 0 set,16,48",
        "IASetVertexBuffers 0 null,0,0",
        "IASetIndexBuffer set 57 0",
        "IASetIndexBuffer set 42 0",
        "IASetIndexBuffer null 0 0",
        "PSSetSamplers 2 set",
        "VSSetSamplers 2 set",
        // A compute pass is bound: textures go to the compute stage.
        "CSSetShaderResources 4 null",
        "ExecuteCommandList set 0",
    };
    EXPECT_EQ(std::vector<std::string>(immediate.end() - 11, immediate.end()), expectedBindings);
}

TEST_F(tDeviceTest, WorkersBindTheirDeferredContext)
{
    tDevice device;
    D3d::tDeviceContext* seen[2] = {};
    s32 index = -1;
    std::thread worker(
        [&]
        {
            seen[0] = device.fContextForThread();
            EXPECT_EQ(device.fThreadContext(), nullptr) << "an unbound thread has no render context";
            device.fBindWorkerThread(1);
            seen[1] = device.fContextForThread();
            index = device.fThreadContextIndex();
            // Any non-null address serves as the marker here. It points at no shader pass, so
            // nothing may read through it before the list is finished.
            device.fSetBoundPass(reinterpret_cast<const Gfx::tShaderPass*>(&device));
            // The flag starts as 1; clearing it lets the later check prove that finishing the list
            // set it again.
            device.fSetStateInvalid(0);
            D3d::tCommandList* list = device.fFinishWorkerCommandList();
            ASSERT_NE(list, nullptr);
            list->Release();
        });
    // The join must come before the checks, because the worker writes `seen`, `index` and render
    // context 2 without a lock.
    worker.join();
    EXPECT_EQ(seen[0], nullptr);
    EXPECT_EQ(seen[1], device.fDeferredContext(1));
    EXPECT_EQ(index, 2) << "worker 1 uses render context 2";
    EXPECT_EQ(device.fRenderContext(2).mBoundPass, nullptr) << "a finished list forgets the bound pass";
    EXPECT_EQ(device.fRenderContext(2).mStateInvalid, 1u) << "and sends every state again";
    // Called on the main thread, this has to change nothing: the thread keeps render context 0
    // instead of moving to context 1.
    device.fBindWorkerThread(0);
    EXPECT_EQ(device.fContextForThread(), device.fImmediateContext()) << "the main thread keeps its context";
    EXPECT_EQ(device.fThreadContextIndex(), 0);
}
} // namespace
} // namespace Ekr
