/*
 * Exercises the class binders end to end: native types are bound in a test VM, small scripts use
 * them, and the results, error texts and live-object counts are compared with what the binding
 * promises. The fixture binds a base class, a class derived from it and a class that script cannot
 * construct. Static counters in the native types show each construction, copy and release, so a
 * leak or a double release appears as a wrong number. Tests that reset the VM lose the bound
 * classes and must bind again what they use afterwards.
 */
#include "engine/script/tScriptClass.hpp"

#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptInstanceRef.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
// Native classes that count their live objects, so that tests see every construction, copy and
// release.
struct tShape
{
    // SetUp zeroes this count and TearDown expects zero again, so a leaked object leaves it
    // positive and an object freed twice leaves it negative.
    static inline s32 sLive = 0;
    tShape() { ++sLive; }
    // Written by hand so that copies are counted too; the implicit copy of a tBox runs it as well.
    // A new field must be added to this list, or clones would silently get its default value.
    tShape(const tShape& other) : mSides(other.mSides), mScale(other.mScale) { ++sLive; }
    virtual ~tShape() { --sLive; }

    f32 fScale() const { return mScale; }
    void fSetScale(f32 scale) { mScale = scale; }
    s32 fTwice(s32 value) const { return 2 * value; }

    s32 mSides = 3;
    f32 mScale = 1.0f;
};

struct tBox : tShape
{
    s32 fArea() const { return mWidth * mWidth; }
    // The two sums differ in argument count and in result, so a test can tell which overload ran.
    s32 fSum1(s32 a) { return a; }
    s32 fSum2(s32 a, s32 b) { return a + b; }

    s32 mWidth = 4;
};

// Made only by the engine.
struct tEngineOnly
{
    s32 fValue() const { return 9; }
};

// Answers null for a value that is not an instance of the class or of a derived one. Script
// receives that null as an instance without a native object, which is_null recognises.
tShape* fConvertShape(const tScriptObject& object)
{
    return fScriptInstancePointer<tShape>(object);
}

class ScriptClass : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        tShape::sLive = 0;
        fVm().fRootTable().fBind("Shape", tScriptClass<tShape>(fSq())
                                              .fVar("Sides", &tShape::mSides)
                                              .fProp("Scale", &tShape::fScale, &tShape::fSetScale)
                                              .fFunc("Twice", &tShape::fTwice)
                                              .fStaticFunc("Convert", &fConvertShape));
        // Shape has to be complete by now. The derived binder makes no class unless the base class
        // is made, and it copies the base's accessor tables as they stand, so a variable added to
        // Shape later would not be visible on Box.
        fVm().fRootTable().fBind("Box", tScriptDerivedClass<tBox, tShape>(fSq())
                                            .fVar("Width", &tBox::mWidth)
                                            .fFunc("Area", &tBox::fArea)
                                            .fOverload("Sum", &tBox::fSum1, 1)
                                            .fOverload("Sum", &tBox::fSum2, 2));
        // Under this policy script can still call EngineOnly(), but the instance it gets has no
        // native object.
        fVm().fRootTable().fBind("EngineOnly",
                                 tScriptClass<tEngineOnly, tScriptNoConstructor<tEngineOnly>>(fSq()).fFunc(
                                     "Value", &tEngineOnly::fValue));
    }
    void TearDown() override
    {
        // The VM is torn down first because instances that are still alive free their native
        // objects only then; counting earlier would report them as leaks.
        tScriptTestVm::TearDown();
        EXPECT_EQ(tShape::sLive, 0);
    }

    // The error a statement raises, as the report's first line gives it.
    std::string fErrorOf(const std::string& statement)
    {
        // Without this, the report of an earlier failure in the same test would supply the first
        // line.
        mLog.fClear();
        EXPECT_FALSE(fRun(statement)) << statement;
        const std::string text = mLog.fText();
        return text.substr(0, text.find('\n'));
    }
};

TEST_F(ScriptClass, DerivedClassSeesTheBaseVariablesAndPropertiesButNotTheOtherWay)
{
    EXPECT_EQ(fEval<s32>("Box().Sides"), 3);
    EXPECT_EQ(fEval<f32>("Box().Scale"), 1.0f);
    EXPECT_EQ(fEval<s32>("Box().Width"), 4);
    EXPECT_EQ(fEval<s32>("Box().Twice(21)"), 42);
    // Both writes go through setters in the table copied from Shape, and 2.5 * 6 gives 15.
    EXPECT_EQ(
        fEval<f32>("function() { local b = Box(); b.Scale = 2.5; b.Sides = 6; return b.Scale * b.Sides; }()"),
        15.0f);
    // A name that is no variable of the class is a missing slot, as for any other object.
    EXPECT_EQ(fErrorOf("Shape().Width;"), "Squirrel Error?: the index 'Width' does not exist");
    EXPECT_EQ(fErrorOf("Shape().Width = 1;"), "Squirrel Error?: the index 'Width' does not exist");
    // Methods of script classes derived from native ones still reach globals by name.
    ASSERT_TRUE(fRun(
        "function Helper() { return 5; } class Mine extends Shape { function Go() { return Helper(); } }"));
    EXPECT_EQ(fEval<s32>("Mine().Go()"), 5);
}

