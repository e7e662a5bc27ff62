//@export Damage
//@standard 0 Build
function Damage(level) { return level * 3 + 0.5; }
function Build() { return "built"; }
local levels = [1, 2, 5];
foreach (level in levels)
    print("level " + level + " deals " + Damage(level) + "\n");
print(Build() + "\n");
