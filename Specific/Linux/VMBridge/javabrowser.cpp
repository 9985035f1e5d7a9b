// The natives of vrml.Browser: the common frame (the class's monitor, the browser's failures raised as Java
// exceptions), the browser services, node fields, and the field values of the plain and vector types.
#include "VMBridge/javabrowser.h"

#include "VMBridge/javathread.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/browserscript.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/universe.h"

#include <cstdio>
#include <string>
#include <vector>

extern "C" int32_t RNIGetCompatibleVersion()
{
    return Quillomere::kRNICompatibleVersion;
}

namespace Quillomere
{

namespace
{

constexpr const char* kSourceFile = "javabrowser";

// The class's monitor for the life of a native; JNI leaves it again also when the native raised an exception.
class CvxBrowserMonitor
{
public:
    CvxBrowserMonitor(JNIEnv* env, jclass cls) : m_env(env), m_cls(cls) { m_env->MonitorEnter(m_cls); }
    ~CvxBrowserMonitor() { m_env->MonitorExit(m_cls); }
    CvxBrowserMonitor(const CvxBrowserMonitor&) = delete;
    CvxBrowserMonitor& operator=(const CvxBrowserMonitor&) = delete;

private:
    JNIEnv* m_env;
    jclass m_cls;
};

void SignalError(JNIEnv* env, const char* pszClass, const char* pszMessage)
{
    if (env->ExceptionCheck())
        return;
    jclass cls = env->FindClass(pszClass);
    if (cls != nullptr)
        env->ThrowNew(cls, pszMessage);
}

jstring NewJavaString(JNIEnv* env, const CvxConstantString& str)
{
    return env->NewString(reinterpret_cast<const jchar*>(str.Length() > 0 ? str.String() : u""),
                          str.Length());
}

// The identity a vrml.BaseNode carries; the null node for a null reference.
CvxEntityID NodeID(JNIEnv* env, jobject node)
{
    if (node == nullptr)
        return CvxEntityID();
    jclass cls = env->FindClass("vrml/BaseNode");
    jfieldID fidWorld = cls != nullptr ? env->GetFieldID(cls, "worldID", "I") : nullptr;
    jfieldID fidEntity = fidWorld != nullptr ? env->GetFieldID(cls, "entityID", "I") : nullptr;
    if (fidEntity == nullptr)
        return CvxEntityID();
    return CvxEntityID(env->GetIntField(node, fidWorld), env->GetIntField(node, fidEntity));
}

CvxAttrEventInfo* EventInfo(const CvxEntityID& id)
{
    CvxEntity* pEntity = id.IsNull() ? nullptr : id.pEntity();
    if (pEntity == nullptr || CvxAttrEventInfo::TypeID() <= 0)
        return nullptr;
    return dynamic_cast<CvxAttrEventInfo*>(pEntity->FindAttributeType(CvxAttrEventInfo::TypeID()));
}

// The event a field object stands for: its node's event of its public ID.
CvxVRMLEvent* FindFieldEvent(JNIEnv* env, jobject field)
{
    jclass cls = env->FindClass("vrml/Field");
    jfieldID fidEvent = cls != nullptr ? env->GetFieldID(cls, "eventID", "I") : nullptr;
    jfieldID fidNode = fidEvent != nullptr ? env->GetFieldID(cls, "node", "Lvrml/BaseNode;") : nullptr;
    if (field == nullptr || fidNode == nullptr)
        throw XvxBrowser(CvxString(u"Field or event does not exist"), __LINE__, kSourceFile);
    CvxAttrEventInfo* pInfo = EventInfo(NodeID(env, env->GetObjectField(field, fidNode)));
    CvxVRMLEvent* pEvent = pInfo != nullptr ? pInfo->FindEvent(env->GetIntField(field, fidEvent)) : nullptr;
    if (pEvent == nullptr)
        throw XvxBrowser(CvxString(u"Field or event does not exist"), __LINE__, kSourceFile);
    return pEvent;
}

// The world the field's node lives in, for sending a value.
CvxWorld* FieldWorld(JNIEnv* env, jobject field)
{
    jclass cls = env->FindClass("vrml/Field");
    jfieldID fidNode = cls != nullptr ? env->GetFieldID(cls, "node", "Lvrml/BaseNode;") : nullptr;
    if (fidNode == nullptr)
        return nullptr;
    const CvxEntityID id = NodeID(env, env->GetObjectField(field, fidNode));
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    return id.WorldID() >= 0 && pUniverse != nullptr ? pUniverse->FindWorld(id.WorldID()) : nullptr;
}

double EventTime()
{
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    return pBrowser != nullptr ? pBrowser->CurrentEventTime() : 0.0;
}

// ---- browser services -------------------------------------------------------------------------------------

jfloat JNICALL GetCurrentSpeed(JNIEnv* env, jclass cls)
{
    CvxBrowserMonitor hold(env, cls);
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    return pBrowser != nullptr ? pBrowser->getCurrentSpeed() : 0.0f;
}

jfloat JNICALL GetCurrentFrameRate(JNIEnv* env, jclass cls)
{
    CvxBrowserMonitor hold(env, cls);
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    return pBrowser != nullptr ? pBrowser->getCurrentFrameRate() : 0.0f;
}

jstring JNICALL GetWorldURL(JNIEnv* env, jclass cls)
{
    CvxBrowserMonitor hold(env, cls);
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    return NewJavaString(env, pBrowser != nullptr ? CvxString(pBrowser->getWorldURL()) : CvxString());
}

void JNICALL InitCppSide(JNIEnv* env, jclass, jobject monitor)
{
    if (monitor == nullptr)
        return;
    env->MonitorEnter(monitor);
    env->MonitorExit(monitor);
}

void JNICALL DebugPrintString(JNIEnv* env, jclass cls, jstring text)
{
    CvxBrowserMonitor hold(env, cls);
    const std::string strLine = JavaVM::Text(env, text).UTF8() + "\n";
    std::fwrite(strLine.data(), 1, strLine.size(), stdout);
    std::fflush(stdout);
}

jstring JNICALL GetNodeType(JNIEnv* env, jclass cls, jobject node)
{
    CvxBrowserMonitor hold(env, cls);
    CvxAttrEventInfo* pInfo = EventInfo(NodeID(env, node));
    if (pInfo == nullptr)
    {
        SignalError(env, "vrml/InvalidFieldException", "Node does not exist.");
        return nullptr;
    }
    return NewJavaString(env, pInfo->strNodeType());
}

jobject JNICALL GetField(JNIEnv* env, jclass cls, jobject node, jstring name)
{
    CvxBrowserMonitor hold(env, cls);
    const CvxEntityID id = NodeID(env, node);
    CvxEntity* pEntity = id.IsNull() ? nullptr : id.pEntity();
    if (pEntity == nullptr)
    {
        SignalError(env, "vrml/InvalidFieldException", "Node does not exist.");
        return nullptr;
    }
    CvxAttrEventInfo* pInfo = EventInfo(id);
    CvxVRMLEvent* pEvent = pInfo != nullptr ? pInfo->FindEvent(JavaVM::Text(env, name)) : nullptr;
    if (pEvent == nullptr)
    {
        SignalError(env, "vrml/InvalidFieldException", "Field does not exist.");
        return nullptr;
    }
    const std::string strClass = "vrml/field/" + CvxString(pEvent->strTypeName()).Latin1();
    jclass clsField = env->FindClass(strClass.c_str());
    jmethodID mid =
        clsField != nullptr ? env->GetMethodID(clsField, "<init>", "(Lvrml/BaseNode;I)V") : nullptr;
    if (mid == nullptr)
        return nullptr;
    return env->NewObject(clsField, mid, node, static_cast<jint>(pEvent->PublicID()));
}

// ---- field values -----------------------------------------------------------------------------------------

// The get and set of one type: Get reads the event's value into the field's Java fields, Set sends the
// Java fields' value to the event at the current event time through the browser's queue.
template <class Traits>
void JNICALL GetFieldValue(JNIEnv* env, jclass cls, jobject field)
{
    CvxBrowserMonitor hold(env, cls);
    try
    {
        CvxVRMLEvent* pEvent = FindFieldEvent(env, field);
        typename Traits::Value value = Traits::Empty();
        pEvent->GetValue(&value, static_cast<int32_t>(sizeof(value)));
        Traits::Write(env, field, value);
    }
    catch (const XvxBrowser&)
    {
        SignalError(env, "vrml/InvalidFieldException", "Field does not exist.");
    }
}

template <class Traits>
void JNICALL SetFieldValue(JNIEnv* env, jclass cls, jobject field)
{
    CvxBrowserMonitor hold(env, cls);
    try
    {
        typename Traits::Value value = Traits::Read(env, field);
        const double dTime = EventTime();
        CvxVRMLEvent* pEvent = FindFieldEvent(env, field);
        pEvent->SetValue(&value, static_cast<int32_t>(sizeof(value)), dTime, FieldWorld(env, field), 1, 0);
    }
    catch (const XvxBrowser&)
    {
        SignalError(env, "vrml/InvalidFieldException", "Field does not exist.");
    }
}

jfieldID ValueField(JNIEnv* env, jobject field, const char* pszName, const char* pszType)
{
    return env->GetFieldID(env->GetObjectClass(field), pszName, pszType);
}

struct SvxSFBool
{
    using Value = SvxVRMLSFBool;
    static Value Empty() { return {}; }
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        if (jfieldID fid = ValueField(env, f, "value", "Z"))
            env->SetBooleanField(f, fid, v.m_value != 0 ? JNI_TRUE : JNI_FALSE);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        jfieldID fid = ValueField(env, f, "value", "Z");
        return Value{fid != nullptr && env->GetBooleanField(f, fid) ? 1 : 0};
    }
};

// A plain number: Java's field type letter, its JNI accessors and the VRML value it copies.
#define VX_PLAIN_TRAITS(Name, VRMLValue, Letter, JavaType, GetF, SetF)                                       \
    struct Name                                                                                              \
    {                                                                                                        \
        using Value = VRMLValue;                                                                             \
        static Value Empty() { return {}; }                                                                  \
        static void Write(JNIEnv* env, jobject f, const Value& v)                                            \
        {                                                                                                    \
            if (jfieldID fid = ValueField(env, f, "value", Letter))                                          \
                env->SetF(f, fid, static_cast<JavaType>(v.m_value));                                         \
        }                                                                                                    \
        static Value Read(JNIEnv* env, jobject f)                                                            \
        {                                                                                                    \
            Value v;                                                                                         \
            if (jfieldID fid = ValueField(env, f, "value", Letter))                                          \
                v.m_value = env->GetF(f, fid);                                                               \
            return v;                                                                                        \
        }                                                                                                    \
    };
VX_PLAIN_TRAITS(SvxSFInt32, SvxVRMLSFInt32, "I", jint, GetIntField, SetIntField)
VX_PLAIN_TRAITS(SvxSFFloat, SvxVRMLSFFloat, "F", jfloat, GetFloatField, SetFloatField)
VX_PLAIN_TRAITS(SvxSFTime, SvxVRMLSFTime, "D", jdouble, GetDoubleField, SetDoubleField)
#undef VX_PLAIN_TRAITS

// Float components of a shared value, named as the Java class names them.
void WriteFloats(JNIEnv* env, jobject f, std::initializer_list<const char*> names, const float* pValues)
{
    for (const char* pszName : names)
    {
        jfieldID fid = ValueField(env, f, pszName, "F");
        if (fid == nullptr)
            return;
        env->SetFloatField(f, fid, *pValues++);
    }
}

void ReadFloats(JNIEnv* env, jobject f, std::initializer_list<const char*> names, float* pValues)
{
    for (const char* pszName : names)
    {
        jfieldID fid = ValueField(env, f, pszName, "F");
        if (fid == nullptr)
            return;
        *pValues++ = env->GetFloatField(f, fid);
    }
}

struct SvxSFVec3f
{
    using Value = SvxVRMLSFVec3F;
    static Value Empty() { return Value(kVRMLNoValue); }
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        const CvxObjectVector* p = v.pObject();
        const float a[3] = {p != nullptr ? p->x() : 0.0f, p != nullptr ? p->y() : 0.0f,
                            p != nullptr ? p->z() : 0.0f};
        WriteFloats(env, f, {"x", "y", "z"}, a);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        float a[3] = {0.0f, 0.0f, 0.0f};
        ReadFloats(env, f, {"x", "y", "z"}, a);
        return Value(new CvxObjectVector(a[0], a[1], a[2]));
    }
};

