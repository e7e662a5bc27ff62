#pragma once

// A window test's virtual pads, driven by the commands of a file (XInput::Test::fDriveVirtualPads
// tells the form). The reader is a development program's (platform/development); in the shipped
// program each of these does nothing, so that it reads no file an environment variable names.
// Called by the controller layer, with SDL's game controllers open; main thread only.

namespace Platform::XInput::TestPads
{
// Drives pads from the file cTestPadsVariable names, where it is set, telling on standard error
// when the file cannot be read.
void fStartFromEnvironment() noexcept;
// Reads the commands from this file from now on; false when the path names no file or pipe that
// can be opened.
bool fOpen(const char* path) noexcept;
// Applies the commands appended since the last reading.
void fPump() noexcept;
// Unplugs every virtual pad and reads no more commands.
void fReset() noexcept;
} // namespace Platform::XInput::TestPads
