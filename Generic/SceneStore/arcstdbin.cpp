// The binary scene forms: CvxArchiveStdInBin reads ".QWB" and ".QWR" files; CvxArchiveStdOutBin writes
// ".QWB" and CvxArchiveStdOutRelease ".QWR" (the binary form without what release files leave out).
#include "SceneStore/arcstdbin.h"

#include "SceneStore/scenebinary.h"

#include "Core/io/stream.h"
#include "Core/model/description.h"
#include "Core/model/errorlist.h"

#include <algorithm>
#include <limits>

namespace Quillomere
{

// --- reading -----------------------------------------------------------------------------------------------

CvxDumbArchiveInput& CvxArchiveStdInBin::ReadToken(const CvxAttributeProperty*& pToken)
{
    if (m_fPendingList)
    {
        m_fPendingList = false;
        pToken = &Tokens().Token(evxTokOpen);
        return *this;
    }
    const int32_t iRecord = TvxReadPrefixSigned(Stream());
    m_cDataLength = TvxReadPrefixUnsigned(Stream());
    m_fPendingList = (iRecord & 1) != 0;
    const int32_t id = iRecord >> 1;
    const CvxAttributeProperty* pFound = FindContextToken(id);
    if (pFound == nullptr)
        pFound = Tokens().pToken(id);
    if (pFound == nullptr)
    {
        m_fPendingList = false;
        VX_THROW(XvxArchive, evxArcUnknownToken,
                 CvxString(u"Unknown tag ID #") + CvxString(id, evxBaseDecimal) + CvxString(u"."));
    }
    pToken = pFound;
    return *this;
}

char16_t CvxArchiveStdInBin::CheckedChar(uint32_t uCode, bool fString)
{
    if (uCode <= 0xFFFF)
        return static_cast<char16_t>(uCode);
    // The code's last byte has just been read.
    CvxString strText(fString ? u"Invalid character in string: " : u"Invalid character value: ");
    strText += CvxString(u"the code ") + CvxString(static_cast<int32_t>(uCode & 0x7FFFFFFF), evxBaseDecimal);
    strText +=
        CvxString(u" before byte ") +
        CvxString(static_cast<int32_t>(std::min<int64_t>(Stream().Position(), INT32_MAX)), evxBaseDecimal);
    strText += CvxString(u" is above 65535.");
    VX_THROW(XvxArchive, evxArcBadCharacter, strText);
}

CvxDumbArchiveInput& CvxArchiveStdInBin::ReadString(CvxString& str)
{
    m_text.SetMaxLength(Limits().cMaxStringLength);
    m_text.Clear();
    for (uint32_t c = TvxReadPrefixUnsigned(Stream()); c != 0; c = TvxReadPrefixUnsigned(Stream()))
        m_text.Append(CheckedChar(c, true));
    m_text.MoveTo(str);
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdInBin::ReadDouble(double& d)
{
    d = TvxReadDoubleLE(Stream());
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdInBin::ReadFloat(float& f)
{
    f = TvxReadFloatLE(Stream());
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdInBin::ReadInt(int32_t& i)
{
    i = TvxReadPrefixSigned(Stream());
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdInBin::ReadChar(char16_t& c)
{
    c = CheckedChar(TvxReadPrefixUnsigned(Stream()), false);
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdInBin::ReadByte(uint8_t& b)
{
    b = static_cast<uint8_t>(TvxReadPrefixUnsigned(Stream()));
    return *this;
}

// --- writing -----------------------------------------------------------------------------------------------

CvxArchiveStdOutBin::~CvxArchiveStdOutBin()
{
    Close();
}

bool CvxArchiveStdOutBin::Close()
{
    if (!IsClosed())
        WriteHeld();
    return CvxArchiveStdOut::Close();
}

void CvxArchiveStdOutBin::WriteHeld()
{
    if (m_pHeld == nullptr)
        return;
    // Computed without overflow for any ID; IDs beyond 30 bits do not survive the record, and no description
    // gives such IDs.
    const uint32_t uRecord = static_cast<uint32_t>(m_pHeld->ID()) * 2u + (m_fList ? 1u : 0u);
    TvxWritePrefixSigned(Stream(), static_cast<int32_t>(uRecord));
    TvxWritePrefixUnsigned(Stream(), static_cast<uint32_t>(m_cDataLength));
    m_pWritten = m_pHeld;
    m_pHeld = nullptr;
    m_fList = false;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::WriteToken(const CvxAttributeProperty& token)
{
    WriteHeld();
    m_pHeld = &token;
    // The length a token carries starts from what one value of its type takes; types with no value of a
    // fixed size start from 0, and those that are never written keep the previous token's length.
    switch (token.BaseType())
    {
    case evxPropInt:
    case evxPropFloat:
    case evxPropEntityRef:
    case evxPropAttributeRef:
        m_cDataLength = 4;
        break;
    case evxPropDouble:
        m_cDataLength = 8;
        break;
    case evxPropGroup:
    case evxPropString:
    case evxPropVector3D:
    case evxPropVector4D:
    case evxPropMatrix:
    case evxPropComponent:
    case evxPropColor:
        m_cDataLength = 0;
        break;
    default:
        break;
    }
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::WriteString(const CvxConstantString& str)
{
    WriteHeld();
    const char16_t* p = str.String();
    const int32_t n = p != nullptr ? str.Length() : 0;
    if (std::find(p, p + n, char16_t(0)) != p + n)
    {
        // The character would end the string early and shift everything after it; written empty, the file
        // stays readable, and the error list says what was lost.
        if (CvxErrorInterface* pErrors = pErrorList())
        {
            CvxString strText(u"The string value of '");
            strText += m_pWritten != nullptr ? m_pWritten->Name() : CvxString();
            strText += CvxString(u"' holds the character 0, which the binary form cannot store; it was "
                                 u"written empty.");
            pErrors->WriteError(0, kSceneErrorCode, strText);
        }
        Stream().Put(0);
        return *this;
    }
    for (int32_t i = 0; i < n; ++i)
        TvxWritePrefixUnsigned(Stream(), p[i]);
    Stream().Put(0);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::WriteDouble(double d)
{
    WriteHeld();
    TvxWriteDoubleLE(Stream(), d);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::WriteFloat(float f)
{
    WriteHeld();
    TvxWriteFloatLE(Stream(), f);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::WriteInt(int32_t i)
{
    WriteHeld();
    TvxWritePrefixSigned(Stream(), i);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::WriteChar(char16_t c)
{
    WriteHeld();
    TvxWritePrefixUnsigned(Stream(), c);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::WriteByte(uint8_t b)
{
    // As the unsigned prefix integer the reader reads, so that every byte value reads back.
    WriteHeld();
    TvxWritePrefixUnsigned(Stream(), b);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::AddDataLength(int32_t n)
{
    const int64_t cLength = static_cast<int64_t>(m_cDataLength) + n;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    m_cDataLength = static_cast<int32_t>(cLength < 0 ? 0 : cLength > kMax ? kMax : cLength);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::StartList()
{
    m_cDataLength = 0;
    m_fList = true;
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOutBin::EndList()
{
    return WriteToken(Tokens().Token(evxTokClose));
}

} // namespace Quillomere
