#pragma once

// The OpenGL 4.5 core entry points the OpenGL back end calls, found through eglGetProcAddress
// once the first context exists. Only the back end's own files include this.

#include <GL/glcorearb.h>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
#define GAV_GL_FUNCTIONS(X)                                                                                  \
    X(PFNGLGETERRORPROC, glGetError)                                                                         \
    X(PFNGLGETSTRINGPROC, glGetString)                                                                       \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                                                   \
    X(PFNGLENABLEPROC, glEnable)                                                                             \
    X(PFNGLDISABLEPROC, glDisable)                                                                           \
    X(PFNGLENABLEIPROC, glEnablei)                                                                           \
    X(PFNGLDISABLEIPROC, glDisablei)                                                                         \
    X(PFNGLCLIPCONTROLPROC, glClipControl)                                                                   \
    X(PFNGLVIEWPORTINDEXEDFPROC, glViewportIndexedf)                                                         \
    X(PFNGLDEPTHRANGEINDEXEDPROC, glDepthRangeIndexed)                                                       \
    X(PFNGLSCISSORINDEXEDPROC, glScissorIndexed)                                                             \
    X(PFNGLPOLYGONMODEPROC, glPolygonMode)                                                                   \
    X(PFNGLCULLFACEPROC, glCullFace)                                                                         \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                                       \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                                                               \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                                       \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                                                       \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                                                   \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                                                       \
    X(PFNGLSTENCILMASKSEPARATEPROC, glStencilMaskSeparate)                                                   \
    X(PFNGLBLENDFUNCSEPARATEIPROC, glBlendFuncSeparatei)                                                     \
    X(PFNGLBLENDEQUATIONSEPARATEIPROC, glBlendEquationSeparatei)                                             \
    X(PFNGLCOLORMASKIPROC, glColorMaski)                                                                     \
    X(PFNGLBLENDCOLORPROC, glBlendColor)                                                                     \
    X(PFNGLSAMPLEMASKIPROC, glSampleMaski)                                                                   \
    X(PFNGLCREATEBUFFERSPROC, glCreateBuffers)                                                               \
    X(PFNGLNAMEDBUFFERDATAPROC, glNamedBufferData)                                                           \
    X(PFNGLNAMEDBUFFERSUBDATAPROC, glNamedBufferSubData)                                                     \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                               \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                                                             \
    X(PFNGLCREATETEXTURESPROC, glCreateTextures)                                                             \
    X(PFNGLTEXTURESTORAGE2DPROC, glTextureStorage2D)                                                         \
    X(PFNGLTEXTURESTORAGE3DPROC, glTextureStorage3D)                                                         \
    X(PFNGLTEXTURESTORAGE2DMULTISAMPLEPROC, glTextureStorage2DMultisample)                                   \
    X(PFNGLTEXTURESUBIMAGE2DPROC, glTextureSubImage2D)                                                       \
    X(PFNGLTEXTURESUBIMAGE3DPROC, glTextureSubImage3D)                                                       \
    X(PFNGLCOMPRESSEDTEXTURESUBIMAGE2DPROC, glCompressedTextureSubImage2D)                                   \
    X(PFNGLCOMPRESSEDTEXTURESUBIMAGE3DPROC, glCompressedTextureSubImage3D)                                   \
    X(PFNGLGETTEXTURESUBIMAGEPROC, glGetTextureSubImage)                                                     \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                             \
    X(PFNGLTEXTUREPARAMETERIPROC, glTextureParameteri)                                                       \
    X(PFNGLGENERATETEXTUREMIPMAPPROC, glGenerateTextureMipmap)                                               \
    X(PFNGLBINDTEXTUREUNITPROC, glBindTextureUnit)                                                           \
    X(PFNGLCOPYIMAGESUBDATAPROC, glCopyImageSubData)                                                         \
    X(PFNGLCREATESAMPLERSPROC, glCreateSamplers)                                                             \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                                                       \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)                                                       \
    X(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv)                                                     \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                                                   \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                                             \
    X(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)                                                 \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                       \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                               \
    X(PFNGLCREATEPROGRAMPIPELINESPROC, glCreateProgramPipelines)                                             \
    X(PFNGLBINDPROGRAMPIPELINEPROC, glBindProgramPipeline)                                                   \
    X(PFNGLUSEPROGRAMSTAGESPROC, glUseProgramStages)                                                         \
    X(PFNGLDELETEPROGRAMPIPELINESPROC, glDeleteProgramPipelines)                                             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                     \
    X(PFNGLCREATEVERTEXARRAYSPROC, glCreateVertexArrays)                                                     \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                           \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                                     \
    X(PFNGLENABLEVERTEXARRAYATTRIBPROC, glEnableVertexArrayAttrib)                                           \
    X(PFNGLDISABLEVERTEXARRAYATTRIBPROC, glDisableVertexArrayAttrib)                                         \
    X(PFNGLVERTEXARRAYATTRIBFORMATPROC, glVertexArrayAttribFormat)                                           \
    X(PFNGLVERTEXARRAYATTRIBIFORMATPROC, glVertexArrayAttribIFormat)                                         \
    X(PFNGLVERTEXARRAYATTRIBBINDINGPROC, glVertexArrayAttribBinding)                                         \
    X(PFNGLVERTEXARRAYBINDINGDIVISORPROC, glVertexArrayBindingDivisor)                                       \
    X(PFNGLVERTEXARRAYVERTEXBUFFERPROC, glVertexArrayVertexBuffer)                                           \
    X(PFNGLVERTEXARRAYELEMENTBUFFERPROC, glVertexArrayElementBuffer)                                         \
    X(PFNGLCREATEFRAMEBUFFERSPROC, glCreateFramebuffers)                                                     \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                     \
    X(PFNGLNAMEDFRAMEBUFFERTEXTUREPROC, glNamedFramebufferTexture)                                           \
    X(PFNGLNAMEDFRAMEBUFFERTEXTURELAYERPROC, glNamedFramebufferTextureLayer)                                 \
    X(PFNGLNAMEDFRAMEBUFFERDRAWBUFFERSPROC, glNamedFramebufferDrawBuffers)                                   \
    X(PFNGLNAMEDFRAMEBUFFERREADBUFFERPROC, glNamedFramebufferReadBuffer)                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                           \
    X(PFNGLCHECKNAMEDFRAMEBUFFERSTATUSPROC, glCheckNamedFramebufferStatus)                                   \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFVPROC, glClearNamedFramebufferfv)                                           \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFIPROC, glClearNamedFramebufferfi)                                           \
    X(PFNGLCLEARNAMEDFRAMEBUFFERIVPROC, glClearNamedFramebufferiv)                                           \
    X(PFNGLBLITNAMEDFRAMEBUFFERPROC, glBlitNamedFramebuffer)                                                 \
    X(PFNGLDRAWARRAYSINSTANCEDBASEINSTANCEPROC, glDrawArraysInstancedBaseInstance)                           \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXBASEINSTANCEPROC, glDrawElementsInstancedBaseVertexBaseInstance)   \
    X(PFNGLDISPATCHCOMPUTEPROC, glDispatchCompute)                                                           \
    X(PFNGLMEMORYBARRIERPROC, glMemoryBarrier)                                                               \
    X(PFNGLBINDIMAGETEXTUREPROC, glBindImageTexture)                                                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                                   \
    X(PFNGLFLUSHPROC, glFlush)                                                                               \
    X(PFNGLFENCESYNCPROC, glFenceSync)                                                                       \
    X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                                                             \
    X(PFNGLDELETESYNCPROC, glDeleteSync)                                                                     \
    X(PFNGLFINISHPROC, glFinish)

#define GAV_GL_DECLARE(type, name) extern type name;
GAV_GL_FUNCTIONS(GAV_GL_DECLARE)
#undef GAV_GL_DECLARE

// Finds every entry point; false when one is missing. Needs a current context the first time.
bool fLoadFunctions() noexcept;
} // namespace Gl
} // namespace D3d11
} // namespace Platform
