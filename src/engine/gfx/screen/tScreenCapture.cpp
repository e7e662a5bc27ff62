/*
 * Builds the folder and file names of a capture and turns its recorded cameras into a text file.
 * The name helpers are static and need no capture object. fCameraText formats whatever
 * fRecordFrame has gathered, oldest frame first, and fWriteCameraFile puts that text into the
 * capture's folder, which must exist by then.
 */
#include "engine/gfx/screen/tScreenCapture.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/localisation/tDateTime.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Ekr::Gfx
{
std::string tScreenCapture::fFolderName(const Time::tDateTime& time)
{
    char text[64];
    // fMonth counts from 0 and fYear from 1900, hence the offsets: month 2 and year 114 print as
    // "03" and "2014". Only the month is padded.
    std::snprintf(text, sizeof(text), "%02d(%d(%d_%dh%dm%ds", time.fMonth() + 1, time.fDay(),
                  time.fYear() + 1900, time.fHour(), time.fMinute(), time.fSecond());
    return text;
}

std::string tScreenCapture::fCaptureFrameFileName(const std::string& folder, const std::string& name,
                                                  const std::string& extension, u32 frame)
{
    const std::filesystem::path directory = std::filesystem::path(folder) / name;
    std::error_code error;
    // The error code overload does not throw. A folder that could not be made shows only when the
    // caller opens the returned name.
    std::filesystem::create_directories(directory, error);
    char number[16];
    // Frame 7 gives "0007" and 12345 stays "12345", so names sort in frame order up to 9999.
    std::snprintf(number, sizeof(number), "%04u", frame);
    // ".png" and "png" both give "png"; the empty test comes first because it guards the look at
    // character 0.
    const std::string suffix = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
    return (directory / (name + "_" + number + "." + suffix)).string();
}

std::string tScreenCapture::fCameraText() const
{
    std::ostringstream text;
    text << "format of each line is [ "
         << "horzFov nearPlaneWidth nearPlaneHeight nearPlane farPlane "
         << "eye.x eye.y eye.z "
         << "lookat.x lookat.y lookat.z "
         << "xaxis.x xaxis.y xaxis.z "
         << "yaxis.x yaxis.y yaxis.z "
         << "zaxis.x zaxis.y zaxis.z "
         << "]\r\n";
    // Nothing marks where a frame ends: three frames of two viewports give six plain lines, so a
    // reader needs the viewport count to group them.
    for (const std::vector<tCamera>& frame : mFrames)
    {
        for (const tCamera& camera : frame)
        {
            const tLens& lens = camera.fLens();
            const tTripod& tripod = camera.fTripod();
            const Math::tMat3f& axes = camera.fWorldToCamera();
            const f32 width = lens.mRight - lens.mLeft;
            // The order must match the names in the header line above; change both together.
            const f32 values[20] = {2.0f * std::atan(width / lens.mNear) * 57.295776f,
                                    width,
                                    lens.mTop - lens.mBottom,
                                    lens.mNear,
                                    lens.mFar,
                                    tripod.mEye.x,
                                    tripod.mEye.y,
                                    tripod.mEye.z,
                                    tripod.mLookAt.x,
                                    tripod.mLookAt.y,
                                    tripod.mLookAt.z,
                                    axes.mRow0.x,
                                    axes.mRow0.y,
                                    axes.mRow0.z,
                                    axes.mRow1.x,
                                    axes.mRow1.y,
                                    axes.mRow1.z,
                                    axes.mRow2.x,
                                    axes.mRow2.y,
                                    axes.mRow2.z};
            text << "[ ";
            for (f32 value : values)
            {
                // The stream's default precision keeps six significant digits, so 126.869898 is
                // written as "126.87".
                text << value << ' ';
            }
            text << "]\r\n";
        }
    }
    return text.str();
}

bool tScreenCapture::fWriteCameraFile() const
{
    const std::string path = (std::filesystem::path(mFolder) / "camera.txt").string();
    // Binary mode keeps the CR LF endings as built; text mode on Windows would turn each into CR
    // CR LF. The open creates the file but not its folder, so a missing folder ends in the
    // warning.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        fLogRaw(0, "Warning: the capture's camera file %s could not be opened\n", path.c_str());
        return false;
    }
    const std::string text = fCameraText();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(file);
}
} // namespace Ekr::Gfx
