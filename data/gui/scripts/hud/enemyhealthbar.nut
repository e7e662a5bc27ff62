// The health bar above a unit, one canvas per user, on the unit's point: a dark bar centred on
// it with the fill as long as the unit's health from its left end, green, yellow below half and
// red below a quarter. A row without a size gives 48 by 6 (the HUD's 1280 x 720 units).
//@export CanvasCreateControl = EnemyHealthBarCreateControl

const cDefaultWidth = 48.0
const cDefaultHeight = 6.0
// The bar's bottom edge above the point, so that it stands clear of the unit's top.
const cLift = 4.0

class EnemyHealthBar extends ::Gui.CanvasFrame
{
    width = cDefaultWidth
    height = cDefaultHeight
    percent = 1.0
    back = null
    fill = null

    function Build()
    {
        back = ::Gui.ColoredQuad()
        back.SetRgba(0.1, 0.05, 0.05, 0.8)
        // Behind the fill: a canvas farther away is drawn first.
        back.SetZPos(0.0001)
        AddChild(back)
        fill = ::Gui.ColoredQuad()
        AddChild(fill)
        Layout()
    }
    function Layout()
    {
        local left = -width * 0.5
        local top = -height - cLift
        back.SetRect(::Math.Vec2.Construct(left - 1.0, top - 1.0), ::Math.Vec2.Construct(width + 2.0, height + 2.0))
        fill.SetRect(::Math.Vec2.Construct(left, top), ::Math.Vec2.Construct(width * percent, height))
        if (percent < 0.25)
            fill.SetRgba(0.88, 0.24, 0.24, 1.0)
        else if (percent < 0.5)
            fill.SetRgba(1.0, 0.84, 0.35, 1.0)
        else
            fill.SetRgba(0.35, 0.82, 0.35, 1.0)
    }
    function SetSize(w, h)
    {
        width = w > 0.0 ? w : cDefaultWidth
        height = h > 0.0 ? h : cDefaultHeight
        Layout()
    }
    function SetHealthBarPercent(value)
    {
        percent = value
        Layout()
    }
    function SetColor(colour) { SetRgba(colour) }
    function SetBarAlpha(value) { SetAlpha(value) }
}

function EnemyHealthBarCreateControl(control)
{
    local bar = EnemyHealthBar()
    bar.Build()
    // Over the world, behind what opens on the screen (a menu, a prompt).
    bar.SetZPos(0.001)
    return bar
}
