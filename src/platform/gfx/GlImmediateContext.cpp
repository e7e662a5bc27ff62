#include "platform/gfx/GlBindings.hpp"
#include "platform/gfx/GlDevice.hpp"
#include "platform/gfx/GlFunctions.hpp"

#include <algorithm>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
namespace
{
// Direct3D's front faces are clockwise as seen on the target unless FrontCounterClockwise is
// set; with the upper-left origin GL sees the same winding as Direct3D does.
constexpr GLenum cClockwiseFront = GL_CW;
constexpr GLenum cCounterClockwiseFront = GL_CCW;

GLenum fMode(std::uint32_t topology) noexcept
{
    switch (topology)
    {
        case cTopologyPointList:
            return GL_POINTS;
        case cTopologyLineList:
            return GL_LINES;
        case cTopologyLineStrip:
            return GL_LINE_STRIP;
        case cTopologyTriangleList:
            return GL_TRIANGLES;
        case cTopologyTriangleStrip:
            return GL_TRIANGLE_STRIP;
        default:
            return GL_TRIANGLES;
    }
}

GLenum fBlendFactor(std::uint32_t factor) noexcept
{
    switch (factor)
    {
        case cBlendZero:
            return GL_ZERO;
        case cBlendSrcColor:
            return GL_SRC_COLOR;
        case cBlendInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case cBlendSrcAlpha:
            return GL_SRC_ALPHA;
        case cBlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case cBlendDestAlpha:
            return GL_DST_ALPHA;
        case cBlendInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case cBlendDestColor:
            return GL_DST_COLOR;
        case cBlendInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        case cBlendSrcAlphaSat:
            return GL_SRC_ALPHA_SATURATE;
        case cBlendBlendFactor:
            return GL_CONSTANT_COLOR;
        case cBlendInvBlendFactor:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        case cBlendSrc1Color:
            return GL_SRC1_COLOR;
        case cBlendInvSrc1Color:
            return GL_ONE_MINUS_SRC1_COLOR;
        case cBlendSrc1Alpha:
            return GL_SRC1_ALPHA;
        case cBlendInvSrc1Alpha:
            return GL_ONE_MINUS_SRC1_ALPHA;
        default:
            return GL_ONE;
    }
}

GLenum fBlendOp(std::uint32_t op) noexcept
{
    switch (op)
    {
        case cBlendOpSubtract:
            return GL_FUNC_SUBTRACT;
        case cBlendOpRevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case cBlendOpMin:
            return GL_MIN;
        case cBlendOpMax:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum fStencilOp(std::uint32_t op) noexcept
{
    switch (op)
    {
        case cStencilZero:
            return GL_ZERO;
        case cStencilReplace:
            return GL_REPLACE;
        case cStencilIncrSat:
            return GL_INCR;
        case cStencilDecrSat:
            return GL_DECR;
        case cStencilInvert:
            return GL_INVERT;
        case cStencilIncr:
            return GL_INCR_WRAP;
        case cStencilDecr:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

void fEnable(GLenum capability, bool enable) noexcept
{
    if (enable)
    {
        glEnable(capability);
    }
    else
    {
        glDisable(capability);
    }
}

tGlTexture* fTexture(tView* view) noexcept
{
    if (view == nullptr || view->GetResource()->GetKind() != eResourceKind::cTexture2D)
    {
        return nullptr;
    }
    return static_cast<tGlTexture*>(view->GetResource());
}

bool fMappable(const tResource& resource, std::uint32_t mapType) noexcept
{
    const std::uint32_t usage = resource.GetKind() == eResourceKind::cBuffer
                                    ? static_cast<const tBuffer&>(resource).GetDesc().mUsage
                                    : static_cast<const tTexture2D&>(resource).GetDesc().mUsage;
    if (usage == cUsageDynamic)
    {
        return mapType == cMapWriteDiscard || mapType == cMapWriteNoOverwrite;
    }
    return usage == cUsageStaging;
}
} // namespace

tGlImmediateContext::tGlImmediateContext(tGlDevice* device) : tDeviceContext(device, false), mGl(device)
{
    glCreateVertexArrays(1, &mVertexArray);
    glBindVertexArray(mVertexArray);
    glCreateProgramPipelines(1, &mPipeline);
    glUseProgram(0);
    glBindProgramPipeline(mPipeline);
    glCreateFramebuffers(1, &mScratchFramebuffer);
    glCreateFramebuffers(1, &mScratchReadFramebuffer);
}

tGlImmediateContext::~tGlImmediateContext()
{
    mGl->fMakeCurrent();
    mState = tBoundState();
    for (tFramebuffer& framebuffer : mFramebuffers)
    {
        glDeleteFramebuffers(1, &framebuffer.mName);
    }
    mFramebuffers.clear();
    for (const GLuint retired : mRetiredFramebuffers)
    {
        glDeleteFramebuffers(1, &retired);
    }
    mAppliedLayout = nullptr;
    glDeleteFramebuffers(1, &mScratchFramebuffer);
    glDeleteFramebuffers(1, &mScratchReadFramebuffer);
    if (mResolveTexture != 0)
    {
        glDeleteTextures(1, &mResolveTexture);
    }
    glDeleteProgramPipelines(1, &mPipeline);
    glDeleteVertexArrays(1, &mVertexArray);
}

void tGlImmediateContext::fBegin()
{
    mGl->fMakeCurrent();
    for (const GLuint retired : mRetiredFramebuffers)
    {
        glDeleteFramebuffers(1, &retired);
    }
    mRetiredFramebuffers.clear();
    mGl->fDeleteQueued();
}

void tGlImmediateContext::fAttach(GLuint framebuffer, GLenum attachment, tView* view)
{
    tGlTexture* texture = fTexture(view);
    const GLuint name = texture != nullptr ? texture->fRealise() : 0;
    if (name == 0)
    {
        glNamedFramebufferTexture(framebuffer, attachment, 0, 0);
        return;
    }
    const tViewDesc& desc = view->GetDesc();
    const GLenum target = texture->fTarget();
    if (target == GL_TEXTURE_2D || target == GL_TEXTURE_2D_MULTISAMPLE)
    {
        glNamedFramebufferTexture(framebuffer, attachment, name, static_cast<GLint>(desc.mMipSlice));
    }
    else
    {
        glNamedFramebufferTextureLayer(framebuffer, attachment, name, static_cast<GLint>(desc.mMipSlice),
                                       static_cast<GLint>(desc.mFirstArraySlice));
    }
}

tGlImmediateContext::tFramebuffer& tGlImmediateContext::fFramebufferOfBoundViews()
{
    const auto bound = [&](const tFramebuffer& framebuffer)
    {
        for (std::uint32_t i = 0; i < cSimultaneousRenderTargets; ++i)
        {
            if (framebuffer.mColour[i].fGet() != mState.mRenderTargets[i].fGet())
            {
                return false;
            }
        }
        return framebuffer.mDepth.fGet() == mState.mDepthTarget.fGet();
    };
    auto found = std::find_if(mFramebuffers.begin(), mFramebuffers.end(), bound);
    if (found != mFramebuffers.end())
    {
        return *found;
    }
    if (mFramebuffers.size() < cFramebufferCount)
    {
        mFramebuffers.emplace_back();
        found = mFramebuffers.end() - 1;
    }
    else
    {
        found = std::min_element(mFramebuffers.begin(), mFramebuffers.end(),
                                 [](const tFramebuffer& a, const tFramebuffer& b)
                                 { return a.mLastUse < b.mLastUse; });
        glDeleteFramebuffers(1, &found->mName);
        *found = tFramebuffer();
    }
    tFramebuffer& made = *found;
    glCreateFramebuffers(1, &made.mName);
    GLenum drawBuffers[cSimultaneousRenderTargets];
    for (std::uint32_t i = 0; i < cSimultaneousRenderTargets; ++i)
    {
        made.mColour[i] = mState.mRenderTargets[i];
        fAttach(made.mName, GL_COLOR_ATTACHMENT0 + i, made.mColour[i].fGet());
        drawBuffers[i] = made.mColour[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glNamedFramebufferDrawBuffers(made.mName, cSimultaneousRenderTargets, drawBuffers);
    made.mDepth = mState.mDepthTarget;
    if (tGlTexture* depth = fTexture(made.mDepth.fGet()))
    {
        fAttach(made.mName, depth->fFormat().mStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                made.mDepth.fGet());
    }
    made.mComplete =
        glCheckNamedFramebufferStatus(made.mName, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return made;
}

bool tGlImmediateContext::fBindTargets()
{
    bool any = static_cast<bool>(mState.mDepthTarget);
    for (const tRef<tRenderTargetView>& target : mState.mRenderTargets)
    {
        any = any || static_cast<bool>(target);
    }
    if (!any)
    {
        if (!mWarnedNoTargets)
        {
            fLogLine("a draw without render targets draws nothing");
            mWarnedNoTargets = true;
        }
        return false;
    }
    tFramebuffer& framebuffer = fFramebufferOfBoundViews();
    framebuffer.mLastUse = ++mFramebufferUses;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer.mName);
    return framebuffer.mComplete;
}

void tGlImmediateContext::fApplyInputs()
{
    const auto* layout = static_cast<const tGlInputLayout*>(mState.mInputLayout.fGet());
    if (mReapplyLayout || layout != mAppliedLayout.fGet())
    {
        for (GLuint location = 0; location < GlBindings::cAttributeCount; ++location)
        {
            glDisableVertexArrayAttrib(mVertexArray, location);
        }
        if (layout != nullptr)
        {
            for (const tGlInputLayout::tAttribute& attribute : layout->fAttributes())
            {
                glEnableVertexArrayAttrib(mVertexArray, attribute.mLocation);
                if (attribute.mFormat.mInteger)
                {
                    glVertexArrayAttribIFormat(mVertexArray, attribute.mLocation,
                                               attribute.mFormat.mComponents, attribute.mFormat.mType,
                                               attribute.mOffset);
                }
                else
                {
                    glVertexArrayAttribFormat(mVertexArray, attribute.mLocation,
                                              attribute.mFormat.mComponents, attribute.mFormat.mType,
                                              attribute.mFormat.mNormalised ? GL_TRUE : GL_FALSE,
                                              attribute.mOffset);
                }
                glVertexArrayAttribBinding(mVertexArray, attribute.mLocation, attribute.mSlot);
                glVertexArrayBindingDivisor(mVertexArray, attribute.mSlot, attribute.mDivisor);
            }
        }
        mAppliedLayout = mState.mInputLayout;
        mReapplyLayout = false;
    }
    if (layout != nullptr)
    {
        for (const tGlInputLayout::tAttribute& attribute : layout->fAttributes())
        {
            const tVertexStream& stream = mState.mVertexStreams[attribute.mSlot];
            const GLuint name =
                stream.mBuffer ? static_cast<tGlBuffer*>(stream.mBuffer.fGet())->fRealise() : 0;
            glVertexArrayVertexBuffer(mVertexArray, attribute.mSlot, name,
                                      static_cast<GLintptr>(stream.mOffset),
                                      static_cast<GLsizei>(stream.mStride));
        }
    }
    const GLuint indices =
        mState.mIndexBuffer ? static_cast<tGlBuffer*>(mState.mIndexBuffer.fGet())->fRealise() : 0;
    glVertexArrayElementBuffer(mVertexArray, indices);
}

void tGlImmediateContext::fApplyStage(eShaderStage stage, tStageBindings& bindings)
{
    for (std::uint32_t slot = 0; slot < GlBindings::cConstantBufferSlots; ++slot)
    {
        const tRef<tBuffer>& buffer = bindings.mConstantBuffers[slot];
        glBindBufferBase(GL_UNIFORM_BUFFER,
                         static_cast<GLuint>(GlBindings::fConstantBufferBinding(stage, slot)),
                         buffer ? static_cast<tGlBuffer*>(buffer.fGet())->fRealise() : 0);
    }
    for (std::uint32_t slot = 0; slot < GlBindings::cTextureSlots; ++slot)
    {
        const auto unit = static_cast<GLuint>(GlBindings::fTextureUnit(stage, slot));
        tGlTexture* texture = fTexture(bindings.mShaderResources[slot].fGet());
        glBindTextureUnit(unit, texture != nullptr ? texture->fRealise() : 0);
        const tRef<tSamplerState>& sampler = bindings.mSamplers[slot];
        glBindSampler(unit, sampler ? static_cast<tGlSampler*>(sampler.fGet())->fRealise() : 0);
    }
}

void tGlImmediateContext::fApplyRasterizer()
{
    const tRasterizerDesc desc = mState.mRasterizer ? mState.mRasterizer->GetDesc() : tRasterizerDesc();
    glPolygonMode(GL_FRONT_AND_BACK, desc.mFillMode == cFillWireframe ? GL_LINE : GL_FILL);
    fEnable(GL_CULL_FACE, desc.mCullMode != cCullNone);
    glCullFace(desc.mCullMode == cCullFront ? GL_FRONT : GL_BACK);
    glFrontFace(desc.mFrontCounterClockwise != 0 ? cCounterClockwiseFront : cClockwiseFront);
    // Without depth clipping, Direct3D clamps depth instead.
    fEnable(GL_DEPTH_CLAMP, desc.mDepthClipEnable == 0);
    const bool offset = desc.mDepthBias != 0 || desc.mSlopeScaledDepthBias != 0.0f;
    fEnable(GL_POLYGON_OFFSET_FILL, offset);
    fEnable(GL_POLYGON_OFFSET_LINE, offset);
    glPolygonOffset(desc.mSlopeScaledDepthBias, static_cast<float>(desc.mDepthBias));
    fEnable(GL_SCISSOR_TEST, desc.mScissorEnable != 0);
    fEnable(GL_MULTISAMPLE, desc.mMultisampleEnable != 0);
}

void tGlImmediateContext::fApplyBlend()
{
    const tBlendDesc desc = mState.mBlend ? mState.mBlend->GetDesc() : tBlendDesc();
    fEnable(GL_SAMPLE_ALPHA_TO_COVERAGE, desc.mAlphaToCoverageEnable != 0);
    for (GLuint i = 0; i < cSimultaneousRenderTargets; ++i)
    {
        const tRenderTargetBlendDesc& target = desc.mRenderTarget[desc.mIndependentBlendEnable != 0 ? i : 0];
        if (target.mBlendEnable != 0)
        {
            glEnablei(GL_BLEND, i);
            glBlendFuncSeparatei(i, fBlendFactor(target.mSrcBlend), fBlendFactor(target.mDestBlend),
                                 fBlendFactor(target.mSrcBlendAlpha), fBlendFactor(target.mDestBlendAlpha));
            glBlendEquationSeparatei(i, fBlendOp(target.mBlendOp), fBlendOp(target.mBlendOpAlpha));
        }
        else
        {
            glDisablei(GL_BLEND, i);
        }
        const std::uint8_t mask = target.mRenderTargetWriteMask;
        glColorMaski(i, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
    glBlendColor(mState.mBlendFactor[0], mState.mBlendFactor[1], mState.mBlendFactor[2],
                 mState.mBlendFactor[3]);
    fEnable(GL_SAMPLE_MASK, mState.mSampleMask != 0xFFFFFFFFu);
    glSampleMaski(0, mState.mSampleMask);
}

void tGlImmediateContext::fApplyDepthStencil()
{
    const tDepthStencilDesc desc =
        mState.mDepthStencil ? mState.mDepthStencil->GetDesc() : tDepthStencilDesc();
    // A read-only depth view tests as its state says but keeps its depth (and, read-only in
    // stencil too, its stencil) whatever the state would write.
    const std::uint32_t readOnly = mState.mDepthTarget ? mState.mDepthTarget->GetDesc().mFlags : 0u;
    const bool depthWrites = (readOnly & 1) == 0 && desc.mDepthWriteMask == cDepthWriteAll;
    const std::uint8_t stencilWrites = (readOnly & 2) == 0 ? desc.mStencilWriteMask : std::uint8_t(0);
    fEnable(GL_DEPTH_TEST, desc.mDepthEnable != 0);
    glDepthFunc(fCompareFunc(desc.mDepthFunc));
    glDepthMask(desc.mDepthEnable != 0 && depthWrites ? GL_TRUE : GL_FALSE);
    fEnable(GL_STENCIL_TEST, desc.mStencilEnable != 0);
    const auto ref = static_cast<GLint>(mState.mStencilRef & 0xFF);
    const tDepthStencilOpDesc* faces[2] = {&desc.mFrontFace, &desc.mBackFace};
    const GLenum sides[2] = {GL_FRONT, GL_BACK};
    for (int i = 0; i < 2; ++i)
    {
        glStencilFuncSeparate(sides[i], fCompareFunc(faces[i]->mStencilFunc), ref, desc.mStencilReadMask);
        glStencilOpSeparate(sides[i], fStencilOp(faces[i]->mStencilFailOp),
                            fStencilOp(faces[i]->mStencilDepthFailOp), fStencilOp(faces[i]->mStencilPassOp));
        glStencilMaskSeparate(sides[i], stencilWrites);
    }
}

void tGlImmediateContext::fApplyViewports()
{
    for (GLuint i = 0; i < mState.mViewportCount; ++i)
    {
        const tViewport& viewport = mState.mViewports[i];
        glViewportIndexedf(i, viewport.mTopLeftX, viewport.mTopLeftY, viewport.mWidth, viewport.mHeight);
        glDepthRangeIndexed(i, viewport.mMinDepth, viewport.mMaxDepth);
    }
    for (GLuint i = 0; i < mState.mScissorCount; ++i)
    {
        const tRect& rect = mState.mScissors[i];
        glScissorIndexed(i, rect.mLeft, rect.mTop, std::max(rect.mRight - rect.mLeft, 0),
                         std::max(rect.mBottom - rect.mTop, 0));
    }
}

const char* tGlImmediateContext::fPixelShaderName() const noexcept
{
    const auto* pixel = static_cast<const tGlShader*>(mState.mPixel.mShader.fGet());
    return pixel != nullptr ? pixel->fName() : nullptr;
}

bool tGlImmediateContext::fPrepareDraw()
{
    fBegin();
    auto* vertex = static_cast<tGlShader*>(mState.mVertex.mShader.fGet());
    auto* pixel = static_cast<tGlShader*>(mState.mPixel.mShader.fGet());
    if (vertex == nullptr || mState.mViewportCount == 0 || mState.mTopology < cTopologyPointList ||
        mState.mTopology > cTopologyTriangleStrip || !fBindTargets())
    {
        return false;
    }
    glBindProgramPipeline(mPipeline);
    glUseProgramStages(mPipeline, GL_COMPUTE_SHADER_BIT, 0);
    glUseProgramStages(mPipeline, GL_VERTEX_SHADER_BIT, vertex->fProgram());
    glUseProgramStages(mPipeline, GL_FRAGMENT_SHADER_BIT, pixel != nullptr ? pixel->fProgram() : 0);
    glBindVertexArray(mVertexArray);
    fApplyInputs();
    fApplyStage(eShaderStage::cVertex, mState.mVertex);
    fApplyStage(eShaderStage::cPixel, mState.mPixel);
    fApplyRasterizer();
    fApplyBlend();
    fApplyDepthStencil();
    fApplyViewports();
    // What the draw may write holds no clear any more.
    for (const tRef<tRenderTargetView>& view : mState.mRenderTargets)
    {
        if (tGlTexture* texture = fTexture(view.fGet()))
        {
            texture->fWritten();
        }
    }
    if (tGlTexture* depth = fTexture(mState.mDepthTarget.fGet()))
    {
        depth->fWritten();
    }
    return true;
}

void tGlImmediateContext::Draw(std::uint32_t vertexCount, std::uint32_t startVertex)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "Draw", fPixelShaderName());
    if (vertexCount != 0 && fPrepareDraw())
    {
        glDrawArraysInstancedBaseInstance(fMode(mState.mTopology), static_cast<GLint>(startVertex),
                                          static_cast<GLsizei>(vertexCount), 1, 0);
    }
}

void tGlImmediateContext::DrawIndexed(std::uint32_t indexCount, std::uint32_t startIndex,
                                      std::int32_t baseVertex)
{
    DrawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void tGlImmediateContext::DrawIndexedInstanced(std::uint32_t indexCountPerInstance,
                                               std::uint32_t instanceCount, std::uint32_t startIndex,
                                               std::int32_t baseVertex, std::uint32_t startInstance)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "DrawIndexedInstanced", fPixelShaderName());
    const bool wide = mState.mIndexFormat == cFormatR32Uint;
    if (indexCountPerInstance == 0 || instanceCount == 0 || !mState.mIndexBuffer ||
        (!wide && mState.mIndexFormat != cFormatR16Uint) || !fPrepareDraw())
    {
        return;
    }
    const std::uintptr_t first =
        mState.mIndexOffset + static_cast<std::uintptr_t>(startIndex) * (wide ? 4u : 2u);
    glDrawElementsInstancedBaseVertexBaseInstance(
        fMode(mState.mTopology), static_cast<GLsizei>(indexCountPerInstance),
        wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(first),
        static_cast<GLsizei>(instanceCount), baseVertex, startInstance);
}

void tGlImmediateContext::Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "Dispatch");
    fBegin();
    auto* compute = static_cast<tGlShader*>(mState.mCompute.mShader.fGet());
    if (compute == nullptr)
    {
        return;
    }
    glBindProgramPipeline(mPipeline);
    glUseProgramStages(mPipeline, GL_VERTEX_SHADER_BIT | GL_FRAGMENT_SHADER_BIT, 0);
    glUseProgramStages(mPipeline, GL_COMPUTE_SHADER_BIT, compute->fProgram());
    fApplyStage(eShaderStage::cCompute, mState.mCompute);
    for (std::uint32_t slot = 0; slot < GlBindings::cImageSlots; ++slot)
    {
        tView* view = mState.mUnorderedAccess[slot].fGet();
        tGlTexture* texture = fTexture(view);
        const GLuint name = texture != nullptr ? texture->fRealise() : 0;
        if (name == 0)
        {
            glBindImageTexture(slot, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA8);
            continue;
        }
        texture->fWritten();
        const bool layered = texture->fTarget() != GL_TEXTURE_2D;
        glBindImageTexture(slot, name, static_cast<GLint>(view->GetDesc().mMipSlice),
                           layered ? GL_TRUE : GL_FALSE, 0, GL_READ_WRITE, texture->fFormat().mInternal);
    }
    glDispatchCompute(x, y, z);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void tGlImmediateContext::OMGetBlendState(tBlendState** state, float* factor, std::uint32_t* sampleMask)
{
    *state = mState.mBlend.fGet();
    if (*state != nullptr)
    {
        (*state)->AddRef();
    }
    if (factor != nullptr)
    {
        std::copy_n(mState.mBlendFactor, 4, factor);
    }
    if (sampleMask != nullptr)
    {
        *sampleMask = mState.mSampleMask;
    }
}

void tGlImmediateContext::ClearRenderTargetView(tRenderTargetView* view, const float colour[4])
{
    fClearColour(view, colour, nullptr, 0);
}

void tGlImmediateContext::ClearRenderTargetRects(tRenderTargetView* view, const float colour[4],
                                                 const tRect* rects, std::uint32_t count)
{
    if (count != 0)
    {
        fClearColour(view, colour, rects, count);
    }
}

void tGlImmediateContext::ClearDepthStencilView(tDepthStencilView* view, std::uint32_t flags, float depth,
                                                std::uint8_t stencil)
{
    fClearDepthStencil(view, flags, depth, stencil, nullptr, 0);
}

void tGlImmediateContext::ClearDepthStencilRects(tDepthStencilView* view, std::uint32_t flags, float depth,
                                                 std::uint8_t stencil, const tRect* rects,
                                                 std::uint32_t count)
{
    if (count != 0)
    {
        fClearDepthStencil(view, flags, depth, stencil, rects, count);
    }
}

void tGlImmediateContext::fClearRects(const tRect* rects, std::uint32_t count,
                                      const std::function<void()>& clear)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "a clear");
    // A clear ignores the write masks and the scissor, as Direct3D's does; a clear of
    // rectangles scissors each. The next draw sets both again.
    if (rects == nullptr)
    {
        glDisable(GL_SCISSOR_TEST);
        clear();
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const tRect& rect = rects[i];
        if (rect.mRight > rect.mLeft && rect.mBottom > rect.mTop)
        {
            glScissorIndexed(0, rect.mLeft, rect.mTop, rect.mRight - rect.mLeft, rect.mBottom - rect.mTop);
            clear();
        }
    }
    glDisable(GL_SCISSOR_TEST);
    if (mState.mScissorCount != 0)
    {
        const tRect& rect = mState.mScissors[0];
        glScissorIndexed(0, rect.mLeft, rect.mTop, std::max(rect.mRight - rect.mLeft, 0),
                         std::max(rect.mBottom - rect.mTop, 0));
    }
}

std::uint32_t tGlImmediateContext::fViewSubresource(tView& view)
{
    const tViewDesc& desc = view.GetDesc();
    tGlTexture* const texture = fTexture(&view);
    return desc.mMipSlice + desc.mFirstArraySlice * (texture != nullptr ? texture->GetDesc().mMipLevels : 1u);
}

void tGlImmediateContext::fClearColour(tRenderTargetView* view, const float colour[4], const tRect* rects,
                                       std::uint32_t count)
{
    fBegin();
    tGlTexture* const texture = fTexture(view);
    if (texture == nullptr)
    {
        return;
    }
    // A whole clear to what the view holds since its last whole clear changes nothing.
    const float values[4] = {colour[0], colour[1], colour[2], colour[3]};
    const std::uint32_t subresource = fViewSubresource(*view);
    if (rects == nullptr && texture->fHoldsClear(subresource, values))
    {
        return;
    }
    if (rects != nullptr)
    {
        texture->fWritten();
    }
    glNamedFramebufferTexture(mScratchFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    fAttach(mScratchFramebuffer, GL_COLOR_ATTACHMENT0, view);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glNamedFramebufferDrawBuffers(mScratchFramebuffer, 1, &drawBuffer);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    fClearRects(rects, count, [&] { glClearNamedFramebufferfv(mScratchFramebuffer, GL_COLOR, 0, colour); });
    if (rects == nullptr)
    {
        texture->fSetCleared(subresource, values);
    }
}

void tGlImmediateContext::fClearDepthStencil(tDepthStencilView* view, std::uint32_t flags, float depth,
                                             std::uint8_t stencil, const tRect* rects, std::uint32_t count)
{
    fBegin();
    tGlTexture* texture = fTexture(view);
    if (texture == nullptr || (flags & (cClearDepth | cClearStencil)) == 0)
    {
        return;
    }
    const bool hasStencil = texture->fFormat().mStencil;
    const bool clearDepth = (flags & cClearDepth) != 0;
    const bool clearStencil = hasStencil && (flags & cClearStencil) != 0;
    // Whole clears of everything the format holds are remembered (see fClearColour).
    const bool everything = rects == nullptr && clearDepth && (clearStencil || !hasStencil);
    const float values[4] = {depth, clearStencil ? static_cast<float>(stencil) : 0.0f, 0.0f, 0.0f};
    const std::uint32_t subresource = fViewSubresource(*view);
    if (everything && texture->fHoldsClear(subresource, values))
    {
        return;
    }
    if (!everything)
    {
        texture->fWritten();
    }
    glNamedFramebufferTexture(mScratchFramebuffer, GL_COLOR_ATTACHMENT0, 0, 0);
    const GLenum none = GL_NONE;
    glNamedFramebufferDrawBuffers(mScratchFramebuffer, 1, &none);
    glNamedFramebufferTexture(mScratchFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    fAttach(mScratchFramebuffer, hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, view);
    glDepthMask(GL_TRUE);
    glStencilMaskSeparate(GL_FRONT_AND_BACK, 0xFF);
    fClearRects(rects, count,
                [&]
                {
                    if (clearDepth && clearStencil)
                    {
                        glClearNamedFramebufferfi(mScratchFramebuffer, GL_DEPTH_STENCIL, 0, depth, stencil);
                    }
                    else if (clearDepth)
                    {
                        glClearNamedFramebufferfv(mScratchFramebuffer, GL_DEPTH, 0, &depth);
                    }
                    else if (clearStencil)
                    {
                        const GLint value = stencil;
                        glClearNamedFramebufferiv(mScratchFramebuffer, GL_STENCIL, 0, &value);
                    }
                });
    if (everything)
    {
        texture->fSetCleared(subresource, values);
    }
}

tResult tGlImmediateContext::Map(tResource* resource, std::uint32_t subresource, std::uint32_t mapType,
                                 std::uint32_t flags, tMappedSubresource* mapped)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "Map");
    (void)flags;
    *mapped = tMappedSubresource();
    if (resource == nullptr || subresource >= resource->fSubresourceCount() || !fMappable(*resource, mapType))
    {
        return cInvalidArg;
    }
    mapped->mData = resource->fStorage(subresource).data();
    mapped->mRowPitch = resource->fRowPitch(subresource);
    mapped->mDepthPitch = resource->fSubresourceBytes(subresource);
    return cOk;
}

void tGlImmediateContext::fUnmapStorage(tResource* resource, std::uint32_t subresource)
{
    if (resource->GetKind() == eResourceKind::cBuffer)
    {
        static_cast<tGlBuffer*>(resource)->fMarkAllDirty();
        return;
    }
    auto* texture = static_cast<tGlTexture*>(resource);
    if (!texture->fCpuOnly())
    {
        fBegin();
        texture->fUpload(subresource, nullptr, texture->fStorage(subresource).data(),
                         texture->fRowPitch(subresource));
    }
}

void tGlImmediateContext::fUnmapBlock(tResource* resource, std::uint32_t subresource,
                                      const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t>& storage = resource->fStorage(subresource);
    std::copy_n(bytes.data(), std::min(bytes.size(), storage.size()), storage.data());
    fUnmapStorage(resource, subresource);
}

void tGlImmediateContext::Unmap(tResource* resource, std::uint32_t subresource)
{
    if (resource != nullptr && subresource < resource->fSubresourceCount())
    {
        fUnmapStorage(resource, subresource);
    }
}

void tGlImmediateContext::UpdateSubresource(tResource* resource, std::uint32_t subresource, const tBox* box,
                                            const void* data, std::uint32_t rowPitch,
                                            std::uint32_t depthPitch)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "UpdateSubresource");
    (void)depthPitch;
    if (resource == nullptr || data == nullptr || subresource >= resource->fSubresourceCount())
    {
        return;
    }
    if (resource->GetKind() == eResourceKind::cBuffer)
    {
        const auto [first, last] = resource->fWriteStorage(subresource, box, data, rowPitch);
        static_cast<tGlBuffer*>(resource)->fMarkDirty(first, last);
        return;
    }
    auto* texture = static_cast<tGlTexture*>(resource);
    const std::uint32_t bytes = fFormatBytes(texture->GetDesc().mFormat);
    const std::uint32_t pitch = rowPitch != 0    ? rowPitch
                                : box != nullptr ? (box->mRight - box->mLeft) * bytes
                                                 : texture->fRowPitch(subresource);
    if (texture->fCpuOnly())
    {
        texture->fWriteStorage(subresource, box, data, pitch);
        return;
    }
    fBegin();
    texture->fUpload(subresource, box, data, pitch);
}

