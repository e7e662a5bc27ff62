#pragma once

// The public types of the Squirrel 2.2 C API, as scripts and the engine's script bridge see them.
// Integers are 32-bit and floats single precision, as on the platform the scripts were written for;
// this is fixed, not a build option.

#include <cstdint>

struct SQVM;

namespace Sq
{
class RefCounted;
class String;
class Table;
class Array;
class UserData;
class Closure;
class NativeClosure;
class Function;
class Class;
class Instance;
class WeakRef;
class Generator;
} // namespace Sq

typedef std::int32_t SQInteger;
typedef std::uint32_t SQUnsignedInteger;
typedef std::int32_t SQInt32;
typedef float SQFloat;
typedef char SQChar;
typedef SQUnsignedInteger SQBool;
typedef SQInteger SQRESULT;
typedef SQVM* HSQUIRRELVM;
typedef void* SQUserPointer;

#define SQTrue (1)
#define SQFalse (0)

#define SQ_OK (0)
#define SQ_ERROR (-1)
#define SQ_FAILED(res) ((res) < 0)
#define SQ_SUCCEEDED(res) ((res) >= 0)

// Type tags: the low bits name the type, the high bits say what the VM may do with it.
#define SQOBJECT_REF_COUNTED 0x08000000
#define SQOBJECT_NUMERIC 0x04000000
#define SQOBJECT_DELEGABLE 0x02000000
#define SQOBJECT_CANBEFALSE 0x01000000

#define _RT_NULL 0x00000001
#define _RT_INTEGER 0x00000002
#define _RT_FLOAT 0x00000004
#define _RT_BOOL 0x00000008
#define _RT_STRING 0x00000010
#define _RT_TABLE 0x00000020
#define _RT_ARRAY 0x00000040
#define _RT_USERDATA 0x00000080
#define _RT_CLOSURE 0x00000100
#define _RT_NATIVECLOSURE 0x00000200
#define _RT_GENERATOR 0x00000400
#define _RT_USERPOINTER 0x00000800
#define _RT_THREAD 0x00001000
#define _RT_FUNCPROTO 0x00002000
#define _RT_CLASS 0x00004000
#define _RT_INSTANCE 0x00008000
#define _RT_WEAKREF 0x00010000