TEST_F(ScriptClass, OverloadsDispatchByArgumentCount)
{
    EXPECT_EQ(fEval<s32>("Box().Sum(5)"), 5);
    EXPECT_EQ(fEval<s32>("Box().Sum(5, 6)"), 11);
    // A call whose argument count matches no overload answers null and raises no error, so a
    // script does not notice it by itself.
    EXPECT_TRUE(fEval<bool>("Box().Sum(5, 6, 7) == null"));
    EXPECT_TRUE(fEval<bool>("Box().Sum() == null"));
    EXPECT_EQ(fScriptOverloadName("Sum", 2), "__sqrat_ol_ Sum_2");
}

TEST_F(ScriptClass, ScriptClassExtendingANativeClassGetsItsObjectFromTheNativeConstructor)
{
    // Explicit has a constructor of its own, which replaces the inherited one, so it must call
    // Box.constructor to get a native object; without that call Area would have nothing to work
    // on. Implicit inherits the native constructor and needs no such step.
    ASSERT_TRUE(fRun(
        "class Explicit extends Box { constructor() { Box.constructor.call(this); mine = 2; } mine = 0;\n"
        "    function Both() { return Area() + mine; } }\n"
        "class Implicit extends Box { function Double() { return Twice(Width); } }\n"
        "keep <- [Explicit(), Implicit()];\n"))
        << mLog.fText();
    EXPECT_EQ(tShape::sLive, 2);
    // Area is 4 * 4 = 16, and the script member adds 2.
    EXPECT_EQ(fEval<s32>("keep[0].Both()"), 18);
    EXPECT_EQ(fEval<s32>("keep[1].Double()"), 8);
    EXPECT_EQ(fEval<bool>("is_null(keep[1])"), false);
    // A second constructor call on an instance that has its object is refused.
    EXPECT_EQ(fErrorOf("keep[0].constructor();"),
              "Squirrel Error?: the instance has its native object already");
    ASSERT_TRUE(fRun("keep = null;"));
    EXPECT_TRUE(fVm().fCollectGarbage());
    EXPECT_EQ(tShape::sLive, 0);
}

TEST_F(ScriptClass, ReleaseHooksFreeEachObjectOnceAndClonesOwnACopy)
{
    // The clone copies Width as 7 into an object of its own, so setting it to 8 leaves the
    // original alone: 7 * 10 + 8 gives the 78 expected below.
    ASSERT_TRUE(fRun("a <- Box(); a.Width = 7; b <- clone a; b.Width = 8;"));
    EXPECT_EQ(tShape::sLive, 2);
    EXPECT_EQ(fEval<s32>("a.Width * 10 + b.Width"), 78);
    EXPECT_FALSE(fEval<bool>("is_equal(a, b)"));
    ASSERT_TRUE(fRun("a = null;"));
    EXPECT_EQ(tShape::sLive, 1);
    // The clone still works after the original is freed, with 8 * 8 = 64; a shared native object
    // would be gone by now.
    EXPECT_EQ(fEval<s32>("b.Area()"), 64);
    // Instances still alive when the VM goes free their objects then.
    fVm().fReset();
    EXPECT_EQ(tShape::sLive, 0);
}

TEST_F(ScriptClass, MethodsRefuseMissingOrForeignNativeObjects)
{
    // Lives on the stack, so the instance that wraps it may only borrow it and must never delete
    // it. TearDown closes the VM after this object has gone.
    tEngineOnly engineObject;
    fVm().fRootTable().fSetInstance("engineObject", &engineObject);
    EXPECT_EQ(fEval<s32>("engineObject.Value()"), 9);
    struct tCase
    {
        const char* mStatement;
        const char* mError;
    };
    // The rows separate the ways in which 'this' can be unusable: an instance with no native
    // object, an instance of an unrelated class or of a base where the derived class is needed,
    // and a value that is no instance at all. The last row has a good 'this' and lacks only the
    // argument.
    const tCase cases[] = {
        {"EngineOnly().Value();", "Squirrel Error?: 'this' pointer is NULL!"},
        {"Shape.Convert(engineObject).Twice(1);", "Squirrel Error?: 'this' pointer is NULL!"},
        {"Shape.Twice.call(engineObject, 1);", "Squirrel Error?: 'this' is an instance of another class!"},
        {"Box.Area.call(Shape(), 1);", "Squirrel Error?: 'this' is an instance of another class!"},
        {"Shape.Twice.call({}, 1);", "Squirrel Error?: 'this' is not an instance of a native class!"},
        {"Shape().Twice();", "Squirrel Error?: wrong number of parameters"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fErrorOf(c.mStatement), c.mError) << c.mStatement;
    }
    // "Convert" answers the object of an instance of the class or a class derived from it.
    EXPECT_TRUE(fEval<bool>("is_null(Shape.Convert(engineObject))"));
    EXPECT_TRUE(fEval<bool>("is_null(Shape.Convert(3))"));
    // The Box is accepted as a Shape, and Twice doubles its Width of 4.
    EXPECT_EQ(fEval<s32>("function() { local b = Box(); return Shape.Convert(b).Twice(b.Width); }()"), 8);
}

