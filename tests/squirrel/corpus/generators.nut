function counter(limit)
{
    for (local i = 0; i < limit; i++)
        yield i
    return null
}
function fib()
{
    local a = 0, b = 1
    while (true)
    {
        yield a
        local t = a + b
        a = b
        b = t
    }
}
function noValue() { yield; yield }
function tailInGenerator() { yield 1; return counter(2) }
local g = counter(3)
local first = resume g
local second = resume g
foreach (v in counter(4)) first += v
foreach (i, v in fib()) { if (i > 10) break; second = v }
local st = g.getstatus()
