// The field value natives of vrml.Browser: one get and one set per VRML value type, all from one scheme (the
// node's event found from the field object, then a conversion between the event's value and the field's
// Java fields); a set goes through the browser's queue at the current event time.
#include "VMBridge/javanatives.h"

#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Quillomere
{

namespace JavaNatives
{

namespace
{

// Moves VRML field values between the node's events and the Java field objects a script holds. A
// traits type for each value kind supplies Empty, Write and Read; GetWork and SetWork hold the
// shared flow around them, and GetFieldValue and SetFieldValue are the JNI entry points made from
// both. Single values use the Java fields of their class, while lists go through one "values"
// array whose elements are converted by TvxNumbers or TvxObjects. AddFieldValueNatives ties a type
// name to its traits and appends the natives to the table that RegisterBrowserNatives binds.
constexpr const char* kFieldFailure = "vrml/InvalidFieldException";

// The largest image a set makes or a get unpacks: 2^24 pixels, and 2^26 bytes of unpacked pixels. A script
// or an event that names a bigger one gets an exception, not an allocation of its size.
constexpr int64_t kMaxImagePixels = int64_t{1} << 24;
// The two limits fit together: the 16,777,216 pixels a set allows, at 4 components each, make
// 67,108,864 bytes, exactly what a get still unpacks.
constexpr int64_t kMaxImageBytes = int64_t{1} << 26;

// The field's event; its absence is reported in the field natives' own words, whoever's the node was.
CvxVRMLEvent* FieldEvent(JNIEnv* env, jobject field)
{
    try
    {
        return FindFieldEvent(env, field);
    }
    catch (const XvxBrowser&)
    {
        // Only the lookup's own failure is reworded; other exceptions pass through unchanged.
        throw SvxJavaFailure{kFieldFailure, CvxString(u"Field does not exist.")};
    }
}

// Reads the event's value into the field's Java fields.
template <class Traits>
void GetWork(JNIEnv* env, jobject field)
{
    // Looked up first, so a field whose event is gone fails before its Java object is touched.
    CvxVRMLEvent* pEvent = FieldEvent(env, field);
    // Starts as the type's empty value, which Write can handle, and GetValue then overwrites it in
    // place. The size passed is that of the Value type, so each Traits must name the very type the
    // event stores.
    typename Traits::Value value = Traits::Empty();
    pEvent->GetValue(&value, static_cast<int32_t>(sizeof(value)));
    Traits::Write(env, field, value);
}

// Sends the Java fields' value to the event at the current event time through the browser's queue; a
// second set at the same time is the event model's to ignore.
template <class Traits>
void SetWork(JNIEnv* env, jobject field)
{
    // The value is converted in full before the event is looked up, so a conversion that fails
    // sends nothing.
    typename Traits::Value value = Traits::Read(env, field);
    // During processEvents this is the last time of the event being handled, so what a script sets
    // carries the time of its cause.
    const double dTime = EventTime();
    CvxVRMLEvent* pEvent = FieldEvent(env, field);
    pEvent->SetValue(&value, static_cast<int32_t>(sizeof(value)), dTime, FieldWorld(env, field), 1, 0);
}

template <class Traits>
void JNICALL GetFieldValue(JNIEnv* env, jclass cls, jobject field)
{
    // Each Traits yields a function of its own with its own address, which is what AddValueNatives
    // puts into the table.
    RunNative<void>(env, cls, nullptr, [=] { GetWork<Traits>(env, field); });
}

template <class Traits>
void JNICALL SetFieldValue(JNIEnv* env, jclass cls, jobject field)
{
    RunNative<void>(env, cls, nullptr, [=] { SetWork<Traits>(env, field); });
}

// ---- plain values -----------------------------------------------------------------------------------------

struct SvxSFBool
{
    using Value = SvxVRMLSFBool;
    static Value Empty() { return {}; }
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        // Any non-zero value counts as true, and Read below stores exactly 1 or 0. That conversion
        // is why this type does not use the macro for plain numbers.
        env->SetBooleanField(f, FieldOf(env, f, "value", "Z"), v.m_value != 0 ? JNI_TRUE : JNI_FALSE);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        return Value{env->GetBooleanField(f, FieldOf(env, f, "value", "Z")) ? 1 : 0};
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
            env->SetF(f, FieldOf(env, f, "value", Letter), static_cast<JavaType>(v.m_value));                \
        }                                                                                                    \
        static Value Read(JNIEnv* env, jobject f)                                                            \
        {                                                                                                    \
            Value v;                                                                                         \
            v.m_value = env->GetF(f, FieldOf(env, f, "value", Letter));                                      \
            return v;                                                                                        \
        }                                                                                                    \
    };
// The letter, the Java type and the two accessors must agree: a field looked up as "I" may only be
// touched with the Int functions, since JNI does not check the kind of a field ID.
VX_PLAIN_TRAITS(SvxSFInt32, SvxVRMLSFInt32, "I", jint, GetIntField, SetIntField)
VX_PLAIN_TRAITS(SvxSFFloat, SvxVRMLSFFloat, "F", jfloat, GetFloatField, SetFloatField)
VX_PLAIN_TRAITS(SvxSFTime, SvxVRMLSFTime, "D", jdouble, GetDoubleField, SetDoubleField)
#undef VX_PLAIN_TRAITS

struct SvxSFNode
{
    using Value = SvxVRMLSFNode;
    static Value Empty() { return {}; }
    // The null node reads as null, as a script compares it.
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        jfieldID fid = FieldOf(env, f, "value", "Lvrml/BaseNode;");
        jobject node = NewNode(env, v);
        // A null node is stored as it is, and deleting a null local reference does nothing, so
        // both cases take one path.
        env->SetObjectField(f, fid, node);
        env->DeleteLocalRef(node);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        jobject node = env->GetObjectField(f, FieldOf(env, f, "value", "Lvrml/BaseNode;"));
        // NodeID turns null into the null ID, so a get followed by a set keeps a null node null.
        const Value id = NodeID(env, node);
        env->DeleteLocalRef(node);
        return id;
    }
};

// ---- shared values of float components --------------------------------------------------------------------

// A value of float components: how many, the Java field names of the SF class, the components of a value
// (the table's defaults for the null handle) and a new value of components.
struct SvxColorRow
{
    using S = SvxVRMLSFColor;
    static constexpr int32_t kWidth = 3;
    // The order here is the index order of Get and Make: a[0] is red, a[1] green, a[2] blue. A
    // change in one of the three places must be made in the others.
    static constexpr const char* kNames[kWidth] = {"red", "green", "blue"};
    static void Get(const S& v, float* a)
    {
        const CvxObjectColor* p = v.pObject();
        a[0] = p != nullptr ? p->Red() : 0.0f;
        a[1] = p != nullptr ? p->Green() : 0.0f;
        a[2] = p != nullptr ? p->Blue() : 0.0f;
    }
    // The fourth component is fixed at 1 because the Java field carries three; Get leaves it out
    // again.
    static S Make(const float* a) { return S(new CvxObjectColor(a[0], a[1], a[2], 1.0f)); }
};

struct SvxVec2fRow
{
    using S = SvxVRMLSFVec2F;
    static constexpr int32_t kWidth = 2;
    static constexpr const char* kNames[kWidth] = {"x", "y"};
    static void Get(const S& v, float* a)
    {
        const CvxObjectVector2D* p = v.pObject();
        a[0] = p != nullptr ? p->x() : 0.0f;
        a[1] = p != nullptr ? p->y() : 1.0f;
    }
    static S Make(const float* a) { return S(new CvxObjectVector2D(a[0], a[1])); }
};

struct SvxVec3fRow
{
    using S = SvxVRMLSFVec3F;
    static constexpr int32_t kWidth = 3;
    static constexpr const char* kNames[kWidth] = {"x", "y", "z"};
    static void Get(const S& v, float* a)
    {
        const CvxObjectVector* p = v.pObject();
        a[0] = p != nullptr ? p->x() : 0.0f;
        a[1] = p != nullptr ? p->y() : 0.0f;
        a[2] = p != nullptr ? p->z() : 0.0f;
    }
    static S Make(const float* a) { return S(new CvxObjectVector(a[0], a[1], a[2])); }
};

struct SvxRotationRow
{
    using S = SvxVRMLSFRotation;
    static constexpr int32_t kWidth = 4;
    static constexpr const char* kNames[kWidth] = {"x", "y", "z", "angle"};
    static void Get(const S& v, float* a)
    {
        // A null handle reads as a default-made struct, so its defaults live in the struct and not
        // here.
        const SvxVRMLSFRotationStruct r =
            v.pObject() != nullptr ? v.pObject()->Value() : SvxVRMLSFRotationStruct{};
        a[0] = r.m_x;
        a[1] = r.m_y;
        a[2] = r.m_z;
        a[3] = r.m_fAngle;
    }
    static S Make(const float* a)
    {
        // The braces fill the struct by position, so its members have to stay in the order x, y,
        // z, angle.
        return S(
            new CvxObjectStruct<SvxVRMLSFRotationStruct>(SvxVRMLSFRotationStruct{a[0], a[1], a[2], a[3]}));
    }
};

template <class Row>
struct TvxSFRow
{
    using Value = typename Row::S;
    // The null handle: when the event supplies no value, Row::Get fills in the defaults.
    static Value Empty() { return Value(kVRMLNoValue); }
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        float a[Row::kWidth];
        Row::Get(v, a);
        // One Java field for each component, looked up by name on the object's own class; kWidth
        // bounds both the buffer and the name table.
        for (int32_t i = 0; i < Row::kWidth; ++i)
            env->SetFloatField(f, FieldOf(env, f, Row::kNames[i], "F"), a[i]);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        float a[Row::kWidth];
        for (int32_t i = 0; i < Row::kWidth; ++i)
            a[i] = env->GetFloatField(f, FieldOf(env, f, Row::kNames[i], "F"));
        // Makes a new object for each set, so a value that others already share is not changed
        // under them.
        return Row::Make(a);
    }
};

