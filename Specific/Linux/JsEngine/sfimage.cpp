// The SFImage object, its pixel view and the value source of one pixel word.
#include "JsEngine/sfimage.h"

#include <vector>

namespace Quillomere
{

namespace
{

// Gives a script an image value whose size fields and pixel words can be read and changed in
// place. The image object keeps the value in its holder; a change goes through Read, an edit of
// the record obtained, then Write, which sets the holder. Reading the array member builds a view
// whose elements store only an image reference and an index, so reading or writing an element runs
// the same Read and Write on the image. The numbers in the member table are the ones OnMember
// switches on, so the two must change together.
constexpr SvxDispMember kImageMembers[] = {
    {1, u"x", EvxDispMemberKind::Property, evxVtI4, {}},
    {2, u"y", EvxDispMemberKind::Property, evxVtI4, {}},
    {3, u"comp", EvxDispMemberKind::Property, evxVtI4, {}},
    {4, u"array", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {5, u"toString", EvxDispMemberKind::Method, evxVtBstr, {}},
};
constexpr SvxClassId kIidSFImage{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01}};
constexpr SvxDispInterface kImageInterface{kIidSFImage, u"ISFImage", u"", false, kImageMembers};

using CvxPixels = CvxObjectDynArray<SvxVRMLSFInt32>;

// The words of an MFInt32 value of any kind, read before anything is written, so that a view of the image
// being written is read whole first.
std::vector<int32_t> WordsOf(const CvxVariant& value)
{
    // Holds a reference on the source array for the length of the loop.
    const CvxComPtr<CvxMFTypeBase<SvxVRMLSFInt32>> pSource(
        ObjectFromVariant<CvxMFTypeBase<SvxVRMLSFInt32>>(value));
    std::vector<int32_t> aWords(size_t(pSource->Length()));
    for (int32_t i = 0; i < pSource->Length(); ++i)
        aWords[size_t(i)] = pSource->Element(i)->Holder().Get().m_value;
    return aWords;
}

void SetWords(CvxPixels& a, const std::vector<int32_t>& aWords)
{
    a.SetCount(int32_t(aWords.size()));
    for (size_t i = 0; i < aWords.size(); ++i)
        a.Data()[i].m_value = aWords[i];
}

// Needs both the record and its pixel array to exist; Read makes sure of that. The reference
// points into storage reached through v, so v has to outlive its use.
CvxPixels& PixelsOf(SvxVRMLSFImage& v)
{
    return *v.pObject()->Value().m_pixels.pObject();
}

// The array made long enough for the index; the new words are 0, whatever the storage held before.
SvxVRMLSFInt32& Word(CvxPixels& a, int32_t i)
{
    const int32_t cOld = a.Count();
    if (i >= cOld)
    {
        // With 3 words and index 5 the count becomes 6 and words 3, 4 and 5 are cleared; words 0
        // to 2 stay as they were.
        a.SetCount(i + 1);
        for (int32_t k = cOld; k <= i; ++k)
            a.Data()[k].m_value = 0;
    }
    return a.Data()[i];
}

} // namespace

SvxVRMLSFImage CopyImage(const SvxVRMLSFImage& v)
{
    SvxVRMLSFImage copy;
    if (const CvxObjectStruct<SvxVRMLSFImageStruct>* p = v.pObject())
    {
        SvxVRMLSFImageStruct& s = copy.pObject()->Value();
        s.m_cWidth = p->Value().m_cWidth;
        s.m_cHeight = p->Value().m_cHeight;
        s.m_cComponents = p->Value().m_cComponents;
        // A source record without pixels leaves the copy with the pixels a new image starts with.
        if (p->Value().m_pixels.pObject() != nullptr)
            s.m_pixels = p->Value().m_pixels.Copy();
    }
    return copy;
}

// ---- SFImage ----------------------------------------------------------------------------------------------

CvxSFImage::CvxSFImage() noexcept : CvxComplexSFType(&kImageInterface) {}

CvxSFImage* CvxSFImage::CreateFree(SvxVRMLSFImage v)
{
    auto* p = new CvxSFImage();
    p->AddRef();
    p->m_holder.SetFreeValue(std::move(v));
    return p;
}

CvxSFImage* CvxSFImage::CreateBound(std::unique_ptr<CvxVRMLValueBase<SvxVRMLSFImage>> pSource)
{
    auto* p = new CvxSFImage();
    p->AddRef();
    p->m_holder.SetSource(std::move(pSource));
    return p;
}

CvxSFImage* CvxSFImage::Construct(const SvxDispParams& params)
{
    // Checked first, because the lines below fetch arguments 0 to 3.
    if (params.aArgs.size() != 4)
        throw XvxBadParamCount();
    SvxVRMLSFImage v;
    SvxVRMLSFImageStruct& s = v.pObject()->Value();
    s.m_cWidth = ConvertedVariant(*params.Arg(0), evxVtI4).AsLong();
    s.m_cHeight = ConvertedVariant(*params.Arg(1), evxVtI4).AsLong();
    s.m_cComponents = ConvertedVariant(*params.Arg(2), evxVtI4).AsLong();
    SetWords(PixelsOf(v), WordsOf(*params.Arg(3)));
    return CreateFree(std::move(v));
}

SvxVRMLSFImage CvxSFImage::Read()
{
    SvxVRMLSFImage v = m_holder.Get();
    // These two repairs let callers dereference the record and pass the value to PixelsOf without
    // testing for null.
    if (v.pObject() == nullptr)
        v = SvxVRMLSFImage();
    if (v.pObject()->Value().m_pixels.pObject() == nullptr)
        v.pObject()->Value().m_pixels = CvxVRMLMFValue<SvxVRMLSFInt32>();
    return v;
}

EvxDispResult CvxSFImage::SetValue(const CvxVariant& value)
{
    // Read alone would give a value that shares its pixels with the other image, and a later word
    // written through one would show in the other.
    SvxVRMLSFImage v = CopyImage(ObjectFromVariant<CvxSFImage>(value)->Read());
    m_holder.Set(std::move(v));
    return evxDispOk;
}

CvxString CvxSFImage::ToString()
{
    SvxVRMLSFImage v = Read();
    const SvxVRMLSFImageStruct& s = v.pObject()->Value();
    CvxString str = CvxString(s.m_cWidth, evxBaseDecimal) + CvxString(u" ") +
                    CvxString(s.m_cHeight, evxBaseDecimal) + CvxString(u" ") +
                    CvxString(s.m_cComponents, evxBaseDecimal);
    const CvxPixels& a = PixelsOf(v);
    // The loop follows the pixel array's own count, not width times height. A 1 by 1 image with 4
    // components and the single word 0x7fa0b0c0 gives "1 1 4 0x7fa0b0c0".
    for (int32_t i = 0; i < a.Count(); ++i)
    {
        str += CvxString(u" 0x");
        str += CvxString(a.Data()[i].m_value, evxBaseHex);
    }
    return str;
}

CvxVariant CvxSFImage::OnMember(const SvxDispMember& member, uint16_t wKind,
                                std::span<const CvxVariant> aArgs)
{
    const bool fGet = wKind == evxDispatchPropertyGet;
    switch (member.iDispId)
    {
    case 1:
    case 2:
    case 3:
    {
        SvxVRMLSFImage v = Read();
        SvxVRMLSFImageStruct& s = v.pObject()->Value();
        // A reference into the record, so one path serves the three numbers; member 2, for
        // instance, selects the height.
        int32_t& i = member.iDispId == 1 ? s.m_cWidth : member.iDispId == 2 ? s.m_cHeight : s.m_cComponents;
        if (fGet)
            return CvxVariant::Long(i);
        // Conversion comes before the assignment, so if it throws, neither the record nor the
        // holder has been changed.
        i = ConvertedVariant(aArgs[0], evxVtI4).AsLong();
        Write(std::move(v));
        return CvxVariant();
    }
    case 4:
    {
        if (fGet)
            return ResultObject(CvxImageMFInt32::Create(this));
        // The source may be a view of this same image, whose elements read through it; its words
        // are therefore collected before SetWords resizes the array.
        const std::vector<int32_t> aWords = WordsOf(aArgs[0]);
        SvxVRMLSFImage v = Read();
        SetWords(PixelsOf(v), aWords);
        Write(std::move(v));
        return CvxVariant();
    }
    case 5:
    {
        const CvxString str = ToString();
        return CvxVariant::String(std::u16string_view(str.String(), size_t(str.Length())));
    }
    default:
        throw XvxMemberNotFound();
    }
}

// ---- one pixel word ---------------------------------------------------------------------------------------

SvxVRMLSFInt32 CvxImageElementVRMLValue::Get()
{
    // Reading never calls Write, even when Word has to lengthen the array, so a read does not set
    // the image again.
    SvxVRMLSFImage v = m_pImage->Read();
    return Word(PixelsOf(v), m_iIndex);
}

void CvxImageElementVRMLValue::Set(SvxVRMLSFInt32 value)
{
    SvxVRMLSFImage v = m_pImage->Read();
    Word(PixelsOf(v), m_iIndex) = value;
    m_pImage->Write(std::move(v));
}

// ---- the pixel view ---------------------------------------------------------------------------------------

CvxImageMFInt32* CvxImageMFInt32::Create(CvxSFImage* pImage)
{
    // The local pointer owns the view while it is filled, so an exception from the loop releases
    // it.
    CvxComPtr<CvxImageMFInt32> p(new CvxImageMFInt32(pImage));
    SvxVRMLSFImage v = pImage->Read();
    const int32_t cWords = CheckedMFLength(PixelsOf(v).Count());
    p->m_apElements.reserve(size_t(cWords));
    for (int32_t i = 0; i < cWords; ++i)
        p->Append(p->NewPixelElement(i));
    // The caller's reference, taken before the local pointer drops its own on return; without it
    // the view would be destroyed here.
    p->AddRef();
    return p.Get();
}

CvxSFTypeBase<SvxVRMLSFInt32>* CvxImageMFInt32::NewPixelElement(int32_t i)
{
    return CvxSimpleSFType<SvxVRMLSFInt32>::Create(
        std::make_unique<CvxImageElementVRMLValue>(m_pImage.Get(), i));
}

void CvxImageMFInt32::SetLength(int32_t n)
{
    const int32_t cOld = Length();
    if (n > cOld)
    {
        // Going from 3 to 5 adds elements 3 and 4, then clears words 3 and 4 directly in the
        // array. The image is set once for the whole change, where storing zeros through the
        // elements would set it once per word.
        m_apElements.reserve(size_t(n));
        for (int32_t i = cOld; i < n; ++i)
            Append(NewPixelElement(i));
        SvxVRMLSFImage v = m_pImage->Read();
        CvxPixels& a = PixelsOf(v);
        a.SetCount(n);
        for (int32_t i = cOld; i < n; ++i)
            a.Data()[i].m_value = 0;
        m_pImage->Write(std::move(v));
    }
    else
    {
        // Elements from n on leave the view before the words behind them are cut off. An equal
        // length takes this branch too, so it drops nothing but still sets the image again.
        DropFrom(n, true);
        SvxVRMLSFImage v = m_pImage->Read();
        PixelsOf(v).SetCount(n);
        m_pImage->Write(std::move(v));
    }
}

void CvxImageMFInt32::AssignElement(int32_t i, const CvxVariant& value)
{
    // The value is converted first, so a failed conversion leaves the pixel alone. The element's
    // holder then passes the word to its source, which reads the image, replaces that one word and
    // writes the image back.
    const SvxVRMLSFInt32 word = ValueFromVariant<SvxVRMLSFInt32>(value);
    Element(i)->Holder().Set(word);
}

} // namespace Quillomere
