// Weak references: weakref() of any value, ref(), and reading through them in containers.
local t = { name = "t" };
local w = t.weakref();
print(typeof w + " " + (w.ref() == t) + " " + typeof w.ref() + "\n");
print("one weak reference per object: " + (t.weakref() == w) + "\n");
print("weak reference of a weak reference: " + typeof w.weakref() + " " + (w.weakref().ref() == w) + "\n");

// Kept in a table, an array or a member, a weak reference reads as its object; in a local it stays one.
class Holder { slot = null; function get() { return slot; } }
local h = Holder();
h.slot = w;
local holder = { w = w };
local items = [w];
print("table: " + typeof holder.w + " " + holder.w.name + ", array: " + typeof items[0] + ", member: " +
      typeof h.slot + " " + typeof h.get() + "\n");
foreach (k, v in holder) print("foreach over the table: " + k + " -> " + typeof v + "\n");
foreach (i, v in items) print("foreach over the array: " + i + " -> " + typeof v + "\n");
print("rawget: " + typeof holder.rawget("w") + "\n");

// Once the object is gone, every weak reference to it reads null.
t = null;
print("gone: " + w.ref() + " " + holder.w + " " + items[0] + " " + h.slot + "\n");

// Values that are not counted are their own weak references.
print("numbers: " + (5).weakref() + " " + typeof (5).weakref() + " " + true.weakref() + " " + (1.5).weakref() + "\n");
print("others: " + typeof "text".weakref() + " " + typeof [1].weakref() + " " + typeof Holder.weakref() + " " +
      typeof h.weakref() + " " + typeof print.weakref() + "\n");

// bindenv holds its environment weakly: once the environment is gone, "this" is null.
local env = { n = 5 };
local bound = (function() { return this; }).bindenv(env);
print("bound: " + bound().n + "\n");
env = null;
print("bound after the environment is gone: " + bound() + "\n");
// An environment made for the bindenv call alone is gone before the copy runs.
print("bound to a table made for the call: this is null " + (function() { return this == null; }).bindenv({ k = 43 })() + "\n");

// The cycle collector frees what only cycles keep alive; weak references to it then read null.
local a = { name = "a" };
local b = { a = a };
a.b <- b;
local wa = a.weakref();
a = null;
b = null;
print("cycle alive before collecting: " + wa.ref().name + "\n");
print("collected: " + collectgarbage() + ", after: " + wa.ref() + ", again: " + collectgarbage() + "\n");
