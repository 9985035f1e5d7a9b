// The Java thread's requests: results by the signature's return letter, a Java exception handed to the
// caller whose request raised it (also while other threads make requests), a request made from inside the
// virtual machine, and CLASSPATH around the thread's life.
#include "VMBridge/tests/java_fixture.h"

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Puts requests to the Java thread from C++ and checks what comes back. A request does not throw
// by itself: a Java exception stays pending for the caller until TakeException returns its class
// name or ThrowPending turns it into an XvxJava, and either call clears it. Most tests share the
// program's one thread through JavaThread(), while the CLASSPATH test makes threads of its own to
// see them start and end. That test and the one for the library path change the process
// environment and put it back at the end.
class JavaRequests : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CvxCore::RegisterResources(); }
    static void TearDownTestSuite() { CvxCore::FreeResources(); }

    static CvxJavaObject Text(const char16_t* pszText)
    {
        const CvxString strText(pszText);
        return JavaThread().MakeString(&strText);
    }
    // new Integer(text): a NumberFormatException for text that is no number.
    static CvxJavaObject Integer(const CvxJavaObject& text)
    {
        return JavaThread().NewObject("java/lang/Integer", "(Ljava/lang/String;)", {JavaRef(text)});
    }
};

TEST_F(JavaRequests, CallsGiveTheResultOfTheSignaturesReturnType)
{
    CvxJavaMarshallingThread& thread = JavaThread();
    const CvxJavaObject seven = Integer(Text(u"7"));
    // Raises any failure of the constructor here, so that it is not taken for a failure of the
    // calls below.
    thread.ThrowPending(__LINE__, "test");
    ASSERT_TRUE(seven);
    EXPECT_EQ(thread.CallMethod(seven, "intValue", "()I", {}).value.i, 7);
    EXPECT_EQ(thread.CallMethod(seven, "doubleValue", "()D", {}).value.d, 7.0);
    EXPECT_EQ(thread.CallMethod(seven, "floatValue", "()F", {}).value.f, 7.0f);
    EXPECT_EQ(thread.CallMethod(seven, "longValue", "()J", {}).value.j, 7);
    EXPECT_EQ(thread.CallMethod(seven, "equals", "(Ljava/lang/Object;)Z", {JavaRef(seven)}).value.z,
              JNI_TRUE);
    EXPECT_TRUE(thread.CallMethod(seven, "toString", "()Ljava/lang/String;", {}).object);

    const CvxJavaObject math = thread.FindClass("java.lang.Math");
    ASSERT_TRUE(math);
    EXPECT_EQ(thread.CallStaticMethod(math, "max", "(II)I", {JavaInt(3), JavaInt(9)}).value.i, 9);
    EXPECT_EQ(thread.CallStaticMethod(math, "abs", "(D)D", {JavaDouble(-2.5)}).value.d, 2.5);
    CvxString strMessage;
    // An empty class name means that none of the calls above left an exception behind.
    EXPECT_EQ(thread.TakeException(strMessage), CvxString());
}

