#include "platform/gfx/GlFunctions.hpp"

#include <EGL/egl.h>

#include <mutex>

namespace Platform
{
namespace D3d11
{
namespace Gl
{
#define GAV_GL_DEFINE(type, name) type name = nullptr;
GAV_GL_FUNCTIONS(GAV_GL_DEFINE)
#undef GAV_GL_DEFINE

bool fLoadFunctions() noexcept
{
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once,
                   []
                   {
                       bool all = true;
#define GAV_GL_LOAD(type, name)                                                                              \
    name = reinterpret_cast<type>(eglGetProcAddress(#name));                                                 \
    all = all && name != nullptr;
                       GAV_GL_FUNCTIONS(GAV_GL_LOAD)
#undef GAV_GL_LOAD
                       loaded = all;
                   });
    return loaded;
}
} // namespace Gl
} // namespace D3d11
} // namespace Platform
