// String keys: 500,000 keys built as text, each inserted into a table and read back.
local t = {};
local total = 0;
for (local i = 0; i < 500000; i++) t["key" + i] <- i;
for (local i = 0; i < 500000; i++) total = (total + t["key" + i]) % 1000003;
return total;
