// A unit's marker on the strategy camera, one canvas per user over the unit's point. A build
// site's marker shows while the site is free (it has its build-site icon; a site holding a
// turret takes the icon away): a gold frame round the site's point, where a click opens its
// purchase menu. Another unit's marker shows its health as a bar while the unit shows its health
// bar.
//@export CanvasCreateControl = StrategyCamIconCreateControl

// The frame's size and the width of its sides, in the HUD's 1280 x 720 units.
const cFrameSize = 24.0
const cFrameWidth = 3.0
const cBarWidth = 32.0

class StrategyCamIcon extends ::Gui.CanvasFrame
{
    unit = null
    player = null
    icon = ""
    iconBackground = ""
    health = 1.0
    healthShown = 0
    body = null
    bar = null

    function Build()
    {
        // The control places this canvas and shows it on screen: what it shows hangs below.
        body = ::Gui.CanvasFrame()
        AddChild(body)
        local half = cFrameSize * 0.5
        local inner = half - cFrameWidth
        local back = ::Gui.ColoredQuad()
        back.SetRect(::Math.Vec2.Construct(-inner, -inner), ::Math.Vec2.Construct(inner * 2.0, inner * 2.0))
        back.SetRgba(0.0, 0.0, 0.0, 0.4)
        // Behind the frame: a canvas farther away is drawn first.
        back.SetZPos(0.0001)
        body.AddChild(back)
        foreach (side in [[-half, -half, cFrameSize, cFrameWidth], [-half, half - cFrameWidth, cFrameSize, cFrameWidth],
                          [-half, -inner, cFrameWidth, inner * 2.0], [inner, -inner, cFrameWidth, inner * 2.0]])
        {
            local edge = ::Gui.ColoredQuad()
            edge.SetRect(::Math.Vec2.Construct(side[0], side[1]), ::Math.Vec2.Construct(side[2], side[3]))
            edge.SetRgba(1.0, 0.84, 0.35, 1.0)
            body.AddChild(edge)
        }
        bar = ::Gui.ColoredQuad()
        bar.SetRgba(0.35, 0.82, 0.35, 1.0)
        AddChild(bar)
        Refresh()
    }
    function Refresh()
    {
        body.Invisible = icon.len() == 0
        bar.Invisible = healthShown == 0
        bar.SetRect(::Math.Vec2.Construct(-cBarWidth * 0.5, -cFrameSize), ::Math.Vec2.Construct(cBarWidth * health, 4.0))
    }

    function Setup(values)
    {
        if ("Unit" in values)
            unit = values.Unit
        if ("Player" in values)
            player = values.Player
    }
    function SetIcon(path)
    {
        icon = path
        Refresh()
    }
    function SetIconBg(path) { iconBackground = path }
    function SetHealth(fraction)
    {
        health = fraction
        Refresh()
    }
    function HealthBarVisible(visible)
    {
        healthShown = visible
        Refresh()
    }
}

function StrategyCamIconCreateControl(control)
{
    local marker = StrategyCamIcon()
    marker.Build()
    // Over the world, behind what opens on the screen (a menu, a prompt).
    marker.SetZPos(0.001)
    return marker
}