void tGlImmediateContext::CopyResource(tResource* destination, tResource* source)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "CopyResource");
    if (destination == nullptr || source == nullptr || destination == source ||
        destination->GetKind() != source->GetKind())
    {
        return;
    }
    fBegin();
    if (destination->GetKind() == eResourceKind::cBuffer)
    {
        std::vector<std::uint8_t>& to = destination->fStorage(0);
        const std::vector<std::uint8_t>& from = source->fStorage(0);
        std::copy_n(from.data(), std::min(to.size(), from.size()), to.data());
        static_cast<tGlBuffer*>(destination)->fMarkAllDirty();
        return;
    }
    auto* to = static_cast<tGlTexture*>(destination);
    auto* from = static_cast<tGlTexture*>(source);
    to->fWritten();
    const std::uint32_t count = std::min(to->fSubresourceCount(), from->fSubresourceCount());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (to->fCpuOnly())
        {
            from->fDownload(i, to->fStorage(i));
        }
        else if (from->fCpuOnly())
        {
            to->fUpload(i, nullptr, from->fStorage(i).data(), from->fRowPitch(i));
        }
        else if (to->fRealise() != 0 && from->fRealise() != 0)
        {
            const auto mip = static_cast<GLint>(i % to->GetDesc().mMipLevels);
            const auto slice = static_cast<GLint>(i / to->GetDesc().mMipLevels);
            glCopyImageSubData(from->fRealise(), from->fTarget(), mip, 0, 0, slice, to->fRealise(),
                               to->fTarget(), mip, 0, 0, slice,
                               static_cast<GLsizei>(to->fSubresourceWidth(i)),
                               static_cast<GLsizei>(to->fSubresourceHeight(i)), 1);
        }
    }
}

