// The victory fireworks of a level: hidden until the level asks for its victory particles,
// shown while they play and hidden again when they stop.
//@export CanvasCreateFireworksUI

class FireworksUI extends ::Gui.CanvasFrame
{
    active = false

    function FireworksActive(on)
    {
        active = on
        Invisible = !on
    }
}

function CanvasCreateFireworksUI(fireworks)
{
    local canvas = FireworksUI()
    canvas.Invisible = true
    return canvas
}
