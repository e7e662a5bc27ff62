#pragma once

// The development overlay that the game application draws each frame: the frame-time panel and
// the statistics text at the left, the recent warning lines at the bottom, all switched by dev
// variables ("Debug_Stats_*", "Debug_Warn_*").

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"

#include <string>

namespace Ekr
{
struct tWarningEntry;

class tStatsOverlay
{
public:
    // The warning lines shown: the oldest five.
    static constexpr u32 cShownWarnings = 5;
    static constexpr f32 cStatsWrapWidth = 400.0f;
    static constexpr f32 cWarningWrapWidth = 850.0f;
    // How far an open dev menu pushes the overlay to the right.
    static constexpr f32 cDevMenuShift = 300.0f;

    // Sets the one-shot memory dump requests back; once a frame, first.
    static void fResetOneShots();
    // Whether the overlay and the warning lines are drawn this frame.
    static bool fVisible(bool capturing);

    // The shown warning lines, each followed by "(SPAM x" and its repeat count and ")" when it
    // arrived more than once in a row.
    static std::string fWarningText(const tGrowableArray<tWarningEntry>& warnings);
    // Where the panel goes: right of the safe area's left edge, pushed further by an open dev
    // menu, and centred vertically with the text below the panel.
    static f32 fOverlayX(f32 safeAreaLeft, bool devMenuOpen);
    static f32 fOverlayY(f32 screenHeight, f32 panelHeight, f32 textHeight);
    // The warning lines' left and top edges for their height.
    static f32 fWarningX();
    static f32 fWarningY(f32 textHeight);
};
} // namespace Ekr
