// The load screen a level shows while it loads, unless its row names another. It draws nothing
// of its own over the black fade: it says at once that it has faded in, that the level may start
// as soon as it has loaded and that it has faded out, so it never holds a level switch.
//@export CanvasCreateLoadScreen

function CanvasCreateLoadScreen(loadScreen)
{
    local canvas = ::Gui.CanvasFrame()
    loadScreen.SetCanvasIsFadedIn()
    loadScreen.SetCanProceedToNewLevel()
    loadScreen.SetCanvasIsFadedOut()
    return canvas
}