TEST_F(ScriptClass, ASecondBinderBindsTheSameClassAndAResetMakesItAgain)
{
    const HSQOBJECT first = fScriptClassData<tShape>().mClass;
    // The class is made already, so this binder only places it in a second slot. It binds no
    // members, yet Sides works below because both names lead to one class.
    fVm().fRootTable().fBind("ShapeAgain", tScriptClass<tShape>(fSq()));
    EXPECT_EQ(fScriptClassData<tShape>().mClass._unVal.raw, first._unVal.raw);
    EXPECT_TRUE(fEval<bool>("Shape == ShapeAgain"));
    EXPECT_EQ(fEval<s32>("ShapeAgain().Sides"), 3);

    fVm().fReset();
    EXPECT_FALSE(fScriptClassData<tShape>().fIsMade());
    // Values of a class not made in this VM push as null rather than touch the old class.
    tShape shape;
    fVm().fRootTable().fSetInstance("stale", &shape);
    EXPECT_TRUE(fVm().fRootTable().fGetSlot("stale").fIsNull());
    // The class made after a reset starts with empty accessor tables, so its variables have to be
    // bound again too.
    fVm().fRootTable().fBind("Shape", tScriptClass<tShape>(fSq()).fVar("Sides", &tShape::mSides));
    EXPECT_TRUE(fScriptClassData<tShape>().fIsMade());
    EXPECT_EQ(fEval<s32>("Shape().Sides"), 3);
}

// A counted object that a script-made instance holds through its native object.
struct tTracked : tRefCounter
{
    // SetUp does not zero this count, so an object left behind by one test would upset the numbers
    // in the next.
    static inline s32 sLive = 0;
    tTracked() { ++sLive; }
    ~tTracked() override { --sLive; }
};

struct tHolder
{
    void fHold(tTracked* tracked) { mHeld = tracked; }
    tRefCounterPtr<tTracked> mHeld;
};

TEST_F(ScriptClass, CountedReferencesHeldByScriptInstancesGoWithTheVm)
{
    tRefCounterPtr<tTracked> tracked(new tTracked);
    fVm().fRootTable().fBind("Tracked", tScriptClass<tTracked, tScriptNoConstructor<tTracked>>(fSq()));
    fVm().fRootTable().fBind("Holder", tScriptClass<tHolder>(fSq()).fFunc("Hold", &tHolder::fHold));
    fVm().fRootTable().fSetInstance("tracked", tracked.fGetRawPtr());
    ASSERT_TRUE(fRun("holders <- [Holder(), Holder()]; foreach (h in holders) h.Hold(tracked);"));
    // One count is held by the native pointer and one by each of the two holders. The instance in
    // the "tracked" slot adds none, because its policy does not count.
    EXPECT_EQ(tracked->fRefCount(), 3);
    fVm().fReset();
    // The reset destroys both holders, whose pointers drop their counts; only the native pointer
    // is left.
    EXPECT_EQ(tracked->fRefCount(), 1);
    tracked = nullptr;
    EXPECT_EQ(tTracked::sLive, 0);
}

TEST_F(ScriptClass, InstanceRefCountsOnlyNativeOnlyObjects)
{
    fVm().fRootTable().fBind("Tracked", tScriptClass<tTracked, tScriptNoConstructor<tTracked>>(fSq()));
    tTracked* object = new tTracked;
    tRefCounterPtr<tTracked> owner(object);
    {
        tScriptInstanceRef<tTracked> ref(object);
        EXPECT_TRUE(ref.fIsCounted());
        EXPECT_EQ(object->fRefCount(), 2);
        fVm().fRootTable().fSetInstance("wrapped", object);
        // A reference taken from a script value relies on the instance and holds no count, so the
        // count taken above is dropped and only the owner's remains.
        ref = tScriptInstanceRef<tTracked>(fVm().fRootTable().fGetSlot("wrapped"));
        EXPECT_FALSE(ref.fIsCounted());
        EXPECT_EQ(ref.fNative(), object);
        EXPECT_EQ(object->fRefCount(), 1);
        ref = tScriptInstanceRef<tTracked>(object);
        EXPECT_EQ(object->fRefCount(), 2);
    }
    EXPECT_EQ(object->fRefCount(), 1);
    // The last count of a native-only reference deletes the object.
    owner = nullptr;
    tScriptInstanceRef<tTracked> last(new tTracked);
    EXPECT_EQ(tTracked::sLive, 1);
    last.fRelease();
    EXPECT_EQ(tTracked::sLive, 0);
}

