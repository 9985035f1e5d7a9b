// The one Java virtual machine of the process, over the JNI of OpenJDK: loaded from its library on first use,
// created once and never destroyed; threads attach to it and detach again. Objects kept between JNI calls are
// global references owned by CvxJavaObject.
#pragma once

#include "Core/base/ustring.h"

#include <jni.h>

#include <string>
#include <vector>

namespace Quillomere
{

// An owned global reference. It can be dropped on any thread: the reference is queued and deleted by the
// next thread that works in the virtual machine (JNI deletes references only on attached threads).
class CvxJavaObject
{
public:
    CvxJavaObject() noexcept = default;
    // Takes over a global reference (or null).
    explicit CvxJavaObject(jobject global) noexcept : m_global(global) {}
    CvxJavaObject(CvxJavaObject&& other) noexcept : m_global(other.m_global) { other.m_global = nullptr; }
    CvxJavaObject& operator=(CvxJavaObject&& other) noexcept;
    CvxJavaObject(const CvxJavaObject&) = delete;
    CvxJavaObject& operator=(const CvxJavaObject&) = delete;
    ~CvxJavaObject() { Reset(); }

    jobject Get() const noexcept { return m_global; }
    explicit operator bool() const noexcept { return m_global != nullptr; }
    void Reset() noexcept;

private:
    jobject m_global = nullptr;
};

namespace JavaVM
{

// The virtual machine's library: $JAVA_HOME's, else the one the build found.
std::string LibraryPath();

// Attaches the calling thread, creating the machine first when the process has none, with the class path
// (entries separated by ':'). Null when the machine cannot be loaded or created, with the reason in
// strError. A machine made earlier keeps the class path it was made with.
JNIEnv* Attach(const std::string& strClassPath, std::string& strError);
// Detaches the calling thread when Attach attached it.
void Detach() noexcept;
// The calling thread's environment when it is attached, else null.
JNIEnv* CurrentEnv() noexcept;

// Deletes the global references dropped since the last call; on an attached thread only.
void DeleteDropped(JNIEnv* env) noexcept;

// The UTF-16 text of a Java string (empty for null).
CvxString Text(JNIEnv* env, jstring text);

// A new global reference to a local one (null for null).
inline CvxJavaObject Keep(JNIEnv* env, jobject local)
{
    return CvxJavaObject(local != nullptr ? env->NewGlobalRef(local) : nullptr);
}

} // namespace JavaVM

} // namespace Quillomere
