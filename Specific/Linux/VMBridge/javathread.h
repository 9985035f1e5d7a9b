// The Java thread: every call into the Java virtual machine runs on this one thread, one request at a time,
// while the caller waits. A Java exception that a request leaves pending is taken on the Java thread within
// the same request, and the caller then throws it as XvxJava on its own thread.
#pragma once

#include "VMBridge/javavm.h"

#include "Core/base/exception.h"
#include "Core/base/locks.h"
#include "Core/base/thread.h"
#include "Core/base/ustring.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>

namespace Quillomere
{

// A failure of a call into Java: the exception's class name, ": " and its toString text.
class XvxJava : public XvxException
{
public:
    XvxJava(int32_t iLine, const char* pszFile, const CvxString& strText)
        : XvxException(iLine, pszFile), m_strText(strText)
    {
    }
    CvxString strDescription() const override { return m_strText; }

private:
    CvxString m_strText;
};

// Writes a failure that nobody can be thrown to (a destructor's, a script's that must not end a world) to
// the core's error list as one error entry at position 0 with the code; to standard error without a list.
void ReportJavaError(int32_t iCode, const CvxConstantString& strText) noexcept;

// The element type codes of the virtual machine that the binding uses.
enum EvxJavaElementType : int32_t
{
    evxJavaObject = 2,
    evxJavaFloat = 6,
    evxJavaDouble = 7,
    evxJavaByte = 8,
    evxJavaInt = 10,
};

// An argument of a constructor or method: a number, or an object that the caller holds.
inline jvalue JavaInt(int32_t i)
{
    jvalue v;
    v.i = i;
    return v;
}
inline jvalue JavaDouble(double d)
{
    jvalue v;
    v.d = d;
    return v;
}
inline jvalue JavaRef(const CvxJavaObject& object)
{
    jvalue v;
    v.l = object.Get();
    return v;
}

// What a method call gave: its value as the signature's return letter says (the 64-bit result), and for an
// object result the object itself.
struct SvxJavaResult
{
    jvalue value{};
    CvxJavaObject object;
};

class CvxJavaMarshallingThread : public CvxThread
{
public:
    // Starts the thread at once, at priority above normal. It sets CLASSPATH from "%JavaClasspath%" and
    // attaches itself to the virtual machine before its first request. The jar of the vrml classes is named
    // for the machine's class path when the machine is made.
    explicit CvxJavaMarshallingThread(CvxString strClassesJar = CvxString(),
                                      int32_t iStopMilliseconds = 15000);
    // The stop request, then at most iStopMilliseconds for the thread to detach and end; a thread that does
    // not end is reported and left to end on its own.
    ~CvxJavaMarshallingThread() override;

    // The requests. Each runs on the Java thread (or at once when the caller is itself a thread of the
    // virtual machine, which waiting would deadlock) and takes the exception it left pending; TakeException
    // then hands that exception to the caller. Without a virtual machine every result is null.
    CvxJavaObject FindClass(const char* pszName);
    CvxJavaObject NewObject(const char* pszClass, const char* pszSignature,
                            std::initializer_list<jvalue> args);
    SvxJavaResult CallMethod(const CvxJavaObject& object, const char* pszName, const char* pszSignature,
                             std::initializer_list<jvalue> args);
    SvxJavaResult CallStaticMethod(const CvxJavaObject& cls, const char* pszName, const char* pszSignature,
                                   std::initializer_list<jvalue> args);
    CvxJavaObject MakeString(const CvxConstantString* pstrText);
    // An array of cElements objects of the class, its first elements set from aInitial.
    CvxJavaObject NewObjectArray(int32_t cElements, const char* pszClass,
                                 std::initializer_list<const CvxJavaObject*> aInitial = {});
    CvxJavaObject NewArray(int32_t eType, int32_t cElements);
    // A byte array holding the bytes.
    CvxJavaObject NewByteArray(const unsigned char* pBytes, int32_t cBytes);
    CvxJavaObject NewHandle(const CvxJavaObject& object);
    void FreeHandle(CvxJavaObject& handle);
    // Writes a node's identity into the first two fields of a vrml.BaseNode.
    void SetNodeIdentity(const CvxJavaObject& node, int32_t idWorld, int32_t idEntity);

    // Any JNI work as one request, with the exception it leaves taken as for the requests above.
    void RunInMachine(const std::function<void(JNIEnv*)>& fnRequest) { Run(fnRequest); }

    // The class name of the exception the calling thread's last request left, or an empty text; its
    // toString text in strMessage. Taking it clears it.
    CvxString TakeException(CvxString& strMessage);
    // When the calling thread's last request left an exception: XvxJava "<class>: <message>" from the file
    // and line of the caller.
    void ThrowPending(int32_t iLine, const char* pszFile);

    // Why the virtual machine is not there, or empty.
    CvxString strMachineFailure() const;
    // The class path the thread gave the machine, and the CLASSPATH value it set.
    std::string strClassPath() const;

    bool fOnJavaThread() const noexcept { return std::this_thread::get_id() == m_pSlot->idJava.load(); }

protected:
    void Execute() override;

private:
    struct SvxSlot
    {
        const std::function<void(JNIEnv*)>* pRequest = nullptr;
        CvxCriticalSection csCallers;
        CvxSemaphore semRequest;
        CvxSemaphore semDone;
        std::atomic<int32_t> fStopJava{0};
        std::atomic<std::thread::id> idJava{};
        JNIEnv* env = nullptr;
    };

    // Runs the request with the calling thread's environment or on the Java thread, in a local frame of
    // its own, then takes the exception it left.
    void Run(const std::function<void(JNIEnv*)>& fnRequest);
    static void RunInFrame(JNIEnv* env, const std::function<void(JNIEnv*)>& fnRequest);
    void SetClassPath();
    void RestoreClassPath();

    const std::shared_ptr<SvxSlot> m_pSlot = std::make_shared<SvxSlot>();
    const int32_t m_iStopMilliseconds;
    const CvxString m_strClassesJar;
    CvxString m_strSavedClassPath;
    std::string m_strClassPath;
    std::string m_strMachineClassPath;
    mutable CvxCriticalSection m_csFailure;
    CvxString m_strMachineFailure;
};

// The class name and toString text of the exception pending on the thread, which is cleared; false when
// none is pending.
bool TakePendingJavaException(JNIEnv* env, CvxString& strClass, CvxString& strMessage);

} // namespace Quillomere
