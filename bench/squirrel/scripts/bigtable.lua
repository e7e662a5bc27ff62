-- One large table: 300,000 scattered integer keys made, updated and read back, then every other one
-- deleted (scattered, so that Lua keeps them in its hash part as well).
local t = {}
for i = 0, 299999 do t[i * 4999 % 1000003] = i end
for i = 0, 299999 do local k = i * 4999 % 1000003; t[k] = t[k] + 1 end
local total = 0
for i = 0, 299999 do total = (total + t[i * 4999 % 1000003]) % 1000003 end
for i = 0, 299999, 2 do t[i * 4999 % 1000003] = nil end
print(total + t[299999 * 4999 % 1000003])
