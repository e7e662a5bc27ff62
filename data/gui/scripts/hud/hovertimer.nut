// A countdown or an icon above an object; it fades out over half a second when told to.
//@export CanvasCreateControl

class HoverTimer extends ::Gui.CanvasFrame
{
    iconMode = 0
    text = null
    iconScale = 1.0
    fadeLeft = -1.0

    function Setup(mode) { iconMode = mode }
    function SetText(value) { text = value }
    function ScaleIcon(scale) { iconScale = scale }
    function FadeOut() { fadeLeft = 0.5 }
    function FadedOut() { return fadeLeft == 0.0 }
    function OnTick(dt)
    {
        if (fadeLeft > 0.0)
        {
            fadeLeft = fadeLeft > dt ? fadeLeft - dt : 0.0
            SetAlphaClamp(fadeLeft * 2.0)
        }
    }
}

function CanvasCreateControl(control)
{
    return HoverTimer()
}
