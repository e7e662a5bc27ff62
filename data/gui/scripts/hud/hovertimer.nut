// A countdown or an icon above an object: in text mode the label and the seconds left, in
// icon mode a box scaled by the object's distance; it fades out over half a second when told
// to. The control places this canvas on the object's point (the development font, the HUD's
// 1280 x 720 units).
//@export CanvasCreateControl = HoverTimerCreateControl

const cLift = 40.0

class HoverTimer extends ::Gui.CanvasFrame
{
    iconMode = 0
    text = null
    iconScale = 1.0
    fadeLeft = -1.0
    line = null
    icon = null

    function Build()
    {
        line = ::Gui.Text()
        line.SetDevFont()
        AddChild(line)
        icon = ::Gui.ColoredQuad()
        icon.SetRect(::Math.Vec2.Construct(-12.0, -cLift - 12.0), ::Math.Vec2.Construct(24.0, 24.0))
        icon.SetRgba(1.0, 0.84, 0.35, 1.0)
        icon.Invisible = true
        AddChild(icon)
    }
    function Setup(mode)
    {
        iconMode = mode
        icon.Invisible = mode == 0
    }
    function SetText(value)
    {
        text = value
        local shown = typeof value == "string" ? value : value.ToCString()
        line.BakeCString(shown)
        line.SetPosition(-shown.len() * 4.0, -cLift, 0.0)
    }
    function ScaleIcon(scale)
    {
        iconScale = scale
        icon.SetUniformScale(scale)
    }
    function FadeOut() { fadeLeft = 0.5 }
    function FadedOut() { return fadeLeft == 0.0 }
    function OnTick(dt)
    {
        ::Gui.CanvasFrame.OnTick.call(this, dt)
        if (fadeLeft > 0.0)
        {
            fadeLeft = fadeLeft > dt ? fadeLeft - dt : 0.0
            SetAlphaClamp(fadeLeft * 2.0)
        }
    }
}

function HoverTimerCreateControl(control)
{
    local canvas = HoverTimer()
    canvas.Build()
    return canvas
}
