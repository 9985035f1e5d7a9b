// The script functions of the image, sound and text interfaces: what each takes off the stack and pushes,
// the colour arrays they fill and read, their errors, and the description methods that name them.
#include "Attributes/colourmaps.h"
#include "Attributes/tests/hxl_stack.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Core/script/imagehxl.h"
#include "Core/script/prochxl.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

using Test::ColorArray;
using Test::CvxScriptStack;
using Test::ElementRGBA;
using Test::FindHxlFunction;
using Test::NewColorArray;
using Test::RunTimeErrorOf;
using Test::SvxRunTimeError;

// ---- attributes that record what the functions hand them
// ---------------------------------------------------

// Answers fixed values and keeps the arguments of its last calls; its rectangle reads give colour k as
// (k / 8, 0, 0, 0.5).
class CvxRecordingImage
    : public TvxAttribute<CvxRecordingImage, CvxImageDataInterface, CvxWriteImageDataInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[2];

    // Linking in the constructor attaches the attribute to its entity at once.
    explicit CvxRecordingImage(CvxEntity* pEntity) : TvxAttribute(pEntity) { LinkToEntity(); }
    CvxRecordingImage(const CvxRecordingImage&) = default;

    // The fixed answers all differ, so a script function that called the wrong getter would show
    // up by its value.
    int32_t Width(CvxContextInterface*) override { return 11; }
    int32_t Height(CvxContextInterface*) override { return 12; }
    int32_t Depth(CvxContextInterface*) override { return 13; }
    float Duration(CvxContextInterface*) override { return 1.5f; }
    int32_t IsModulated(CvxContextInterface*) override { return 14; }
    // Returning the stamp plus one proves that the argument arrived: 41 gives 42.
    int32_t ImageDataChanged(int32_t iStamp, CvxContextInterface*) override { return iStamp + 1; }
    void GetRectColor(int32_t w, int32_t h, CvxTransparentColor* pBuffer, const CvxVector3D* pvecFrom,
                      const CvxVector3D* pvecTo, int32_t i1, int32_t i2, int32_t i3, double dTime,
                      CvxContextInterface*) override
    {
        Record(w, h, pvecFrom, pvecTo, i1, i2, i3, dTime);
        // Fills w x h colours, so the caller's buffer must be at least that large. Eighths are
        // exact in a float, and colour 1 has a red of exactly 0.125.
        for (int32_t k = 0; k < w * h; ++k)
            pBuffer[k] = CvxTransparentColor(static_cast<float>(k) / 8.0f, 0.0f, 0.0f, 0.5f);
    }
    // The byte forms of the rectangle calls record nothing; the script functions tested here pass
    // colours.
    int32_t GetRectRGBA(int32_t, int32_t, uint8_t*, const CvxVector3D*, const CvxVector3D*, int32_t, int32_t,
                        int32_t, double, CvxContextInterface*) override
    {
        return 0;
    }
    void SetColorTable(const CvxTransparentColor* pColors, int32_t cColors, CvxContextInterface*) override
    {
        // Kept apart from the count, so that an empty table can be told from a null one.
        m_fTableGiven = pColors != nullptr;
        m_cTable = cColors;
        // A negative count is treated as 0, since otherwise the range would end before it begins.
        m_aColors.assign(pColors, pColors + (cColors > 0 ? cColors : 0));
    }

    // All whole-number setters append to one list, each with its own hundred. SetHeight(4) leaves
    // 104, which shows the value, the setter and the order of calls.
    void SetWidth(int32_t n, CvxContextInterface*) override { m_aiSet.push_back(n); }
    void SetHeight(int32_t n, CvxContextInterface*) override { m_aiSet.push_back(100 + n); }
    void SetDepth(int32_t n, CvxContextInterface*) override { m_aiSet.push_back(200 + n); }
    void SetDuration(float f, CvxContextInterface*) override { m_fDuration = f; }
    void SetIsModulated(int32_t n, CvxContextInterface*) override { m_aiSet.push_back(300 + n); }
    void SetRectColor(int32_t w, int32_t h, const CvxTransparentColor* pBuffer, const CvxVector3D* pvecFrom,
                      const CvxVector3D* pvecTo, int32_t i1, int32_t i2, int32_t i3, double dTime,
                      CvxContextInterface*) override
    {
        Record(w, h, pvecFrom, pvecTo, i1, i2, i3, dTime);
        // Copies the colours, because the buffer belongs to the caller and may be gone when the
        // test looks.
        m_aColors.assign(pBuffer, pBuffer + w * h);
    }
    void SetRectRGBA(int32_t, int32_t, const uint8_t*, const CvxVector3D*, const CvxVector3D*, int32_t,
                     int32_t, int32_t, double, CvxContextInterface*) override
    {
    }
    void SetRectIndex(int32_t, int32_t, const uint8_t*, const CvxVector3D*, const CvxVector3D*, int32_t,
                      int32_t, int32_t, double, CvxContextInterface*) override
    {
    }
    void SetPalette(int32_t iFirst, int32_t iLast, const CvxTransparentColor* pColors,
                    CvxContextInterface*) override
    {
        // Replaces the setters' record with the two bounds. Both ends belong to the range, so 0 to
        // 2 means three colours.
        m_aiSet = {iFirst, iLast};
        m_aColors.assign(pColors, pColors + (iLast - iFirst + 1));
    }

    // The arguments of the last rectangle call.
    int32_t m_w = 0, m_h = 0, m_i1 = 0, m_i2 = 0, m_i3 = 0;
    // Empty means that the corner was null, which a zero vector could not express.
    std::optional<CvxVector3D> m_vecFrom, m_vecTo;
    double m_dTime = 0.0;
    std::vector<CvxTransparentColor> m_aColors;
    bool m_fTableGiven = false;
    // Starts at -1 because 0 is a count that a call can really give.
    int32_t m_cTable = -1;
    std::vector<int32_t> m_aiSet;
    float m_fDuration = 0.0f;

