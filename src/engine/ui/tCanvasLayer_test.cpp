// The canvas layer on the screen's frame, on the recording back end: world canvases drawn with
// the world and after its alpha passes.

#include "engine/ui/tCanvasLayer.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/materials/tTestMaterialFamily_test.hpp"
#include "engine/gfx/screen/tScreenCanvases.hpp"
#include "engine/gfx/screen/tScreenFrameTest_test.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
class ScreenFrame : public tScreenFrameTest
{
protected:
    void SetUp() override
    {
        tScreenFrameTest::SetUp();
        mLayer = new Gui::tCanvasLayer;
        mScreen->fSetCanvasLayer(std::unique_ptr<tScreenCanvasLayer>(mLayer));
    }
    Gui::tCanvasLayer* mLayer = nullptr;
};

// A world canvas of one item whose drawing is noted in order.
class tNotedCanvas final : public Gui::tCanvas
{
public:
    void fAddToRenderList(Gui::tCanvasDrawTarget& target) const override
    {
        tRenderRecord item;
        item.mInstance = const_cast<tRenderInstance*>(&mObject);
        item.mBatch = mBatch;
        item.mCullCallback = [](const tRenderInstance& object, const void*, const void*)
        {
            sDrawn.push_back(&object);
            return false;
        };
        target.fAddScreenSpaceItem(item);
    }
    tRenderInstance mObject;
    tRefCounterPtr<tRenderBatch> mBatch;
    static std::vector<const tRenderInstance*> sDrawn;
};
std::vector<const tRenderInstance*> tNotedCanvas::sDrawn;

TEST_F(ScreenFrame, WorldCanvasesDrawWithTheWorldAndAfterTheAlphaPasses)
{
    const tScopedDevVar off("Renderer_Settings_EnableMultithreading", "false");
    mScreen->fViewport(1)->fSetHidden(true);
    tRefCounterPtr<tTestShadingMaterial> material(new tTestShadingMaterial);
    material->mRenderState.mFlags = tRenderState::cColorWrites;
    tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    desc.fSetPrimitives(2, 0);
    const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fFindOrCreate(desc);
    // The camera looks along +Z: the canvas at 10 lies behind the one at 5.
    tRefCounterPtr<tNotedCanvas> opaque(new tNotedCanvas), nearer(new tNotedCanvas),
        farther(new tNotedCanvas);
    for (tNotedCanvas* canvas : {opaque.fGetRawPtr(), nearer.fGetRawPtr(), farther.fGetRawPtr()})
    {
        canvas->mBatch = batch;
    }
    opaque->fSetPosition(Math::tVec3f(0.0f, 0.0f, 2.0f));
    nearer->fSetPosition(Math::tVec3f(0.0f, 0.0f, 5.0f));
    farther->fSetPosition(Math::tVec3f(0.0f, 0.0f, 10.0f));
    mLayer->fAddWorldCanvas(opaque.fGetRawPtr(), false);
    mLayer->fAddWorldCanvas(nearer.fGetRawPtr(), true);
    mLayer->fAddWorldCanvas(farther.fGetRawPtr(), true);
    tNotedCanvas::sDrawn.clear();
    const std::vector<std::string> lines = fFrame();
    // The opaque one with the world pass, the translucent ones back to front after the alpha
    // passes over a cleared depth.
    EXPECT_EQ(tNotedCanvas::sDrawn,
              (std::vector<const tRenderInstance*>{&opaque->mObject, &farther->mObject, &nearer->mObject}));
    const auto at = [&lines](const std::string& line)
    { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("immediate.Marker Alpha 0 pass 0"), at("immediate.Marker Canvases 0"));
    EXPECT_LT(at("immediate.Marker Canvases 0"), at("immediate.Marker ScreenSpace"));
    // Both lists are emptied by the world pass.
    EXPECT_EQ(mScreen->fCanvases().fWorldCanvasCount(false), 0u);
    EXPECT_EQ(mScreen->fCanvases().fWorldCanvasCount(true), 0u);
    tNotedCanvas::sDrawn.clear();
    fFrame();
    EXPECT_TRUE(tNotedCanvas::sDrawn.empty());
}
} // namespace
} // namespace Ekr::Gfx
