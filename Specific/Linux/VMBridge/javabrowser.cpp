// The natives of vrml.Browser: the common frame (the class's monitor, the browser's failures raised as Java
// exceptions), the browser services, the node type and node fields, and the binding of every native.
#include "VMBridge/javabrowser.h"

#include "VMBridge/javanatives.h"
#include "VMBridge/javathread.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/browserscript.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/universe.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Implements the native methods of Java's vrml.Browser class and binds them to it. A script's call
// enters a JNICALL function, which hands a lambda to RunNative; the lambda turns Java arguments
// into C++ values with helpers such as Texts and NodeID, calls the browser, and turns the result
// back. Nodes cross the border as a pair of world and entity numbers, so they are looked up anew
// on each call and may be gone by then. RegisterBrowserNatives has to run before a script can call
// the natives, and it adds the field value natives to the same table. The helpers outside the
// unnamed namespaces also serve those field natives.
extern "C" int32_t RNIGetCompatibleVersion()
{
    return Quillomere::kRNICompatibleVersion;
}

namespace Quillomere
{

namespace JavaNatives
{

namespace
{

constexpr const char* kSourceFile = "javabrowser";

// Null for a null ID, for an entity that no longer exists, and while the attribute type has no
// positive type ID; callers turn that into their own error.
CvxAttrEventInfo* EventInfo(const CvxEntityID& id)
{
    CvxEntity* pEntity = id.IsNull() ? nullptr : id.pEntity();
    if (pEntity == nullptr || CvxAttrEventInfo::TypeID() <= 0)
        return nullptr;
    return CvxAttrEventInfo::FindOn(pEntity);
}

jclass FieldClass(JNIEnv* env)
{
    jclass cls = env->FindClass("vrml/Field");
    // Checked before the class is used, since JNI permits hardly any calls while an exception is
    // pending. The caller deletes the returned local reference.
    CheckJava(env);
    return cls;
}

} // namespace

void SignalError(JNIEnv* env, const char* pszClass, const CvxConstantString& strMessage) noexcept
{
    // An exception that is already pending is the earlier cause, and it is kept.
    if (env->ExceptionCheck())
        return;
    jclass cls = env->FindClass(pszClass);
    // A failed FindClass has already left its own Java exception pending, so the caller still gets
    // an error. The same holds below when the constructor or the message string cannot be had.
    if (cls == nullptr)
        return;
    // Through the constructor, so that the message keeps every UTF-16 character.
    jmethodID mid = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
    jstring message = mid != nullptr ? NewJavaString(env, strMessage) : nullptr;
    if (message != nullptr)
    {
        if (auto exception = static_cast<jthrowable>(env->NewObject(cls, mid, message)))
            env->Throw(exception);
    }
}

jstring NewJavaString(JNIEnv* env, const CvxConstantString& str)
{
    // The length is passed explicitly, so a zero character inside the text does not cut it short.
    // An empty string passes a literal, so JNI gets a valid pointer whatever String() gives then.
    // The cast relies on jchar and char16_t both being 16 bits wide.
    return env->NewString(reinterpret_cast<const jchar*>(str.Length() > 0 ? str.String() : u""),
                          str.Length());
}

CvxContiguousArray<CvxString> Texts(JNIEnv* env, jobjectArray texts)
{
    CvxContiguousArray<CvxString> astrTexts;
    // A null array counts as an empty one.
    const jsize cTexts = texts != nullptr ? env->GetArrayLength(texts) : 0;
    for (jsize i = 0; i < cTexts; ++i)
    {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(texts, i));
        CheckJava(env);
        astrTexts[i] = JavaVM::Text(env, text);
        // Released in each turn: local references otherwise pile up until the native returns, and
        // a long array could exhaust the table that holds them.
        env->DeleteLocalRef(text);
    }
    return astrTexts;
}

CvxEntityID NodeID(JNIEnv* env, jobject node)
{
    // Null maps to the null ID, the counterpart of NewNode, which maps the null ID to null.
    if (node == nullptr)
        return CvxEntityID();
    jclass cls = env->FindClass("vrml/BaseNode");
    CheckJava(env);
    jfieldID fidWorld = env->GetFieldID(cls, "worldID", "I");
    CheckJava(env);
    jfieldID fidEntity = env->GetFieldID(cls, "entityID", "I");
    CheckJava(env);
    // The two numbers are read from the Java object each time, world first and entity second, in
    // the order NewNode passes them to the constructor.
    const CvxEntityID id(env->GetIntField(node, fidWorld), env->GetIntField(node, fidEntity));
    env->DeleteLocalRef(cls);
    return id;
}

jobject NewNode(JNIEnv* env, const CvxEntityID& id)
{
    if (id.IsNull())
        return nullptr;
    jclass cls = env->FindClass("vrml/node/Node");
    CheckJava(env);
    jmethodID mid = env->GetMethodID(cls, "<init>", "(II)V");
    CheckJava(env);
    jobject node = env->NewObject(cls, mid, static_cast<jint>(id.WorldID()), static_cast<jint>(id.ID()));
    CheckJava(env);
    env->DeleteLocalRef(cls);
    return node;
}

jfieldID FieldOf(JNIEnv* env, jobject object, const char* pszName, const char* pszSignature)
{
    jclass cls = env->GetObjectClass(object);
    jfieldID fid = env->GetFieldID(cls, pszName, pszSignature);
    // Deleting a local reference is one of the few JNI calls allowed with an exception pending, so
    // it can come before the check and the reference is released on failure too.
    env->DeleteLocalRef(cls);
    CheckJava(env);
    return fid;
}

// Goes from the Java field to its node, from the node's IDs to the entity's event info, and from
// there to the event by number. A null field, a vanished node and an unknown event number end in
// the same exception, which FieldEvent in the field natives catches and rewords.
CvxVRMLEvent* FindFieldEvent(JNIEnv* env, jobject field)
{
    if (field == nullptr)
        throw XvxBrowser(CvxString(u"Field or event does not exist"), __LINE__, kSourceFile);
    jclass cls = FieldClass(env);
    jfieldID fidEvent = env->GetFieldID(cls, "eventID", "I");
    CheckJava(env);
    jfieldID fidNode = env->GetFieldID(cls, "node", "Lvrml/BaseNode;");
    CheckJava(env);
    env->DeleteLocalRef(cls);
    jobject node = env->GetObjectField(field, fidNode);
    CvxAttrEventInfo* pInfo = EventInfo(NodeID(env, node));
    env->DeleteLocalRef(node);
    CvxVRMLEvent* pEvent = pInfo != nullptr ? pInfo->FindEvent(env->GetIntField(field, fidEvent)) : nullptr;
    if (pEvent == nullptr)
        throw XvxBrowser(CvxString(u"Field or event does not exist"), __LINE__, kSourceFile);
    return pEvent;
}

CvxWorld* FieldWorld(JNIEnv* env, jobject field)
{
    jclass cls = FieldClass(env);
    jfieldID fidNode = env->GetFieldID(cls, "node", "Lvrml/BaseNode;");
    CheckJava(env);
    env->DeleteLocalRef(cls);
    jobject node = env->GetObjectField(field, fidNode);
    const CvxEntityID id = NodeID(env, node);
    env->DeleteLocalRef(node);
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    // Null without a universe or with a negative world ID; SetWork passes the result straight on
    // to SetValue.
    return id.WorldID() >= 0 && pUniverse != nullptr ? pUniverse->FindWorld(id.WorldID()) : nullptr;
}

double EventTime() noexcept
{
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    // The time NewJavaEvent stored when it made the script's latest event, or 0 without a browser.
    return pBrowser != nullptr ? pBrowser->CurrentEventTime() : 0.0;
}

namespace
{

// The first two are handed to RunNative as the failure class of a service; the third travels
// inside the SvxJavaFailure that the node and field lookups throw themselves.
constexpr const char* kSyntaxFailure = "vrml/InvalidVRMLSyntaxException";
constexpr const char* kRouteFailure = "vrml/InvalidRouteException";
constexpr const char* kFieldFailure = "vrml/InvalidFieldException";

// The browser the services go to; a script that outlives it gets the failure of the service it called.
CvxVRMLBrowser& Browser()
{
    CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    if (pBrowser == nullptr)
        throw XvxBrowser(CvxString(u"There is no VRML browser."), __LINE__, kSourceFile);
    return *pBrowser;
}

// The work of the natives, each run in the common frame by its native below.

const CvxVRMLBrowser* BrowserOrNull() noexcept
{
    // For the plain getters, which answer 0 or an empty string without a browser, where the
    // services that go through Browser() throw.
    return CvxVRMLBrowser::pTheBrowser();
}

void ReplaceWorldWork(JNIEnv* env, jobjectArray nodes)
{
    CvxContiguousArray<CvxEntityID> aNodes;
    const jsize cNodes = nodes != nullptr ? env->GetArrayLength(nodes) : 0;
    for (jsize i = 0; i < cNodes; ++i)
    {
        jobject node = env->GetObjectArrayElement(nodes, i);
        CheckJava(env);
        aNodes[i] = NodeID(env, node);
        env->DeleteLocalRef(node);
    }
    // Called once the whole list is read, so an element that fails to load leaves the world
    // untouched. Null elements arrive as null IDs.
    Browser().replaceWorld(aNodes);
}

jobjectArray CreateVrmlFromStringWork(JNIEnv* env, jstring text)
{
    // The unique_ptr deletes the returned list on every way out, including a throw from a later
    // check.
    const std::unique_ptr<CvxObjectDynArray<CvxEntityID>> pNodes(
        Browser().createVRMLFromString(JavaVM::Text(env, text)));
    // A null list gives an array of length 0, so the script gets an array to loop over and not
    // null.
    const jsize cNodes = pNodes != nullptr ? pNodes->Count() : 0;
    jclass clsNode = env->FindClass("vrml/node/Node");
    CheckJava(env);
    jmethodID mid = env->GetMethodID(clsNode, "<init>", "(II)V");
    CheckJava(env);
    jobjectArray nodes = env->NewObjectArray(cNodes, clsNode, nullptr);
    CheckJava(env);
    for (jsize i = cNodes - 1; i >= 0; --i)
    {
        // Each a node object, the null node too: the list holds the nodes the text made.
        const CvxEntityID& id = pNodes->Data()[i];
        // Calls the constructor directly because NewNode would return null for a null ID.
        jobject node =
            env->NewObject(clsNode, mid, static_cast<jint>(id.WorldID()), static_cast<jint>(id.ID()));
        CheckJava(env);
        env->SetObjectArrayElement(nodes, i, node);
        env->DeleteLocalRef(node);
    }
    return nodes;
}

jstring NodeTypeWork(JNIEnv* env, jobject node)
{
    CvxAttrEventInfo* pInfo = EventInfo(NodeID(env, node));
    if (pInfo == nullptr)
        throw SvxJavaFailure{kFieldFailure, CvxString(u"Node does not exist.")};
    return NewJavaString(env, pInfo->strNodeType());
}

jobject FieldWork(JNIEnv* env, jobject node, jstring name)
{
    const CvxEntityID id = NodeID(env, node);
    // The entity is tested apart from its event info so that the message tells the cases apart: a
    // vanished node is reported as the node, while a node without event info is reported as the
    // missing field.
    if ((id.IsNull() ? nullptr : id.pEntity()) == nullptr)
        throw SvxJavaFailure{kFieldFailure, CvxString(u"Node does not exist.")};
    CvxAttrEventInfo* pInfo = EventInfo(id);
    CvxVRMLEvent* pEvent = pInfo != nullptr ? pInfo->FindEvent(JavaVM::Text(env, name)) : nullptr;
    if (pEvent == nullptr)
        throw SvxJavaFailure{kFieldFailure, CvxString(u"Field does not exist.")};
    // The class without the Const prefix that NewConstField uses: type name SFBool gives
    // vrml/field/SFBool, the field a script may also set.
    const std::string strClass = "vrml/field/" + CvxString(pEvent->strTypeName()).Latin1();
    jclass clsField = env->FindClass(strClass.c_str());
    CheckJava(env);
    jmethodID mid = env->GetMethodID(clsField, "<init>", "(Lvrml/BaseNode;I)V");
    CheckJava(env);
    return env->NewObject(clsField, mid, node, static_cast<jint>(pEvent->PublicID()));
}

void PrintLine(JNIEnv* env, jstring text)
{
    // Text and line end go out in one write, and by length, so a zero character in the text does
    // not end the line early.
    const std::string strLine = JavaVM::Text(env, text).UTF8() + "\n";
    std::fwrite(strLine.data(), 1, strLine.size(), stdout);
    // Flushed at once, because stdout is usually buffered in blocks when it is not a terminal and
    // the text would show up late.
    std::fflush(stdout);
}

// ---- the natives ------------------------------------------------------------------------------------------

jfloat JNICALL GetCurrentSpeed(JNIEnv* env, jclass cls)
{
    return RunNative<jfloat>(
        env, cls, nullptr,
        [] { return BrowserOrNull() != nullptr ? BrowserOrNull()->getCurrentSpeed() : 0.0f; });
}

jfloat JNICALL GetCurrentFrameRate(JNIEnv* env, jclass cls)
{
    return RunNative<jfloat>(
        env, cls, nullptr,
        [] { return BrowserOrNull() != nullptr ? BrowserOrNull()->getCurrentFrameRate() : 0.0f; });
}

// An empty string, not null, without a world.
jstring JNICALL GetWorldURL(JNIEnv* env, jclass cls)
{
    return RunNative<jstring>(env, cls, nullptr,
                              [=]
                              {
                                  return NewJavaString(env, BrowserOrNull() != nullptr
                                                                ? CvxString(BrowserOrNull()->getWorldURL())
                                                                : CvxString());
                              });
}

void JNICALL ReplaceWorld(JNIEnv* env, jclass cls, jobjectArray nodes)
{
    RunNative<void>(env, cls, kSyntaxFailure, [=] { ReplaceWorldWork(env, nodes); });
}

jobjectArray JNICALL CreateVrmlFromString(JNIEnv* env, jclass cls, jstring text)
{
    return RunNative<jobjectArray>(env, cls, kSyntaxFailure,
                                   [=] { return CreateVrmlFromStringWork(env, text); });
}

void JNICALL CreateVrmlFromURL(JNIEnv* env, jclass cls, jobjectArray urls, jobject node, jstring event)
{
    // The lambda copies the JNI references, which stay valid until this native returns. A null
    // node becomes the null ID.
    RunNative<void>(
        env, cls, kSyntaxFailure,
        [=] { Browser().createVRMLFromURL(Texts(env, urls), NodeID(env, node), JavaVM::Text(env, event)); });
}

void JNICALL AddRoute(JNIEnv* env, jclass cls, jobject from, jstring fromEvent, jobject to, jstring toEvent)
{
    RunNative<void>(env, cls, kRouteFailure,
                    [=]
                    {
                        Browser().addRoute(NodeID(env, from), JavaVM::Text(env, fromEvent), NodeID(env, to),
                                           JavaVM::Text(env, toEvent));
                    });
}

void JNICALL DeleteRoute(JNIEnv* env, jclass cls, jobject from, jstring fromEvent, jobject to,
                         jstring toEvent)
{
    RunNative<void>(env, cls, kRouteFailure,
                    [=]
                    {
                        Browser().deleteRoute(NodeID(env, from), JavaVM::Text(env, fromEvent),
                                              NodeID(env, to), JavaVM::Text(env, toEvent));
                    });
}

void JNICALL LoadURL(JNIEnv* env, jclass cls, jobjectArray urls, jobjectArray parameters)
{
    RunNative<void>(env, cls, kSyntaxFailure,
                    [=] { Browser().loadURL(Texts(env, urls), Texts(env, parameters)); });
}

void JNICALL SetDescription(JNIEnv* env, jclass cls, jstring description)
{
    RunNative<void>(env, cls, kSyntaxFailure,
                    [=] { Browser().setDescription(JavaVM::Text(env, description)); });
}

// Only the argument's monitor, not the class's.
void JNICALL InitCppSide(JNIEnv* env, jclass, jobject monitor)
{
    // Takes and drops the monitor at once, so the call waits until another thread that holds it
    // lets go. MonitorExit follows only a successful enter, because leaving a monitor the thread
    // does not own raises a Java exception.
    if (monitor != nullptr && env->MonitorEnter(monitor) == JNI_OK)
        env->MonitorExit(monitor);
}

void JNICALL DebugPrintString(JNIEnv* env, jclass cls, jstring text)
{
    RunNative<void>(env, cls, nullptr, [=] { PrintLine(env, text); });
}

jstring JNICALL GetNodeType(JNIEnv* env, jclass cls, jobject node)
{
    // No failure class is given, as NodeTypeWork names its own in what it throws; GetField below
    // does the same with FieldWork.
    return RunNative<jstring>(env, cls, nullptr, [=] { return NodeTypeWork(env, node); });
}

jobject JNICALL GetField(JNIEnv* env, jclass cls, jobject node, jstring name)
{
    return RunNative<jobject>(env, cls, nullptr, [=] { return FieldWork(env, node, name); });
}

} // namespace

} // namespace JavaNatives