private:
    void Record(int32_t w, int32_t h, const CvxVector3D* pvecFrom, const CvxVector3D* pvecTo, int32_t i1,
                int32_t i2, int32_t i3, double dTime)
    {
        m_w = w;
        m_h = h;
        // The corners are copied by value, since the pointers need only be valid during the call.
        m_vecFrom = pvecFrom != nullptr ? std::optional<CvxVector3D>(*pvecFrom) : std::nullopt;
        m_vecTo = pvecTo != nullptr ? std::optional<CvxVector3D>(*pvecTo) : std::nullopt;
        m_i1 = i1;
        m_i2 = i2;
        m_i3 = i3;
        m_dTime = dTime;
    }
};

const SvxAttributeTable CvxRecordingImage::kTable{
    "Attributes/ImageHxlTest/Image", "RecordingImage", "RecImage", {}};
// One path for each interface in the base list: reading first, then writing.
const SvxImplementorEntry CvxRecordingImage::kImplementors[2] = {{"AttrInterfaces/ImageHxlTest/Image"},
                                                                 {"AttrInterfaces/ImageHxlTest/WriteImage"}};

// A sound whose duration is 2.25 seconds.
class CvxRecordingSound : public TvxAttribute<CvxRecordingSound, CvxSoundDataInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];

    explicit CvxRecordingSound(CvxEntity* pEntity) : TvxAttribute(pEntity) { LinkToEntity(); }
    CvxRecordingSound(const CvxRecordingSound&) = default;

    // These members complete the sound interface with neutral answers; the tests use only
    // Duration.
    int32_t Loop(CvxContextInterface*) override { return 0; }
    void SetLoop(int32_t, CvxContextInterface*) override {}
    float Pitch(CvxContextInterface*) override { return 1.0f; }
    void SetPitch(float, CvxContextInterface*) override {}
    double StartTime(CvxContextInterface*) override { return 0.0; }
    void SetStartTime(double, CvxContextInterface*) override {}
    double StopTime(CvxContextInterface*) override { return 0.0; }
    void SetStopTime(double, CvxContextInterface*) override {}
    int32_t DurationChanged(CvxContextInterface*) override { return 0; }
    void SetDurationChanged(int32_t, CvxContextInterface*) override {}
    int32_t Started(CvxContextInterface*) override { return 0; }
    void SetStarted(int32_t, CvxContextInterface*) override {}
    // The attribute's own IsActive stays visible beside the sound's.
    using CvxAttribute::IsActive;
    int32_t IsActive(CvxContextInterface*) override { return 0; }
    void SetIsActive(int32_t, CvxContextInterface*) override {}
    float Duration(CvxContextInterface*) override { return 2.25f; }
    void Reserved(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, CvxContextInterface*) override {}
    int32_t SampleCount(CvxContextInterface*) override { return 0; }
    int32_t GetSamples(uint32_t*, int32_t, int32_t, CvxContextInterface*) override { return 0; }
};

const SvxAttributeTable CvxRecordingSound::kTable{
    "Attributes/ImageHxlTest/Sound", "RecordingSound", "RecSound", {}};
const SvxImplementorEntry CvxRecordingSound::kImplementors[1] = {{"AttrInterfaces/ImageHxlTest/Sound"}};

// A text attribute.
class CvxRecordingText : public TvxAttribute<CvxRecordingText, CvxTextInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];

    explicit CvxRecordingText(CvxEntity* pEntity) : TvxAttribute(pEntity) { LinkToEntity(); }
    CvxRecordingText(const CvxRecordingText&) = default;

    // Returns a reference to the member itself, so a later change to m_strText shows through it. A
    // script value must therefore hold its own copy.
    const CvxConstantString& Text(CvxContextInterface*) override { return m_strText; }

    CvxString m_strText;
};

