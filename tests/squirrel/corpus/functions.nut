function add(a, b) { return a + b }
function noargs() {}
function varargs(first, ...)
{
    local total = first
    for (local i = 0; i < vargc; i++)
        total += vargv[i]
    return total
}
function onlyvarargs(...) { return vargc }
local localfn = function(x) { return x * 2 }
local anon = function(x, y) { return x - y }
local x = 10, y = 20
local captured = function(z) : (x, y) { return x + y + z }
local nested = function() : (x)
{
    return function(w) : (x, w) { return x + w }
}
function fact(n) { if (n <= 1) return 1; return n * fact(n - 1) }
function tail(n, acc) { if (n == 0) return acc; return tail(n - 1, acc + n) }
local table = { inner = {} }
function table::method(a) { return a }
function table::inner::deep() { return this }
local result = add(1, 2) + localfn(3) + anon(5, 1) + captured(1) + nested()(2)
result = varargs(1, 2, 3, 4)
result = onlyvarargs()
result = table.method(1)
result = table.inner.deep()
result = fact(5) + tail(100, 0)
result = (function(a) { return a })(4)
local f = function() return 42
function early(v)
{
    if (v)
        return
    return v
}
local method = table.method
method(1)