void tGlImmediateContext::CopySubresourceRegion(tResource* destination, std::uint32_t destinationSubresource,
                                                std::uint32_t x, std::uint32_t y, std::uint32_t z,
                                                tResource* source, std::uint32_t sourceSubresource,
                                                const tBox* box)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "CopySubresourceRegion");
    (void)z;
    if (destination == nullptr || source == nullptr || destination->GetKind() != source->GetKind() ||
        destinationSubresource >= destination->fSubresourceCount() ||
        sourceSubresource >= source->fSubresourceCount())
    {
        return;
    }
    fBegin();
    if (destination->GetKind() == eResourceKind::cBuffer)
    {
        const std::vector<std::uint8_t>& from = source->fStorage(0);
        std::vector<std::uint8_t>& to = destination->fStorage(0);
        const std::uint32_t first = box != nullptr ? box->mLeft : 0;
        const std::uint32_t last = box != nullptr ? box->mRight : static_cast<std::uint32_t>(from.size());
        if (first < last && last <= from.size() && x + (last - first) <= to.size())
        {
            std::copy(from.begin() + first, from.begin() + last, to.begin() + x);
            static_cast<tGlBuffer*>(destination)->fMarkDirty(x, x + (last - first));
        }
        return;
    }
    auto* to = static_cast<tGlTexture*>(destination);
    auto* from = static_cast<tGlTexture*>(source);
    to->fWritten();
    if (to->fRealise() == 0 || from->fRealise() == 0)
    {
        return;
    }
    const tBox whole{
        0, 0, 0, from->fSubresourceWidth(sourceSubresource), from->fSubresourceHeight(sourceSubresource), 1};
    const tBox& region = box != nullptr ? *box : whole;
    const std::uint32_t fromMips = from->GetDesc().mMipLevels;
    const std::uint32_t toMips = to->GetDesc().mMipLevels;
    glCopyImageSubData(from->fRealise(), from->fTarget(), static_cast<GLint>(sourceSubresource % fromMips),
                       static_cast<GLint>(region.mLeft), static_cast<GLint>(region.mTop),
                       static_cast<GLint>(sourceSubresource / fromMips), to->fRealise(), to->fTarget(),
                       static_cast<GLint>(destinationSubresource % toMips), static_cast<GLint>(x),
                       static_cast<GLint>(y), static_cast<GLint>(destinationSubresource / toMips),
                       static_cast<GLsizei>(region.mRight - region.mLeft),
                       static_cast<GLsizei>(region.mBottom - region.mTop), 1);
}

