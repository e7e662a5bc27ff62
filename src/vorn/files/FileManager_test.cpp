/*
 * Tests the file manager together with real disk files, bare devices, holders and the core's
 * start-up. The fixture supplies the folder, manager and disk device that most cases use, and
 * ReadAll reopens a file to check what reached the disk. Files are closed before being read back,
 * because closing writes out bytes that still wait in the buffer. Cases that provoke errors end by
 * clearing the current one.
 */
#include "vorn/files/FileManager.hpp"

#include "vorn/files/DiskDevice.hpp"
#include "vorn/files/File.hpp"
#include "vorn/files/FileHolder.hpp"
#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Diagnostics.hpp"
#include "vorn/testing/DiskFolder.hpp"

#include <cstdlib>
#include <string>
#include <vector>

namespace Vorn
{
namespace
{
class FileManagerTest : public Testing::DiskFolderTest
{
protected:
    // The folder in the engine's own form: the device prefix and backslashes.
    std::string DevicePath(const std::string& name) const
    {
        // Mixes both separators when the folder itself uses "/", so opening such a path also
        // exercises the conversion.
        std::string path = "disk:" + mFolder + "\\" + name;
        return path;
    }
};

std::string ReadAll(FileManager& manager, const std::string& path)
{
    File* file = manager.Open(Path(path.c_str()), FILE_READ);
    // The marker keeps a file that cannot be opened apart from an empty one, which gives "".
    if (!file)
        return "<missing>";
    std::string text(size_t(file->GetSize()), '\0');
    U32 read = 0;
    EXPECT_TRUE(file->Read(text.data(), U32(text.size()), &read));
    EXPECT_EQ(read, text.size());
    // Reading exactly GetSize bytes must bring the file's position up to its size.
    EXPECT_TRUE(file->AtEnd());
    manager.Close(file);
    return text;
}

TEST_F(FileManagerTest, CreateMakesFoldersAndOpenExistingKeepsTheContent)
{
    const std::string path = DevicePath("a\\b/c\\data.bin");
    // The folders a, b and c don't exist yet, so the first system open fails and the device makes
    // them before trying again.
    File* file = mManager.Open(Path(path.c_str()), FILE_WRITE | FILE_CREATE);
    ASSERT_NE(file, nullptr) << GetErrorName(ERROR_CURRENT);
    U32 written = 0;
    EXPECT_TRUE(file->Write("hello", 5, &written));
    EXPECT_EQ(written, 5u);
    EXPECT_TRUE(mManager.Close(file));
    EXPECT_TRUE(mManager.Exists(Path(path.c_str())));

    // FILE_OPEN_EXISTING takes away the truncation that FILE_CREATE brings, so the 5 bytes must
    // still be there.
    file = mManager.Open(Path(path.c_str()), FILE_READ | FILE_WRITE | FILE_CREATE | FILE_OPEN_EXISTING);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 5u);
    // The position after opening is 0, so without this move the "!" would replace the "h".
    EXPECT_TRUE(file->SetPosition(FILE_END));
    EXPECT_TRUE(file->Write("!", 1, &written));
    mManager.Close(file);
    EXPECT_EQ(ReadAll(mManager, path), "hello!");

    // The create bit alone truncates.
    file = mManager.Open(Path(path.c_str()), FILE_WRITE | FILE_CREATE);
    ASSERT_NE(file, nullptr);
    mManager.Close(file);
    EXPECT_EQ(ReadAll(mManager, path), "");

