// The screen-space notification of a player: the latest texts spawned, cleared when hidden.
//@export CanvasCreateScreenSpaceNotification

class ScreenSpaceNotification extends ::Gui.CanvasFrame
{
    texts = null

    function SpawnText(text, colour)
    {
        if (texts == null)
            texts = []
        if (texts.len() >= 8)
            texts.remove(0)
        texts.append(text)
    }
    function Clear() { texts = null }
}

function CanvasCreateScreenSpaceNotification(element)
{
    return ScreenSpaceNotification()
}