const SvxAttributeTable CvxRecordingText::kTable{
    "Attributes/ImageHxlTest/Text", "RecordingText", "RecText", {}};
const SvxImplementorEntry CvxRecordingText::kImplementors[1] = {{"AttrInterfaces/ImageHxlTest/Text"}};

// Holds the registrations that all tests in this program share. GoogleTest runs SetUp before the
// first test and TearDown after the last, and it owns the environment object once it has been
// added.
class CvxImageHxlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The core's resources come first, because the descriptions are registered on top of them.
        CvxCore::RegisterResources();
        CvxAttrColorMap::RegisterDescription();
        CvxAttrColorMap256i::RegisterDescription();
        CvxAttrColorMapPackedRGBA8::RegisterDescription();
        CvxRecordingImage::RegisterDescription();
        CvxRecordingSound::RegisterDescription();
        CvxRecordingText::RegisterDescription();
    }
    void TearDown() override
    {
        // The descriptions are removed before the core frees its resources, the reverse of the
        // order in SetUp.
        CvxAttrColorMap::RemoveDescription();
        CvxAttrColorMap256i::RemoveDescription();
        CvxAttrColorMapPackedRGBA8::RemoveDescription();
        CvxRecordingImage::RemoveDescription();
        CvxRecordingSound::RemoveDescription();
        CvxRecordingText::RemoveDescription();
        CvxCore::FreeResources();
    }
};

::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxImageHxlEnvironment);

PvxNativeFunction Image(const char* pszName)
{
    // The tables hold full names such as ImageDataInterface@Width; the helper adds the interface
    // part so that tests can use the short name.
    return FindHxlFunction(ImageDataInterfaceHxlFunctions(), std::string("ImageDataInterface@") + pszName);
}

PvxNativeFunction WriteImage(const char* pszName)
{
    return FindHxlFunction(WriteImageDataInterfaceHxlFunctions(),
                           std::string("WriteImageDataInterface@") + pszName);
}

class ImageHxlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter lives as long as the program, so each test gets a world with a name of its
        // own: ImageHxl1, ImageHxl2 and so on.
        static int32_t s_iWorld = 0;
        m_pWorld = new CvxWorld(CvxString(("ImageHxl" + std::to_string(++s_iWorld)).c_str()));
        m_pEntity = new CvxEntity(m_pWorld->pentCreateSceneRoot());
        m_pStack = std::make_unique<CvxScriptStack>(m_pWorld);
    }
    void TearDown() override
    {
        // The stack was built on the world and has to go first. Entities and attributes are not
        // deleted one by one; the test deletes only the world.
        m_pStack.reset();
        delete m_pWorld;
    }

    template <class C>
    C* New()
    {
        // The cast is not checked at run time. It relies on Create making an object of exactly the
        // class it is called on.
        return static_cast<C*>(C::Create(m_pEntity));
    }
    // A 2 x 2 packed map whose pixel p is (p, 0, 0, 255).
    CvxAttrColorMapPackedRGBA8* NewPicture()
    {
        auto* pMap = New<CvxAttrColorMapPackedRGBA8>();
        // The size has to be set before the pixels are written, so that the picture has room for
        // all four.
        pMap->SetWidth(2, nullptr);
        pMap->SetHeight(2, nullptr);
        // Four bytes per pixel in the order red, green, blue, alpha. Pixel 2 is therefore 2, 0, 0,
        // 255, or 0x020000FF when packed.
        const uint8_t ab[16] = {0, 0, 0, 255, 1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255};
        pMap->SetRectRGBA(2, 2, ab, nullptr, nullptr, 0, 0, 0, 0.0, nullptr);
        return pMap;
    }
    CvxScriptStack& Stack() { return *m_pStack; }

    // Lays out a rectangle call (GetRectColor with a double time, SetRectColor with a float one).
    void Rectangle(const CvxAttribute* pAttribute, int32_t w, int32_t h, uint32_t uArray,
                   const CvxObjectHandleBase& hFrom, const CvxObjectHandleBase& hTo, bool fDoubleTime)
    {
        // The order of these calls is the order of the script function's arguments. A changed
        // signature has to be followed here, or the values land in the wrong parameters.
        Stack()
            .Attribute(pAttribute->AttributeID())
            .Int(w)
            .Int(h)
            .Reference(uArray)
            .Handle(hFrom)
            .Handle(hTo);
        // Three different numbers, so that a test can see whether the function swaps or drops one
        // of them.
        Stack().Int(1).Int(0).Int(9);
        // A double takes 8 bytes and a float 4, so the wrong form would shift the offsets of the
        // other arguments. The value 2.5 is exact in both, which allows comparing with ==.
        if (fDoubleTime)
            Stack().Double(2.5);
        else
            Stack().Float(2.5f);
    }

    CvxWorld* m_pWorld = nullptr;
    CvxEntity* m_pEntity = nullptr;
    std::unique_ptr<CvxScriptStack> m_pStack;
};

