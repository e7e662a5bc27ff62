-- Table and array operations: integer and string keys, slot creation, look-up, update and deletion;
-- array push, index and pop.
local keys = {}
for i = 0, 63 do keys[#keys + 1] = "key" .. i end
local total = 0
for round = 0, 39 do
    local t = {}
    for i = 0, 4999 do t[i] = i end
    for _, k in ipairs(keys) do t[k] = round end
    for i = 0, 4999 do t[i] = t[i] + 1 end
    for i = 0, 4999 do total = (total + t[i]) % 1000003 end
    for _, k in ipairs(keys) do total = total + t[k] end
    for i = 0, 4999, 2 do t[i] = nil end
    local a = {}
    for i = 0, 4999 do a[#a + 1] = i end
    for i = 1, 5000 do a[i] = a[i] * 2 end
    while #a > 0 do total = (total + table.remove(a)) % 1000003 end
end
print(total)
