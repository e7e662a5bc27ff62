// The arrow that marks where waves are launched: placed, turned and faded every frame.
//@export CanvasCreateWaveLaunchArrowUI

class WaveLaunchArrow extends ::Gui.CanvasFrame
{
    function Show(shown) { Invisible = shown == 0 }
    function Set(position, angle, alpha)
    {
        SetXPos(position.x)
        SetYPos(position.y)
        SetAngle(angle)
        SetAlphaClamp(alpha)
    }
}

function CanvasCreateWaveLaunchArrowUI(arrow)
{
    return WaveLaunchArrow()
}
