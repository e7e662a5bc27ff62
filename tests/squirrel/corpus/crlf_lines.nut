local a = 1
local b = 2
/* multi
line */ local c = "x"
// comment
function f()
{
    return a
}