// A wrapped object belongs to its instance: when the VM goes, it goes with it, and a reference
// that outlives the VM answers no native object rather than the freed one.
TEST_F(ScriptClass, AWrappedObjectsReferenceAnswersNullOnceItsVmHasGone)
{
    // The default policy lets script construct the object, and the release hook then deletes it
    // outright instead of dropping a count.
    fVm().fRootTable().fBind("Tracked", tScriptClass<tTracked>(fSq()));
    ASSERT_TRUE(fRun("made <- Tracked();"));
    const tScriptInstanceRef<tTracked> ref(fVm().fRootTable().fGetSlot("made"));
    ASSERT_NE(ref.fNative(), nullptr);
    EXPECT_EQ(tTracked::sLive, 1);
    fVm().fReset();
    EXPECT_EQ(tTracked::sLive, 0);
    EXPECT_EQ(ref.fNative(), nullptr);
}

struct tCountedShape : tRefCounter
{
};
struct tCountedBox : tCountedShape
{
};

// A reference takes a native pointer only from an instance of its class or of a derived one; the
// debug type name asks the script side, and comes out "(unknown)" without a member to ask.
TEST_F(ScriptClass, InstanceRefChecksTheClassAndNamesTheScriptType)
{
    using tShape = tCountedShape;
    using tBox = tCountedBox;
    // The aliases hide the fixture's types, and class records are kept per native type, so these
    // binders make new classes and replace the slots that SetUp filled. The base again comes
    // first.
    fVm().fRootTable().fBind("Shape", tScriptClass<tShape>(fSq()));
    fVm().fRootTable().fBind("Box", tScriptDerivedClass<tBox, tShape>(fSq()));
    fVm().fRootTable().fBind("Tracked", tScriptClass<tTracked, tScriptNoConstructor<tTracked>>(fSq()));
    ASSERT_TRUE(fRun("shape <- Shape();"));
    ASSERT_TRUE(fRun("box <- Box(); table <- {};"));
    // DebugTypeName answers a number on purpose: the reference has to turn the result into text,
    // "42".
    ASSERT_TRUE(fRun("class Named extends Box { function DebugTypeName() { return 42; } } named <- Named();"));
    const tScriptObject shape = fVm().fRootTable().fGetSlot("shape");
    const tScriptObject box = fVm().fRootTable().fGetSlot("box");
    EXPECT_EQ(tScriptInstanceRef<tShape>(box).fNative(), box.fGetInstance()) << "derived";
    const tScriptInstanceRef<tShape> own(shape);
    ASSERT_NE(own.fNative(), nullptr);
    EXPECT_EQ(own.fNative()->fRefCount(), 0) << "the script instance owns it; nothing counted";
    const tScriptInstanceRef<tBox> wrongClass(shape);
    EXPECT_EQ(wrongClass.fNative(), nullptr);
    EXPECT_FALSE(wrongClass.fScriptObject().fIsNull()) << "the value is kept all the same";
    const tScriptInstanceRef<tTracked> wrongKind(fVm().fRootTable().fGetSlot("table"));
    EXPECT_EQ(wrongKind.fNative(), nullptr);
    EXPECT_FALSE(wrongKind.fIsCounted());

    const tScriptInstanceRef<tShape> empty(tScriptObject{});
    EXPECT_EQ(empty.fNative(), nullptr);
    EXPECT_TRUE(empty.fScriptObject().fIsNull());
    EXPECT_EQ(empty.fDebugTypeNameScript(), "(unknown)");
    EXPECT_EQ(tScriptInstanceRef<tShape>(shape).fDebugTypeNameScript(), "(unknown)");
    EXPECT_EQ(tScriptInstanceRef<tShape>(fVm().fRootTable().fGetSlot("named")).fDebugTypeNameScript(), "42");
    // No script value stands behind this reference, so the name is empty rather than "(unknown)".
    // The reference holds the only count and frees the object at the end of the test.
    tTracked* const native = new tTracked;
    const tScriptInstanceRef<tTracked> nativeOnly(native);
    EXPECT_EQ(nativeOnly.fDebugTypeNameScript(), "");
}
} // namespace
} // namespace Ekr