TEST_F(JavaRequests, AThrowingConstructorGivesXvxJavaWithTheClassNameFirst)
{
    CvxJavaMarshallingThread& thread = JavaThread();
    const CvxJavaObject none = Integer(Text(u"x"));
    EXPECT_FALSE(none);
    try
    {
        thread.ThrowPending(42, "javabackend");
        ADD_FAILURE() << "nothing was pending";
    }
    catch (const XvxJava& x)
    {
        // The class name appears twice because it is put in front of the exception's own text,
        // which already begins with it.
        EXPECT_EQ(x.strDescription(),
                  CvxString(u"java.lang.NumberFormatException: java.lang.NumberFormatException: "
                            u"For input string: \"x\""));
        EXPECT_EQ(x.Line(), 42);
    }
    // Taken once: the next request starts clean.
    EXPECT_NO_THROW(thread.ThrowPending(__LINE__, "test"));

    // Three ways for a construction to fail before any constructor code runs: an unknown class, a
    // signature the class does not have, and an abstract class.
    const struct
    {
        const char* pszClass;
        const char* pszSignature;
        const char16_t* pszException;
    } aCases[] = {
        {"no/Such", "()", u"java.lang.NoClassDefFoundError"},
        {"java/lang/Integer", "(Z)", u"java.lang.NoSuchMethodError"},
        {"java/util/AbstractList", "()", u"java.lang.InstantiationException"},
    };
    for (const auto& c : aCases)
    {
        EXPECT_FALSE(thread.NewObject(c.pszClass, c.pszSignature, {}));
        CvxString strMessage;
        EXPECT_EQ(thread.TakeException(strMessage), CvxString(c.pszException)) << c.pszClass;
    }
    CvxJavaObject nothing;
    // A call on an empty object must come back as a Java exception and not bring the process down.
    thread.CallMethod(nothing, "hashCode", "()I", {});
    CvxString strMessage;
    EXPECT_EQ(thread.TakeException(strMessage), CvxString(u"java.lang.NullPointerException"));
}

TEST_F(JavaRequests, EachCallerTakesTheExceptionOfItsOwnRequest)
{
    JavaThread();
    constexpr int kRounds = 300;
    // Each caller writes to its own list, so no lock is needed, and the lists are read after both
    // threads have been joined.
    std::vector<std::string> astrWrong[2];
    auto caller = [&](int iCaller)
    {
        const CvxJavaObject text = Text(iCaller == 0 ? u"x" : u"7");
        for (int i = 0; i < kRounds; ++i)
        {
            Integer(text);
            CvxString strMessage;
            const CvxString strClass = JavaThread().TakeException(strMessage);
            const CvxString strExpected =
                iCaller == 0 ? CvxString(u"java.lang.NumberFormatException") : CvxString();
            if (strClass != strExpected)
                astrWrong[iCaller].push_back(strClass.Latin1());
        }
    };
    std::thread failing(caller, 0);
    std::thread succeeding(caller, 1);
    failing.join();
    succeeding.join();
    EXPECT_TRUE(astrWrong[0].empty()) << astrWrong[0].size() << " exceptions went missing";
    EXPECT_TRUE(astrWrong[1].empty()) << astrWrong[1].size() << " exceptions of the other caller arrived";
}

TEST_F(JavaRequests, ARequestFromInsideTheMachineRunsAtOnce)
{
    CvxJavaMarshallingThread& thread = JavaThread();
    bool fOnJavaThread = false;
    CvxJavaObject inner;
    // The lambda writes to locals of this test, and they are read right after the call, so the
    // request must be finished when RunInMachine returns.
    thread.RunInMachine(
        [&](JNIEnv*)
        {
            fOnJavaThread = thread.fOnJavaThread();
            // The Java thread is busy with this request: waiting for it would wait for ever.
            inner = Integer(Text(u"12"));
        });
    EXPECT_TRUE(fOnJavaThread);
    ASSERT_TRUE(inner);
    EXPECT_EQ(thread.CallMethod(inner, "intValue", "()I", {}).value.i, 12);
}

