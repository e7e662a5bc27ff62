/*
 * Gathers log lines in one global string under a mutex, since an output is a plain function with
 * no object to write to.
 */
#include "engine/base/debug/tLogCapture.hpp"

#include "engine/base/debug/Log.hpp"

#include <mutex>

namespace Ekr
{
namespace
{
std::mutex gCaptureLock;
std::string gCaptured;

void fCapture(const char* line)
{
    std::lock_guard lock(gCaptureLock);
    gCaptured += line;
}
} // namespace

tLogCapture::tLogCapture()
{
    fClear();
    fAddLogOutput(&fCapture);
}

tLogCapture::~tLogCapture()
{
    // Removed before the clearing, or a line logged between the two steps would leave text behind.
    fRemoveLogOutput(&fCapture);
    fClear();
}

std::string tLogCapture::fText() const
{
    std::lock_guard lock(gCaptureLock);
    return gCaptured;
}

void tLogCapture::fClear()
{
    std::lock_guard lock(gCaptureLock);
    gCaptured.clear();
    gCaptured.shrink_to_fit();
}
} // namespace Ekr
