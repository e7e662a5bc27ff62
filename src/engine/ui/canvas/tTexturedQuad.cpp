/*
 * Draws a texture over a canvas rectangle from four vertices kept in mVertices and copied into the
 * allocator set's buffers. A change of rectangle goes through fRebuild, which takes vertices anew
 * and resets the texture coordinates to the whole texture, so a texture rectangle has to be set
 * after it. Textures arrive as an object, as a resource the call waits for, or through a
 * completion callback; the newest request cancels a pending one. The animated quad turns elapsed
 * time into a frame number and moves the texture rectangle to that frame's cell.
 */
#include "engine/ui/canvas/tTexturedQuad.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/textures/TextureFileRecords.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Gui
{
tTexturedQuad::tTexturedQuad() : tTexturedQuad(Gfx::tDefaultAllocators::fInstance()) {}

tTexturedQuad::tTexturedQuad(Gfx::tDefaultAllocators& source) : mSource(source), mMaterial(new Gfx::tFullBrightMaterial)
{
    // Drawn by the set's full-bright file (none before the screen has loaded the set's files).
    mMaterial->fSetMaterialFileResource(
        mSource.mMaterialFiles[Gfx::tDefaultAllocators::cFullBrightFile].fGetRawPtr());
    mGeometry.fSetPrimitiveType(Gfx::cPrimitiveTriangleList);
    mGeometry.fSetRenderStateOverride(&cCanvasRenderState);
    mGeometry.fResetDeviceObjects(mSource.mFullBrightVerts.fGetRawPtr(), mSource.mIndices.fGetRawPtr());
    // The six indices are written here only: a rebuild asks for vertices alone, as the two
    // triangles stay the same whatever the rectangle is.
    if (mGeometry.fAllocateGeometry(mMaterial.fGetRawPtr(), 4, 6, 2))
    {
        mGeometry.fCopyIndices(tColoredQuad::cIndices, 6);
    }
    fRebuild(Math::tRect());
}

tTexturedQuad::~tTexturedQuad()
{
    // The canvas lets go of the batch before the geometry gives its ranges back, so it never
    // points at a batch without ranges.
    fAssignRenderBatch(nullptr);
    mGeometry.fReleaseRanges();
}

// Vertices go top left, top right, bottom left, bottom right, the order tColoredQuad's indices are
// used with. The local rectangle is set even if the allocation fails; only the batch is then
// missing.
void tTexturedQuad::fRebuild(const Math::tRect& rect)
{
    fSetLocalRect(rect);
    const f32 l = rect.mLeft;
    const f32 t = rect.mTop;
    const f32 r = rect.mRight;
    const f32 b = rect.mBottom;
    // The half-texel offset of the running platform is 0.
    mVertices[0] = {l, t, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    mVertices[1] = {r, t, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    mVertices[2] = {l, b, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
    mVertices[3] = {r, b, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    if (!mGeometry.fAllocateVertices(mMaterial.fGetRawPtr(), 4, true))
    {
        fAssignRenderBatch(nullptr);
        return;
    }
    fCopyVertices();
}

void tTexturedQuad::fCopyVertices()
{
    mGeometry.fCopyVertices(mVertices, 4);
    fAssignRenderBatch(mGeometry.fBatch());
}

void tTexturedQuad::fSetRect(const Math::tVec2f& position, const Math::tVec2f& size)
{
    fRebuild(Math::tRect(position, size));
}

void tTexturedQuad::fSetRect(const Math::tVec2f& size)
{
    fSetRect(Math::tVec2f(0.0f, 0.0f), size);
}

// With a 64 by 32 texture and texel (16, 8) the rectangle runs from -16 to 48 across and from -8
// to 24 down. While the texture's size is 0, 0 it shrinks to the single point (-16, -8).
void tTexturedQuad::fSetPivot(const Math::tVec2f& texel)
{
    const Math::tVec2f size = fTextureDimensions();
    Math::tRect rect;
    rect.mTop = -texel.y;
    rect.mLeft = -texel.x;
    rect.mBottom = size.y - texel.y;
    rect.mRight = size.x - texel.x;
    fRebuild(rect);
}

void tTexturedQuad::fCenterPivot()
{
    const Math::tVec2f size = fTextureDimensions();
    Math::tRect rect;
    rect.mTop = -size.y / 2.0f;
    rect.mLeft = -size.x / 2.0f;
    rect.mBottom = rect.mTop + size.y;
    rect.mRight = rect.mLeft + size.x;
    fRebuild(rect);
}

// Values are fractions of the texture and are not clamped: position (0.5, 0) with size (0.5, 0.5)
// shows its top right quarter. The local rectangle and the batch stay as they are.
void tTexturedQuad::fSetTextureRect(const Math::tVec2f& position, const Math::tVec2f& size)
{
    const f32 u = position.x;
    const f32 v = position.y;
    mVertices[0].mU = u;
    mVertices[0].mV = v;
    mVertices[1].mU = u + size.x;
    mVertices[1].mV = v;
    mVertices[2].mU = u;
    mVertices[2].mV = v + size.y;
    mVertices[3].mU = u + size.x;
    mVertices[3].mV = v + size.y;
    fCopyIntoAllocation();
}

void tTexturedQuad::fCopyIntoAllocation()
{
    // A copy never writes more than the allocation holds.
    if (mGeometry.fVertexSlice().mCount == 4)
    {
        mGeometry.fCopyVertices(mVertices, 4);
    }
}

namespace
{
// The error-report variables of texture application, registered the first time a texture is
// applied; the quad does not read them.
void fRegisterTextureReports()
{
    static const char* const cLevels[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames cLevelNames("ErrorReport", cLevels, 4);
    static tDevVarEnum setLoading("Resources_Errors_TexturedQuadSetLoading", 2, cLevelNames);
    static tDevVarEnum setUnloaded("Resources_Errors_TexturedQuadSetUnloaded", 3, cLevelNames);
}
} // namespace

void tTexturedQuad::fSetTextureObject(const Gfx::tTextureReference& texture, const Math::tVec2f& size)
{
    // A completion still pending would later replace this texture. Releasing mTexture matters too:
    // fTextureDimensions reads mTextureSize only when no resource is held.
    fDropPendingTexture();
    mTexture.fRelease();
    mMaterial->mColorMap = texture;
    mMaterial->mColorMap.fSetSampler(0, 1);
    mTextureSize = size;
    fSetRect(size);
}

Math::tVec2f tTexturedQuad::fTextureDimensions() const noexcept
{
    if (mTexture)
    {
        const auto* file = mTexture->fFileAs<lip::tTextureFile>(Rtti::FixedId::tTextureFile);
        if (file != nullptr && mTexture->fIsLoaded())
        {
            return Math::tVec2f(static_cast<f32>(file->mWidth), static_cast<f32>(file->mHeight));
        }
        return Math::tVec2f(0.0f, 0.0f);
    }
    return mTextureSize;
}

tResourcePtr tTexturedQuad::fQueryTexture(const char* path) const
{
    if (mSource.mResourceDepot == nullptr)
    {
        return tResourcePtr();
    }
    return mSource.mResourceDepot->fQuery({Rtti::FixedId::tTextureFile, fAddBinarySuffix(tFilePathPtr(path))});
}

void tTexturedQuad::fApplyTexture(tResource& texture)
{
    fRegisterTextureReports();
    mTexture = &texture;
    mMaterial->mColorMap.fSetResource(&texture);
    mMaterial->mColorMap.fSetSampler(0, 1);
}

// Detaches the observer while the reference still keeps the resource alive, and so stops the
// completion of a request that is no longer wanted.
void tTexturedQuad::fDropPendingTexture() noexcept
{
    mPendingLoaded.fDetachAll();
    mPendingTexture.fRelease();
}

void tTexturedQuad::fSetTextureResource(tResource* texture)
{
    if (texture == nullptr)
    {
        return;
    }
    // Keeps the resource alive through the waits and through fDropPendingTexture, which may
    // release another reference to the same texture.
    const tResourcePtr held(texture);
    if (texture->fIsLoading())
    {
        texture->fBlockUntilLoaded();
    }
    if (!texture->fHasData() || texture->fIsLoading())
    {
        texture->fLoadDefault(this);
        texture->fBlockUntilLoaded();
    }
    fDropPendingTexture();
    // Applied before the size is asked for, because fTextureDimensions reads mTexture. If the
    // texture is still not loaded the size is 0, 0 and the rectangle is empty.
    fApplyTexture(*texture);
    fSetRect(fTextureDimensions());
}

void tTexturedQuad::fSetTexturePath(const char* path)
{
    if (path == nullptr || path[0] == '\0')
    {
        tScriptVm::fDumpCallstack();
        return;
    }
    const tResourcePtr texture = fQueryTexture(path);
    fSetTextureResource(texture.fGetRawPtr());
}

void tTexturedQuad::fSetTextureAsync(const char* path, u32 behaviour)
{
    if (path == nullptr || path[0] == '\0')
    {
        tScriptVm::fDumpCallstack();
        return;
    }
    if (behaviour > cAsyncRectFromTextureCentred)
    {
        return;
    }
    const tResourcePtr texture = fQueryTexture(path);
    if (!texture)
    {
        return;
    }
    // The old request is dropped only after the new one has passed its checks. The new behaviour
    // and reference must be in place before the observer is attached, since the completion reads
    // both and can run inside that call.
    fDropPendingTexture();
    mPendingBehaviour = behaviour;
    mPendingTexture = texture;
    texture->fLoad(2);
    texture->fLoadDefault(this);
    // Runs the completion at once when nothing is left to load.
    texture->fCallWhenLoaded(mPendingLoaded);
}

void tTexturedQuad::fOnPendingLoaded(void* self, tResource& texture, u32 success)
{
    auto& quad = *static_cast<tTexturedQuad*>(self);
    if (quad.mPendingTexture.fGetRawPtr() != &texture)
    {
        return;
    }
    // Kept until the quad is done with it: the pending reference may be the last.
    const tResourcePtr held(&texture);
    // A failed load clears the pending request but leaves the shown texture and the rectangle
    // alone.
    const bool loaded = success != 0 && texture.fHasData();
    if (loaded)
    {
        quad.fApplyTexture(texture);
    }
    quad.fDropPendingTexture();
    if (!loaded)
    {
        return;
    }
    const Math::tVec2f size = quad.fTextureDimensions();
    // Keeping the rectangle still rebuilds it, which resets the texture coordinates. The default
    // case is the centred one, as fSetTextureAsync lets no higher value in: a 64 by 32 texture is
    // placed at (-32, -16).
    switch (quad.mPendingBehaviour)
    {
    case cAsyncKeepRect:
        quad.fRebuild(quad.fLocalRect());
        break;
    case cAsyncRectFromTexture:
        quad.fSetRect(size);
        break;
    default:
        quad.fSetRect(Math::tVec2f(-size.x / 2.0f, -size.y / 2.0f), size);
        break;
    }
}

// Frames are numbered row by row from the top left. With a 256 by 128 texture and 64 by 64 frames
// there are 4 per row, so frame 6 is column 2, row 1: position (0.5, 0.5), size (0.25, 0.5). A
// texture without a size returns early, before the divisions by it.
void tAnimatedQuad::fShowFrame(u32 frame)
{
    const Math::tVec2f texture = fTextureDimensions();
    if (texture.x <= 0.0f || texture.y <= 0.0f)
    {
        return;
    }
    const u32 perRow = fTruncateSaturated<u32>(texture.x / mFrameSize.x);
    // A frame wider than the texture has no whole frame per row: frame 0.
    const u32 shown = perRow != 0 ? frame : 0;
    const u32 column = perRow != 0 ? shown % perRow : 0;
    const u32 row = perRow != 0 ? shown / perRow : 0;
    fSetTextureRect(Math::tVec2f(static_cast<f32>(column) * mFrameSize.x / texture.x,
                                 static_cast<f32>(row) * mFrameSize.y / texture.y),
                    Math::tVec2f(mFrameSize.x / texture.x, mFrameSize.y / texture.y));
}

void tAnimatedQuad::fOnTick(f32 seconds)
{
    tTexturedQuad::fOnTick(seconds);
    if (mFramerate == 0 || mFrameSize.x == 0.0f || mFrameSize.y == 0.0f || mFrameCount == 0)
    {
        return;
    }
    // At 10 frames a second, a tick of 0.25 steps twice and carries 0.05 over to the next tick.
    // The frame wraps at the count, and the vertices are copied once per tick however many frames
    // were passed.
    mAccumulator += seconds;
    const f32 period = 1.0f / static_cast<f32>(mFramerate);
    bool stepped = false;
    while (mAccumulator > period)
    {
        mFrame = static_cast<u16>((mFrame + 1u) % mFrameCount);
        mAccumulator -= period;
        stepped = true;
    }
    if (stepped)
    {
        fShowFrame(mFrame);
    }
}

namespace
{
// fSetRect is overloaded, so each form gets a plain function whose address the script binding can
// take without a cast.
void fTexturedSetRectSize(tTexturedQuad& quad, const Math::tVec2f& size)
{
    quad.fSetRect(size);
}
void fTexturedSetRect(tTexturedQuad& quad, const Math::tVec2f& position, const Math::tVec2f& size)
{
    quad.fSetRect(position, size);
}
void fScriptSetTextureAsync(tTexturedQuad& quad, const char* path, s32 behaviour)
{
    // A negative behaviour is as unknown as one above the last.
    quad.fSetTextureAsync(path, behaviour < 0 ? 0xFFFFFFFFu : static_cast<u32>(behaviour));
}
void fScriptSetTextureAsyncCentred(tTexturedQuad& quad, const char* path)
{
    quad.fSetTextureAsync(path, tTexturedQuad::cAsyncRectFromTextureCentred);
}
s32 fScriptFramerate(tAnimatedQuad& quad)
{
    return static_cast<s32>(quad.fFramerate());
}
// Script integers are signed; a negative rate becomes 0, which stops the animation instead of
// turning into a huge unsigned rate.
void fScriptSetFramerate(tAnimatedQuad& quad, s32 rate)
{
    quad.fSetFramerate(rate > 0 ? static_cast<u32>(rate) : 0u);
}
s32 fScriptFrameCount(tAnimatedQuad& quad)
{
    return static_cast<s32>(quad.fFrameCount());
}
void fScriptSetFrameCount(tAnimatedQuad& quad, s32 count)
{
    quad.fSetFrameCount(count > 0 ? static_cast<u32>(count) : 0u);
}
Math::tVec2f fScriptFrameSize(tAnimatedQuad& quad)
{
    return quad.fFrameSize();
}
} // namespace

void tTexturedQuad::fExportScriptInterface(tScriptVm& vm)
{
    // The base class must be known to the script machine before a class is derived from it. The
    // check makes the order of the export calls free and keeps the base from being exported twice.
    if (!fScriptClassData<tRenderableCanvas>().fIsMade())
    {
        tRenderableCanvas::fExportScriptInterface(vm);
    }
    using T = tTexturedQuad;
    tScriptDerivedClass<T, tRenderableCanvas, tScriptCountedAlloc<T>> quad(vm.fVm());
    quad.fFunc("SetTexture", &T::fSetTexturePath)
        .fFunc("SetTextureAsync", &fScriptSetTextureAsync)
        .fFunc("SetTextureAsyncCentered", &fScriptSetTextureAsyncCentred)
        .fOverload("SetRect", &fTexturedSetRectSize, 1)
        .fOverload("SetRect", &fTexturedSetRect, 2)
        .fFunc("TextureDimensions", &T::fTextureDimensions)
        .fFunc("SetPivot", &T::fSetPivot)
        .fFunc("CenterPivot", &T::fCenterPivot)
        .fFunc("SetTextureRect", &T::fSetTextureRect);
    vm.fNamespace("Gui").fBind("TexturedQuad", quad);
    vm.fConstTable()
        .fConst("TEXTUREDQUAD_ASYNCBEHAVIOR_NONE", static_cast<s32>(cAsyncKeepRect))
        .fConst("TEXTUREDQUAD_ASYNCBEHAVIOR_SETRECTFROMTEXTURE", static_cast<s32>(cAsyncRectFromTexture))
        .fConst("TEXTUREDQUAD_ASYNCBEHAVIOR_SETRECTFROMTEXTURECENTERED",
                static_cast<s32>(cAsyncRectFromTextureCentred));
}

void tAnimatedQuad::fExportScriptInterface(tScriptVm& vm)
{
    if (!fScriptClassData<tTexturedQuad>().fIsMade())
    {
        tTexturedQuad::fExportScriptInterface(vm);
    }
    using T = tAnimatedQuad;
    tScriptDerivedClass<T, tTexturedQuad, tScriptCountedAlloc<T>> quad(vm.fVm());
    quad.fProp("Framerate", &fScriptFramerate, &fScriptSetFramerate)
        .fProp("FrameCount", &fScriptFrameCount, &fScriptSetFrameCount)
        .fProp("FrameSize", &fScriptFrameSize, &T::fSetFrameSize);
    vm.fNamespace("Gui").fBind("AnimatedQuad", quad);
}
} // namespace Ekr::Gui