// ---- every function
// ---------------------------------------------------------------------------------------------

TEST_F(ImageHxlTest, EveryFunctionTakesExactlyTheArgumentsOfItsSignature)
{
    struct
    {
        std::span<const SvxHxlFunction> table;
        const char* pszFile;
    } const tables[] = {
        {ImageDataInterfaceHxlFunctions(), "ifblob"},
        {WriteImageDataInterfaceHxlFunctions(), "ifblob"},
        {SoundDataInterfaceHxlFunctions(), "ifblob"},
        {TextInterfaceHxlFunctions(), "iftext"},
    };
    // On an entity, which implements none of these interfaces: code 11 after the stack was adjusted.
    for (const auto& t : tables)
        for (const SvxHxlFunction& f : t.table)
        {
            // The expected size comes from the published signature, so the test finds a function
            // that takes more or fewer bytes than it declares.
            const int32_t cBytes = CvxSignature::ArgumentBytes(CvxString(f.pszSignature));
            ASSERT_GE(cBytes, 8) << f.pszName;
            // The entity's ID fills the first 8 bytes and zeros fill the rest.
            Stack().Attribute(m_pEntity->AttributeID()).Zeros(static_cast<uint32_t>(cBytes - 8));
            // The adjustment of -4 is not 0, so its effect can be seen below: the top ends 4 bytes
            // under the start of the arguments. That holds only if the arguments were taken and
            // the adjustment was made before the error was thrown.
            const SvxRunTimeError error = RunTimeErrorOf([&] { Stack().Call(f.pfnHandler, -4); });
            EXPECT_EQ(error.iCode, evxExecNoAttribute) << f.pszName;
            EXPECT_EQ(error.strFile, t.pszFile) << f.pszName;
            EXPECT_EQ(Stack().Top(), CvxScriptStack::kArguments - 4) << f.pszName;
        }
}

TEST_F(ImageHxlTest, DescriptionMethodsNameFunctionsOfTheirInterface)
{
    // Two descriptions, Text and Source, are checked against the same table of text functions.
    struct
    {
        const char* pszPath;
        std::span<const SvxHxlFunction> table;
    } const cases[] = {
        {"Interfaces/ImageData", ImageDataInterfaceHxlFunctions()},
        {"Interfaces/WriteImageData", WriteImageDataInterfaceHxlFunctions()},
        {"Interfaces/SoundData", SoundDataInterfaceHxlFunctions()},
        {"Interfaces/Text", TextInterfaceHxlFunctions()},
        {"Interfaces/Source", TextInterfaceHxlFunctions()},
    };
    for (const auto& row : cases)
    {
        // The cast gives null both for a path that is not registered and for one that names
        // something other than a description.
        auto* pDescription = dynamic_cast<CvxDescription*>(CvxCore::Registry().Find(CvxString(row.pszPath)));
        ASSERT_NE(pDescription, nullptr) << row.pszPath;
        int32_t cMethods = 0;
        for (CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties(); it.This() != nullptr;
             it.Next())
        {
            // Every property of these descriptions must be a method; a plain value among them
            // fails the test.
            const auto* pMethod = dynamic_cast<const CvxAttributeMethod*>(it.This());
            ASSERT_NE(pMethod, nullptr);
            ++cMethods;
            // A name that the description publishes but the table lacks would be a method that
            // scripts can see but not run.
            EXPECT_NE(FindHxlFunction(row.table, pMethod->strHXLName().Latin1()), nullptr)
                << row.pszPath << ": " << pMethod->strHXLName().Latin1();
        }
        // Without this check a description with no methods would pass, as the loop would never
        // run.
        EXPECT_GT(cMethods, 0) << row.pszPath;
    }
}

TEST_F(ImageHxlTest, AnIDThatNamesNoAttributeIsCodeEleven)
{
    // The first ID names a real world but an attribute it does not have, and the second names no
    // world at all. Both must end in the same error.
    Stack().Attribute(CvxAttributeID(m_pWorld->ID(), 99999));
    EXPECT_EQ(RunTimeErrorOf([&] { Stack().Call(Image("Width")); }).iCode, evxExecNoAttribute);
    Stack().Attribute(CvxAttributeID(0, 0));
    EXPECT_EQ(RunTimeErrorOf([&] { Stack().Call(Image("Width")); }).iCode, evxExecNoAttribute);
}

// ---- values in, values out
// ------------------------------------------------------------------------------------