    EXPECT_TRUE(mManager.Delete(Path(path.c_str())));
    EXPECT_FALSE(mManager.Exists(Path(path.c_str())));
    // Without FILE_CREATE a missing file is an error, and no folders are made for it.
    EXPECT_EQ(mManager.Open(Path(path.c_str()), FILE_READ), nullptr);
    EXPECT_EQ(GetError(), U32(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(mManager.Close(nullptr));
    ClearError();
}

TEST_F(FileManagerTest, WritesAcrossTheBufferReadBackEqual)
{
    // The size is 49275 bytes: three full buffers and 123 bytes over.
    std::vector<U8> data(3 * DiskFile::BUFFER_SIZE + 123);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = U8(i * 131 + (i >> 8));
    const std::string path = DevicePath("big.bin");
    File* file = mManager.Open(Path(path.c_str()), FILE_WRITE | FILE_CREATE);
    ASSERT_NE(file, nullptr);
    // Small writes that fill the buffer, one large write into an empty buffer, and a tail.
    const U32 steps[] = {1000, 15000, 500, 9000, 20000, 0};
    size_t at = 0;
    for (U32 step : steps)
    {
        // The waiting count goes 1000, 16000, then 116 after a full buffer is written out, 9116,
        // and 12732 after another. The last step of 0 returns early and must still report 0 bytes
        // written.
        U32 written = 0;
        EXPECT_TRUE(file->Write(data.data() + at, step, &written));
        EXPECT_EQ(written, step);
        at += step;
    }
    // These last 3775 bytes fill the remaining room of 3652 and leave 123 waiting. The null count
    // checks that the output is optional.
    EXPECT_TRUE(file->Write(data.data() + at, U32(data.size() - at), nullptr));
    U64 position = 0;
    EXPECT_TRUE(file->GetPosition(&position));
    EXPECT_EQ(position, data.size());
    // GetSize has to write out the 123 waiting bytes first, or the size would fall short by that
    // much.
    EXPECT_EQ(file->GetSize(), data.size());
    mManager.Close(file);
    const std::string back = ReadAll(mManager, path);
    ASSERT_EQ(back.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), reinterpret_cast<const U8*>(back.data())));
}

TEST_F(FileManagerTest, FailuresAreReported)
{
    // On Linux this device opens normally but fails writes for lack of space, which makes a full
    // disk easy to test. It is opened on the disk device directly, without the manager.
    File* full = mDisk.Open("/dev/full", FILE_WRITE);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->Write("abc", 3, nullptr)) << "still in the buffer";
    EXPECT_FALSE(full->Flush());
    EXPECT_EQ(GetError(), U32(ERROR_DEVICE_FULL));
    // The failed flush has emptied the buffer, and 10000 is more than half of its 16384 bytes, so
    // this write bypasses the buffer and fails at once.
    std::vector<U8> large(10000);
    EXPECT_FALSE(full->Write(large.data(), U32(large.size()), nullptr)) << "straight to the device";
    mDisk.Close(full);

