-- String keys: 500,000 keys built as text, each inserted into a table and read back.
local t = {}
local total = 0
for i = 0, 499999 do t["key" .. i] = i end
for i = 0, 499999 do total = (total + t["key" .. i]) % 1000003 end
print(total)