TEST_F(ImageHxlTest, GettersPushTheValueWhereTheArgumentsBegan)
{
    CvxRecordingImage* pImage = New<CvxRecordingImage>();
    struct
    {
        const char* pszName;
        int32_t iStamp; // -1: no stamp argument
        int32_t iExpected;
    } const cases[] = {
        {"Width", -1, 11},       {"Height", -1, 12},           {"Depth", -1, 13},
        {"IsModulated", -1, 14}, {"ImageDataChanged", 41, 42},
    };
    for (const auto& row : cases)
    {
        Stack().Attribute(pImage->AttributeID());
        if (row.iStamp >= 0)
            Stack().Int(row.iStamp);
        // The call is made with an adjustment of 4, so the result does not simply land where the
        // arguments began.
        Stack().Call(Image(row.pszName), 4);
        // One 4 is the adjustment and the other is the pushed value. The attribute ID, and the
        // stamp where there is one, must be gone.
        EXPECT_EQ(Stack().Top(), CvxScriptStack::kArguments + 4 + 4) << row.pszName;
        EXPECT_EQ(Stack().State().PopInt(), row.iExpected) << row.pszName;
    }
    Stack().Attribute(pImage->AttributeID());
    Stack().Call(Image("Duration"));
    EXPECT_EQ(Stack().State().PopFloat(), 1.5f);

    CvxRecordingSound* pSound = New<CvxRecordingSound>();
    Stack().Attribute(pSound->AttributeID());
    Stack().Call(FindHxlFunction(SoundDataInterfaceHxlFunctions(), "SoundDataInterface@Duration"));
    EXPECT_EQ(Stack().State().PopFloat(), 2.25f);
}

TEST_F(ImageHxlTest, SettersHandTheirValueOnAndPushNothing)
{
    CvxRecordingImage* pImage = New<CvxRecordingImage>();
    for (auto [pszName, iValue] :
         {std::pair{"SetWidth", 3}, {"SetHeight", 4}, {"SetDepth", 5}, {"SetIsModulated", 6}})
    {
        Stack().Attribute(pImage->AttributeID()).Int(iValue);
        Stack().Call(WriteImage(pszName));
        EXPECT_EQ(Stack().Top(), CvxScriptStack::kArguments) << pszName;
    }
    // The recorder adds 100 for each further setter, so 3, 104, 205 and 306 prove that every value
    // reached its own method, in this order.
    EXPECT_EQ(pImage->m_aiSet, (std::vector<int32_t>{3, 104, 205, 306}));
    Stack().Attribute(pImage->AttributeID()).Float(0.75f);
    Stack().Call(WriteImage("SetDuration"));
    EXPECT_EQ(pImage->m_fDuration, 0.75f);

    // On a colour map the size setters resize the picture.
    CvxAttrColorMapPackedRGBA8* pMap = New<CvxAttrColorMapPackedRGBA8>();
    Stack().Attribute(pMap->AttributeID()).Int(3);
    Stack().Call(WriteImage("SetWidth"));
    Stack().Attribute(pMap->AttributeID()).Int(2);
    Stack().Call(WriteImage("SetHeight"));
    // Width 3 times height 2 gives 6 pixels, so both calls reached the map's own size handling.
    EXPECT_EQ(pMap->Store().cPixels(), 6);
}

// ---- rectangles
// -------------------------------------------------------------------------------------------------

TEST_F(ImageHxlTest, GetRectColorReplacesTheFirstElementsWithNewColourValues)
{
    CvxAttrColorMapPackedRGBA8* pMap = NewPicture();
    // Five elements for a rectangle of four pixels: the fifth must not be touched.
    CvxObjectHandleBase hArray =
        NewColorArray(std::vector<CvxTransparentColor>(5, CvxTransparentColor(1, 1, 1, 1)));
    // These extra handles keep the old colours alive after the array drops them, so that their
    // counts and identity can still be checked. The count of 2 is the array's reference plus this
    // one.
    const CvxObjectHandleBase hOldFirst(ColorArray(hArray)->Data()[0]);
    const CvxObjectHandleBase hOldLast(ColorArray(hArray)->Data()[4]);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hOldFirst.Get()), 2);
    // The function takes a reference to the place where the array's handle is stored, not the
    // handle itself.
    const uint32_t uArray = Stack().Slot(hArray);
    Rectangle(pMap, 2, 2, uArray, CvxObjectHandleBase(), CvxObjectHandleBase(), true);
    Stack().Call(Image("GetRectColor"));
    EXPECT_EQ(Stack().Top(), CvxScriptStack::kArguments) << "nothing is pushed";
    // Pixel k has red k, so its packed form is k in the top byte and 0xFF for alpha: pixel 3 is
    // 0x030000FF.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(ElementRGBA(hArray, k),
                  CvxTransparentColor(CvxColor(static_cast<uint32_t>(k) << 24)).GetPackedRGBA8())
            << k;
    // The elements are replaced by new objects and not changed in place, so anyone still holding
    // an old colour keeps its old value.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hOldFirst.Get()), 1) << "the array let go of the old value";
    EXPECT_EQ(ColorArray(hArray)->Data()[4].Get(), hOldLast.Get()) << "elements past w x h stay";
}

