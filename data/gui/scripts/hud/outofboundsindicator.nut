// The out-of-bounds warning of a local player.
//@export CanvasCreateOutOfBoundsIndicator

class OutOfBoundsIndicator extends ::Gui.CanvasFrame
{
    function Show(shown) { Invisible = shown == 0 }
}

function CanvasCreateOutOfBoundsIndicator(element)
{
    local canvas = OutOfBoundsIndicator()
    canvas.Invisible = true
    return canvas
}
