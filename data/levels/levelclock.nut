// The clock of the sample levels' scripts: ticks of 1/60 s of the level's clock (the current
// level's "LevelTime": seconds of play since the level was made, which stand still while the
// game is paused), not frames, so that a level plays alike at every frame step: one tick a frame
// in a fast run (1/60 s), two a frame at 1/30 s (a recording's step), one every other frame at
// 1/120 s, and in a window as many as its measured frames take. On a networked client the level's
// clock is the owner's, which the level's root sets: tick N runs as the owner's clock reaches N
// sixtieths of a second on both machines, a jump ahead runs the ticks it passed in one frame, and
// after a jump back no tick runs until the clock is past the last one given. A level's script
// makes one as its level is created and asks it each frame for the ticks that came since
// (Advance), and runs each of them in turn (Start does it for the script). The frames behind the
// load screen, in which no timed callback runs, bring their ticks to the level's first playing
// frame.
class LevelClock
{
    // The ticks given so far.
    mTicks = 0
    // The script's tick, which Start runs.
    mTick = null

    // The ticks of the level's clock since the last call (or since the level was made): the
    // clock rounded to 240ths of a second (a fixed step is a whole number of them: 1/20, 1/30,
    // 1/60 and 1/120 s, so that the sum of a run's steps lands on a tick, not beside it), four
    // of them a tick. None while no level is current.
    function Advance()
    {
        local level = ::GameApp.CurrentLevel
        if (level == null)
            return 0
        local due = (level.LevelTime * 240.0 + 0.5).tointeger() / 4
        if (due <= mTicks)
            return 0
        local ticks = due - mTicks
        mTicks = due
        return ticks
    }

    // From the next frame on, the function `tick` runs (with the root table as "this") once for
    // each tick that frame brought, in order, until it returns false: the script is done.
    function Start(tick)
    {
        mTick = tick
        Next()
    }

    function Next()
    {
        local clock = this
        ::GameApp.AddTimedCallback(0.0, function() : (clock) { clock.Frame() })
    }

    function Frame()
    {
        for (local ticks = Advance(); ticks > 0; --ticks)
        {
            if (!mTick.call(::getroottable()))
                return
        }
        Next()
    }
}
