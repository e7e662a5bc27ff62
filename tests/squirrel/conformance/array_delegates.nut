// The default delegate of arrays.
function show(label, a) {
    local text = "";
    foreach (i, v in a) text += (i > 0 ? " " : "") + v;
    print(label + ": [" + text + "]\n");
}

local a = [1, 2];
print("append returns: " + a.append(3) + ", push returns: " + a.push(4) + "\n");
show("append, push", a);
a.extend([5, 6]);
a.extend([]);
show("extend", a);
a.extend(a);
show("extend with itself", a);
print("len " + a.len() + ", top " + a.top() + ", pop " + a.pop() + ", len " + a.len() + "\n");
local e = [];
try { e.pop(); } catch (err) { print("pop of empty: " + err + "\n"); }
try { e.top(); } catch (err) { print("top of empty: " + err + "\n"); }

local b = ["a", "b", "c"];
b.insert(0, "start");
b.insert(4, "end");
b.insert(2, "mid");
show("insert", b);
try { b.insert(7, "x"); } catch (err) { print("insert past the end: " + err + "\n"); }
try { b.insert(-1, "x"); } catch (err) { print("insert before the start: " + err + "\n"); }
print("remove returns: " + b.remove(2) + "\n");
show("remove", b);
try { b.remove(5); } catch (err) { print("remove past the end: " + err + "\n"); }
try { b.remove(-1); } catch (err) { print("remove(-1): " + err + "\n"); }

local r = [1, 2, 3];
r.resize(5);
show("resize up", r);
r.resize(7, "fill");
show("resize with fill", r);
r.resize(2);
show("resize down", r);
r.resize(0);
show("resize to 0", r);
try { r.resize(-1); } catch (err) { print("resize(-1): " + err + "\n"); }
try { r.resize("3"); } catch (err) { print("resize(\"3\"): " + err + "\n"); }

local s = [10, 20, 30, 40, 50];
show("slice(1)", s.slice(1));
show("slice(1, 3)", s.slice(1, 3));
show("slice(-2)", s.slice(-2));
show("slice(1, -1)", s.slice(1, -1));
show("slice(0, 0)", s.slice(0, 0));
show("slice()", s.slice());
try { s.slice(3, 1); } catch (err) { print("slice(3, 1): " + err + "\n"); }
try { s.slice(0, 6); } catch (err) { print("slice(0, 6): " + err + "\n"); }
show("slice(-6) starts before the first item", s.slice(-6));
// A slice that would hold more items than any array can is refused, as array(n) is.
try { s.slice(-2147483647); } catch (err) { print("slice(-2147483647): " + err + "\n"); }
local copy = s.slice(0);
copy[0] = 99;
print("a slice is a copy: " + s[0] + "\n");

local rev = [1, 2, 3, 4];
rev.reverse();
show("reverse", rev);
local one = [1];
one.reverse();
show("reverse of one", one);

// sort: the VM's order, or a compare function's (negative, zero, positive).
local nums = [5, 3.5, -1, 8, 0, 3, 2.25];
nums.sort();
show("sort", nums);
local words = ["pear", "Apple", "fig", "banana", "apple"];
words.sort();
show("sort strings", words);
words.sort(function(x, y) { return y.len() - x.len(); });
print("sort by length, longest first: " + words[0] + " ... " + words[4] + "\n");
local people = [{ n = "Ann", age = 30 }, { n = "Bob", age = 25 }, { n = "Cy", age = 35 }];
people.sort(function(p, q) { return p.age - q.age; });
print("sort tables: " + people[0].n + " " + people[1].n + " " + people[2].n + "\n");
local mixed = [3, "x", 1];
try { mixed.sort(); } catch (err) { print("sort mixed: " + err + "\n"); }
try { [2, 1].sort(function(x, y) { return "no"; }); } catch (err) { print("bad compare result: " + err + "\n"); }
try { [2, 1].sort(function(x, y) { throw "stop"; }); } catch (err) { print("compare throws: " + err + "\n"); }
// The sort works in place: a compare function sees the array part-sorted, one that throws leaves it so,
// and one that resizes it stops the sort with an error.
::watched <- [3, 1, 2];
::seen <- "";
::watched.sort(function(x, y) { ::seen += " " + ::watched[0] + ::watched[1] + ::watched[2]; return x - y; });
print("the array at each comparison:" + ::seen + "\n");
local halfway = [4, 1, 3, 2, 5];
try { halfway.sort(function(x, y) { if (x == 1 || y == 1) throw "stop"; return x - y; }); } catch (err) { show("left by a compare that throws", halfway); }
local shrinking = [5, 4, 3, 2, 1];
try { shrinking.sort(function(x, y) : (shrinking) { shrinking.clear(); return x - y; }); } catch (err) { print("compare that clears the array: " + err + "\n"); }
show("after it", shrinking);
local big = [];
for (local i = 0; i < 100; i++) big.push((i * 37) % 101);
big.sort();
local sorted = true;
for (local i = 1; i < big.len(); i++) if (big[i - 1] > big[i]) sorted = false;
print("100 items sorted: " + sorted + "\n");
// A compare function runs in frames of its own, each over the stack's top: 40,000 items take over a
// million calls, which leave the stack as it was.
local many = [];
for (local i = 0; i < 40000; i++) many.push((i * 7919) % 40009);
many.sort(function(x, y) { return y - x; });
local descending = true;
for (local i = 1; i < many.len(); i++) if (many[i - 1] < many[i]) descending = false;
print("40000 items sorted by a compare function: " + descending + "\n");
local empty = [];
empty.sort();
show("sort of empty", empty);

local c = [1, 2, 3];
c.clear();
print("clear: " + c.len() + "\n");
print("tostring starts with: " + [].tostring().slice(0, 7) + "\n");
try { [].sort(5); } catch (err) { print("sort(5): " + err + "\n"); }
::nestedItems <- [2, 1];
::nestedSort <- function(x, y) { ::nestedItems.sort(::nestedSort); return x - y; };
try { ::nestedItems.sort(::nestedSort); } catch (err) { print("a compare function that sorts again: " + err + "\n"); }