void RegisterBrowserNatives(CvxJavaMarshallingThread& thread, const CvxJavaObject& clsBrowser)
{
    using namespace JavaNatives;
    // Names and signatures must match the native methods declared in the Java class to the letter,
    // or RegisterNatives fails with NoSuchMethodError.
    std::vector<SvxNative> aNatives = {
        {"getCurrentSpeed", "()F", reinterpret_cast<void*>(&GetCurrentSpeed)},
        {"getCurrentFrameRate", "()F", reinterpret_cast<void*>(&GetCurrentFrameRate)},
        {"getWorldURL", "()Ljava/lang/String;", reinterpret_cast<void*>(&GetWorldURL)},
        {"replaceWorld", "([Lvrml/BaseNode;)V", reinterpret_cast<void*>(&ReplaceWorld)},
        {"createVrmlFromString", "(Ljava/lang/String;)[Lvrml/node/Node;",
         reinterpret_cast<void*>(&CreateVrmlFromString)},
        {"createVrmlFromURL", "([Ljava/lang/String;Lvrml/BaseNode;Ljava/lang/String;)V",
         reinterpret_cast<void*>(&CreateVrmlFromURL)},
        {"addRoute", "(Lvrml/BaseNode;Ljava/lang/String;Lvrml/BaseNode;Ljava/lang/String;)V",
         reinterpret_cast<void*>(&AddRoute)},
        {"deleteRoute", "(Lvrml/BaseNode;Ljava/lang/String;Lvrml/BaseNode;Ljava/lang/String;)V",
         reinterpret_cast<void*>(&DeleteRoute)},
        {"loadURL", "([Ljava/lang/String;[Ljava/lang/String;)V", reinterpret_cast<void*>(&LoadURL)},
        {"setDescription", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&SetDescription)},
        {"initCppSide", "(Ljava/lang/Object;)V", reinterpret_cast<void*>(&InitCppSide)},
        {"debugPrintString", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&DebugPrintString)},
        {"getNodeType", "(Lvrml/BaseNode;)Ljava/lang/String;", reinterpret_cast<void*>(&GetNodeType)},
        {"getField", "(Lvrml/BaseNode;Ljava/lang/String;)Lvrml/Field;", reinterpret_cast<void*>(&GetField)},
    };
    // Has to come before the loop below, which takes pointers into the strings of this vector.
    // Growing it afterwards could move the strings and leave those pointers dangling.
    AddFieldValueNatives(aNatives);
    std::vector<JNINativeMethod> aMethods;
    for (SvxNative& native : aNatives)
        aMethods.push_back({native.strName.data(), const_cast<char*>(native.pszSignature), native.pfn});
    thread.RunInMachine(
        [&](JNIEnv* env)
        {
            env->RegisterNatives(static_cast<jclass>(clsBrowser.Get()), aMethods.data(),
                                 static_cast<jint>(aMethods.size()));
        });
    CvxString strMessage;
    // A non-empty class name means that the binding raised an exception. It is taken from the
    // machine and reported, and the caller gets no exception for it.
    const CvxString strClass = thread.TakeException(strMessage);
    if (strClass.Length() > 0)
        ReportJavaError(20000, CvxString(u"vrml.Browser's natives are not bound: ") + strMessage);
}

} // namespace Quillomere
