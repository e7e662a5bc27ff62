// The boss health-bar list's canvas: an empty frame on the HUD layer the level names. The bars
// themselves are the in-game movie's; the list never calls this canvas.
//@export CanvasCreateScreenSpaceHealthBarList

class ScreenSpaceHealthBarList extends ::Gui.CanvasFrame
{
}

function CanvasCreateScreenSpaceHealthBarList(list)
{
    return ScreenSpaceHealthBarList()
}
