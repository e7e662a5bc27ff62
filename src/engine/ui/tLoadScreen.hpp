#pragma once

// The screen shown while a level loads, made by a script or played as a Flash movie. The
// level-load machine waits on it three times: until its canvas has faded in, until it lets the
// new level start, and until it has faded out; the script (through "LoadScreen") or the movie
// (through the UI data store) sets the flags that end those waits, and learns through
// "NewLevelIsLoaded" when the machine has started the new level. A load screen without a file,
// or whose script made no canvas, holds none of the waits. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Ekr::Gui
{
class tCanvasFrame;

class tLoadScreen : public tScriptObjectPtr
{
public:
    enum eState : s32
    {
        cStateCreated = 0,
        cStateShown = 1,
        cStateLoading = 2,
        cStateFinishing = 3,
    };
    // The script function that makes the screen's canvas, given the load screen.
    static constexpr const char* cCreateFunction = "CanvasCreateLoadScreen";
    // The name under which the UI data store knows the class.
    static constexpr const char* cDataStoreName = "class Ekr::Gui::tLoadScreen";

    // A script or Flash movie resource, or none.
    explicit tLoadScreen(const tResourcePtr& resource);
    ~tLoadScreen() override;

    // The machine's side, in the order it calls them. `fShow` makes the canvas and adds it to
    // the frame (the application's status canvas; none in a program without a screen).
    void fShow(tCanvasFrame* statusCanvas);
    // False (nothing changes) while a screen with a file has not faded in.
    bool fBeginLoading();
    bool fCanProceed() const noexcept { return !mResource || mCanProceedToNewLevel != 0; }
    void fFinish() noexcept { mState = cStateFinishing; }
    bool fIsFadedOut() const noexcept { return !mResource || mCanvasIsFadedOut != 0; }

    s32 fState() const noexcept { return mState; }
    void fSetNewLevelIsLoaded() noexcept { mNewLevelIsLoaded = 1; }

    // The script's and the movie's side.
    void fSetCanvasIsFadedIn() noexcept { mCanvasIsFadedIn = 1; }
    void fSetCanvasIsFadedOut() noexcept { mCanvasIsFadedOut = 1; }
    void fSetCanProceedToNewLevel() noexcept { mCanProceedToNewLevel = 1; }
    s32 fNewLevelIsLoaded() const noexcept { return mNewLevelIsLoaded; }
    s32 fCanvasIsFadedIn() const noexcept { return mCanvasIsFadedIn; }
    // What the screen's script keeps between its calls; the VM's root table until it sets one.
    const tScriptObject& fCustomData() const noexcept { return mCustomData; }
    void fSetCustomData(const tScriptObject& data) { mCustomData = data; }

    // "LoadScreen" of namespace "Gui": script sees the load screens the engine makes, never
    // makes one.
    static void fExportScriptInterface(tScriptVm& vm);
    // The data-store class through which a Flash load screen sets the flags.
    static void fRegisterDataStoreClass();

private:
    s32 mState = cStateCreated;
    s32 mCanvasIsFadedIn = 0;
    s32 mCanvasIsFadedOut = 0;
    s32 mNewLevelIsLoaded = 0;
    s32 mCanProceedToNewLevel = 0;
    tScriptObject mCustomData;
};
using tLoadScreenPtr = tRefCounterPtr<tLoadScreen>;
} // namespace Ekr::Gui