// ---- strings ----------------------------------------------------------------------------------------------

// A null handle reads as a null string; a null string is stored as an empty text.
jstring StringOf(JNIEnv* env, const SvxVRMLSFString& v)
{
    const CvxObjectString* p = v.pObject();
    // Null and empty stay apart on the way to Java but not on the way back: a script that gets
    // null and sets it again stores an empty string.
    if (p == nullptr)
        return nullptr;
    jstring text = NewJavaString(env, *p);
    CheckJava(env);
    return text;
}

SvxVRMLSFString StringFrom(JNIEnv* env, jstring text)
{
    return SvxVRMLSFString(new CvxObjectString(JavaVM::Text(env, text)));
}

struct SvxSFString
{
    using Value = SvxVRMLSFString;
    static Value Empty() { return Value(kVRMLNoValue); }
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        jfieldID fid = FieldOf(env, f, "value", "Ljava/lang/String;");
        jstring text = StringOf(env, v);
        env->SetObjectField(f, fid, text);
        env->DeleteLocalRef(text);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        auto text =
            static_cast<jstring>(env->GetObjectField(f, FieldOf(env, f, "value", "Ljava/lang/String;")));
        Value v = StringFrom(env, text);
        env->DeleteLocalRef(text);
        return v;
    }
};

// ---- images -----------------------------------------------------------------------------------------------

