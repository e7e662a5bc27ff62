// A unit's pickup over it, one canvas per user: while the unit shows it, a box for the
// pickup's icon and under it a bar of its value (the pickup's kind as the unit sends it); the
// cap text marks a full one. Hidden until the unit shows it. The control
// places this canvas on the unit's point and shows it on screen, so what it shows hangs in a
// body that Show and Hide switch.
//@export CanvasCreateControl = UnitPickupIndicatorCreateControl

const cWidth = 40.0
const cBarHeight = 5.0
const cLift = 48.0

class UnitPickupIndicator extends ::Gui.CanvasFrame
{
    icon = ""
    kind = -1.0
    capText = false
    body = null
    bar = null
    cap = null

    function Build()
    {
        body = ::Gui.CanvasFrame()
        AddChild(body)
        local box = ::Gui.ColoredQuad()
        box.SetRect(::Math.Vec2.Construct(-12.0, -cLift - 28.0), ::Math.Vec2.Construct(24.0, 24.0))
        box.SetRgba(0.23, 0.42, 0.58, 1.0)
        body.AddChild(box)
        local back = ::Gui.ColoredQuad()
        back.SetRect(::Math.Vec2.Construct(-cWidth * 0.5, -cLift), ::Math.Vec2.Construct(cWidth, cBarHeight))
        back.SetRgba(0.0, 0.0, 0.0, 0.7)
        body.AddChild(back)
        bar = ::Gui.ColoredQuad()
        bar.SetRgba(0.35, 0.82, 0.35, 1.0)
        body.AddChild(bar)
        cap = ::Gui.Text()
        cap.SetDevFont()
        cap.BakeCString("MAX")
        cap.SetPosition(-12.0, -cLift + 6.0, 0.0)
        body.AddChild(cap)
        Hide()
        Refresh()
    }
    function Refresh()
    {
        local fill = kind < 0.0 ? 0.0 : (kind > 1.0 ? 1.0 : kind)
        bar.SetRect(::Math.Vec2.Construct(-cWidth * 0.5, -cLift), ::Math.Vec2.Construct(cWidth * fill, cBarHeight))
        cap.Invisible = !capText
    }
    function Show() { Invisible = false; body.Invisible = false }
    function Hide() { Invisible = true; body.Invisible = true }
    function SetIcon(path) { icon = path }
    function ShowCapText() { capText = true; Refresh() }
    function HideCapText() { capText = false; Refresh() }
    function SetPercent(value) { kind = value; Refresh() }
}

function UnitPickupIndicatorCreateControl(control)
{
    local canvas = UnitPickupIndicator()
    canvas.Build()
    return canvas
}
