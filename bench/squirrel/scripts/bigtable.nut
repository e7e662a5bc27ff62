// One large table: 300,000 scattered integer keys made, updated and read back, then every other one
// deleted (scattered, so that Lua keeps them in its hash part as well).
local t = {};
for (local i = 0; i < 300000; i++) t[i * 4999 % 1000003] <- i;
for (local i = 0; i < 300000; i++) { local k = i * 4999 % 1000003; t[k] = t[k] + 1; }
local total = 0;
for (local i = 0; i < 300000; i++) total = (total + t[i * 4999 % 1000003]) % 1000003;
for (local i = 0; i < 300000; i += 2) delete t[i * 4999 % 1000003];
return total + t[299999 * 4999 % 1000003];