struct SvxSFImage
{
    using Value = SvxVRMLSFImage;
    static Value Empty() { return Value(kVRMLNoValue); }

    // Each pixel's low components bytes, most significant first; pixels the list lacks stay 0.
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        // The four IDs are fetched before any field is written, so a class that lacks one of them
        // fails with the object unchanged.
        jfieldID fidPixels = FieldOf(env, f, "pixels", "[B");
        jfieldID fidWidth = FieldOf(env, f, "width", "I");
        jfieldID fidHeight = FieldOf(env, f, "height", "I");
        jfieldID fidComponents = FieldOf(env, f, "components", "I");
        const SvxVRMLSFImageStruct* p = v.pObject() != nullptr ? &v.pObject()->Value() : nullptr;
        if (p == nullptr)
        {
            // An event without an image clears whatever the Java object held before: no pixels,
            // size 0 by 0, and 1 component.
            env->SetObjectField(f, fidPixels, nullptr);
            env->SetIntField(f, fidWidth, 0);
            env->SetIntField(f, fidHeight, 0);
            env->SetIntField(f, fidComponents, 1);
            return;
        }
        // The first factor is widened before the multiplication. In 32 bits, 65536 by 65536 would
        // wrap to 0. A width or height of zero or less counts as no pixels.
        const int64_t cPixels = p->m_cWidth > 0 && p->m_cHeight > 0 ? int64_t{p->m_cWidth} * p->m_cHeight : 0;
        const int64_t cBytes = p->m_cComponents > 0 ? cPixels * p->m_cComponents : 0;
        // Tested before the buffer is allocated and before a Java field is written.
        if (cBytes > kMaxImageBytes)
            throw SvxJavaFailure{kFieldFailure, CvxString(u"Image is too large.")};
        std::vector<jbyte> aBytes(static_cast<size_t>(cBytes), 0);
        const int32_t cComponents = p->m_cComponents;
        // With a component count above 4 the array still has its full length, but its bytes stay
        // 0, since a 32-bit pixel holds no more than four.
        if (cComponents >= 1 && cComponents <= 4)
        {
            // Stops at the shorter of the two: entries beyond width times height are ignored, and
            // missing ones leave zero bytes.
            const int64_t cListed = std::min<int64_t>(cPixels, p->m_pixels.Count());
            const SvxVRMLSFInt32* pPixels =
                p->m_pixels.pObject() != nullptr ? p->m_pixels.pObject()->Data() : nullptr;
            for (int64_t i = 0; i < cListed; ++i)
            {
                const auto uPixel = static_cast<uint32_t>(pPixels[i].m_value);
                // With 3 components the shifts are 16, 8 and 0, so pixel 0x112233 becomes the
                // bytes 0x11, 0x22, 0x33. With 2 components only 0x22 and 0x33 are kept.
                for (int32_t k = 0; k < cComponents; ++k)
                    aBytes[static_cast<size_t>(i * cComponents + k)] =
                        static_cast<jbyte>((uPixel >> (8 * (cComponents - 1 - k))) & 0xff);
            }
        }
        // The cast to jsize loses nothing after the limit above, as 2^26 fits into 32 bits.
        jbyteArray pixels = env->NewByteArray(static_cast<jsize>(cBytes));
        CheckJava(env);
        env->SetByteArrayRegion(pixels, 0, static_cast<jsize>(cBytes), aBytes.data());
        env->SetObjectField(f, fidPixels, pixels);
        env->DeleteLocalRef(pixels);
        // The sizes are written after the new pixel array is in place, so a failed allocation
        // leaves the old pixels with their old sizes.
        env->SetIntField(f, fidWidth, p->m_cWidth);
        env->SetIntField(f, fidHeight, p->m_cHeight);
        env->SetIntField(f, fidComponents, p->m_cComponents);
    }

    // Each pixel packs the next components bytes, the first most significant; bytes the array lacks are 0.
    static Value Read(JNIEnv* env, jobject f)
    {
        auto pixels = static_cast<jbyteArray>(env->GetObjectField(f, FieldOf(env, f, "pixels", "[B")));
        const int32_t cWidth = env->GetIntField(f, FieldOf(env, f, "width", "I"));
        const int32_t cHeight = env->GetIntField(f, FieldOf(env, f, "height", "I"));
        const int32_t cComponents = env->GetIntField(f, FieldOf(env, f, "components", "I"));
        const int64_t cPixels = cWidth > 0 && cHeight > 0 ? int64_t{cWidth} * cHeight : 0;
        // Tested before anything of that size is allocated. It also keeps the later products and
        // the cast to a 32-bit count in range.
        if (cPixels > kMaxImagePixels)
            throw SvxJavaFailure{kFieldFailure, CvxString(u"Image is too large.")};
        const bool fPacked = cComponents >= 1 && cComponents <= 4;
        // With a component count outside 1 to 4 no bytes are wanted, and the pixels below all stay
        // 0.
        const int64_t cWanted = fPacked ? cPixels * cComponents : 0;
        const jsize cAvailable = pixels != nullptr ? env->GetArrayLength(pixels) : 0;
        // Never longer than the Java array. A 2 by 2 image with 3 components wants 12 bytes; if
        // the array has 10, just those are copied and the packing loop supplies 0 for the last
        // two.
        std::vector<jbyte> aBytes(static_cast<size_t>(std::min<int64_t>(cWanted, cAvailable)));
        // Skipped when there is nothing to copy, which covers a null array, since its available
        // length was taken as 0.
        if (!aBytes.empty())
            env->GetByteArrayRegion(pixels, 0, static_cast<jsize>(aBytes.size()), aBytes.data());
        env->DeleteLocalRef(pixels);
        CheckJava(env);

        auto* pList = new CvxObjectDynArray<SvxVRMLSFInt32>();
        // The handle takes the new list at once, before SetCount allocates and may throw.
        CvxVRMLMFValue<SvxVRMLSFInt32> list(pList);
        // The list gets at least one entry, so an image of no pixels still carries a single zero
        // pixel.
        pList->SetCount(static_cast<int32_t>(std::max<int64_t>(cPixels, 1)));
        // Set to zero explicitly, because the loop below is skipped when the pixels cannot be
        // packed, and it does not reach the extra entry of an empty image.
        for (int32_t i = 0; i < pList->Count(); ++i)
            pList->Data()[i].m_value = 0;
        if (fPacked)
        {
            for (int64_t i = 0; i < cPixels; ++i)
            {
                uint32_t uPixel = 0;
                for (int32_t k = 0; k < cComponents; ++k)
                {
                    const auto iByte = static_cast<size_t>(i * cComponents + k);
                    // The cast to an unsigned byte comes first because jbyte is signed: 0xFF is -1
                    // there and would otherwise widen to 0xFFFFFFFF and overwrite the bytes packed
                    // before it.
                    const uint32_t uByte = iByte < aBytes.size() ? static_cast<uint8_t>(aBytes[iByte]) : 0;
                    // The reverse of the shifts in Write: 0x11, 0x22, 0x33 grow from 0x11 through
                    // 0x1122 to 0x112233.
                    uPixel = (uPixel << 8) | uByte;
                }
                pList->Data()[i].m_value = static_cast<int32_t>(uPixel);
            }
        }
        SvxVRMLSFImageStruct image;
        image.m_cWidth = cWidth;
        image.m_cHeight = cHeight;
        image.m_cComponents = cComponents;
        image.m_pixels = list;
        return Value(new CvxObjectStruct<SvxVRMLSFImageStruct>(image));
    }
};

