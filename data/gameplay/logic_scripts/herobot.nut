// The hero bot's scene script: the scene's entity becomes a hero bot. The player bot hands it
// the player and the hero; the bot walks the hero toward its targets by itself, so it needs no
// goals of its own here.
//@standard 0 OnHeroBotCreate

function OnHeroBotCreate(entity)
{
    entity.Logic = HeroBot()
}
