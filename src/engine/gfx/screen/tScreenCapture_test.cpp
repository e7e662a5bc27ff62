/*
 * Checks the capture's names and its camera file against real files, comparing whole strings so
 * that a change in padding, spacing or line endings fails. Each test works in its own temporary
 * folder, made in SetUp and deleted in TearDown.
 */
#include "engine/gfx/screen/tScreenCapture.hpp"

#include "engine/base/localisation/tDateTime.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Ekr::Gfx
{
namespace
{
// A fresh folder under the system's temporary folder, removed afterwards.
class ScreenCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's folder.
        mFolder = std::filesystem::temp_directory_path() /
                  ("gavrolt_capture_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same id may have left, which could otherwise
        // satisfy the existence checks.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::filesystem::path mFolder;
};

TEST_F(ScreenCapture, FolderAndFrameNames)
{
    EXPECT_EQ(tScreenCapture::fFolderName(Time::tDateTime(2014, 1, 1, 0, 0, 5)), "01(1(2014_0h0m5s");
    // Single-digit day, hour, minute and second show that only the month is padded.
    EXPECT_EQ(tScreenCapture::fFolderName(Time::tDateTime(2014, 3, 7, 9, 5, 2)), "03(7(2014_9h5m2s");
    const std::string folder = mFolder.string();
    const std::filesystem::path shots = mFolder / "shot";
    // Five digits must pass uncut, as four is a minimum width.
    EXPECT_EQ(tScreenCapture::fCaptureFrameFileName(folder, "shot", "png", 12345),
              (shots / "shot_12345.png").string());
    EXPECT_EQ(tScreenCapture::fCaptureFrameFileName(folder, "shot", "png", 7),
              (shots / "shot_0007.png").string());
    EXPECT_EQ(tScreenCapture::fCaptureFrameFileName(folder, "shot", ".png", 7),
              (shots / "shot_0007.png").string());
    // SetUp made only the outer folder, so "shot" can exist only through the calls above.
    EXPECT_TRUE(std::filesystem::is_directory(shots)) << "the frames' folder is made";
}

TEST_F(ScreenCapture, TheCameraFileHasItsHeaderAndTwentyValuesPerCamera)
{
    tScreenCapture capture(mFolder.string());
    // Near 1, width 2: a horizontal field of view of 2 atan(2) = 126.87 degrees. Looking along
    // +Z from (1, 2, 3): the world-to-camera axes are the identity's.
    tLens lens = tLens::fOrthographic(1.0f, 100.0f, 2.0f, 1.0f);
    const tCamera camera(lens, tTripod{Math::tVec3f(1, 2, 3), Math::tVec3f(1, 2, 4), Math::tVec3f(0, 1, 0)});
    capture.fRecordFrame({camera});
    // One camera, then two in a single frame: three lines are expected, with nothing between the
    // frames.
    capture.fRecordFrame({camera, camera});
    ASSERT_TRUE(capture.fWriteCameraFile());
    // Read in binary so the CR LF bytes reach the comparison unchanged.
    std::ifstream file(mFolder / "camera.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    const std::string header =
        "format of each line is [ horzFov nearPlaneWidth nearPlaneHeight nearPlane farPlane "
        "eye.x eye.y eye.z lookat.x lookat.y lookat.z xaxis.x xaxis.y xaxis.z yaxis.x yaxis.y "
        "yaxis.z zaxis.x zaxis.y zaxis.z ]\r\n";
    // An assertion that stops the test, because the substr below throws when the text is shorter
    // than the header.
    ASSERT_EQ(text.substr(0, header.size()), header);
    const std::string line = "[ 126.87 2 1 1 100 1 2 3 1 2 4 1 0 0 0 1 0 0 0 1 ]\r\n";
    EXPECT_EQ(text.substr(header.size()), line + line + line);

    // A folder that cannot take the file: false, nothing written.
    tScreenCapture lost((mFolder / "missing" / "deeper").string());
    // Opening a file for writing does not make its parent folders, so the open fails and the call
    // reports it.
    EXPECT_FALSE(lost.fWriteCameraFile());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "missing"));
}
} // namespace
} // namespace Ekr::Gfx