// ---- lists ------------------------------------------------------------------------------------------------

// The Java array of one kind of flat element: its signature, and its making, reading and writing.
template <class J>
struct TvxJavaArray;
// Kind and J are pasted into the JNI names: jfloat with Float gives NewFloatArray,
// SetFloatArrayRegion, GetFloatArrayRegion and the cast to jfloatArray.
#define VX_JAVA_ARRAY(J, Kind, Signature)                                                                    \
    template <>                                                                                              \
    struct TvxJavaArray<J>                                                                                   \
    {                                                                                                        \
        static constexpr const char* kSignature = Signature;                                                 \
        static jarray New(JNIEnv* env, jsize n) { return env->New##Kind##Array(n); }                         \
        static void Set(JNIEnv* env, jarray a, jsize n, const J* p)                                          \
        {                                                                                                    \
            env->Set##Kind##ArrayRegion(static_cast<J##Array>(a), 0, n, p);                                  \
        }                                                                                                    \
        static void Get(JNIEnv* env, jarray a, jsize n, J* p)                                                \
        {                                                                                                    \
            env->Get##Kind##ArrayRegion(static_cast<J##Array>(a), 0, n, p);                                  \
        }                                                                                                    \
    };
// The general template is declared but not defined, so TvxNumbers with another Java type does not
// compile until a line is added here.
VX_JAVA_ARRAY(jfloat, Float, "[F")
VX_JAVA_ARRAY(jint, Int, "[I")
VX_JAVA_ARRAY(jdouble, Double, "[D")
#undef VX_JAVA_ARRAY

// An MF value and the field's "values" array: a null handle reads as a null array, a null array is stored
// as an empty list. Elements says how the elements convert (Signature, ToJava, FromJava).
template <class S, class Elements>
struct TvxMF
{
    using Value = CvxVRMLMFValue<S>;
    static Value Empty() { return Value(kVRMLNoValue); }
    static void Write(JNIEnv* env, jobject f, const Value& v)
    {
        jfieldID fid = FieldOf(env, f, "values", Elements::kSignature);
        const CvxObjectDynArray<S>* p = v.pObject();
        // An empty list becomes an array of length 0, which a script can tell from the null of a
        // missing value.
        jobject values = p != nullptr ? Elements::ToJava(env, p->Data(), p->Count()) : nullptr;
        env->SetObjectField(f, fid, values);
        env->DeleteLocalRef(values);
    }
    static Value Read(JNIEnv* env, jobject f)
    {
        auto values =
            static_cast<jarray>(env->GetObjectField(f, FieldOf(env, f, "values", Elements::kSignature)));
        auto* pArray = new CvxObjectDynArray<S>();
        // The handle takes the array at once, so the throwing steps that follow do not lose it.
        Value v(pArray);
        const jsize cValues = values != nullptr ? env->GetArrayLength(values) : 0;
        // Sized before the conversion, because FromJava writes through the bare pointer for
        // exactly this many elements.
        pArray->SetCount(cValues);
        if (cValues > 0)
            Elements::FromJava(env, values, pArray->Data(), cValues);
        env->DeleteLocalRef(values);
        // Reports an exception the last element's conversion may have left pending, before the
        // list goes back to SetWork.
        CheckJava(env);
        return v;
    }
};

// Numbers, copied as one block each way.
template <class S, class J>
struct TvxNumbers
{
    static constexpr const char* kSignature = TvxJavaArray<J>::kSignature;
    static jobject ToJava(JNIEnv* env, const S* p, int32_t c)
    {
        // The numbers go through a buffer of the plain Java type, so nothing depends on the VRML
        // value struct having the same layout, and one region call moves them all.
        std::vector<J> a(static_cast<size_t>(c));
        for (int32_t i = 0; i < c; ++i)
            a[i] = static_cast<J>(p[i].m_value);
        jarray values = TvxJavaArray<J>::New(env, c);
        CheckJava(env);
        TvxJavaArray<J>::Set(env, values, c, a.data());
        return values;
    }
    static void FromJava(JNIEnv* env, jarray values, S* p, jsize c)
    {
        std::vector<J> a(static_cast<size_t>(c));
        TvxJavaArray<J>::Get(env, values, c, a.data());
        // Checked before the buffer is used, so a failed read does not store the vector's zeros as
        // if they were values.
        CheckJava(env);
        for (jsize i = 0; i < c; ++i)
            p[i].m_value = a[i];
    }
};

// Objects of one class, converted one by one.
template <class Element>
struct TvxObjects
{
    static constexpr const char* kSignature = Element::kArraySignature;
    static jobject ToJava(JNIEnv* env, const typename Element::S* p, int32_t c)
    {
        jclass cls = env->FindClass(Element::kClass);
        CheckJava(env);
        jobjectArray values = env->NewObjectArray(c, cls, nullptr);
        // The array keeps its element class alive itself, so the local reference can go before the
        // check.
        env->DeleteLocalRef(cls);
        CheckJava(env);
        for (int32_t i = c - 1; i >= 0; --i)
        {
            // A null result, such as that for a null node or a null string handle, is stored as a
            // null element.
            jobject element = Element::ToJava(env, p[i]);
            env->SetObjectArrayElement(values, i, element);
            // Freed in each turn, so a list of thousands of elements holds one element reference
            // at a time and not thousands.
            env->DeleteLocalRef(element);
            CheckJava(env);
        }
        return values;
    }
    static void FromJava(JNIEnv* env, jarray values, typename Element::S* p, jsize c)
    {
        for (jsize i = 0; i < c; ++i)
        {
            jobject element = env->GetObjectArrayElement(static_cast<jobjectArray>(values), i);
            CheckJava(env);
            // Null elements are passed on, and each element type decides: a string becomes empty
            // text, a node the null ID, a row zeros.
            p[i] = Element::FromJava(env, element);
            env->DeleteLocalRef(element);
        }
    }
};

struct SvxStringElement
{
    using S = SvxVRMLSFString;
    static constexpr const char* kArraySignature = "[Ljava/lang/String;";
    static constexpr const char* kClass = "java/lang/String";
    static jobject ToJava(JNIEnv* env, const S& v) { return StringOf(env, v); }
    static S FromJava(JNIEnv* env, jobject o) { return StringFrom(env, static_cast<jstring>(o)); }
};

struct SvxNodeElement
{
    using S = SvxVRMLSFNode;
    static constexpr const char* kArraySignature = "[Lvrml/BaseNode;";
    // The array is made as Node[] although the field is declared as BaseNode[]. Java allows the
    // assignment because an array of a subclass counts as an array of its base class.
    static constexpr const char* kClass = "vrml/node/Node";
    static jobject ToJava(JNIEnv* env, const S& v) { return NewNode(env, v); }
    static S FromJava(JNIEnv* env, jobject o) { return NodeID(env, o); }
};

// Rows of floats: each element a float[] of the row's width; a null row is read as zeros, a short one
// as far as it goes.
template <class Row>
struct TvxRowElement
{
    using S = typename Row::S;
    static constexpr const char* kArraySignature = "[[F";
    // FindClass takes array classes in signature form, so an array with elements of class [F is
    // the float[][] that the signature above names.
    static constexpr const char* kClass = "[F";
    static jobject ToJava(JNIEnv* env, const S& v)
    {
        float a[Row::kWidth];
        Row::Get(v, a);
        jfloatArray row = env->NewFloatArray(Row::kWidth);
        CheckJava(env);
        env->SetFloatArrayRegion(row, 0, Row::kWidth, a);
        return row;
    }
    static S FromJava(JNIEnv* env, jobject o)
    {
        // Zeroed because a null row copies nothing and a short one just its first values.
        float a[Row::kWidth] = {};
        if (o != nullptr)
        {
            // The copy is cut to the row's width. For a rotation, width 4, a float[3] leaves the
            // angle 0, and a float[6] gives its first four numbers.
            const jsize c = std::min<jsize>(env->GetArrayLength(static_cast<jarray>(o)), Row::kWidth);
            env->GetFloatArrayRegion(static_cast<jfloatArray>(o), 0, c, a);
            CheckJava(env);
        }
        return Row::Make(a);
    }
};

template <class Traits>
void AddValueNatives(std::vector<SvxNative>& aNatives, const char* pszType)
{
    // The type name completes the Java method name: "SFBool" gives getFieldValueSFBool and
    // setFieldValueSFBool. Both take a plain vrml.Field, so an object of the wrong field class is
    // noticed only when FieldOf does not find the Java field it needs.
    aNatives.push_back({std::string("getFieldValue") + pszType, "(Lvrml/Field;)V",
                        reinterpret_cast<void*>(&GetFieldValue<Traits>)});
    aNatives.push_back({std::string("setFieldValue") + pszType, "(Lvrml/Field;)V",
                        reinterpret_cast<void*>(&SetFieldValue<Traits>)});
}

} // namespace

