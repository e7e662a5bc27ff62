// The victory fireworks of a level: hidden until the level asks for its victory particles,
// shown while they play (bursts of lines over the top of the stage) and hidden again when they
// stop.
//@export CanvasCreateFireworksUI

class FireworksUI extends ::Gui.CanvasFrame
{
    active = false

    // Bursts of gold, red and white over the top of the stage.
    function Build()
    {
        foreach (burst in [[300.0, 120.0, 1.0, 0.84, 0.35], [640.0, 80.0, 0.88, 0.24, 0.24], [980.0, 130.0, 1.0, 1.0, 1.0]])
        {
            local rays = ::Gui.LineList()
            local colour = ::Math.Vec4.Construct(burst[2], burst[3], burst[4], 1.0)
            for (local i = 0; i < 12; i++)
            {
                local angle = i * 0.5236
                local centre = ::Math.Vec3.Construct(burst[0], burst[1], 0.0)
                local end = ::Math.Vec3.Construct(burst[0] + 40.0 * ::Math.Cos(angle), burst[1] + 40.0 * ::Math.Sin(angle), 0.0)
                rays.Line(centre, end, colour)
            }
            AddChild(rays)
        }
    }

    function FireworksActive(on)
    {
        active = on
        Invisible = !on
    }
}

function CanvasCreateFireworksUI(fireworks)
{
    local canvas = FireworksUI()
    canvas.Build()
    canvas.Invisible = true
    return canvas
}
