// The clock of the sample levels' scripts: ticks of 1/60 s of the game's time (the scene graph's
// "GameTime", which stands still while the game is paused), not frames, so that a level plays
// alike at every frame step: one tick a frame in a fast run (1/60 s), two a frame at 1/30 s (a
// recording's step), one every other frame at 1/120 s, and in a window as many as its measured
// frames take. A level's script makes one as its level is created and asks it each frame for the
// ticks that came since (Advance), and runs each of them in turn (Start does it for the script).
// The clock starts as it is made, with the level, whose units move from their spawn on: the
// frames behind the load screen, in which no timed callback runs, bring their ticks to the
// level's first playing frame.
class LevelClock
{
    // The time counted so far, and the ticks it gave. The time is counted in 240ths of a second,
    // each frame's step rounded to them (a fixed step is a whole number of them: 1/20, 1/30, 1/60
    // and 1/120 s), what a rounding left out or added carried into the next frame's.
    mCounted = 0.0
    mUnits = 0
    mTicks = 0
    // The script's tick, which Start runs.
    mTick = null

    constructor()
    {
        mCounted = ::Application.SceneGraph().GameTime
    }

    // The ticks of game time since the last call (or since the clock was made).
    function Advance()
    {
        local now = ::Application.SceneGraph().GameTime
        local units = ((now - mCounted) * 240.0 + 0.5).tointeger()
        if (units > 0)
        {
            mCounted += units / 240.0
            mUnits += units
        }
        else if (now < mCounted)
            mCounted = now
        local ticks = mUnits / 4 - mTicks
        mTicks += ticks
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
