local empty = {}, emptyArray = []
local t = {
    a = 1
    b = "two", c = 3.0,
    ["computed" + 1] = 4,
    [5] = "five"
    function m(x) { return x + a }
    sub = { deep = [1, [2, [3]]] }
    arr = [1, 2, 3,]
}
local arr = [1, "two", 3.0, null, true, [4, 5], { six = 6 }]
local noCommas = [1 2 3]
local base = { greet = function() { return "hello" } }
local derived = delegate base : { own = 1 }
local p = derived.parent
local d2 = delegate derived.parent : {}
t.sub.deep[1][1][0] = 7
local n = t.m(1) + arr[0] + t[5].len()
foreach (k, v in t) { n = k }
foreach (i, v in arr) { n = i }
