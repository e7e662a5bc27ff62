// A compile error is reported with its place and nothing runs.
print("never printed\n");
local x = ;
