// The Java thread's loop and hand-off, CLASSPATH around its life, the requests, and the taking of pending
// Java exceptions.
#include "VMBridge/javathread.h"

#include "Core/model/core.h"
#include "Core/model/errorlist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Quillomere
{

namespace
{

// The exception a request left, kept for the thread that made it: another caller's request cannot take it.
struct SvxTakenException
{
    // An empty class name means that the request left no exception; ThrowPending tests just this
    // text.
    CvxString strClass;
    CvxString strMessage;
};
// Each request of a thread overwrites this, so an exception must be taken before the same thread
// makes its next request.
thread_local SvxTakenException t_taken;

// The locals a request makes live in its own frame.
constexpr jint kLocalFrame = 32;

// JNI names classes with slashes; the binding also writes them with dots.
std::string ClassName(const char* pszName)
{
    // "vrml.Browser" becomes "vrml/Browser"; a null name becomes an empty one.
    std::string strName = pszName != nullptr ? pszName : "";
    for (char& c : strName)
        if (c == '.')
            c = '/';
    return strName;
}

// The type letter of what the method returns: the letter after ')'.
char ReturnLetter(const char* pszSignature)
{
    // "([B)Lvrml/node/Script;" gives 'L'. A signature that is null or has no ')' is treated as
    // returning nothing.
    const char* pClose = pszSignature != nullptr ? std::strchr(pszSignature, ')') : nullptr;
    return pClose != nullptr ? pClose[1] : 'V';
}

// The JNI calls of one kind of method (instance or static), one per return type.
template <class T>
struct TvxCalls
{
    // These are the forms that take their arguments as a jvalue array, so one call shape serves
    // any argument list. T is the target: an object for instance methods, a class for static ones.
    void (JNIEnv::*pfnVoid)(T, jmethodID, const jvalue*);
    jobject (JNIEnv::*pfnObject)(T, jmethodID, const jvalue*);
    jboolean (JNIEnv::*pfnBoolean)(T, jmethodID, const jvalue*);
    jbyte (JNIEnv::*pfnByte)(T, jmethodID, const jvalue*);
    jchar (JNIEnv::*pfnChar)(T, jmethodID, const jvalue*);
    jshort (JNIEnv::*pfnShort)(T, jmethodID, const jvalue*);
    jint (JNIEnv::*pfnInt)(T, jmethodID, const jvalue*);
    jlong (JNIEnv::*pfnLong)(T, jmethodID, const jvalue*);
    jfloat (JNIEnv::*pfnFloat)(T, jmethodID, const jvalue*);
    jdouble (JNIEnv::*pfnDouble)(T, jmethodID, const jvalue*);
};
// The entries must stand in the order of the members. The return types all differ, so a swapped
// pair does not compile.
constexpr TvxCalls<jobject> kInstanceCalls = {
    &JNIEnv::CallVoidMethodA,   &JNIEnv::CallObjectMethodA, &JNIEnv::CallBooleanMethodA,
    &JNIEnv::CallByteMethodA,   &JNIEnv::CallCharMethodA,   &JNIEnv::CallShortMethodA,
    &JNIEnv::CallIntMethodA,    &JNIEnv::CallLongMethodA,   &JNIEnv::CallFloatMethodA,
    &JNIEnv::CallDoubleMethodA,
};
constexpr TvxCalls<jclass> kStaticCalls = {
    &JNIEnv::CallStaticVoidMethodA,   &JNIEnv::CallStaticObjectMethodA, &JNIEnv::CallStaticBooleanMethodA,
    &JNIEnv::CallStaticByteMethodA,   &JNIEnv::CallStaticCharMethodA,   &JNIEnv::CallStaticShortMethodA,
    &JNIEnv::CallStaticIntMethodA,    &JNIEnv::CallStaticLongMethodA,   &JNIEnv::CallStaticFloatMethodA,
    &JNIEnv::CallStaticDoubleMethodA,
};

// Calls the method through the call of the signature's return type; an object comes back as a global
// reference.
template <class T>
SvxJavaResult CallByReturn(JNIEnv* env, const TvxCalls<T>& calls, T target, jmethodID mid,
                           const char* pszSignature, const jvalue* pArgs)
{
    // For a primitive return type the value means nothing if the method threw, so a caller has to
    // look at the taken exception before using it.
    SvxJavaResult result;
    switch (ReturnLetter(pszSignature))
    {
    case 'V':
        (env->*calls.pfnVoid)(target, mid, pArgs);
        break;
    case 'L':
    case '[':
    {
        // The local reference dies when RunInFrame pops its frame, so it is turned into a lasting
        // one here, while it is still valid.
        jobject local = (env->*calls.pfnObject)(target, mid, pArgs);
        // With an exception pending the returned reference must not be used; result.object then
        // stays empty.
        if (!env->ExceptionCheck())
            result.object = JavaVM::Keep(env, local);
        break;
    }
    case 'Z':
        result.value.z = (env->*calls.pfnBoolean)(target, mid, pArgs);
        break;
    case 'B':
        result.value.b = (env->*calls.pfnByte)(target, mid, pArgs);
        break;
    case 'C':
        result.value.c = (env->*calls.pfnChar)(target, mid, pArgs);
        break;
    case 'S':
        result.value.s = (env->*calls.pfnShort)(target, mid, pArgs);
        break;
    case 'I':
        result.value.i = (env->*calls.pfnInt)(target, mid, pArgs);
        break;
    case 'J':
        result.value.j = (env->*calls.pfnLong)(target, mid, pArgs);
        break;
    case 'F':
        result.value.f = (env->*calls.pfnFloat)(target, mid, pArgs);
        break;
    // 'D' ends up here, the one return letter of a valid signature that has no case of its own.
    default:
        result.value.d = (env->*calls.pfnDouble)(target, mid, pArgs);
        break;
    }
    return result;
}

// The jar files of a folder entry of the class path, in name order, after the folder itself.
void AddClassPathEntry(std::vector<std::string>& aEntries, const std::string& strEntry)
{
    if (strEntry.empty())
        return; // an empty entry would mean the current folder
    // An entry that is already listed keeps its first place, which is the one that counts, since a
    // class path is searched in order.
    for (const std::string& strKnown : aEntries)
        if (strKnown == strEntry)
            return;
    aEntries.push_back(strEntry);
    // With the error code a missing folder is not an exception: the entry stays in the path and
    // just is not expanded.
    std::error_code error;
    if (!std::filesystem::is_directory(strEntry, error))
        return;
    std::vector<std::string> aJars;
    for (const auto& item : std::filesystem::directory_iterator(strEntry, error))
        if (item.path().extension() == ".jar")
            aJars.push_back(item.path().string());
    // A directory is listed in no particular order. Sorting keeps the search order, and so the
    // class that wins, the same from run to run.
    std::sort(aJars.begin(), aJars.end());
    // The call for each jar applies the same duplicate test. A folder "/lib" holding b.jar and
    // a.jar gives "/lib", "/lib/a.jar", "/lib/b.jar".
    for (const std::string& strJar : aJars)
        AddClassPathEntry(aEntries, strJar);
}

// The jar goes in first, so its classes are found before those of the same name in the path. With
// "/q.jar" and "/a::/b:/a", and no jars in the folders, the result is "/q.jar:/a:/b".
std::string JoinedClassPath(const std::string& strJar, const std::string& strPath)
{
    std::vector<std::string> aEntries;
    AddClassPathEntry(aEntries, strJar);
    size_t iStart = 0;
    for (;;)
    {
        const size_t iColon = strPath.find(':', iStart);
        AddClassPathEntry(aEntries, strPath.substr(iStart, iColon == std::string::npos ? std::string::npos
                                                                                       : iColon - iStart));
        // The test follows the adding, so the piece after the last colon, or a path without a
        // colon, is still taken.
        if (iColon == std::string::npos)
            break;
        iStart = iColon + 1;
    }
    std::string strJoined;
    for (const std::string& strEntry : aEntries)
        strJoined += (strJoined.empty() ? "" : ":") + strEntry;
    return strJoined;
}

} // namespace

void ReportJavaError(int32_t iCode, const CvxConstantString& strText) noexcept
{
    // Callers use this from a destructor and from catch blocks, so no exception may get out, not
    // even one from building the text.
    try
    {
        // Without an error list the text goes to stderr as one line.
        if (CvxErrorInterface* pErrors = CvxCore::parcError())
        {
            pErrors->WriteError(0, iCode, strText);
            return;
        }
        const std::string strLine = CvxString(strText).Latin1() + "\n";
        std::fwrite(strLine.data(), 1, strLine.size(), stderr);
    }
    catch (...)
    {
        // Reporting is the last resort; nothing is left to tell.
    }
}

// Returns false and leaves both texts alone when nothing is pending. The local references made
// here are not deleted one by one; in RunInFrame the frame's pop frees them.
bool TakePendingJavaException(JNIEnv* env, CvxString& strClass, CvxString& strMessage)
{
    jthrowable pending = env->ExceptionOccurred();
    if (pending == nullptr)
        return false;
    // JNI forbids most calls while an exception is pending, so it is cleared before its class and
    // text are asked for. The local reference in pending keeps the object reachable.
    env->ExceptionClear();
    // These stand in if the lookups below fail. The class must not be empty, since ThrowPending
    // would then take it for no exception.
    strClass = CvxString(u"java.lang.Throwable");
    strMessage = CvxString();
    jclass cls = env->GetObjectClass(pending);
    jclass clsClass = env->FindClass("java/lang/Class");
    if (clsClass != nullptr)
    {
        jmethodID midName = env->GetMethodID(clsClass, "getName", "()Ljava/lang/String;");
        if (midName != nullptr)
        {
            // The class reference is itself a java.lang.Class object, so getName is called on it
            // as on any instance.
            auto name = static_cast<jstring>(env->CallObjectMethod(cls, midName));
            if (!env->ExceptionCheck())
                strClass = JavaVM::Text(env, name);
        }
    }
    // Clears whatever the lookup of the name may have raised, so that the toString part can make
    // its JNI calls.
    env->ExceptionClear();
    jmethodID midText = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
    if (midText != nullptr)
    {
        auto text = static_cast<jstring>(env->CallObjectMethod(pending, midText));
        if (!env->ExceptionCheck())
            strMessage = JavaVM::Text(env, text);
    }
    // An exception thrown by toString itself is dropped: the first one is the one to tell.
    env->ExceptionClear();
    return true;
}

CvxJavaMarshallingThread::CvxJavaMarshallingThread(CvxString strClassesJar, int32_t iStopMilliseconds)
    : CvxThread(CvxString("JavaVM"), evxPriorityAboveNormal), m_iStopMilliseconds(iStopMilliseconds),
      m_strClassesJar(std::move(strClassesJar))
{
    // The thread starts in the body, after the members are initialised, because Execute reads the
    // jar path from another thread.
    Start(1);
}

CvxJavaMarshallingThread::~CvxJavaMarshallingThread()
{
    {
        // The stop is a request like any other: it waits for the request that runs now.
        const std::shared_ptr<SvxSlot> pSlot = m_pSlot;
        CvxEnterCriticalSection turn(&pSlot->csCallers);
        // Set while csCallers is held. Run tests it under the same lock, so a later caller returns
        // at once instead of waiting for a loop that has ended.
        pSlot->fStopJava = 1;
        pSlot->semRequest.Up();
        // The thread may be stuck for ever in a script: the time-out below covers it.
        pSlot->semDone.Down(m_iStopMilliseconds);
    }
    // Stop can throw when the thread does not end in time, and an exception must not leave a
    // destructor; it is reported instead.
    try
    {
        Stop(m_iStopMilliseconds);
    }
    catch (const XvxException& x)
    {
        ReportJavaError(20000, x.strDescription());
    }
}

void CvxJavaMarshallingThread::Execute()
{
    // The thread holds its own share of the slot, so the slot stays valid for it even if the
    // destructor gives up waiting and the object goes away.
    const std::shared_ptr<SvxSlot> pSlot = m_pSlot;
    SvxSlot& slot = *pSlot;
    slot.idJava = std::this_thread::get_id();
    // Must come before Attach: it works out m_strMachineClassPath, which the machine is started
    // with.
    SetClassPath();
    std::string strError;
    JNIEnv* env = JavaVM::Attach(m_strMachineClassPath, strError);
    if (env == nullptr)
    {
        {
            // The lock is needed because strMachineFailure reads this text from other threads.
            CvxEnterCriticalSection hold(&m_csFailure);
            m_strMachineFailure = CvxString::FromUTF8(strError);
        }
        ReportJavaError(10000, CvxString(u"Java scripts do not run: ") + CvxString::FromUTF8(strError));
    }
    slot.env = env;
    // Each pass serves one request: semRequest wakes the loop and semDone releases the one caller
    // waiting in Run. The loop also runs without a machine; requests are then answered without
    // being executed, so callers get empty results rather than hanging.
    for (;;)
    {
        slot.semRequest.Down();
        if (slot.fStopJava)
            break;
        if (slot.pRequest != nullptr)
        {
            if (env != nullptr)
                RunInFrame(env, *slot.pRequest);
            // The pointer refers to a function object on the caller's stack. It is cleared before
            // semDone is raised, because the caller may return and destroy that object right
            // after.
            slot.pRequest = nullptr;
        }
        slot.semDone.Up();
    }
    slot.env = nullptr;
    JavaVM::Detach();
    // Only the slot may be touched by an abandoned thread; restoring CLASSPATH touches this object, which
    // lives until Stop has seen the thread end or given up.
    RestoreClassPath();
    // The destructor waits on this after asking for the stop. It comes last, so that CLASSPATH is
    // dealt with before the destructor goes on.
    slot.semDone.Up();
}

void CvxJavaMarshallingThread::SetClassPath()
{
    // A CLASSPATH that is set but empty is treated like one that is not set.
    if (const char* pszSaved = std::getenv("CLASSPATH"); pszSaved != nullptr && *pszSaved != '\0')
        m_strSavedClassPath = CvxString::FromUTF8(pszSaved);
    // Linux has no short form of a path: the long form is the one there is.
    const std::string strPath = CvxString(u"%JavaClasspath%").ExpandMacros().UTF8();
    // With nothing saved this ends in a colon; JoinedClassPath drops the empty entry from the
    // machine's path.
    m_strClassPath = strPath + ":" + m_strSavedClassPath.UTF8();
    setenv("CLASSPATH", m_strClassPath.c_str(), 1);
    m_strMachineClassPath = JoinedClassPath(m_strClassesJar.UTF8(), m_strClassPath);
}

void CvxJavaMarshallingThread::RestoreClassPath()
{
    if (m_strSavedClassPath.Length() > 0)
        setenv("CLASSPATH", m_strSavedClassPath.UTF8().c_str(), 1);
}

CvxString CvxJavaMarshallingThread::strMachineFailure() const
{
    // The returned copy is made before the lock is released, so it cannot mix with a write by the
    // Java thread.
    CvxEnterCriticalSection hold(&m_csFailure);
    return m_strMachineFailure;
}

std::string CvxJavaMarshallingThread::strClassPath() const
{
    return m_strClassPath;
}

// Runs one request on the current thread, which must belong to the machine, and leaves its Java
// exception, if any, in this thread's t_taken. The function itself need not check for exceptions
// at its end; it can simply return with one pending.
void CvxJavaMarshallingThread::RunInFrame(JNIEnv* env, const std::function<void(JNIEnv*)>& fnRequest)
{
    JavaVM::DeleteDropped(env);
    t_taken = SvxTakenException();
    // The frame reserves room for at least 32 local references, and popping it frees all that were
    // made inside. A failed push leaves an OutOfMemoryError pending, which is taken as the
    // request's own result; the request is then not run.
    if (env->PushLocalFrame(kLocalFrame) != JNI_OK)
    {
        TakePendingJavaException(env, t_taken.strClass, t_taken.strMessage);
        return;
    }
    try
    {
        fnRequest(env);
    }
    catch (...)
    {
        // A request's own C++ failure (out of memory) must not leave the frame pushed.
        env->PopLocalFrame(nullptr);
        throw;
    }
    // A request made inside this one (from the Java thread) left its exception to its own caller.
    t_taken = SvxTakenException();
    // Taken before the pop, so that the local references this call makes go with the frame too.
    TakePendingJavaException(env, t_taken.strClass, t_taken.strMessage);
    env->PopLocalFrame(nullptr);
}

// Returns after the request has run or been passed over, which is why the requests below may
// capture their locals by reference. If there is no machine or it has been stopped, the request
// does not run and no exception is recorded, so the caller just sees its empty result.
void CvxJavaMarshallingThread::Run(const std::function<void(JNIEnv*)>& fnRequest)
{
    // A thread of the virtual machine (the Java thread inside a native, or a script's own thread) runs the
    // request itself: the Java thread may be the one waiting for it.
    if (JNIEnv* env = JavaVM::CurrentEnv())
    {
        RunInFrame(env, fnRequest);
        return;
    }
    const std::shared_ptr<SvxSlot> pSlot = m_pSlot;
    SvxSlot& slot = *pSlot;
    SvxTakenException taken;
    // The exception is taken on the Java thread, in its thread-local slot, and handed back here.
    const std::function<void(JNIEnv*)> fnWrapped = [&](JNIEnv* env)
    {
        RunInFrame(env, fnRequest);
        taken = t_taken;
    };
    {
        // One caller at a time owns pRequest and the two semaphores. Without this lock a second
        // caller could replace the request or be woken by the end of another's.
        CvxEnterCriticalSection turn(&slot.csCallers);
        // The loop has ended, or is about to, and would never raise semDone for this request. The
        // old exception is cleared so that it is not taken for this one's.
        if (slot.fStopJava)
        {
            t_taken = SvxTakenException();
            return;
        }
        // A pointer to a local is enough, since this thread waits below until the loop is done
        // with it.
        slot.pRequest = &fnWrapped;
        slot.semRequest.Up();
        slot.semDone.Down();
    }
    // This t_taken is the calling thread's own, not the Java thread's, so the copy needs no lock.
    t_taken = taken;
}

// Taking empties the slot: a second call gives an empty class name. strMessage is overwritten even
// when there was no exception.
CvxString CvxJavaMarshallingThread::TakeException(CvxString& strMessage)
{
    CvxString strClass = t_taken.strClass;
    strMessage = t_taken.strMessage;
    t_taken = SvxTakenException();
    return strClass;
}

// Does nothing if the last request of this thread left no exception. The line and file are those
// of the caller, for the XvxJava it throws.
void CvxJavaMarshallingThread::ThrowPending(int32_t iLine, const char* pszFile)
{
    CvxString strMessage;
    const CvxString strClass = TakeException(strMessage);
    if (strClass.Length() > 0)
        throw XvxJava(iLine, pszFile, strClass + CvxString(u": ") + strMessage);
}

// ---- the requests -----------------------------------------------------------------------------------------

CvxJavaObject CvxJavaMarshallingThread::FindClass(const char* pszName)
{
    CvxJavaObject result;
    const std::string strName = ClassName(pszName);
    // For an unknown class FindClass gives null and leaves an exception pending, which RunInFrame
    // takes for the calling thread.
    Run([&](JNIEnv* env) { result = JavaVM::Keep(env, env->FindClass(strName.c_str())); });
    return result;
}

// The signature holds just the argument part: "(I)" is looked up as "(I)V", and null as "()V". JNI
// does not check the arguments against it, so their number, order and types must match.
CvxJavaObject CvxJavaMarshallingThread::NewObject(const char* pszClass, const char* pszSignature,
                                                  std::initializer_list<jvalue> args)
{
    CvxJavaObject result;
    const std::string strName = ClassName(pszClass);
    // The signature names the constructor's arguments; JNI's also names its void result.
    const std::string strSignature = std::string(pszSignature != nullptr ? pszSignature : "()") + "V";
    Run(
        [&](JNIEnv* env)
        {
            jclass cls = env->FindClass(strName.c_str());
            // The failed lookup has left its exception pending; returning is enough to have it
            // reported, and the result stays empty.
            if (cls == nullptr)
                return;
            jmethodID mid = env->GetMethodID(cls, "<init>", strSignature.c_str());
            if (mid == nullptr)
                return;
            result = JavaVM::Keep(env, env->NewObjectA(cls, mid, args.begin()));
        });
    return result;
}

SvxJavaResult CvxJavaMarshallingThread::CallMethod(const CvxJavaObject& object, const char* pszName,
                                                   const char* pszSignature,
                                                   std::initializer_list<jvalue> args)
{
    SvxJavaResult result;
    Run(
        [&](JNIEnv* env)
        {
            jobject target = object.Get();
            // A null target becomes a NullPointerException with the method's name as its message,
            // so callers learn of it through ThrowPending like any Java failure.
            if (target == nullptr)
            {
                env->ThrowNew(env->FindClass("java/lang/NullPointerException"), pszName);
                return;
            }
            // The lookup uses the object's actual class, so methods that a base class does not
            // declare are found as well. A missing method gives null with NoSuchMethodError
            // pending, and the call is skipped.
            if (jmethodID mid = env->GetMethodID(env->GetObjectClass(target), pszName, pszSignature))
                result = CallByReturn(env, kInstanceCalls, target, mid, pszSignature, args.begin());
        });
    return result;
}

SvxJavaResult CvxJavaMarshallingThread::CallStaticMethod(const CvxJavaObject& cls, const char* pszName,
                                                         const char* pszSignature,
                                                         std::initializer_list<jvalue> args)
{
    SvxJavaResult result;
    Run(
        [&](JNIEnv* env)
        {
            // The reference is to the class itself, as FindClass returns it, not to an instance of
            // the class.
            auto target = static_cast<jclass>(cls.Get());
            if (target == nullptr)
            {
                env->ThrowNew(env->FindClass("java/lang/NullPointerException"), pszName);
                return;
            }
            // The signature serves twice: to find the method and, by its return letter, to choose
            // the entry of kStaticCalls.
            if (jmethodID mid = env->GetStaticMethodID(target, pszName, pszSignature))
                result = CallByReturn(env, kStaticCalls, target, mid, pszSignature, args.begin());
        });
    return result;
}

CvxJavaObject CvxJavaMarshallingThread::MakeString(const CvxConstantString* pstrText)
{
    CvxJavaObject result;
    Run(
        [&](JNIEnv* env)
        {
            // The cast below passes the text's own characters to JNI, which works only while both
            // character types have the same size.
            static_assert(sizeof(jchar) == sizeof(char16_t));
            // A null text becomes an empty Java string, not a null reference; NewString still gets
            // a valid pointer, with length 0.
            const jchar empty = 0;
            const jchar* pChars = pstrText != nullptr && pstrText->String() != nullptr
                                      ? reinterpret_cast<const jchar*>(pstrText->String())
                                      : &empty;
            const jsize cChars =
                pstrText != nullptr && pstrText->String() != nullptr ? pstrText->Length() : 0;
            // NewString takes the length, not a terminator, and copies the characters, so the text
            // need not outlive the call.
            result = JavaVM::Keep(env, env->NewString(pChars, cChars));
        });
    return result;
}

CvxJavaObject CvxJavaMarshallingThread::NewObjectArray(int32_t cElements, const char* pszClass,
                                                       std::initializer_list<const CvxJavaObject*> aInitial)
{
    CvxJavaObject result;
    const std::string strName = ClassName(pszClass);
    Run(
        [&](JNIEnv* env)
        {
            jclass cls = env->FindClass(strName.c_str());
            if (cls == nullptr)
                return;
            // Elements start as null, and those without an initial value stay so.
            jobjectArray array = env->NewObjectArray(cElements, cls, nullptr);
            if (array == nullptr)
                return;
            jsize i = 0;
            for (const CvxJavaObject* pElement : aInitial)
            {
                // Surplus initial values are ignored: with cElements 2 and three values, the third
                // is not stored.
                if (i >= cElements)
                    break;
                env->SetObjectArrayElement(array, i++, pElement != nullptr ? pElement->Get() : nullptr);
                // Storing an object of the wrong class raises ArrayStoreException. The return then
                // drops the half-filled array and leaves the result empty.
                if (env->ExceptionCheck())
                    return;
            }
            result = JavaVM::Keep(env, array);
        });
    return result;
}

CvxJavaObject CvxJavaMarshallingThread::NewArray(int32_t eType, int32_t cElements)
{
    CvxJavaObject result;
    Run(
        [&](JNIEnv* env)
        {
            jobject array = nullptr;
            // The new array's elements are zero. An element type without a case here is reported
            // as a Java exception, so the caller sees it in the same way as a failed allocation.
            switch (eType)
            {
            case evxJavaFloat:
                array = env->NewFloatArray(cElements);
                break;
            case evxJavaDouble:
                array = env->NewDoubleArray(cElements);
                break;
            case evxJavaByte:
                array = env->NewByteArray(cElements);
                break;
            case evxJavaInt:
                array = env->NewIntArray(cElements);
                break;
            default:
                env->ThrowNew(env->FindClass("java/lang/IllegalArgumentException"), "array element type");
                return;
            }
            result = JavaVM::Keep(env, array);
        });
    return result;
}

// The bytes are copied into the Java array, so the caller may free its buffer once this returns.
CvxJavaObject CvxJavaMarshallingThread::NewByteArray(const unsigned char* pBytes, int32_t cBytes)
{
    CvxJavaObject result;
    Run(
        [&](JNIEnv* env)
        {
            jbyteArray array = env->NewByteArray(cBytes);
            if (array == nullptr)
                return;
            // With no bytes the copy is skipped, so pBytes may be null for an empty array.
            if (cBytes > 0)
                env->SetByteArrayRegion(array, 0, cBytes, reinterpret_cast<const jbyte*>(pBytes));
            result = JavaVM::Keep(env, array);
        });
    return result;
}

// Gives a second reference to the same Java object, not a copy of the object.
CvxJavaObject CvxJavaMarshallingThread::NewHandle(const CvxJavaObject& object)
{
    CvxJavaObject result;
    Run([&](JNIEnv* env) { result = JavaVM::Keep(env, object.Get()); });
    return result;
}

void CvxJavaMarshallingThread::FreeHandle(CvxJavaObject& handle)
{
    // Resetting inside a request lets the reference go on a thread that is attached to the
    // machine.
    Run([&](JNIEnv*) { handle.Reset(); });
    // Without a machine the request did not run; the reference goes to the dropped ones.
    handle.Reset();
}

void CvxJavaMarshallingThread::SetNodeIdentity(const CvxJavaObject& node, int32_t idWorld, int32_t idEntity)
{
    Run(
        [&](JNIEnv* env)
        {
            jclass cls = env->FindClass("vrml/BaseNode");
            // A null node is passed over without an exception, unlike a null target in CallMethod.
            if (cls == nullptr || node.Get() == nullptr)
                return;
            jfieldID fidWorld = env->GetFieldID(cls, "worldID", "I");
            // After a failed first lookup an exception is pending and JNI must not be asked again.
            // fidEntity is then null too, so the one test below covers both fields and neither is
            // written unless both exist.
            jfieldID fidEntity = fidWorld != nullptr ? env->GetFieldID(cls, "entityID", "I") : nullptr;
            if (fidEntity == nullptr)
                return;
            env->SetIntField(node.Get(), fidWorld, idWorld);
            env->SetIntField(node.Get(), fidEntity, idEntity);
        });
}

} // namespace Quillomere
