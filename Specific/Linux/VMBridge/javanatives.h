// What the natives of vrml.Browser share: the frame every native runs in (the class's monitor, failures
// turned into Java exceptions before control goes back to Java), node and field arguments, and the table
// through which the field value natives are bound.
#pragma once

#include "VMBridge/javavm.h"

#include "VRMLNodes/browserscript.h"

#include "Core/base/arrays.h"
#include "Core/base/exception.h"
#include "Core/base/ustring.h"
#include "Core/model/attribute.h"

#include <string>
#include <type_traits>
#include <vector>

namespace Quillomere
{

class CvxVRMLEvent;
class CvxWorld;

namespace JavaNatives
{

// A failure the native reports as a Java exception of that class with that message.
struct SvxJavaFailure
{
    const char* pszClass;
    CvxString strMessage;
};

// A Java exception is pending already (a JNI call raised it): the native returns and Java throws it.
struct SvxJavaPending
{
};

inline void CheckJava(JNIEnv* env)
{
    if (env->ExceptionCheck())
        throw SvxJavaPending{};
}

// Makes an exception of the class pending with the message, unless one is pending already.
void SignalError(JNIEnv* env, const char* pszClass, const CvxConstantString& strMessage) noexcept;

// Runs a native's work with the class's monitor held. A failure class (or null) names the Java exception an
// XvxBrowser of the work becomes; SvxJavaFailure becomes its own; any other C++ exception, which must not
// cross into the virtual machine, becomes a java.lang.RuntimeException with its text. The result is then
// the default value.
template <class R, class F>
R RunNative(JNIEnv* env, jobject monitor, const char* pszBrowserFailure, F&& fnWork) noexcept
{
    // JNI leaves the monitor also when the native leaves an exception pending.
    std::conditional_t<std::is_void_v<R>, int, R> result{};
    if (env->MonitorEnter(monitor) != JNI_OK)
        return static_cast<R>(result);
    try
    {
        if constexpr (std::is_void_v<R>)
            fnWork();
        else
            result = fnWork();
    }
    catch (const SvxJavaPending&)
    {
    }
    catch (const SvxJavaFailure& failure)
    {
        SignalError(env, failure.pszClass, failure.strMessage);
    }
    catch (const XvxBrowser& x)
    {
        SignalError(env, pszBrowserFailure != nullptr ? pszBrowserFailure : "java/lang/RuntimeException",
                    x.strDescription());
    }
    catch (...)
    {
        SignalError(env, "java/lang/RuntimeException", CurrentExceptionText());
    }
    env->MonitorExit(monitor);
    return static_cast<R>(result);
}

// A new Java string of the text.
jstring NewJavaString(JNIEnv* env, const CvxConstantString& str);
// The texts of a String[] in order (a null array or element gives nothing or an empty text).
CvxContiguousArray<CvxString> Texts(JNIEnv* env, jobjectArray texts);

// The identity a vrml.BaseNode carries; the null node for a null reference.
CvxEntityID NodeID(JNIEnv* env, jobject node);
// A new vrml.node.Node of the identity; null for the null node.
jobject NewNode(JNIEnv* env, const CvxEntityID& id);

// The event a field object stands for: its node's event of its public ID. XvxBrowser "Field or event does
// not exist" when there is none.
CvxVRMLEvent* FindFieldEvent(JNIEnv* env, jobject field);
// The world of the field's node, null for none.
CvxWorld* FieldWorld(JNIEnv* env, jobject field);
// The browser's current event time, 0 without a browser.
double EventTime() noexcept;

// The field ID of an object's field of that name and signature; NoSuchFieldError pending when there is none.
jfieldID FieldOf(JNIEnv* env, jobject object, const char* pszName, const char* pszSignature);

// One native method to bind: its name, signature and function.
struct SvxNative
{
    std::string strName;
    const char* pszSignature;
    void* pfn;
};

// The get and set natives of the twenty value types.
void AddFieldValueNatives(std::vector<SvxNative>& aNatives);

} // namespace JavaNatives

} // namespace Quillomere
