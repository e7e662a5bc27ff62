#pragma once

// Game controllers as XInput reports them: four user slots, each a 16-bit button word, two
// trigger bytes and two signed 16-bit sticks, and two motor speeds that the game sets.
//
// Headless by default, no controller is connected; tests plug scripted pads into the slots and
// read back what the motors were last sent. A program built with SDL2 may take its pads from
// SDL's game controllers instead (`fUseSdlControllers`): the lowest empty slot takes the first
// controller no other slot holds, at its reading, and loses it when it is unplugged (hot-plug).
// Main thread only.
//
// A window test drives pads of its own through SDL's virtual game controllers: with the
// variable cTestPadsVariable naming a file or a pipe, a development build of the program with
// SDL2 reads commands from it as the test appends them (Test::fDriveVirtualPads); the shipped
// program never reads the variable. Only tests set it; without it nothing here reads the file
// or makes a pad, and real pads are read the same either way.

#include <cstdint>

namespace Platform::XInput
{
constexpr std::uint32_t cMaxControllers = 4;
// What XInputGetState answers for a slot with nothing plugged in.
constexpr std::uint32_t cErrorDeviceNotConnected = 1167;

struct tGamepad
{
    std::uint16_t mButtons = 0;
    std::uint8_t mLeftTrigger = 0;
    std::uint8_t mRightTrigger = 0;
    std::int16_t mThumbLX = 0;
    std::int16_t mThumbLY = 0;
    std::int16_t mThumbRX = 0;
    std::int16_t mThumbRY = 0;
};

struct tState
{
    std::uint32_t mPacketNumber = 0;
    tGamepad mGamepad;
};

struct tVibration
{
    std::uint16_t mLeftMotorSpeed = 0;
    std::uint16_t mRightMotorSpeed = 0;
};

// 0 with the slot's state, or cErrorDeviceNotConnected (the state zeroed).
std::uint32_t fGetState(std::uint32_t userIndex, tState& state) noexcept;
// 0, or cErrorDeviceNotConnected.
std::uint32_t fSetState(std::uint32_t userIndex, const tVibration& vibration) noexcept;

// Uses SDL's game controllers for the slots when the program was built with SDL2 and SDL can
// open its controller layer; false (staying scripted) otherwise. With `testPads`, in a development
// program (Platform::fDevelopmentBuild), the file cTestPadsVariable names drives virtual pads too.
bool fUseSdlControllers(bool testPads = false) noexcept;

// The environment variable that names a window test's pad commands.
constexpr char cTestPadsVariable[] = "GAVROLT_TEST_PADS";

// For tests: scripted pads.
namespace Test
{
// Reads pad commands from the file from now on, a line each, as they are appended: "plug" (a
// new virtual game controller, numbered from 0 in the order plugged), "unplug N", "button N
// NAME 0|1" and "axis N NAME VALUE" (SDL's names: "a", "start", "dpleft", ...; "leftx",
// "righty", "lefttrigger", ...; a value from -32768 to 32767). Each command is read with the
// next slot's reading and told on standard error ("Test pad 1: button start 1"), a line it
// cannot use too (the first 32 of those). Each reading reads at most 256 KiB of it. False
// (nothing read) without SDL's controllers or when the path names no file or pipe that can be
// opened.
bool fDriveVirtualPads(const char* path) noexcept;
// Plugs a pad into the slot (or unplugs it); an unplugged slot keeps nothing.
void fSetConnected(std::uint32_t userIndex, bool connected) noexcept;
// The pad's next readings.
void fSetGamepad(std::uint32_t userIndex, const tGamepad& gamepad) noexcept;
// The latest vibration sent to the slot, and how many were sent in all (connected or not).
tVibration fLastVibration(std::uint32_t userIndex) noexcept;
std::uint32_t fGetStateCalls(std::uint32_t userIndex) noexcept;
std::uint32_t fSetStateCalls(std::uint32_t userIndex) noexcept;
// Every slot unplugged, readings and counts cleared.
void fReset() noexcept;
// As fReset, and SDL's game controllers are no longer read: the scripted pads alone, as before
// the first fUseSdlControllers, whatever a test before this one used.
void fUseScriptedPads() noexcept;
} // namespace Test
} // namespace Platform::XInput
