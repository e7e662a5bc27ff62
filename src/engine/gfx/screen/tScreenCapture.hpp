#pragma once

// A capture of the screen: a folder named after the local time it started in, a frame counter
// and the cameras of every viewport recorded frame by frame. Stopping it writes "camera.txt"
// into its folder: a header line, then one line of twenty values per recorded camera (the
// horizontal field of view in degrees, the near plane's width and height, the near and far
// distances, eye, look-at point and the three axes of the world-to-camera matrix), each line
// ended by CR LF.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tCamera.hpp"

#include <string>
#include <vector>

namespace Ekr::Time
{
class tDateTime;
} // namespace Ekr::Time

namespace Ekr::Gfx
{
class tScreenCapture : public tRefCounter
{
public:
    explicit tScreenCapture(std::string folder) : mFolder(std::move(folder)) {}

    // "MM(D(YYYY_HhMmSs" of a local time: 1 January 2014 00:00:05 gives "01(1(2014_0h0m5s".
    static std::string fFolderName(const Time::tDateTime& time);
    // The file of frame `frame` in the folder `name` inside `folder` (made when missing):
    // name "_" the frame in at least four digits "." extension (a leading point not doubled).
    static std::string fCaptureFrameFileName(const std::string& folder, const std::string& name,
                                             const std::string& extension, u32 frame);
    // The text of "camera.txt" for the recorded frames.
    std::string fCameraText() const;
    // Writes "camera.txt" into the folder; false (the path logged) when it cannot be written.
    bool fWriteCameraFile() const;

    const std::string& fFolder() const noexcept { return mFolder; }
    void fRecordFrame(std::vector<tCamera> cameras) { mFrames.push_back(std::move(cameras)); }
    u32 fRecordedFrames() const noexcept { return static_cast<u32>(mFrames.size()); }

    u32 mFrameCounter = 0;

private:
    std::string mFolder;
    std::vector<std::vector<tCamera>> mFrames;
};
using tScreenCapturePtr = tRefCounterPtr<tScreenCapture>;
} // namespace Ekr::Gfx