typedef enum tagSQObjectType
{
    OT_NULL = (_RT_NULL | SQOBJECT_CANBEFALSE),
    OT_INTEGER = (_RT_INTEGER | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
    OT_FLOAT = (_RT_FLOAT | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
    OT_BOOL = (_RT_BOOL | SQOBJECT_CANBEFALSE),
    OT_STRING = (_RT_STRING | SQOBJECT_REF_COUNTED),
    OT_TABLE = (_RT_TABLE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
    OT_ARRAY = (_RT_ARRAY | SQOBJECT_REF_COUNTED),
    OT_USERDATA = (_RT_USERDATA | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
    OT_CLOSURE = (_RT_CLOSURE | SQOBJECT_REF_COUNTED),
    OT_NATIVECLOSURE = (_RT_NATIVECLOSURE | SQOBJECT_REF_COUNTED),
    OT_GENERATOR = (_RT_GENERATOR | SQOBJECT_REF_COUNTED),
    OT_USERPOINTER = _RT_USERPOINTER,
    OT_THREAD = (_RT_THREAD | SQOBJECT_REF_COUNTED),
    OT_FUNCPROTO = (_RT_FUNCPROTO | SQOBJECT_REF_COUNTED),
    OT_CLASS = (_RT_CLASS | SQOBJECT_REF_COUNTED),
    OT_INSTANCE = (_RT_INSTANCE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
    OT_WEAKREF = (_RT_WEAKREF | SQOBJECT_REF_COUNTED)
} SQObjectType;

// A value as the C API hands it out: a type tag and the value itself. A handle does not keep its object
// alive; sq_addref and sq_release count references held from native code.
union tagSQObjectValue
{
    Sq::RefCounted* pRefCounted;
    Sq::String* pString;
    Sq::Table* pTable;
    Sq::Array* pArray;
    Sq::UserData* pUserData;
    Sq::Closure* pClosure;
    Sq::NativeClosure* pNativeClosure;
    Sq::Function* pFunctionProto;
    Sq::Class* pClass;
    Sq::Instance* pInstance;
    Sq::WeakRef* pWeakRef;
    Sq::Generator* pGenerator;
    SQVM* pThread;
    SQUserPointer pUserPointer;
    SQInteger nInteger;
    SQFloat fFloat;
    std::uint64_t raw; // every other member lies within it; unused bits are zero
};
typedef union tagSQObjectValue SQObjectValue;

struct SQObject
{
    SQObjectType _type;
    SQObjectValue _unVal;
};
typedef SQObject HSQOBJECT;

typedef SQInteger (*SQFUNCTION)(HSQUIRRELVM);
typedef SQInteger (*SQWRITEFUNC)(SQUserPointer user, SQUserPointer data, SQInteger size);
typedef SQInteger (*SQREADFUNC)(SQUserPointer user, SQUserPointer data, SQInteger size);

// One level of the call stack: the function's name (null for an unnamed script function, "unknown" for
// an unnamed native one), its source ("NATIVE" for a native function) and the line it is running
// (-1 for a native function).
typedef struct tagSQStackInfos
{
    const SQChar* funcname;
    const SQChar* source;
    SQInteger line;
} SQStackInfos;
typedef SQInteger (*SQRELEASEHOOK)(SQUserPointer, SQInteger size);
typedef void (*SQPRINTFUNCTION)(HSQUIRRELVM, const SQChar*, ...);

// Called for every compile error with its message, the source name and the 1-based line and column
// of the place where compiling stopped.
typedef void (*SQCOMPILERERROR)(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line,
                                SQInteger column);

// ---- The C API ------------------------------------------------------------------------------------
// Stack indices: 1 is the first value of the running native call ("this"), 2 the next and so on;
// -1 is the top of the stack, -2 the value below it.

// A new VM with a stack of the given number of slots (it grows as calls need), the base library in its
// root table. Null when it cannot be made.
HSQUIRRELVM sq_open(SQInteger initialstacksize);
// Frees the VM and every object it made; release hooks that have not run yet run now.
void sq_close(HSQUIRRELVM v);
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc);
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f);
// Pops a closure (or null) and makes it the handler that calls made with raiseerror report errors to.
void sq_seterrorhandler(HSQUIRRELVM v);

// Pops nfreevars values and pushes a native closure that sees them above its arguments.
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars);
// The native closure at idx checks its argument count (nparamscheck, "this" included; negative: at
// least -nparamscheck) and, when typemask is given, the types ("n" number, "s" string, "t" table, "a"
// array, "u" userdata, "c" closure, "g" generator, "p" user pointer, "v" thread, "x" instance, "y" class,
// "b" bool, "i" integer, "f" float, "o" null, "." any; "|" joins alternatives).
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask);
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name);

void sq_pushroottable(HSQUIRRELVM v);
void sq_pushconsttable(HSQUIRRELVM v);
void sq_newtable(HSQUIRRELVM v);
void sq_newarray(HSQUIRRELVM v, SQInteger size);
// Pops a value and appends it to the array at idx.
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
void sq_push(HSQUIRRELVM v, SQInteger idx);
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
void sq_remove(HSQUIRRELVM v, SQInteger idx);
SQInteger sq_gettop(HSQUIRRELVM v);
void sq_settop(HSQUIRRELVM v, SQInteger newtop);
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len);
void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
void sq_pushbool(HSQUIRRELVM v, SQBool b);
void sq_pushnull(HSQUIRRELVM v);
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj);

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po);
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po);
// Drops one reference that sq_addref took; true when it was the last one held from native code.
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po);
void sq_resetobject(HSQOBJECT* po);

// Pops a key and a value and makes the slot in the table or class at idx.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
// Pops a key and pushes the value found under it in the object at idx (delegates and metamethods
// included). On failure the key is popped and nothing is pushed.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
// The same without delegates or metamethods: only the table's, class's or instance's own slots.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
// Pops a key and deletes the slot under it from the table at idx (through _delslot where defined);
// with pushval the deleted value is pushed. A missing slot fails ("the index ... does not exist").
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i);
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f);
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c);
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p);
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
// Pushes the value at idx converted to a string (through _tostring where defined).
void sq_tostring(HSQUIRRELVM v, SQInteger idx);