struct SvxSFRotation
{
    using Value = SvxVRMLSFRotation;
    static Value Empty() { return Value(kVRMLNoValue); }
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        const SvxVRMLSFRotationStruct r =
            v.pObject() != nullptr ? v.pObject()->Value() : SvxVRMLSFRotationStruct{};
        const float a[4] = {r.m_x, r.m_y, r.m_z, r.m_fAngle};
        WriteFloats(env, f, {"x", "y", "z", "angle"}, a);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        float a[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        ReadFloats(env, f, {"x", "y", "z", "angle"}, a);
        return Value(
            new CvxObjectStruct<SvxVRMLSFRotationStruct>(SvxVRMLSFRotationStruct{a[0], a[1], a[2], a[3]}));
    }
};

template <class Traits>
void AddValueNatives(std::vector<JNINativeMethod>& aMethods, std::vector<std::string>& aNames,
                     const char* pszType)
{
    aNames.push_back(std::string("getFieldValue") + pszType);
    aMethods.push_back(
        {nullptr, const_cast<char*>("(Lvrml/Field;)V"), reinterpret_cast<void*>(&GetFieldValue<Traits>)});
    aNames.push_back(std::string("setFieldValue") + pszType);
    aMethods.push_back(
        {nullptr, const_cast<char*>("(Lvrml/Field;)V"), reinterpret_cast<void*>(&SetFieldValue<Traits>)});
}

} // namespace