    const std::string path = DevicePath("r.txt");
    File* file = mManager.Open(Path(path.c_str()), FILE_WRITE | FILE_CREATE);
    ASSERT_NE(file, nullptr);
    mManager.Close(file);
    file = mManager.Open(Path(path.c_str()), FILE_READ);
    ASSERT_NE(file, nullptr);
    // A value other than 0 shows that the refused write really resets the count.
    U32 written = 7;
    EXPECT_FALSE(file->Write("x", 1, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetError(), U32(ERROR_UNSUPPORTED));
    mManager.Close(file);
    file = mManager.Open(Path(path.c_str()), FILE_WRITE);
    // The file allows writing, so the call gets past the mode check and is refused for its null
    // buffer.
    EXPECT_FALSE(file->Write(nullptr, 1, nullptr));
    EXPECT_EQ(GetError(), U32(ERROR_BAD_PARAMETER));
    EXPECT_TRUE(file->Write("", 0, nullptr));
    mManager.Close(file);
    ClearError();
}

TEST_F(FileManagerTest, BaseFilesSupportNothing)
{
    Device device("mem:", 0);
    // The base constructor doesn't attach the file to the device, so there is nothing to detach at
    // the end.
    File file(&device);
    U8 byte;
    // The 9s here and below must be overwritten with 0, although the calls fail.
    U32 count = 9;
    U64 position = 9;
    SetError(ERROR_OK);
    EXPECT_FALSE(file.Read(&byte, 1, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(file.GetPosition(&position));
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(file.GetSize(), 0u);
    const bool results[] = {file.Write(&byte, 1, nullptr),
                            file.Skip(1),
                            file.SetPosition(0),
                            file.SetSize(0),
                            file.AtEnd(),
                            file.Flush()};
    for (bool result : results)
        EXPECT_FALSE(result);
    EXPECT_EQ(GetError(), U32(ERROR_UNSUPPORTED));
    ClearError();
}

TEST_F(FileManagerTest, DeviceFileListAndErrorReset)
{
    Device device("mem:", 3);
    EXPECT_STREQ(device.GetDisplayName(), "mem:");
    struct Calls
    {
        int count = 0;
        U32 code = 99;
        uintptr_t detail = 0;
    } calls;
    device.SetErrorCallback(
        [](void* user, ErrorReporter*, uintptr_t detail, U32 code) -> S32
        {
            auto* c = static_cast<Calls*>(user);
            ++c->count;
            c->code = code;
            c->detail = detail;
            return 0;
        },
        &calls);
    // Leaves an error on the device for the next file to clear. The count is then set back, so
    // that only the call made by that file's constructor is seen.
    device.ReportError(ERROR_FILE_NOT_FOUND);
    calls.count = 0;
    File first(&device);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.code, 0u);
    EXPECT_EQ(calls.detail, reinterpret_cast<uintptr_t>(&first));
    File second(&device);
    EXPECT_EQ(calls.count, 1) << "no error left to clear";

    device.Attach(&first);
    EXPECT_EQ(device.GetFirstFile(), &first);
    EXPECT_EQ(device.GetLastFile(), &first);
    // A newly attached file goes to the front of the list, so the older one becomes its next.
    device.Attach(&second);
    EXPECT_EQ(device.GetFirstFile(), &second);
    EXPECT_EQ(Device::NextFile(&second), &first);
    device.Detach(&second);
    EXPECT_EQ(device.GetFirstFile(), &first);
    device.Detach(&first);
    EXPECT_EQ(device.GetFirstFile(), nullptr);
    EXPECT_EQ(device.GetLastFile(), nullptr);
}

TEST_F(FileManagerTest, HoldersReleaseOnlyTheFilesTheyOwn)
{
    int closed = 0;
    ASSERT_TRUE(mManager.AddListener(
        FileManager::EVENT_FILE_CLOSED,
        [](U32, uintptr_t, void* count) -> S32
        {
            ++*static_cast<int*>(count);
            return 0;
        },
        &closed));
    const std::string path = DevicePath("held.txt");
    {
        FileHolder holder(&mManager);
        // Creating must come from this default, because OpenFile is given mode 0 and the file
        // doesn't exist yet.
        holder.SetDefaultMode(FILE_WRITE | FILE_CREATE);
        ASSERT_TRUE(holder.OpenFile(path.c_str(), 0)) << "mode 0 takes the default mode";
        EXPECT_TRUE(holder.OwnsFile());
    }
    EXPECT_EQ(closed, 1) << "destruction releases an owned file";
    File* file = mManager.Open(Path(path.c_str()), FILE_READ);
    ASSERT_NE(file, nullptr);
    {
        FileHolder borrower(&mManager);
        // The holder doesn't own the file, so its Close must leave it open for the test to use and
        // close afterwards.
        borrower.Attach(file, false);
        EXPECT_TRUE(borrower.Close());
        EXPECT_EQ(borrower.GetFile(), nullptr);
    }
    EXPECT_EQ(closed, 1) << "a borrowed file is only forgotten";
    EXPECT_EQ(file->GetSize(), 0u);
    mManager.Close(file);
    EXPECT_EQ(closed, 2);
}

struct OrListener : FileListener
{
    // For kind 2 and argument 1 this gives 3, whose bits don't overlap with the callback's 16.
    S32 OnFileEvent(U32 kind, uintptr_t argument) noexcept override { return S32(kind + argument); }
};

TEST_F(FileManagerTest, BroadcastEntriesAndSortedSearch)
{
    // With no listeners there is nothing to combine, and the result is 0.
    EXPECT_EQ(mManager.Broadcast(2, 1), 0);
    OrListener listener;
    const auto callback = [](U32, uintptr_t argument, void* context) -> S32
    {
        ++*static_cast<int*>(context);
        return S32(argument << 4);
    };
    int calls = 0;
    EXPECT_TRUE(mManager.AddListener(2, callback, &calls));
    EXPECT_TRUE(mManager.AddListener(2, &listener));
    // The callback gives 1 << 4 = 16 and the object gives 2 + 1 = 3, so the result is 19. If
    // either were left out, the sum of bits would differ.
    EXPECT_EQ(mManager.Broadcast(2, 1), 0x10 | 3);
    EXPECT_EQ(calls, 1);
    // There are 7 kinds, numbered 0 to 6, so 7 is the first one refused.
    EXPECT_FALSE(mManager.AddListener(7, &listener));

    NameValueEntry entry(mManager);
    entry.SetText("path=disk:data");
    EXPECT_STREQ(entry.GetName(), "path");
    EXPECT_STREQ(entry.GetValue(), "disk:data");
    EXPECT_STREQ(mManager.FindValue("PATH"), "disk:data");
    // The text is cut to 255 characters to leave room for the terminator. It has no "=", so the
    // entry also loses its earlier registration, and "path" is no longer found.
    entry.SetText(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(entry.GetName()).size(), 255u);
    EXPECT_FALSE(entry.IsRegistered());
    EXPECT_EQ(mManager.FindValue("path"), nullptr);

    for (const char* name : {"b.txt", "A.txt", "c.dat", "a2.txt"})
    {
        File* file = mManager.Open(Path(DevicePath(name).c_str()), FILE_WRITE | FILE_CREATE);
        ASSERT_NE(file, nullptr);
        mManager.Close(file);
    }
    // Creating a file inside "sub" makes the folder as well, which gives the listing an entry that
    // isn't a file.
    File* file = mManager.Open(Path(DevicePath("sub\\x.txt").c_str()), FILE_WRITE | FILE_CREATE);
    mManager.Close(file);
    std::vector<std::string> found;
    const auto visit = [](void* context, const char* name, bool isFile)
    { static_cast<std::vector<std::string>*>(context)->push_back(std::string(name) + (isFile ? "" : "/")); };
    // Four files and one folder make 5; what lies inside "sub" is not listed. The visitor adds "/"
    // to names that aren't files.
    EXPECT_EQ(mManager.FindFiles(Path(("disk:" + mFolder).c_str()), "*", visit, &found), 5u);
    EXPECT_EQ(found, (std::vector<std::string>{"A.txt", "a2.txt", "b.txt", "c.dat", "sub/"}));
    found.clear();
    // The "?" stands for exactly one character, so "a2.txt" is left out.
    mManager.FindFiles(Path(("disk:" + mFolder).c_str()), "?.txt", visit, &found);
    EXPECT_EQ(found, (std::vector<std::string>{"A.txt", "b.txt"}));
}

TEST_F(FileManagerTest, TheCoreMakesTheDiskDevice)
{
    {
        // The core's objects are live while this object exists, and the checks after the block
        // expect them to be gone.
        StartUp start;
        FileManager* manager = CoreSystem::GetFileManager();
        ASSERT_TRUE(CoreSystem::IsLive(manager));
        EXPECT_EQ(manager->FindDevice("disk:x"), CoreSystem::GetDiskDevice());
        EXPECT_TRUE(CoreSystem::IsLive(CoreSystem::GetCrashHandler()));
        EXPECT_FALSE(CoreSystem::GetDebugHelp()->IsLoaded());
    }
    EXPECT_FALSE(CoreSystem::IsLive(CoreSystem::GetFileManager()));
    EXPECT_FALSE(CoreSystem::IsLive(CoreSystem::GetSymbolDataBase()));
}
} // namespace
} // namespace Vorn
