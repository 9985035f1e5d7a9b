// VRML97 value text: reading a field value written in VRML97 syntax into an event, and writing an event's
// value back as text.
#include "VRMLProtos/vrmltext.h"

#include "VRMLNodes/vrmlevents.h"

#include "Core/model/entity.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <system_error>
#include <type_traits>

namespace Quillomere
{

namespace
{

// ---- reading ----------------------------------------------------------------------------------------------

// The text's words, brackets and quoted texts, with white space, commas and comments passed over.
class CvxValueScanner
{
public:
    explicit CvxValueScanner(const CvxConstantString& strText)
        : m_p(strText.String()),
          m_pEnd(strText.String() + (strText.String() != nullptr ? strText.Length() : 0))
    {
    }

    bool AtEnd()
    {
        Skip();
        return m_p == m_pEnd;
    }
    // Takes the character when it comes next.
    bool Take(char16_t c)
    {
        Skip();
        if (m_p == m_pEnd || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    // A run of characters up to white space, a comma, a bracket, a quote or a comment; ASCII only.
    bool Word(std::string& strWord)
    {
        Skip();
        strWord.clear();
        while (m_p != m_pEnd && !IsSpace(*m_p) && *m_p != u'[' && *m_p != u']' && *m_p != u'"' &&
               *m_p != u'#')
        {
            if (*m_p >= 0x80)
                return false;
            strWord.push_back(static_cast<char>(*m_p++));
        }
        return !strWord.empty();
    }
    // A text in double quotes; a backslash takes the next character as it is.
    bool Quoted(CvxString& strText)
    {
        if (!Take(u'"'))
            return false;
        strText = CvxString();
        while (m_p != m_pEnd && *m_p != u'"')
        {
            if (*m_p == u'\\' && m_p + 1 != m_pEnd)
                ++m_p;
            strText.Append(*m_p++);
        }
        if (m_p == m_pEnd)
            return false;
        ++m_p;
        return true;
    }

private:
    static bool IsSpace(char16_t c)
    {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u',';
    }
    void Skip()
    {
        for (;;)
        {
            while (m_p != m_pEnd && IsSpace(*m_p))
                ++m_p;
            if (m_p == m_pEnd || *m_p != u'#')
                return;
            while (m_p != m_pEnd && *m_p != u'\n' && *m_p != u'\r')
                ++m_p;
        }
    }

    const char16_t* m_p;
    const char16_t* m_pEnd;
};

// A whole word as a number of type N; a leading '+' is allowed, as VRML writes it.
template <class N>
bool ParseNumber(const std::string& strWord, N& n)
{
    const char* p = strWord.data();
    const char* pEnd = p + strWord.size();
    if (p != pEnd && *p == '+')
        ++p;
    const std::from_chars_result r = std::from_chars(p, pEnd, n);
    if constexpr (std::is_floating_point_v<N>)
        return r.ec == std::errc() && r.ptr == pEnd && std::isfinite(n);
    else
        return r.ec == std::errc() && r.ptr == pEnd;
}

// Decimal, or hexadecimal after "0x" (which wraps into 32 bits, so 0xFFFFFFFF is -1).
bool ParseInt32(const std::string& strWord, int32_t& i)
{
    const bool fNegative = !strWord.empty() && strWord[0] == '-';
    const size_t iDigits = fNegative || (!strWord.empty() && strWord[0] == '+') ? 1 : 0;
    if (strWord.size() > iDigits + 2 && strWord[iDigits] == '0' &&
        (strWord[iDigits + 1] == 'x' || strWord[iDigits + 1] == 'X'))
    {
        uint32_t u = 0;
        const char* p = strWord.data() + iDigits + 2;
        const char* pEnd = strWord.data() + strWord.size();
        const std::from_chars_result r = std::from_chars(p, pEnd, u, 16);
        if (r.ec != std::errc() || r.ptr != pEnd)
            return false;
        i = static_cast<int32_t>(fNegative ? 0u - u : u);
        return true;
    }
    return ParseNumber(strWord, i);
}

template <class N>
bool ReadNumber(CvxValueScanner& in, N& n)
{
    std::string strWord;
    if (!in.Word(strWord))
        return false;
    if constexpr (std::is_same_v<N, int32_t>)
        return ParseInt32(strWord, n);
    else
        return ParseNumber(strWord, n);
}

// Reads count floats.
bool ReadFloats(CvxValueScanner& in, float* pf, int32_t c)
{
    for (int32_t i = 0; i < c; ++i)
        if (!ReadNumber(in, pf[i]))
            return false;
    return true;
}

bool Read(CvxValueScanner& in, SvxVRMLSFBool& v)
{
    std::string strWord;
    if (!in.Word(strWord) || (strWord != "TRUE" && strWord != "FALSE"))
        return false;
    v.m_value = strWord == "TRUE" ? 1 : 0;
    return true;
}

bool Read(CvxValueScanner& in, SvxVRMLSFInt32& v)
{
    return ReadNumber(in, v.m_value);
}

bool Read(CvxValueScanner& in, SvxVRMLSFFloat& v)
{
    return ReadNumber(in, v.m_value);
}

bool Read(CvxValueScanner& in, SvxVRMLSFTime& v)
{
    return ReadNumber(in, v.m_value);
}

// Only the null reference can be written without a scene to name nodes in.
bool Read(CvxValueScanner& in, SvxVRMLSFNode& v)
{
    std::string strWord;
    if (!in.Word(strWord) || strWord != "NULL")
        return false;
    v = SvxVRMLSFNode();
    return true;
}

bool Read(CvxValueScanner& in, SvxVRMLSFString& v)
{
    CvxString strText;
    if (!in.Quoted(strText))
        return false;
    v = SvxVRMLSFString(new CvxObjectString(std::move(strText)));
    return true;
}

bool Read(CvxValueScanner& in, SvxVRMLSFColor& v)
{
    float af[3];
    if (!ReadFloats(in, af, 3))
        return false;
    v = SvxVRMLSFColor(new CvxObjectColor(CvxColor(af[0], af[1], af[2])));
    return true;
}

bool Read(CvxValueScanner& in, SvxVRMLSFVec2F& v)
{
    float af[2];
    if (!ReadFloats(in, af, 2))
        return false;
    v = SvxVRMLSFVec2F(new CvxObjectVector2D(af[0], af[1]));
    return true;
}

bool Read(CvxValueScanner& in, SvxVRMLSFVec3F& v)
{
    float af[3];
    if (!ReadFloats(in, af, 3))
        return false;
    v = SvxVRMLSFVec3F(new CvxObjectVector(af[0], af[1], af[2]));
    return true;
}

bool Read(CvxValueScanner& in, SvxVRMLSFRotation& v)
{
    float af[4];
    if (!ReadFloats(in, af, 4))
        return false;
    v = SvxVRMLSFRotation(
        new CvxObjectStruct<SvxVRMLSFRotationStruct>(SvxVRMLSFRotationStruct{af[0], af[1], af[2], af[3]}));
    return true;
}

// Width, height and number of components (0 to 4), then width times height pixels.
bool Read(CvxValueScanner& in, SvxVRMLSFImage& v)
{
    SvxVRMLSFImageStruct image;
    if (!ReadNumber(in, image.m_cWidth) || !ReadNumber(in, image.m_cHeight) ||
        !ReadNumber(in, image.m_cComponents))
        return false;
    const int64_t cPixels = static_cast<int64_t>(image.m_cWidth) * image.m_cHeight;
    if (image.m_cWidth < 0 || image.m_cHeight < 0 || image.m_cComponents < 0 || image.m_cComponents > 4 ||
        cPixels > kMaxElements)
        return false;
    CvxObjectDynArray<SvxVRMLSFInt32>& pixels = image.m_pixels.Mutable();
    for (int32_t i = 0; i < cPixels; ++i)
        if (!Read(in, pixels[i]))
            return false;
    v = SvxVRMLSFImage(new CvxObjectStruct<SvxVRMLSFImageStruct>(image));
    return true;
}

// One element, or a bracketed list of them.
template <class S>
bool Read(CvxValueScanner& in, CvxVRMLMFValue<S>& v)
{
    CvxObjectDynArray<S>& elements = v.Mutable();
    elements.SetCount(0);
    const bool fList = in.Take(u'[');
    while (!fList || !in.Take(u']'))
    {
        if (in.AtEnd() || elements.Count() >= kMaxElements)
            return false;
        S element;
        if (!Read(in, element))
            return false;
        elements[elements.Count()] = element;
        if (!fList)
            break;
    }
    return true;
}

template <class T>
bool SetFromText(CvxVRMLEvent& event, const CvxConstantString& strText, double dTime, CvxWorld* pWorld)
{
    CvxValueScanner in(strText);
    T value;
    if (!Read(in, value) || !in.AtEnd())
        return false;
    event.SetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType), dTime, pWorld, 0, 0);
    return true;
}

// ---- writing ----------------------------------------------------------------------------------------------

template <class N>
void WriteNumber(CvxString& str, N n)
{
    char ac[64];
    const std::to_chars_result r = std::to_chars(ac, ac + sizeof(ac), n);
    str += CvxString(ac, static_cast<int32_t>(r.ptr - ac));
}

void WriteFloats(CvxString& str, std::initializer_list<float> af)
{
    bool fFirst = true;
    for (float f : af)
    {
        if (!fFirst)
            str.Append(u' ');
        WriteNumber(str, f);
        fFirst = false;
    }
}

void Write(CvxString& str, const SvxVRMLSFBool& v)
{
    str += CvxString(v.m_value != 0 ? u"TRUE" : u"FALSE");
}

void Write(CvxString& str, const SvxVRMLSFInt32& v)
{
    WriteNumber(str, v.m_value);
}

void Write(CvxString& str, const SvxVRMLSFFloat& v)
{
    WriteNumber(str, v.m_value);
}

void Write(CvxString& str, const SvxVRMLSFTime& v)
{
    WriteNumber(str, v.m_value);
}

void Write(CvxString& str, const SvxVRMLSFNode& v)
{
    if (v.IsNull())
    {
        str += CvxString(u"NULL");
        return;
    }
    const CvxEntity* pEntity = v.pEntity();
    str += CvxString(u"USE ");
    if (pEntity != nullptr)
        str += pEntity->strName();
}

void Write(CvxString& str, const SvxVRMLSFString& v)
{
    str.Append(u'"');
    if (const CvxObjectString* p = v.pObject())
        for (int32_t i = 0; i < p->Length(); ++i)
        {
            const char16_t c = (*p)[i];
            if (c == u'"' || c == u'\\')
                str.Append(u'\\');
            str.Append(c);
        }
    str.Append(u'"');
}

// The shared kinds' null handle reads as the type's default, as the events' properties read it.
template <class D, class O>
D ValueOf(const TvxVRMLShared<O>& v)
{
    const O* p = v.pObject();
    return p != nullptr ? D(*p) : D();
}

void Write(CvxString& str, const SvxVRMLSFColor& v)
{
    const CvxTransparentColor c = ValueOf<CvxTransparentColor>(v);
    WriteFloats(str, {c.Red(), c.Green(), c.Blue()});
}

void Write(CvxString& str, const SvxVRMLSFVec2F& v)
{
    const CvxVector2D vec = ValueOf<CvxVector2D>(v);
    WriteFloats(str, {vec.x(), vec.y()});
}

void Write(CvxString& str, const SvxVRMLSFVec3F& v)
{
    const CvxVector3D vec = ValueOf<CvxVector3D>(v);
    WriteFloats(str, {vec.x(), vec.y(), vec.z()});
}

void Write(CvxString& str, const SvxVRMLSFRotation& v)
{
    const auto* p = v.pObject();
    const SvxVRMLSFRotationStruct r = p != nullptr ? p->Value() : SvxVRMLSFRotationStruct();
    WriteFloats(str, {r.m_x, r.m_y, r.m_z, r.m_fAngle});
}

void Write(CvxString& str, const SvxVRMLSFImage& v)
{
    const auto* p = v.pObject();
    const SvxVRMLSFImageStruct image = p != nullptr ? p->Value() : SvxVRMLSFImageStruct();
    WriteNumber(str, image.m_cWidth);
    str.Append(u' ');
    WriteNumber(str, image.m_cHeight);
    str.Append(u' ');
    WriteNumber(str, image.m_cComponents);
    for (int32_t i = 0; i < image.m_pixels.Count(); ++i)
    {
        char ac[16];
        const std::to_chars_result r = std::to_chars(
            ac, ac + sizeof(ac), static_cast<uint32_t>(image.m_pixels.pObject()->Data()[i].m_value), 16);
        str += CvxString(u" 0x");
        str += CvxString(ac, static_cast<int32_t>(r.ptr - ac));
    }
}

template <class S>
void Write(CvxString& str, const CvxVRMLMFValue<S>& v)
{
    if (v.Count() == 0)
    {
        str += CvxString(u"[]");
        return;
    }
    str += CvxString(u"[ ");
    for (int32_t i = 0; i < v.Count(); ++i)
    {
        if (i > 0)
            str += CvxString(u", ");
        Write(str, v.pObject()->Data()[i]);
    }
    str += CvxString(u" ]");
}

template <class T>
CvxString TextOf(CvxVRMLEvent& event)
{
    T value = []
    {
        if constexpr (TvxVRMLType<T>::kShared)
            return T(kVRMLNoValue);
        else
            return T();
    }();
    event.GetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType));
    CvxString str;
    Write(str, value);
    return str;
}

} // namespace

bool SetVRMLEventFromText(CvxVRMLEvent& event, const CvxConstantString& strText, double dTime,
                          CvxWorld* pWorld)
{
    switch (event.EventType())
    {
#define VX_VRML_SET(T)                                                                                       \
    case TvxVRMLType<T>::kType:                                                                              \
        return SetFromText<T>(event, strText, dTime, pWorld);
        VX_VRML_VALUE_TYPES(VX_VRML_SET)
#undef VX_VRML_SET
    default:
        return false;
    }
}

CvxString VRMLEventValueText(CvxVRMLEvent& event)
{
    switch (event.EventType())
    {
#define VX_VRML_TEXT(T)                                                                                      \
    case TvxVRMLType<T>::kType:                                                                              \
        return TextOf<T>(event);
        VX_VRML_VALUE_TYPES(VX_VRML_TEXT)
#undef VX_VRML_TEXT
    default:
        return CvxString();
    }
}

} // namespace Quillomere
