// Generators: a call makes the generator without running it; resume runs it to its next yield.
function counter(limit)
{
    for (local i = 0; i < limit; i++)
        yield i;
    return "end";
}
local g = counter(3);
print(typeof g + " " + g.getstatus() + "\n");
print("resumed: " + (resume g) + " " + (resume g) + " " + (resume g) + ", " + g.getstatus() + "\n");
print("the last resume gives the return value: " + (resume g) + ", " + g.getstatus() + "\n");
try { resume g; } catch (e) { print("again: " + e + "\n"); }
try { resume 5; } catch (e) { print("not a generator: " + e + "\n"); }

// foreach resumes it step by step: the key counts the steps, the value returned at the end is not
// iterated.
foreach (i, v in counter(4)) print(i + ":" + v + " ");
print("\n");
function fib() { local a = 0, b = 1; while (true) { yield a; local t = a + b; a = b; b = t; } }
foreach (i, v in fib()) { if (i > 10) break; print(v + " "); }
print("\n");
function empty() { return 1; yield 2; }
foreach (v in empty()) print("never\n");
print("a generator that yields nothing iterates nothing\n");

// yield without a value, arguments, variable arguments, "this".
function noValue() { yield; yield; }
local nv = noValue();
print("no value: " + (resume nv) + "\n");
function withArgs(a, b, ...) { yield a + b; yield vargc; yield vargv[1]; yield this.tag; }
local tagged = { tag = "table this" };
local wa = withArgs.call(tagged, 1, 2, "x", "y");
foreach (v in wa) print("args: " + v + "\n");
class Walker
{
    items = null;
    constructor(list) { items = list; }
    function each() { foreach (item in items) yield item * 10; }
}
foreach (v in Walker([1, 2, 3]).each()) print("method: " + v + "\n");
try { counter(); } catch (e) { print("wrong argument count: " + e + "\n"); }

// Try blocks stay in force across yields; an error that leaves the generator ends it.
function guarded()
{
    try
    {
        yield "in try";
        throw "thrown after resume";
    }
    catch (e)
    {
        yield "caught " + e;
    }
    local t = null;
    yield t.missing;
}
local gd = guarded();
print((resume gd) + ", " + (resume gd) + "\n");
try { resume gd; } catch (e) { print("error out of the generator: " + e + ", " + gd.getstatus() + "\n"); }

// Inside its own run a generator is running, and cannot be resumed again.
holder <- {};
function selfAware() { yield holder.gen.getstatus(); yield resume holder.gen; }
holder.gen <- selfAware();
print("status inside: " + (resume holder.gen) + "\n");
try { resume holder.gen; } catch (e) { print("resumed from inside: " + e + ", " + holder.gen.getstatus() + "\n"); }

// Generators inside generators.
function pairs(n) { foreach (i in counter(n)) foreach (j in counter(i)) yield i + "" + j; }
local all = "";
foreach (p in pairs(4)) all += p + " ";
print("nested: " + all + "\n");

// A suspended generator in a cycle is freed by the collector.
local box = {};
function holdsBox(b) { yield b; }
box.gen <- holdsBox(box);
local weakBox = box.weakref();
box = null;
print("collected: " + collectgarbage() + ", box: " + weakBox.ref() + "\n");
