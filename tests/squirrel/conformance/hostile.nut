// Hostile scripts end in script errors that can be caught, and the VM carries on afterwards.
function down(n) { return 1 + down(n + 1); }
try { down(0); } catch (e) { print("infinite recursion: " + e + "\n"); }
try { down(0); } catch (e) { print("again: " + e + "\n"); }

// Recursion through a metamethod nests the native stack; that is bounded too.
local loop = delegate { _get = function(k) { return this[k + "x"]; } } : {};
try { loop.a; } catch (e) { print("metamethod recursion: " + e + "\n"); }
class Endless { function _tostring() { return "" + this; } }
// The innermost call fails, and each level falls back to the plain text of the instance.
try { print("tostring recursion: " + ("" + Endless()).slice(0, 10) + "\n"); } catch (e) { print("tostring recursion: " + e + "\n"); }

try { array(1 << 30); } catch (e) { print("array(1 << 30): " + e + "\n"); }
try { array(0x7fffffff, 0); } catch (e) { print("array(0x7fffffff): " + e + "\n"); }

local s = "0123456789abcdef";
try { while (true) s += s; } catch (e) { print("string doubling: " + e + "\n"); }

// Deeply nested data is freed without recursion.
local nested = null;
for (local i = 0; i < 200000; i++) nested = [nested];
nested = null;
local chain = {};
for (local i = 0; i < 100000; i++) chain = { next = chain };
chain = null;
print("deep structures freed\n");

// A long delegate chain is searched without recursion.
local d = { found = "at the bottom" };
for (local i = 0; i < 10000; i++) d = delegate d : {};
print("delegate chain: " + d.found + "\n");
try { d.missing; } catch (e) { print("missing in chain: " + e + "\n"); }

function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
print("still running: fib(15) = " + fib(15) + "\n");

// Threads that call threads, and generators that resume generators, without end.
function threadChain(n) { return newthread(threadChain).call(n + 1); }
try { threadChain(0); } catch (e) print("endless thread calls: " + e + "\n");
function generatorChain() { yield resume generatorChain(); }
try { resume generatorChain(); } catch (e) print("endless resumes: " + e + "\n");