// CLASSPATH while a Java thread lives and after it ended, for an earlier value and a "JavaClasspath" macro.
TEST_F(JavaRequests, ClassPathIsTheMacrosPathAndTheEarlierValueWhileTheThreadLives)
{
    // The program's own Java thread sets CLASSPATH when it starts: it must have done so before the cases
    // change the variable, or it sets it in the middle of one.
    ASSERT_TRUE(JavaThread().FindClass("java/lang/Object"));
    const char* pszBefore = std::getenv("CLASSPATH");
    // Copied into a string because the pointer from getenv may no longer hold once the variable is
    // changed.
    const std::optional<std::string> strBefore =
        pszBefore ? std::optional<std::string>(pszBefore) : std::nullopt;
    CvxRegistryEntry* pKept = CvxCore::Registry().Find(CvxString(u"Macros/JavaClasspath"));
    const CvxString strKept =
        pKept != nullptr ? CvxString(dynamic_cast<CvxRegistryString*>(pKept)->strString()) : CvxString();
    // The path is the macro's text, a colon, then the earlier value: "/opt/classes" and
    // "/v/one.jar" give "/opt/classes:/v/one.jar", and an empty or absent macro leaves the leading
    // colon. With no earlier value, the text the thread set stays after it ends.
    const struct
    {
        const char* pszEarlier;   // null: unset
        const char16_t* pszMacro; // null: no macro
        const char* pszWhile;
        const char* pszAfter; // null: unset
    } aCases[] = {
        {nullptr, u"/opt/classes", "/opt/classes:", "/opt/classes:"},
        {"/v/one.jar", u"/opt/classes", "/opt/classes:/v/one.jar", "/v/one.jar"},
        {"/v/one.jar", u"", ":/v/one.jar", "/v/one.jar"},
        {"/v/one.jar", nullptr, ":/v/one.jar", "/v/one.jar"},
    };
    for (const auto& c : aCases)
    {
        delete CvxCore::Registry().Find(CvxString(u"Macros/JavaClasspath"));
        if (c.pszMacro != nullptr)
            new CvxRegistryString(CvxString(u"Macros/JavaClasspath"), CvxString(c.pszMacro));
        if (c.pszEarlier != nullptr)
            setenv("CLASSPATH", c.pszEarlier, 1);
        else
            unsetenv("CLASSPATH");
        {
            // A thread of the test's own, whose life is this block: the variable is compared once
            // inside it and once after the destructor has run.
            CvxJavaMarshallingThread thread;
            // The first request is served once the thread has set CLASSPATH and attached itself.
            EXPECT_TRUE(thread.FindClass("java/lang/Object"));
            const char* pszWhile = std::getenv("CLASSPATH");
            EXPECT_STREQ(pszWhile, c.pszWhile);
        }
        const char* pszAfter = std::getenv("CLASSPATH");
        if (c.pszAfter != nullptr)
            EXPECT_STREQ(pszAfter, c.pszAfter);
        else
            EXPECT_EQ(pszAfter, nullptr);
    }
    delete CvxCore::Registry().Find(CvxString(u"Macros/JavaClasspath"));
    // The entry itself was deleted in the loop, so the pointer serves just as a sign that there
    // was one; the text comes from the copy.
    if (pKept != nullptr)
        new CvxRegistryString(CvxString(u"Macros/JavaClasspath"), strKept);
    if (strBefore)
        setenv("CLASSPATH", strBefore->c_str(), 1);
    else
        unsetenv("CLASSPATH");
}

TEST(JavaMachineLibrary, IsFoundBelowJavaHome)
{
    const char* pszBefore = std::getenv("JAVA_HOME");
    const std::optional<std::string> strBefore =
        pszBefore ? std::optional<std::string>(pszBefore) : std::nullopt;
    // With or without the closing slash, the result must have a single slash before "lib".
    setenv("JAVA_HOME", "/opt/jdk/", 1);
    EXPECT_EQ(JavaVM::LibraryPath(), "/opt/jdk/lib/server/libjvm.so");
    setenv("JAVA_HOME", "/opt/jdk", 1);
    EXPECT_EQ(JavaVM::LibraryPath(), "/opt/jdk/lib/server/libjvm.so");
    unsetenv("JAVA_HOME");
    EXPECT_NE(JavaVM::LibraryPath().find("/lib/server/libjvm.so"), std::string::npos)
        << "the build's machine";
    // Needs no other branch: if the variable was unset at the start, it already is again.
    if (strBefore)
        setenv("JAVA_HOME", strBefore->c_str(), 1);
}

} // namespace
} // namespace Quillomere::Test
