// The range's bursting shell: when its player drives it, it bursts into three sub-shells, each
// set 0.5 along a random direction of the shell's forward half and sped 2 along it.
//@standard 0 OnRangeShellCreate

function OnRangeShellCreate(entity)
{
    local logic = ShellLogic()
    logic.BurstCount = 3
    logic.BurstPath = "levels/range/range_subshell.ekrml"
    logic.BurstOffset = 0.5
    logic.BurstSpread = 2.0
    entity.Logic = logic
}