void AddFieldValueNatives(std::vector<SvxNative>& aNatives)
{
    // Twenty types with two natives each add 40 entries to the table. The compiler does not check
    // that a name belongs to its traits, so a mismatched pair would show up only when a script
    // uses it.
    AddValueNatives<SvxSFBool>(aNatives, "SFBool");
    AddValueNatives<TvxSFRow<SvxColorRow>>(aNatives, "SFColor");
    // For a list of rows the first argument of TvxMF must be the S of the row inside, since the
    // element converter reads and writes that very type.
    AddValueNatives<TvxMF<SvxVRMLSFColor, TvxObjects<TvxRowElement<SvxColorRow>>>>(aNatives, "MFColor");
    AddValueNatives<SvxSFFloat>(aNatives, "SFFloat");
    AddValueNatives<TvxMF<SvxVRMLSFFloat, TvxNumbers<SvxVRMLSFFloat, jfloat>>>(aNatives, "MFFloat");
    AddValueNatives<SvxSFImage>(aNatives, "SFImage");
    AddValueNatives<SvxSFInt32>(aNatives, "SFInt32");
    AddValueNatives<TvxMF<SvxVRMLSFInt32, TvxNumbers<SvxVRMLSFInt32, jint>>>(aNatives, "MFInt32");
    AddValueNatives<SvxSFNode>(aNatives, "SFNode");
    AddValueNatives<TvxMF<SvxVRMLSFNode, TvxObjects<SvxNodeElement>>>(aNatives, "MFNode");
    AddValueNatives<TvxSFRow<SvxRotationRow>>(aNatives, "SFRotation");
    AddValueNatives<TvxMF<SvxVRMLSFRotation, TvxObjects<TvxRowElement<SvxRotationRow>>>>(aNatives,
                                                                                         "MFRotation");
    AddValueNatives<SvxSFString>(aNatives, "SFString");
    AddValueNatives<TvxMF<SvxVRMLSFString, TvxObjects<SvxStringElement>>>(aNatives, "MFString");
    AddValueNatives<SvxSFTime>(aNatives, "SFTime");
    AddValueNatives<TvxMF<SvxVRMLSFTime, TvxNumbers<SvxVRMLSFTime, jdouble>>>(aNatives, "MFTime");
    AddValueNatives<TvxSFRow<SvxVec2fRow>>(aNatives, "SFVec2f");
    AddValueNatives<TvxMF<SvxVRMLSFVec2F, TvxObjects<TvxRowElement<SvxVec2fRow>>>>(aNatives, "MFVec2f");
    AddValueNatives<TvxSFRow<SvxVec3fRow>>(aNatives, "SFVec3f");
    AddValueNatives<TvxMF<SvxVRMLSFVec3F, TvxObjects<TvxRowElement<SvxVec3fRow>>>>(aNatives, "MFVec3f");
}

} // namespace JavaNatives

} // namespace Quillomere