// Sets the error that the running native call reports; returns SQ_ERROR for the native to return.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err);
// Pushes the error of the last failed call.
void sq_getlasterror(HSQUIRRELVM v);
void sq_reseterror(HSQUIRRELVM v);

// Calls the value below the params arguments ("this" first); they are popped, the callee stays. With
// retval the result is pushed. With raiseerror an error that no script catches goes to the error handler.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);
// Compiles a script and pushes its main function as a closure. A compile error goes to the compiler
// error handler when raiseerror is set.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror);

// Pops the base class when hasbase is set and pushes a new class derived from it (or a new base class).
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
// Pushes a new instance of the class at idx with its fields' defaults; the constructor does not run.
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
// The native pointer of the instance at idx.
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
// With a type tag, the instance's class or one of its bases must carry that tag: otherwise the call fails
// with "invalid type tag" and *p is null. Without one (null), any instance's pointer is given.
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag);
// The type tag of a class (its derived classes made afterwards inherit it) or of user data.
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
// The type tag of user data, a class or an instance's class.
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag);
// The hook that runs once when the instance or user data at idx is freed (by its last reference, by the
// cycle collector or by sq_close), with its native pointer (for user data, its block and size).
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook);
// Pushes new user data of size bytes (zeroed) and returns the block; null (and a null pushed) when the
// size is beyond the limit.
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag);
// Pushes a copy of the table, array or instance at idx (_cloned runs on a copied table or instance).
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
// Pushes the class of the instance at idx.
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
// Pushes the base class of the class at idx, or null for a class without one.
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
// One step of iterating the table, class or array at idx: the iterator sits on top of the stack (null
// before the first step) and is advanced in place; the step pushes the key and the value. SQ_ERROR, with
// nothing pushed, past the last entry. A class gives its members (a field's default value, a method).
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);

// Pushes a weak reference to the value at idx, or the value itself when it is not counted (numbers,
// bools, null, user pointers). A weak reference reads as null once its object is gone; kept in a table,
// an array or a member it reads as its object.
void sq_weakref(HSQUIRRELVM v, SQInteger idx);

// Frees the objects that only cycles keep alive (through tables, arrays, closures, classes, instances,
// generators and threads) and returns how many there were. Release hooks of the freed user data and
// instances run now.
SQInteger sq_collectgarbage(HSQUIRRELVM v);

// The call level (0: the running function, 1: its caller, ...); SQ_ERROR when there is no such level. The
// texts stay valid while the level's function lives.
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si);
// The name of variable idx of a script function's call level (its free variables first, then the locals
// live there), its value pushed; null, with nothing pushed, when there is none.
const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);

// Writes the closure on top of the stack (it stays there) as a compiled-closure stream, in one call of
// the write function, which returns how many bytes it took. Multi-byte fields are in machine byte order,
// or in the other order while the byte-swap switch is on. Fails with "io error" when the write function
// takes less.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up);
// Reads a compiled-closure stream through the read function (which returns how many bytes it gave) and
// pushes the closure. The stream is checked throughout and read in machine byte order: a short stream
// fails with "io error", any other damage (a stream written in the other byte order among it) with
// "invalid stream"; nothing is pushed then.
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up);
// The process-wide byte-swap switch of sq_writeclosure (off at start).
void sq_setbyteswap(SQBool swap);
SQBool sq_getbyteswap();

#define sq_isnumeric(o) ((o)._type & SQOBJECT_NUMERIC)
#define sq_istable(o) ((o)._type == OT_TABLE)
#define sq_isarray(o) ((o)._type == OT_ARRAY)
#define sq_isclosure(o) ((o)._type == OT_CLOSURE)
#define sq_isnativeclosure(o) ((o)._type == OT_NATIVECLOSURE)
#define sq_isstring(o) ((o)._type == OT_STRING)
#define sq_isinteger(o) ((o)._type == OT_INTEGER)
#define sq_isfloat(o) ((o)._type == OT_FLOAT)
#define sq_isclass(o) ((o)._type == OT_CLASS)
#define sq_isinstance(o) ((o)._type == OT_INSTANCE)
#define sq_isbool(o) ((o)._type == OT_BOOL)
#define sq_isnull(o) ((o)._type == OT_NULL)
#define sq_type(o) ((o)._type)
