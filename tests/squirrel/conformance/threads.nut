// Threads: coroutines with a stack of their own. call runs the function until it returns or suspends;
// wakeup goes on from the suspend, whose value it gives.
function coroutine(a, b)
{
    print("started with " + a + " " + b + "\n");
    local ret = suspend("suspend 1");
    print("the coroutine says " + ret + "\n");
    ret = suspend("suspend 2");
    print("the coroutine says " + ret + "\n");
    ret = suspend("suspend 3");
    print("the coroutine says " + ret + "\n");
    return "done";
}
local coro = newthread(coroutine);
print(typeof coro + " " + coro.getstatus() + "\n");
local passed = coro.call("test", "coroutine");
local i = 1;
do
{
    print("suspend passed (" + passed + ") " + coro.getstatus() + "\n");
    passed = coro.wakeup("ciao " + i);
    ++i;
} while (coro.getstatus() == "suspended");
print("return passed (" + passed + ") " + coro.getstatus() + "\n");

// An idle thread can be called again; suspend deep in nested calls; wakeup without a value; a suspend
// returned directly.
function inner(n) { return suspend(n * 2); }
function outer(n) { local got = inner(n); return "woken with " + got; }
local worker = newthread(outer);
for (local round = 0; round < 2; round++)
{
    local s = worker.call(round + 1);
    print("round " + round + ": suspended with " + s + ", " + worker.wakeup() + ", " + worker.getstatus() + "\n");
}

// States that refuse a call or a wakeup.
try { newthread(coroutine).wakeup(1); } catch (e) { print("wakeup idle: " + e + "\n"); }
local waiting = newthread(coroutine);
waiting.call(1, 2);
try { waiting.call(1, 2); } catch (e) { print("call suspended: " + e + "\n"); }
self <- null;
function wakesItself() { print("inside: " + self.getstatus() + "\n"); return self.wakeup(1); }
self = newthread(wakesItself);
try { self.call(); } catch (e) { print("wakeup running: " + e + ", then " + self.getstatus() + "\n"); }
function callsItself() { return self.call(); }
self = newthread(callsItself);
try { self.call(); } catch (e) { print("call running: " + e + "\n"); }

// Only a plain call of suspend in the thread itself suspends it.
try { suspend(1); } catch (e) { print("outside a thread: " + e + "\n"); }
function throughNative() { return suspend.pcall(getroottable(), 1); }
try { newthread(throughNative).call(); } catch (e) { print("through a native: " + e + "\n"); }
// A generator runs in the loop of the frame that resumes it, so it can suspend the thread.
function inGenerator() { local v = suspend(1); yield v + 1; }
function resumesGenerator() { return resume inGenerator(); }
local suspendsInGenerator = newthread(resumesGenerator);
print("in a generator: " + suspendsInGenerator.call() + ", then " + suspendsInGenerator.wakeup(41) + "\n");
// A thread dropped while a generator it runs is suspended with it ends that generator.
::leftBehind <- null;
function leavesGenerator() { ::leftBehind = inGenerator(); return resume ::leftBehind; }
local dropped = newthread(leavesGenerator);
dropped.call();
dropped = null;
print("generator of a dropped thread: " + ::leftBehind.getstatus() + "\n");
try { newthread(suspend).call(); } catch (e) { print("as the thread's function: " + e + "\n"); }

// Errors leave the thread idle and reach the caller; try blocks in the thread stay in force across a
// suspend.
function guarded()
{
    try { local v = suspend("in try"); throw "thrown after " + v; }
    catch (e) { suspend("caught " + e); }
    local t = null;
    return t.missing;
}
local g = newthread(guarded);
print(g.call() + "; " + g.wakeup("wakeup") + "\n");
try { g.wakeup(); } catch (e) { print("error out of the thread: " + e + ", " + g.getstatus() + "\n"); }

// A thread that calls another: the inner suspend returns to the outer thread.
function producer() { for (local n = 1; n <= 3; n++) suspend(n); return 0; }
function consumer()
{
    local p = newthread(producer);
    local sum = p.call();
    while (p.getstatus() == "suspended")
    {
        sum += p.wakeup();
        suspend(sum);
    }
    return "sum " + sum;
}
local c = newthread(consumer);
local steps = [c.call()];
while (c.getstatus() == "suspended")
    steps.append(c.wakeup());
foreach (s in steps) print("consumer: " + s + "\n");

// A suspended thread in a cycle is freed by the collector.
local box = {};
function holdsBox(b) { suspend(b); }
box.thread <- newthread(holdsBox);
box.thread.call(box);
local weakBox = box.weakref();
box = null;
print("collected: " + collectgarbage() + ", box: " + weakBox.ref() + "\n");
