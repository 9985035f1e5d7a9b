// Loading and creating the Java virtual machine, attaching threads, and the queue of dropped references.
#include "VMBridge/javavm.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

#ifndef NIVREL_JAVA_HOME
#define NIVREL_JAVA_HOME ""
#endif

namespace Quillomere
{

namespace
{

using PvxCreateJavaVM = jint (*)(::JavaVM**, void**, void*);
using PvxGetCreatedJavaVMs = jint (*)(::JavaVM**, jsize, jsize*);

// The machine, made once; what the last failed attempt said, so that a machine that cannot be loaded is not
// tried again by every thread.
std::mutex s_machineLock;
::JavaVM* s_pMachine = nullptr;
std::string s_strFailure;

std::mutex s_droppedLock;
std::vector<jobject>& Dropped()
{
    static std::vector<jobject>* s_pDropped = new std::vector<jobject>;
    return *s_pDropped;
}

thread_local bool t_fAttachedHere = false;

::JavaVM* Machine(const std::string& strClassPath, std::string& strError)
{
    const std::lock_guard<std::mutex> hold(s_machineLock);
    if (s_pMachine != nullptr)
        return s_pMachine;
    if (!s_strFailure.empty())
    {
        strError = s_strFailure;
        return nullptr;
    }
    const std::string strLibrary = JavaVM::LibraryPath();
    // The library stays loaded for the life of the process, like the machine it holds.
    void* pLibrary = dlopen(strLibrary.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (pLibrary == nullptr)
    {
        const char* pszWhy = dlerror();
        s_strFailure = "cannot load " + strLibrary + (pszWhy != nullptr ? std::string(": ") + pszWhy : "");
        strError = s_strFailure;
        return nullptr;
    }
    auto pfnCreated = reinterpret_cast<PvxGetCreatedJavaVMs>(dlsym(pLibrary, "JNI_GetCreatedJavaVMs"));
    auto pfnCreate = reinterpret_cast<PvxCreateJavaVM>(dlsym(pLibrary, "JNI_CreateJavaVM"));
    if (pfnCreated == nullptr || pfnCreate == nullptr)
    {
        s_strFailure = strLibrary + " is not a Java virtual machine";
        strError = s_strFailure;
        return nullptr;
    }
    // A machine made by an earlier load of this module (or by the host) is the process's one machine.
    jsize cMachines = 0;
    if (pfnCreated(&s_pMachine, 1, &cMachines) == JNI_OK && cMachines > 0)
        return s_pMachine;
    s_pMachine = nullptr;

    // -Xrs: the machine leaves the process's own signals (SIGINT, SIGTERM, SIGQUIT, SIGHUP) to the process.
    std::string strClassPathOption = "-Djava.class.path=" + strClassPath;
    std::string strReduceSignals = "-Xrs";
    JavaVMOption aOptions[2];
    aOptions[0].optionString = strReduceSignals.data();
    aOptions[0].extraInfo = nullptr;
    aOptions[1].optionString = strClassPathOption.data();
    aOptions[1].extraInfo = nullptr;
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = 2;
    args.options = aOptions;
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    const jint iResult = pfnCreate(&s_pMachine, reinterpret_cast<void**>(&env), &args);
    if (iResult != JNI_OK)
    {
        s_pMachine = nullptr;
        s_strFailure = "the Java virtual machine could not be created (" + std::to_string(iResult) + ")";
        strError = s_strFailure;
        return nullptr;
    }
    // The creating thread is attached now; its Attach keeps it so.
    t_fAttachedHere = true;
    return s_pMachine;
}

} // namespace

CvxJavaObject& CvxJavaObject::operator=(CvxJavaObject&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_global = other.m_global;
        other.m_global = nullptr;
    }
    return *this;
}

void CvxJavaObject::Reset() noexcept
{
    if (m_global == nullptr)
        return;
    if (JNIEnv* env = JavaVM::CurrentEnv())
        env->DeleteGlobalRef(m_global);
    else
    {
        try
        {
            const std::lock_guard<std::mutex> hold(s_droppedLock);
            Dropped().push_back(m_global);
        }
        catch (...)
        {
            // Out of memory: the reference stays, which only keeps its object alive.
        }
    }
    m_global = nullptr;
}

namespace JavaVM
{

std::string LibraryPath()
{
    const char* pszHome = std::getenv("JAVA_HOME");
    std::string strHome = pszHome != nullptr && *pszHome != '\0' ? pszHome : NIVREL_JAVA_HOME;
    if (!strHome.empty() && strHome.back() == '/')
        strHome.pop_back();
    return strHome.empty() ? std::string("libjvm.so") : strHome + "/lib/server/libjvm.so";
}

JNIEnv* Attach(const std::string& strClassPath, std::string& strError)
{
    ::JavaVM* pMachine = Machine(strClassPath, strError);
    if (pMachine == nullptr)
        return nullptr;
    JNIEnv* env = nullptr;
    if (pMachine->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10) == JNI_OK)
        return env;
    if (pMachine->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
    {
        strError = "the thread could not be attached to the Java virtual machine";
        return nullptr;
    }
    t_fAttachedHere = true;
    return env;
}

void Detach() noexcept
{
    if (!t_fAttachedHere)
        return;
    t_fAttachedHere = false;
    ::JavaVM* pMachine = nullptr;
    {
        const std::lock_guard<std::mutex> hold(s_machineLock);
        pMachine = s_pMachine;
    }
    if (pMachine != nullptr)
    {
        if (JNIEnv* env = CurrentEnv())
            DeleteDropped(env);
        pMachine->DetachCurrentThread();
    }
}

JNIEnv* CurrentEnv() noexcept
{
    ::JavaVM* pMachine = nullptr;
    {
        const std::lock_guard<std::mutex> hold(s_machineLock);
        pMachine = s_pMachine;
    }
    JNIEnv* env = nullptr;
    if (pMachine == nullptr || pMachine->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10) != JNI_OK)
        return nullptr;
    return env;
}

CvxString Text(JNIEnv* env, jstring text)
{
    if (text == nullptr)
        return CvxString();
    const jsize cChars = env->GetStringLength(text);
    const jchar* pChars = env->GetStringChars(text, nullptr);
    if (pChars == nullptr)
        return CvxString();
    static_assert(sizeof(jchar) == sizeof(char16_t));
    CvxString strText(CvxConstantString(reinterpret_cast<const char16_t*>(pChars), cChars));
    env->ReleaseStringChars(text, pChars);
    return strText;
}

void DeleteDropped(JNIEnv* env) noexcept
{
    std::vector<jobject> aDropped;
    {
        const std::lock_guard<std::mutex> hold(s_droppedLock);
        aDropped.swap(Dropped());
    }
    for (jobject global : aDropped)
        env->DeleteGlobalRef(global);
}

} // namespace JavaVM

} // namespace Quillomere
