// Test fixture for the Java binding: the process's one Java thread with the build's vrml.jar on the class
// path, a loader over it, and the class files of the test scripts.
#pragma once

#include "VMBridge/javaloader.h"
#include "VMBridge/javathread.h"

#include "Core/io/fetch.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif
#ifndef NIVREL_JAVA_SCRIPTS
#error "NIVREL_JAVA_SCRIPTS names the folder of the compiled test scripts"
#endif

namespace Quillomere::Test
{

inline const std::string kClassesJar = std::string(NIVREL_MODULE_DIR) + "/vrml.jar";
inline const std::string kScripts = NIVREL_JAVA_SCRIPTS;

// The Java thread of the test program, made on first use; the core must be started by then. Like the
// module's, it lives as long as the process.
inline CvxJavaMarshallingThread& JavaThread()
{
    static CvxJavaMarshallingThread* s_pThread = []
    {
        if (CvxCore::Registry().Find(CvxString(u"Macros/JavaClasspath")) == nullptr)
            new CvxRegistryString(CvxString(u"Macros/JavaClasspath"), CvxString::FromUTF8(kClassesJar));
        return new CvxJavaMarshallingThread();
    }();
    return *s_pThread;
}

inline CvxJavaScriptLoader& JavaLoader()
{
    static CvxJavaScriptLoader* s_pLoader = new CvxJavaScriptLoader(JavaThread());
    return *s_pLoader;
}

// The bytes of a test script's class file, with its url.
class CvxScriptBytes
{
public:
    explicit CvxScriptBytes(const std::string& strClass, const std::string& strBytes = std::string())
        : m_url(CvxString::FromUTF8("file://" + kScripts + "/" + strClass + ".class"))
    {
        std::string strData = strBytes;
        if (strBytes.empty() && !strClass.empty())
        {
            std::ifstream file(kScripts + "/" + strClass + ".class", std::ios::binary);
            strData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        m_pBuffer = std::make_unique<CvxURLBuffer>(&m_url);
        m_pBuffer->Bytes().SetCount(static_cast<int32_t>(strData.size()));
        for (size_t i = 0; i < strData.size(); ++i)
            m_pBuffer->Bytes().Data()[i] = static_cast<unsigned char>(strData[i]);
    }

    CvxURLBuffer* pBuffer() const noexcept { return m_pBuffer.get(); }

private:
    CvxURL m_url;
    std::unique_ptr<CvxURLBuffer> m_pBuffer;
};

// What a test script wrote down ("calls()"), through a handle of the test's own.
inline std::string ScriptCalls(const CvxJavaObject& script)
{
    CvxJavaMarshallingThread& thread = JavaThread();
    SvxJavaResult calls = thread.CallMethod(script, "calls", "()Ljava/lang/String;", {});
    thread.ThrowPending(__LINE__, "test");
    std::string strCalls;
    thread.RunInMachine(
        [&](JNIEnv* env)
        {
            auto text = static_cast<jstring>(calls.object.Get());
            if (text == nullptr)
                return;
            const char* psz = env->GetStringUTFChars(text, nullptr);
            strCalls = psz != nullptr ? psz : "";
            env->ReleaseStringUTFChars(text, psz);
        });
    return strCalls;
}

} // namespace Quillomere::Test