void RegisterBrowserNatives(CvxJavaMarshallingThread& thread, const CvxJavaObject& clsBrowser)
{
    std::vector<JNINativeMethod> aMethods = {
        {const_cast<char*>("getCurrentSpeed"), const_cast<char*>("()F"),
         reinterpret_cast<void*>(&GetCurrentSpeed)},
        {const_cast<char*>("getCurrentFrameRate"), const_cast<char*>("()F"),
         reinterpret_cast<void*>(&GetCurrentFrameRate)},
        {const_cast<char*>("getWorldURL"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&GetWorldURL)},
        {const_cast<char*>("initCppSide"), const_cast<char*>("(Ljava/lang/Object;)V"),
         reinterpret_cast<void*>(&InitCppSide)},
        {const_cast<char*>("debugPrintString"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&DebugPrintString)},
        {const_cast<char*>("getNodeType"), const_cast<char*>("(Lvrml/BaseNode;)Ljava/lang/String;"),
         reinterpret_cast<void*>(&GetNodeType)},
        {const_cast<char*>("getField"), const_cast<char*>("(Lvrml/BaseNode;Ljava/lang/String;)Lvrml/Field;"),
         reinterpret_cast<void*>(&GetField)},
    };
    std::vector<std::string> aNames;
    const size_t cFixed = aMethods.size();
    AddValueNatives<SvxSFBool>(aMethods, aNames, "SFBool");
    AddValueNatives<SvxSFInt32>(aMethods, aNames, "SFInt32");
    AddValueNatives<SvxSFFloat>(aMethods, aNames, "SFFloat");
    AddValueNatives<SvxSFTime>(aMethods, aNames, "SFTime");
    AddValueNatives<SvxSFVec3f>(aMethods, aNames, "SFVec3f");
    AddValueNatives<SvxSFRotation>(aMethods, aNames, "SFRotation");
    for (size_t i = 0; i < aNames.size(); ++i)
        aMethods[cFixed + i].name = aNames[i].data();
    thread.RunInMachine(
        [&](JNIEnv* env)
        {
            env->RegisterNatives(static_cast<jclass>(clsBrowser.Get()), aMethods.data(),
                                 static_cast<jint>(aMethods.size()));
        });
    CvxString strMessage;
    const CvxString strClass = thread.TakeException(strMessage);
    if (strClass.Length() > 0)
        ReportJavaError(20000, CvxString(u"vrml.Browser's natives are not bound: ") + strMessage);
}

} // namespace Quillomere
