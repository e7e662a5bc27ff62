// Table and array operations: integer and string keys, slot creation, look-up, update and deletion;
// array push, index and pop.
local keys = [];
for (local i = 0; i < 64; i++) keys.push("key" + i);
local total = 0;
for (local round = 0; round < 40; round++) {
    local t = {};
    for (local i = 0; i < 5000; i++) t[i] <- i;
    foreach (k in keys) t[k] <- round;
    for (local i = 0; i < 5000; i++) t[i] = t[i] + 1;
    for (local i = 0; i < 5000; i++) total = (total + t[i]) % 1000003;
    foreach (k in keys) total += t[k];
    for (local i = 0; i < 5000; i += 2) delete t[i];
    local a = [];
    for (local i = 0; i < 5000; i++) a.push(i);
    for (local i = 0; i < 5000; i++) a[i] = a[i] * 2;
    while (a.len() > 0) total = (total + a.pop()) % 1000003;
}
return total;