TEST_F(ImageHxlTest, RectanglesLargerThanTheArrayOrOfNegativeSizeAreCodeEight)
{
    CvxAttrColorMapPackedRGBA8* pMap = NewPicture();
    struct
    {
        const char* pszWhat;
        // The limit must be checked on a wide product. 65536 x 65536 is 2^32, which is 0 in 32
        // bits, and 65537 x 65535 is 2^32 - 1, which is -1 as an int32_t. Both would seem to fit
        // into four elements.
        int32_t w, h, cElements;
        // -1 means that the call must succeed, as RunTimeErrorOf gives -1 when no run-time error
        // was thrown.
        int32_t iCode;
    } const cases[] = {
        {"three colours for 2 x 2", 2, 2, 3, evxExecArrayBounds},
        {"four colours for 2 x 2", 2, 2, 4, -1},
        {"a negative width", -1, 2, 4, evxExecArrayBounds},
        {"a negative height", 2, -1, 4, evxExecArrayBounds},
        {"a product past 32 bits", 65536, 65536, 4, evxExecArrayBounds},
        {"a product that wraps to a small number", 65537, 65535, 4, evxExecArrayBounds},
        {"nothing at all", 0, 7, 0, -1},
    };
    for (bool fGet : {true, false})
        for (const auto& row : cases)
        {
            // A new white array for every row, because the successful reads fill theirs with the
            // picture's colours.
            CvxObjectHandleBase hArray = NewColorArray(std::vector<CvxTransparentColor>(
                static_cast<size_t>(row.cElements), CvxTransparentColor(1, 1, 1, 1)));
            const uint32_t uArray = Stack().Slot(hArray);
            Rectangle(pMap, row.w, row.h, uArray, CvxObjectHandleBase(), CvxObjectHandleBase(), fGet);
            EXPECT_EQ(RunTimeErrorOf(
                          [&] { Stack().Call(fGet ? Image("GetRectColor") : WriteImage("SetRectColor")); })
                          .iCode,
                      row.iCode)
                << row.pszWhat << (fGet ? " (get)" : " (set)");
            if (row.iCode >= 0)
            {
                // The array must still be white throughout, which means that the size is checked
                // before the first element is written.
                for (int32_t k = 0; k < row.cElements; ++k)
                    EXPECT_EQ(ElementRGBA(hArray, k), 0xFFFFFFFFu) << row.pszWhat << ": element " << k;
            }
        }
    EXPECT_EQ(pMap->PackedPixel(0), 0xFFFFFFFFu) << "the one set that succeeded wrote white";
}

TEST_F(ImageHxlTest, RectanglesPassTheCornersIntsAndTimeThrough)
{
    CvxRecordingImage* pImage = New<CvxRecordingImage>();
    CvxObjectHandleBase hFrom(static_cast<CvxObject*>(new CvxObjectVector(0.25f, 0.5f, 0.0f)));
    // A handle that names a colour is no vector: the corner is null.
    CvxObjectHandleBase hTo(static_cast<CvxObject*>(new CvxObjectColor(CvxTransparentColor(1, 0, 0, 1))));
    // Two elements, exactly enough for the 2 x 1 rectangle.
    CvxObjectHandleBase hArray = NewColorArray({{0, 0, 0, 1}, {0, 0, 1, 0.25f}});
    const uint32_t uArray = Stack().Slot(hArray);

    Rectangle(pImage, 2, 1, uArray, hFrom, hTo, true);
    Stack().Call(Image("GetRectColor"));
    ASSERT_TRUE(pImage->m_vecFrom.has_value());
    EXPECT_EQ(pImage->m_vecFrom->x(), 0.25f);
    EXPECT_EQ(pImage->m_vecFrom->y(), 0.5f);
    // An object of the wrong type is no error for a corner; it counts as a corner that was not
    // given.
    EXPECT_FALSE(pImage->m_vecTo.has_value());
    // The three ints are the 1, 0 and 9 that Rectangle pushes, in the same order.
    EXPECT_EQ(pImage->m_i1, 1);
    EXPECT_EQ(pImage->m_i2, 0);
    EXPECT_EQ(pImage->m_i3, 9);
    EXPECT_EQ(pImage->m_dTime, 2.5);
    // The recorder gives colour k a red of k / 8, so element 1 has 0.125 and an alpha of 0.5. The
    // alpha must survive the way into the script's colour value.
    EXPECT_EQ(ElementRGBA(hArray, 1), CvxTransparentColor(0.125f, 0, 0, 0.5f).GetPackedRGBA8())
        << "the colour with its alpha";
    for (const CvxObjectHandleBase* ph : {&hFrom, &hTo})
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(ph->Get()), 1)
            << "the function released what it was passed";

    hArray = NewColorArray({{1, 0, 0, 0.5f}, {0, 1, 0, 1}});
    // The new array needs a slot of its own; uArray was made for the array that hArray held
    // before.
    const uint32_t uColours = Stack().Slot(hArray);
    // The corners are the other way round this time, with the first null and the second a vector,
    // so a function that mixed them up would fail one of the two halves.
    Rectangle(pImage, 2, 1, uColours, CvxObjectHandleBase(), hFrom, false);
    Stack().Call(WriteImage("SetRectColor"));
    EXPECT_FALSE(pImage->m_vecFrom.has_value());
    ASSERT_TRUE(pImage->m_vecTo.has_value());
    EXPECT_EQ(pImage->m_dTime, 2.5) << "the float time widened";
    ASSERT_EQ(pImage->m_aColors.size(), 2u);
    // Red is in the top byte and alpha in the lowest. An alpha of 0.5 x 255 is 127.5, which is cut
    // to 127, or 0x7F.
    EXPECT_EQ(pImage->m_aColors[0].GetPackedRGBA8(), 0xFF00007Fu);
    EXPECT_EQ(pImage->m_aColors[1].GetPackedRGBA8(), 0x00FF00FFu);
}

