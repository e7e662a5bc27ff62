// The screen-space notification of a player: the texts spawned for it, centred above the
// middle of the stage in the colours they came with, the newest at the bottom, each for three
// seconds, fading out over its last half second; hidden, it clears them (the development font
// drawn twice as large, the HUD's 1280 x 720 units; the game moves the canvas so the stage's
// middle is its player's view's).
//@export CanvasCreateScreenSpaceNotification

const cLife = 3.0
const cFade = 0.5
const cMost = 4
const cCentreX = 640.0
const cBottom = 300.0
const cRowHeight = 36.0
const cTextScale = 2.0

class ScreenSpaceNotification extends ::Gui.CanvasFrame
{
    texts = null
    lines = null

    function SpawnText(text, colour)
    {
        if (texts == null)
            texts = []
        if (lines == null)
            lines = []
        if (texts.len() >= cMost)
        {
            texts.remove(0)
            lines[0].line.DeleteSelf()
            lines.remove(0)
        }
        texts.append(text)
        local line = ::Gui.Text()
        line.SetDevFont()
        line.SetUniformScale(cTextScale)
        line.BakeLocString(text)
        line.SetRgba(colour.x, colour.y, colour.z, colour.w)
        AddChild(line)
        lines.append({line = line, left = cLife, alpha = colour.w})
        Arrange()
    }
    function Arrange()
    {
        local count = lines.len()
        foreach (i, entry in lines)
            entry.line.SetPosition(cCentreX - entry.line.Width * cTextScale * 0.5,
                                   cBottom - (count - 1 - i) * cRowHeight, 0.0)
    }
    function Clear()
    {
        if (lines != null)
            foreach (entry in lines)
                entry.line.DeleteSelf()
        texts = null
        lines = null
    }
    // The frame's own tick (which lets gone lines go), then each line's time.
    function OnTick(dt)
    {
        ::Gui.CanvasFrame.OnTick.call(this, dt)
        if (lines == null)
            return
        local kept = []
        local keptTexts = []
        foreach (i, entry in lines)
        {
            entry.left -= dt
            if (entry.left <= 0.0)
            {
                entry.line.DeleteSelf()
                continue
            }
            entry.line.SetAlphaClamp(entry.left < cFade ? entry.alpha * entry.left / cFade : entry.alpha)
            kept.append(entry)
            keptTexts.append(texts[i])
        }
        if (kept.len() != lines.len())
        {
            lines = kept
            texts = keptTexts
            Arrange()
        }
    }
}

function CanvasCreateScreenSpaceNotification(element)
{
    return ScreenSpaceNotification()
}