void tGlImmediateContext::ResolveSubresource(tResource* destination, std::uint32_t destinationSubresource,
                                             tResource* source, std::uint32_t sourceSubresource,
                                             std::uint32_t format)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "ResolveSubresource");
    (void)format;
    if (destination == nullptr || source == nullptr || destination->GetKind() != eResourceKind::cTexture2D ||
        source->GetKind() != eResourceKind::cTexture2D ||
        destinationSubresource >= destination->fSubresourceCount() ||
        sourceSubresource >= source->fSubresourceCount())
    {
        return;
    }
    fBegin();
    auto* to = static_cast<tGlTexture*>(destination);
    auto* from = static_cast<tGlTexture*>(source);
    to->fWritten();
    if (to->fRealise() == 0 || from->fRealise() == 0)
    {
        return;
    }
    // The samples of one slice of the source are averaged into one slice of the destination
    // by a blit between the two attached layers.
    fAttachSubresource(mScratchReadFramebuffer, GL_COLOR_ATTACHMENT0, *from, sourceSubresource);
    glNamedFramebufferReadBuffer(mScratchReadFramebuffer, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferTexture(mScratchFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    fAttachSubresource(mScratchFramebuffer, GL_COLOR_ATTACHMENT0, *to, destinationSubresource);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glNamedFramebufferDrawBuffers(mScratchFramebuffer, 1, &drawBuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const auto width = static_cast<GLint>(to->fSubresourceWidth(destinationSubresource));
    const auto height = static_cast<GLint>(to->fSubresourceHeight(destinationSubresource));
    glBlitNamedFramebuffer(mScratchReadFramebuffer, mScratchFramebuffer, 0, 0, width, height, 0, 0, width,
                           height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void tGlImmediateContext::fCopyToWindow(tGlTexture& buffer, GLint width, GLint height)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "the copy to the window");
    fBegin();
    if (buffer.fRealise() == 0)
    {
        return;
    }
    const auto sourceWidth = static_cast<GLint>(buffer.GetDesc().mWidth);
    const auto sourceHeight = static_cast<GLint>(buffer.GetDesc().mHeight);
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The back buffer already holds display-encoded values: they are copied as they are.
    glDisable(GL_FRAMEBUFFER_SRGB);
    fAttachSubresource(mScratchReadFramebuffer, GL_COLOR_ATTACHMENT0, buffer, 0);
    glNamedFramebufferReadBuffer(mScratchReadFramebuffer, GL_COLOR_ATTACHMENT0);
    if (buffer.GetDesc().mSampleDesc.mCount > 1)
    {
        // A blit from several samples neither flips nor scales: resolve into a copy first.
        if (mResolveTexture == 0 || mResolveWidth != sourceWidth || mResolveHeight != sourceHeight)
        {
            if (mResolveTexture != 0)
            {
                glDeleteTextures(1, &mResolveTexture);
            }
            glCreateTextures(GL_TEXTURE_2D, 1, &mResolveTexture);
            glTextureStorage2D(mResolveTexture, 1, buffer.fFormat().mInternal, sourceWidth, sourceHeight);
            mResolveWidth = sourceWidth;
            mResolveHeight = sourceHeight;
        }
        glNamedFramebufferTexture(mScratchFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
        glNamedFramebufferTexture(mScratchFramebuffer, GL_COLOR_ATTACHMENT0, mResolveTexture, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glNamedFramebufferDrawBuffers(mScratchFramebuffer, 1, &drawBuffer);
        glBlitNamedFramebuffer(mScratchReadFramebuffer, mScratchFramebuffer, 0, 0, sourceWidth, sourceHeight,
                               0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glNamedFramebufferTexture(mScratchReadFramebuffer, GL_COLOR_ATTACHMENT0, mResolveTexture, 0);
    }
    // Row 0 of the texture is the top row, of the window's framebuffer the bottom one.
    const bool sameSize = width == sourceWidth && height == sourceHeight;
    glBlitNamedFramebuffer(mScratchReadFramebuffer, 0, 0, 0, sourceWidth, sourceHeight, 0, height, width, 0,
                           GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_FRAMEBUFFER_SRGB);
}

void tGlImmediateContext::fAttachSubresource(GLuint framebuffer, GLenum attachment, tGlTexture& texture,
                                             std::uint32_t subresource)
{
    const std::uint32_t mips = std::max(texture.GetDesc().mMipLevels, 1u);
    const auto mip = static_cast<GLint>(subresource % mips);
    const auto slice = static_cast<GLint>(subresource / mips);
    const GLenum target = texture.fTarget();
    if (target == GL_TEXTURE_2D || target == GL_TEXTURE_2D_MULTISAMPLE)
    {
        glNamedFramebufferTexture(framebuffer, attachment, texture.fRealise(), mip);
    }
    else
    {
        glNamedFramebufferTextureLayer(framebuffer, attachment, texture.fRealise(), mip, slice);
    }
}

void tGlImmediateContext::GenerateMips(tShaderResourceView* view)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "GenerateMips");
    fBegin();
    tGlTexture* texture = fTexture(view);
    if (texture != nullptr && texture->fRealise() != 0)
    {
        texture->fWritten();
        glGenerateTextureMipmap(texture->fRealise());
    }
}

void tGlImmediateContext::fForgetFramebuffersOf(const tResource* resource)
{
    const auto holds = [resource](const tFramebuffer& framebuffer)
    {
        for (const tRef<tRenderTargetView>& colour : framebuffer.mColour)
        {
            if (colour && colour->GetResource() == resource)
            {
                return true;
            }
        }
        return framebuffer.mDepth && framebuffer.mDepth->GetResource() == resource;
    };
    for (auto at = mFramebuffers.begin(); at != mFramebuffers.end();)
    {
        if (holds(*at))
        {
            mRetiredFramebuffers.push_back(at->mName);
            at = mFramebuffers.erase(at);
        }
        else
        {
            ++at;
        }
    }
}

void tGlImmediateContext::ClearState()
{
    mState = tBoundState();
    // The framebuffers go with the views they hold; GL deletes them at its next entry.
    for (tFramebuffer& framebuffer : mFramebuffers)
    {
        mRetiredFramebuffers.push_back(framebuffer.mName);
    }
    mFramebuffers.clear();
    mAppliedLayout.fReset();
    mReapplyLayout = true;
}

void tGlImmediateContext::Flush()
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "Flush");
    fBegin();
    glFlush();
}

void tGlImmediateContext::SetMarker(const char* name)
{
    mGl->fFrameWatch().fPass(name);
}

tResult tGlImmediateContext::FinishCommandList(std::int32_t restoreDeferredState, tCommandList** list)
{
    (void)restoreDeferredState;
    *list = nullptr;
    return cFail;
}

void tGlImmediateContext::ExecuteCommandList(tCommandList* list, std::int32_t restoreState)
{
    if (list == nullptr)
    {
        return;
    }
    fBegin();
    tBoundState saved;
    if (restoreState != 0)
    {
        saved = mState;
    }
    // A list starts from the default state and leaves it behind unless asked to restore.
    mState = tBoundState();
    for (const tGlCommand& command : static_cast<tGlCommandList*>(list)->fCommands())
    {
        command(*this);
    }
    mState = restoreState != 0 ? saved : tBoundState();
}

tResult tGlImmediateContext::ReadBack(tResource* resource, std::uint32_t subresource,
                                      std::vector<std::uint8_t>* bytes, std::uint32_t* rowPitch)
{
    const tGlFrameWatch::tIn in(mGl->fFrameWatch(), "ReadBack");
    if (resource == nullptr || subresource >= resource->fSubresourceCount())
    {
        return cInvalidArg;
    }
    fBegin();
    *rowPitch = resource->fRowPitch(subresource);
    if (resource->GetKind() == eResourceKind::cBuffer)
    {
        *bytes = resource->fStorage(0);
        return cOk;
    }
    return static_cast<tGlTexture*>(resource)->fDownload(subresource, *bytes) ? cOk : cFail;
}
} // namespace Gl
} // namespace D3d11
} // namespace Platform