TEST_F(ImageHxlTest, SetRectColorWritesTheArraysColoursIntoThePicture)
{
    CvxAttrColorMapPackedRGBA8* pMap = NewPicture();
    // The last colour is white with an alpha of 0. It must be stored as 0xFFFFFF00, so the colour
    // is kept even where it is fully transparent.
    CvxObjectHandleBase hArray = NewColorArray({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}});
    const uint32_t uArray = Stack().Slot(hArray);
    Rectangle(pMap, 2, 2, uArray, CvxObjectHandleBase(), CvxObjectHandleBase(), false);
    Stack().Call(WriteImage("SetRectColor"));
    EXPECT_EQ(pMap->PackedPixel(0), 0xFF0000FFu);
    EXPECT_EQ(pMap->PackedPixel(1), 0x00FF00FFu);
    EXPECT_EQ(pMap->PackedPixel(2), 0x0000FFFFu);
    EXPECT_EQ(pMap->PackedPixel(3), 0xFFFFFF00u);
}

TEST_F(ImageHxlTest, ArraysThatAreMissingOrHoldNoColoursAreCodeEleven)
{
    CvxAttrColorMapPackedRGBA8* pMap = NewPicture();
    CvxObjectHandleBase hString(static_cast<CvxObject*>(new CvxObjectString("not an array")));
    CvxObjectHandleBase hHoles = NewColorArray({{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}});
    // The array keeps its four elements, so the size check passes and the error comes from the
    // empty third element alone.
    ColorArray(hHoles)->Data()[2].Reset(static_cast<int32_t>(0));
    struct
    {
        const char* pszWhat;
        CvxObjectHandleBase h;
        bool fGet;
    } const cases[] = {
        {"no array (get)", CvxObjectHandleBase(), true},
        {"no array (set)", CvxObjectHandleBase(), false},
        {"a string (get)", hString, true},
        {"an element without a colour (set)", hHoles, false},
    };
    for (const auto& row : cases)
    {
        // Slot also accepts the empty handle, which gives a valid reference to a place that holds
        // no array.
        const uint32_t uArray = Stack().Slot(row.h);
        Rectangle(pMap, 2, 2, uArray, CvxObjectHandleBase(), CvxObjectHandleBase(), row.fGet);
        EXPECT_EQ(RunTimeErrorOf(
                      [&] { Stack().Call(row.fGet ? Image("GetRectColor") : WriteImage("SetRectColor")); })
                      .iCode,
                  evxExecNoAttribute)
            << row.pszWhat;
    }
    // Pixel 0 still has its first value, 0 for the colour and 255 for alpha. The array with the
    // hole has red at elements 0 and 1, so all elements must be read before the first pixel is
    // written.
    EXPECT_EQ(pMap->PackedPixel(0), 0x000000FFu) << "a refused write leaves the picture";
}

// ---- palette and colour table
// ----------------------------------------------------------------------------------

