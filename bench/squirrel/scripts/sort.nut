// Sorting: an array of integers in the built-in order and with a script comparator (descending).
local base = [];
local x = 1;
for (local i = 0; i < 20000; i++) {
    x = (x * 75 + 74) % 65537;
    base.push(x);
}
local total = 0;
for (local round = 0; round < 3; round++) {
    local a = clone base;
    a.sort();
    local b = clone base;
    b.sort(function(p, q) { return p < q ? 1 : (p > q ? -1 : 0); });
    for (local i = 0; i < a.len(); i += 97)
        total = (total + a[i] * (i % 13) + b[i]) % 1000003;
    base[round] = base[round] + 1;
}
return total;
