-- Sorting: an array of integers in the built-in order and with a script comparator (descending).
local base = {}
local x = 1
for i = 1, 20000 do
    x = (x * 75 + 74) % 65537
    base[i] = x
end
local function copy(t)
    local c = {}
    for i = 1, #t do c[i] = t[i] end
    return c
end
local total = 0
for round = 0, 2 do
    local a = copy(base)
    table.sort(a)
    local b = copy(base)
    table.sort(b, function(p, q) return p > q end)
    for i = 0, #a - 1, 97 do
        total = (total + a[i + 1] * (i % 13) + b[i + 1]) % 1000003
    end
    base[round + 1] = base[round + 1] + 1
end
print(total)
