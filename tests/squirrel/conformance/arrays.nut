// Arrays: literals, indexing, nesting, iteration, cloning and the base function array().
local a = [1, "two", 3.0, null, [5, 6]];
print(a[0] + " " + a[1] + " " + a[2] + " " + a[3] + " " + a[4][1] + "\n");
a[0] = 100;
a[3] = { k = "v" };
print(a[0] + " " + a[3].k + "\n");
try { a[5] = 1; } catch (e) { print("set past end: " + e + "\n"); }
try { print(a[-1]); } catch (e) { print("negative index: " + e + "\n"); }
try { a["x"] = 1; } catch (e) { print("string index: " + e + "\n"); }
print("a[1.7] = " + a[1.7] + "\n");
print("in: " + (4 in a) + " " + (5 in a) + "\n");

local b = array(3);
print("array(3): " + b[0] + " " + b[1] + " " + b[2] + "\n");
local c = array(4, "x");
local joined = "";
foreach (v in c) joined += v;
print("array(4, x): " + joined + "\n");
try { array(-1); } catch (e) { print("array(-1): " + e + "\n"); }

local m = clone a;
m[0] = "changed";
print("clone is shallow and separate: " + a[0] + " " + m[0] + " " + (m[4] == a[4]) + "\n");

local grid = array(3);
for (local i = 0; i < 3; i++) {
    local row = array(3, 0);
    for (local j = 0; j < 3; j++) row[j] = i * 3 + j;
    grid[i] = row;
}
local diagonal = "";
foreach (i, row in grid) diagonal += row[i] + " ";
print("diagonal: " + diagonal + "\n");
local sum = 0;
foreach (row in grid) foreach (v in row) sum += v;
print("sum: " + sum + "\n");

// An array holding itself is freed when the VM closes.
local self = [0];
self[0] = self;
print("self[0][0][0] == self: " + (self[0][0][0] == self) + "\n");
print(typeof a + "\n");
