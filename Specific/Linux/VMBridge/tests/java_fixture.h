// Test fixture for the Java binding: the process's one Java thread with the build's vrml.jar on the class
// path, a loader over it, and the class files of the test scripts.
#pragma once

#include "VMBridge/javaloader.h"
#include "VMBridge/javathread.h"

#include "VRMLNodes/browser.h"

#include "Core/io/fetch.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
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

// What a Java test program makes once the core runs, before any test counts its live objects: the Java thread
// and the loader, the objects that the first browser makes and that live as long as the program, and the
// symbols of the names its tests give events (registry entries that outlive a test).
inline void StartJavaTests(std::initializer_list<const char16_t*> apszSymbols, const char16_t* pszSignature)
{
    JavaLoader();
    {
        CvxVRMLBrowser browser(nullptr);
    }
    for (const char16_t* pszName : apszSymbols)
        CvxRegistrySymbol::Create(CvxString(pszName), CvxString(pszSignature));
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

// The UTF-8 text of a Java string that a request gave (empty for null).
inline std::string JavaText(const CvxJavaObject& text)
{
    std::string strText;
    JavaThread().RunInMachine(
        [&](JNIEnv* env)
        {
            auto string = static_cast<jstring>(text.Get());
            if (string != nullptr)
                strText = JavaVM::Text(env, string).UTF8();
        });
    return strText;
}

// A method of a test script that answers with a string, called with the arguments; its text.
inline std::string CallForText(const CvxJavaObject& script, const char* pszName, const char* pszSignature,
                               std::initializer_list<jvalue> args)
{
    CvxJavaMarshallingThread& thread = JavaThread();
    SvxJavaResult result = thread.CallMethod(script, pszName, pszSignature, args);
    thread.ThrowPending(__LINE__, "test");
    return JavaText(result.object);
}

// What a test script wrote down ("calls()"), through a handle of the test's own.
inline std::string ScriptCalls(const CvxJavaObject& script)
{
    return CallForText(script, "calls", "()Ljava/lang/String;", {});
}

} // namespace Quillomere::Test