TEST_F(ImageHxlTest, SetPaletteWritesFirstToLastFromAsManyColours)
{
    struct
    {
        const char* pszWhat;
        // The range includes both ends and needs iLast - iFirst + 1 colours. From INT32_MIN to
        // INT32_MAX that is 2^32, which would wrap to 0 in 32 bits and seem to need none.
        int32_t iFirst, iLast, cColours;
        int32_t iCode;
        // The palette's expected length after the call. It grows only as far as the last entry
        // written: entry 4 alone makes it 5 long, and a refused call leaves it at 0.
        int32_t cPalette;
    } const cases[] = {
        {"three entries from three colours", 0, 2, 3, -1, 3},
        {"one entry from one colour", 4, 4, 1, -1, 5},
        {"three entries from two colours", 0, 2, 2, evxExecArrayBounds, 0},
        {"first = last from no colour", 4, 4, 0, evxExecArrayBounds, 0},
        {"last below first", 3, 1, 5, evxExecArrayBounds, 0},
        {"a range wider than 32 bits", INT32_MIN, INT32_MAX, 4, evxExecArrayBounds, 0},
    };
    for (const auto& row : cases)
    {
        // A new map for every row, so that the palette starts empty and its length is the work of
        // this call alone.
        CvxAttrColorMap256i* pMap = New<CvxAttrColorMap256i>();
        std::vector<CvxTransparentColor> aColours;
        // The reds run 1/8, 2/8, 3/8 and so on, so no two colours are alike and none is black.
        for (int32_t k = 0; k < row.cColours; ++k)
            aColours.emplace_back(static_cast<float>(k + 1) / 8.0f, 0.0f, 0.0f, 1.0f);
        CvxObjectHandleBase hArray = NewColorArray(aColours);
        Stack().Attribute(pMap->AttributeID()).Int(row.iFirst).Int(row.iLast).Reference(Stack().Slot(hArray));
        EXPECT_EQ(RunTimeErrorOf([&] { Stack().Call(WriteImage("SetPalette")); }).iCode, row.iCode)
            << row.pszWhat;
        EXPECT_EQ(pMap->Palette().Count(), row.cPalette) << row.pszWhat;
        if (row.iCode < 0)
        {
            // Colours are counted from the start of the array, not from iFirst: with the range 4
            // to 4, entry 4 gets the array's only colour. The rows that succeed have at least one
            // colour, so back() is valid.
            EXPECT_EQ(pMap->PaletteColor(row.iLast).GetPackedRGBA8(), aColours.back().GetPackedRGBA8())
                << row.pszWhat;
        }
    }
}

TEST_F(ImageHxlTest, SetColorTableHandsOverEveryColourWithItsCount)
{
    // One recorder serves both rounds and its flag is not cleared in between. The empty table
    // therefore has to come first, or its check would see the flag set by the other.
    CvxRecordingImage* pImage = New<CvxRecordingImage>();
    for (const std::vector<CvxTransparentColor>& aColours :
         {std::vector<CvxTransparentColor>{},
          std::vector<CvxTransparentColor>{{1, 0, 0, 1}, {0, 0, 1, 0.5f}}})
    {
        CvxObjectHandleBase hArray = NewColorArray(aColours);
        Stack().Attribute(pImage->AttributeID()).Reference(Stack().Slot(hArray));
        // SetColorTable belongs to the functions of the reading interface, so it is looked up with
        // Image and not WriteImage.
        Stack().Call(Image("SetColorTable"));
        EXPECT_TRUE(pImage->m_fTableGiven) << "even an empty table is a table";
        // For the empty table this is 0 and not the -1 the recorder starts with, so the call did
        // arrive.
        EXPECT_EQ(pImage->m_cTable, static_cast<int32_t>(aColours.size()));
        ASSERT_EQ(pImage->m_aColors.size(), aColours.size());
        for (size_t k = 0; k < aColours.size(); ++k)
            EXPECT_EQ(pImage->m_aColors[k].GetPackedRGBA8(), aColours[k].GetPackedRGBA8());
    }
}

// ---- text
// ------------------------------------------------------------------------------------------------------

TEST_F(ImageHxlTest, TextPushesANewStringValueHoldingACopy)
{
    CvxRecordingText* pText = New<CvxRecordingText>();
    pText->m_strText = CvxString("print(1)");
    Stack().Attribute(pText->AttributeID());
    Stack().Call(FindHxlFunction(TextInterfaceHxlFunctions(), "TextInterface@Text"));
    // The ID's 8 bytes are gone and one 4-byte handle is in their place.
    EXPECT_EQ(Stack().Top(), CvxScriptStack::kArguments + 4);
    const CvxObjectHandleBase hText = Stack().State().PopObjectHandle();
    // The popped handle is the only owner of the string, so the function left no reference behind.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hText.Get()), 1);
    // The attribute's text is changed after the call. A value that only referred to the
    // attribute's string would now read "changed".
    pText->m_strText = CvxString("changed");
    const auto* pValue = dynamic_cast<const CvxObjectString*>(hText.GetPointer());
    ASSERT_NE(pValue, nullptr);
    EXPECT_EQ(pValue->Latin1(), "print(1)");
}

} // namespace
} // namespace Quillomere
