// Scene files written and read through all three forms: the empty world byte for byte, a world with every
// property type, shared children and derivations that reads back as it was written, the release form's
// omissions, compressed files, and the structure the reader accepts.
#include "SceneStore/tests/scene_fixture.h"

#include "Core/model/propvalue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace Quillomere::Test
{
namespace
{

using namespace SceneTest;

// Compared byte for byte with what the writer produces, so the space before each line break
// belongs to the expected output.
const char kDemoText[] = "World: \n{ \n\tName: \"Demo\" \n\tTree: \n\t{ \n\t} \n} \n";
// The length is needed because the bytes contain zeros. This is the same world as the text above:
// the 05 before the name counts the four letters of Demo and the zero that ends them.
const std::string kDemoBinary("\x4B\x00\x46\x05\x44\x65\x6D\x6F\x00\x57\x00\x7E\x00\x7E\x00", 15);

TEST(SceneFiles, TheEmptyWorldIsSevenLinesOfText)
{
    CvxWorldPtr pWorld = NewWorld(u"Demo");
    EXPECT_EQ(Save(*pWorld, EvxForm::Text), kDemoText);
}

TEST(SceneFiles, TheEmptyWorldIsFifteenBytesInBothBinaryForms)
{
    CvxWorldPtr pWorld = NewWorld(u"Demo");
    // Both sides are turned into hex so that a mismatch prints legibly. The release form gives the
    // same bytes here because this world holds nothing that release files omit.
    EXPECT_EQ(Hex(Save(*pWorld, EvxForm::Binary)), Hex(kDemoBinary));
    EXPECT_EQ(Hex(Save(*pWorld, EvxForm::Release)), Hex(kDemoBinary));
}

TEST(SceneFiles, TheEmptyWorldReadsFromEitherFormAndWritesTheOther)
{
    CvxWorldPtr pFromText = Load(kDemoText, false);
    EXPECT_EQ(pFromText->strName().Latin1(), "Demo");
    EXPECT_EQ(pFromText->RootEntities().This(), nullptr);
    EXPECT_EQ(Hex(Save(*pFromText, EvxForm::Binary)), Hex(kDemoBinary));
    // The first world must be gone before the second is read, because the second one takes the
    // same name, Demo.
    pFromText.reset();
    CvxWorldPtr pFromBinary = Load(kDemoBinary, true);
    EXPECT_EQ(pFromBinary->strName().Latin1(), "Demo");
    EXPECT_EQ(Save(*pFromBinary, EvxForm::Text), kDemoText);
}

TEST(SceneFiles, TheSmallestFileIsAWorldWithAnEmptyList)
{
    // The file below has no Name, so the name given here has to survive the load.
    CvxWorldPtr pWorld = NewWorld(u"Untouched");
    // The colon after World is optional. The characters after the closing brace are not: a text
    // file that ends on the brace itself is reported as ending too early.
    Reader("World { } \n", false)->Load(*pWorld);
    EXPECT_EQ(pWorld->strName().Latin1(), "Untouched");
    EXPECT_EQ(pWorld->RootEntities().This(), nullptr);
    EXPECT_EQ(LoadFailure("World: { }\n", false).iCode, -1);
}

// --- a world with every kind of content -------------------------------------------------------------------

void Set(CvxAttribute* a, std::initializer_list<int32_t> path, const CvxPropertyValue& value)
{
    // The path leads from the attribute to the value. One ID names a property, a second number an
    // element of an array, and a third a member of that element. The index -1 stands for the
    // array's element count.
    a->SetImmediatePropertyValue(value, path);
}

// The type V decides what is asked for: an empty value of that type is passed in and filled
// through the pointer. V therefore has to match the type of the property at the path.
template <class V>
V Get(CvxAttribute* a, std::initializer_list<int32_t> path)
{
    V value;
    a->GetImmediatePropertyValue(&value, path);
    return value;
}

// Element k, counted row by row, is fBase + 0.1 * k, so the sixteen elements all differ. With a
// base of 1, row 0 column 1 is 1.1 and row 1 column 0 is 1.4, so swapped rows and columns would be
// noticed.
CvxMatrix General(float fBase)
{
    CvxMatrix m;
    for (int32_t i = 0; i < 16; ++i)
        m.SetElement(i / 4, i % 4, fBase + 0.1f * static_cast<float>(i));
    m.SetType(static_cast<EvxMatrixType>(1));
    return m;
}

// Creates a component through its registered description. The cast is to a reference, so a path
// that leads to another kind of entry throws std::bad_cast instead of giving a null pointer.
CvxAttributeComponent* NewPart(int32_t iCount, const char16_t* pszLabel)
{
    CvxAttributeComponent* pPart =
        dynamic_cast<CvxAttributeComponentDescription&>(Description(kPartPath)).Create();
    const int32_t count[] = {evxPartCount};
    const int32_t label[] = {evxPartLabel};
    pPart->SetPropertyValue(count, CvxPropertyValueInt(iCount));
    pPart->SetPropertyValue(label, CvxPropertyValueString(CvxString(pszLabel)));
    return pPart;
}

// Fills the attribute with a value of every property type; pTarget and pLink are the references it holds.
void Fill(CvxAttribute* a, CvxEntity* pTarget, CvxAttribute* pLink, CvxEntity* pForeign)
{
    Set(a, {evxInt}, CvxPropertyValueInt(-123456789));
    // Neither 0.1f nor the third below it is exact in binary, so a text form that wrote too few
    // digits would change their bits.
    Set(a, {evxFloat}, CvxPropertyValueFloat(0.1f));
    Set(a, {evxDouble}, CvxPropertyValueDouble(1.0 / 3.0));
    // The string gathers what a text form has to escape or leave alone: tab, quotes, backslash,
    // line break, the last Latin-1 character, one beyond it, and a plain 0xff that must not be
    // taken for an escape.
    Set(a, {evxText}, CvxPropertyValueString(CvxString(u"tab\there \"q\" \\ \u00ff\u263a\nnext 0xff")));
    Set(a, {evxPosition}, CvxPropertyValueVector3D(CvxVector3D(1.0f, -2.5f, 3e-7f)));
    Set(a, {evxPlane}, CvxPropertyValueVector4D(CvxVector4D(0.0f, 0.0f, 1.0f, -4.25f)));
    Set(a, {evxTransform}, CvxPropertyValueMatrix(General(1.0f)));
    Set(a, {evxTint}, CvxPropertyValueColor(CvxTransparentColor(0.25f, 0.5f, 0.75f, 0.125f)));
    // In the sample world both references point forward: the target entity and the linked
    // attribute stand later in the file than this attribute. A reader cannot resolve them at the
    // moment it reads them.
    Set(a, {evxTarget}, CvxPropertyValueEntityID(pTarget->EntityID()));
    Set(a, {evxLink}, CvxPropertyValueAttributeID(pLink->AttributeID()));
    Set(a, {evxGroupInt}, CvxPropertyValueInt(7));
    Set(a, {evxGroupText}, CvxPropertyValueString(CvxString(u"grouped")));
    Set(a, {evxPackedInt}, CvxPropertyValueInt(8));
    Set(a, {evxPackedFloat}, CvxPropertyValueFloat(1.5f));
    Set(a, {evxPackedDouble}, CvxPropertyValueDouble(2.25));
    Set(a, {evxPackedText}, CvxPropertyValueString(CvxString(u"packed")));
    // The count is set before the elements, so that the indexes 0 to 69 exist when they are
    // written. The values run from -1000 to 3761 and change sign between index 31 and 32.
    Set(a, {evxInts, -1}, CvxPropertyValueInt(70));
    for (int32_t i = 0; i < 70; ++i)
        Set(a, {evxInts, i}, CvxPropertyValueInt(i * i - 1000));
    // No count is set for this array, unlike for the others: its length is fixed at three. The
    // values are 0.5, 1.5 and 2.5.
    for (int32_t i = 0; i < 3; ++i)
        Set(a, {evxTriple, i}, CvxPropertyValueFloat(static_cast<float>(i) + 0.5f));
    // Three elements are announced but only 0 and 2 are set, so element 1 goes through the files
    // with its default.
    Set(a, {evxTexts, -1}, CvxPropertyValueInt(3));
    Set(a, {evxTexts, 0}, CvxPropertyValueString(CvxString(u"a")));
    Set(a, {evxTexts, 2}, CvxPropertyValueString(CvxString(u"c\nd")));
    Set(a, {evxPoints, -1}, CvxPropertyValueInt(2));
    Set(a, {evxPoints, 0}, CvxPropertyValueVector3D(CvxVector3D(1.0f, 2.0f, 3.0f)));
    Set(a, {evxPoints, 1}, CvxPropertyValueVector3D(CvxVector3D(-1.0f, 1e30f, 1e-30f)));
    Set(a, {evxParts, -1}, CvxPropertyValueInt(2));
    Set(a, {evxParts, 0}, CvxPropertyValuePointer(NewPart(1, u"one")));
    Set(a, {evxParts, 1}, CvxPropertyValuePointer(NewPart(2, u"two")));
    // This value is expected to be lost: after reading, the tests look for 0 here.
    Set(a, {evxScratch}, CvxPropertyValueInt(99));
    Set(a, {evxEditorNote}, CvxPropertyValueString(CvxString(u"editors only")));
    Set(a, {evxDoubles, -1}, CvxPropertyValueInt(3));
    // These are edge cases for doubles: a very large value, a zero whose sign must survive, and
    // the smallest number above zero that a double can hold.
    Set(a, {evxDoubles, 0}, CvxPropertyValueDouble(1e300));
    Set(a, {evxDoubles, 1}, CvxPropertyValueDouble(-0.0));
    Set(a, {evxDoubles, 2}, CvxPropertyValueDouble(5e-324));
    Set(a, {evxPairs, -1}, CvxPropertyValueInt(2));
    // Here the path has three steps: the array, the element, and the member inside the element.
    Set(a, {evxPairs, 0, evxPairInt}, CvxPropertyValueInt(1));
    Set(a, {evxPairs, 0, evxPairFloat}, CvxPropertyValueFloat(0.5f));
    Set(a, {evxPairs, 1, evxPairInt}, CvxPropertyValueInt(2));
    Set(a, {evxPairs, 1, evxPairFloat}, CvxPropertyValueFloat(1.5f));
    Set(a, {evxFlat}, CvxPropertyValueVector2D(CvxVector2D(4.0f, 5.0f)));
    Set(a, {evxColors, -1}, CvxPropertyValueInt(1));
    Set(a, {evxColors, 0}, CvxPropertyValueColor(CvxTransparentColor(1.0f, 0.0f, 0.5f, 1.0f)));
    Set(a, {evxMatrices, -1}, CvxPropertyValueInt(1));
    Set(a, {evxMatrices, 0}, CvxPropertyValueMatrix(General(-3.0f)));
    (void)pForeign;
}

// The sample world, built in the order in which a reader builds it from its file (entities as they stand in
// the file, each one's attributes before its children), so that it gets the same IDs a reader gives it:
//   A (root): AllTypes x, AllTypes y, Note n; child B: Note; B's child C
//   D (root): derived from A and B (in that order), shares C as its second child
CvxWorldPtr SampleWorld(CvxWorld* pForeign)
{
    CvxWorldPtr pWorld = NewWorld(u"Sample");
    CvxSceneEnvironment::AddTestModule(*pWorld);
    CvxEntity* pA = new CvxEntity(pWorld.get());
    pWorld->AddRoot(pA);
    pA->SetstrName(CvxString(u"A"));
    // x is left without a name and only y gets one, so both cases pass through the files. The
    // tests tell the two apart by their order.
    CvxAttribute* pX = NewAttribute(pA, kAllTypesPath);
    CvxAttribute* pY = NewAttribute(pA, kAllTypesPath);
    pY->SetstrName(CvxString(u"y"));
    CvxAttribute* pN = NewAttribute(pA, kNotePath);
    Set(pN, {evxRemark}, CvxPropertyValueString(CvxString(u"standard files only")));
    // Passing an entity instead of the world to the constructor makes the new entity a child of
    // it, so no separate link is needed.
    CvxEntity* pB = new CvxEntity(pA);
    pB->SetstrName(CvxString(u"B"));
    Set(NewAttribute(pB, kNotePath), {evxRemark}, CvxPropertyValueString(CvxString(u"b")));
    CvxEntity* pC = new CvxEntity(pB);
    pC->SetstrName(CvxString(u"C"));
    CvxEntity* pD = new CvxEntity(pWorld.get());
    pWorld->AddRoot(pD);
    pD->SetstrName(CvxString(u"D"));
    // C already hangs below B. This link gives it a second parent, and the file then has to
    // express that with a reference instead of a second copy.
    pC->LinkLastChild(pD);
    // B is linked before A on purpose. The list of templates is then expected to read A, B, while
    // an attribute that both have is found on B, the one linked first.
    pD->LinkDerive(pB);
    pD->LinkDerive(pA);

    // Without a foreign world the target of y is simply a null reference.
    CvxEntity* pElsewhere = pForeign != nullptr ? pForeign->pentCreateSceneRoot() : nullptr;
    // Filled only now, because the references need the IDs of B and y, which must exist first.
    Fill(pX, pB, pY, pElsewhere);
    Set(pY, {evxInt}, CvxPropertyValueInt(2));
    // An entity of another world cannot be named in this world's file. The reference is expected
    // to read back as null.
    Set(pY, {evxTarget},
        CvxPropertyValueEntityID(pElsewhere != nullptr ? pElsewhere->EntityID() : CvxEntityID()));
    return pWorld;
}

// Finds the i-th attribute of a type on the named entity, counting from 0. It returns null when
// the entity, the type or that many attributes are lacking. An attribute inherited from a template
// is found too, as the lookup goes through FindAttributeType.
CvxAttribute* AttributeNamed(CvxWorld& world, const char16_t* pszEntity, const char16_t* pszType,
                             int32_t i = 0)
{
    CvxEntity* pEntity = world.FindEntity(CvxString(pszEntity));
    if (pEntity == nullptr)
        return nullptr;
    CvxAttribute* p = pEntity->FindAttributeType(AttributeType(pszType).ID());
    // Attributes of one type form a chain through Child. At its end the cast yields null, which
    // stops the loop even when i has not reached 0.
    for (; p != nullptr && i > 0; --i)
        p = dynamic_cast<CvxAttribute*>(p->Child());
    return p;
}

// Saves the sample world once in each form for the tests below. The sample world itself ends with
// SetUp, so a test that loads a file does not share names with it.
class SceneRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept as a member and made first, because the sample world holds a reference to one of
        // its entities while it is being saved.
        m_pForeign = NewWorld(u"Foreign");
        CvxWorldPtr pWorld = SampleWorld(m_pForeign.get());
        m_strText = Save(*pWorld, EvxForm::Text);
        m_strBinary = Save(*pWorld, EvxForm::Binary);
        m_strRelease = Save(*pWorld, EvxForm::Release);
    }

    CvxWorldPtr m_pForeign;
    std::string m_strText;
    std::string m_strBinary;
    std::string m_strRelease;
};

TEST_F(SceneRoundTrip, TextReadBackAndWrittenAgainIsTheSameFile)
{
    // One read world is saved in both forms, so a detail that only one of them would show is
    // covered too.
    CvxWorldPtr pWorld = Load(m_strText, false);
    EXPECT_EQ(Save(*pWorld, EvxForm::Text), m_strText);
    EXPECT_EQ(Save(*pWorld, EvxForm::Binary), m_strBinary);
}

TEST_F(SceneRoundTrip, BinaryReadBackGivesTheSameTextAndTheSameBytes)
{
    // The text is compared as well as the bytes, which ties the two forms together: whichever file
    // was read, the same text must come out.
    CvxWorldPtr pWorld = Load(m_strBinary, true);
    EXPECT_EQ(Save(*pWorld, EvxForm::Text), m_strText);
    EXPECT_EQ(Save(*pWorld, EvxForm::Binary), m_strBinary);
}

TEST_F(SceneRoundTrip, EveryValueReadsBackToTheSameBits)
{
    for (bool fBinary : {false, true})
    {
        SCOPED_TRACE(fBinary);
        CvxWorldPtr pWorld = Load(fBinary ? m_strBinary : m_strText, fBinary);
        CvxAttribute* pX = AttributeNamed(*pWorld, u"A", kAllTypesPath);
        CvxAttribute* pY = AttributeNamed(*pWorld, u"A", kAllTypesPath, 1);
        ASSERT_NE(pX, nullptr);
        ASSERT_NE(pY, nullptr);
        EXPECT_EQ(Get<CvxPropertyValueInt>(pX, {evxInt}).Int(), -123456789);
        // The bits are compared because == is too lenient for this: it takes -0 and 0 for equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(Get<CvxPropertyValueFloat>(pX, {evxFloat}).Float()),
                  std::bit_cast<uint32_t>(0.1f));
        EXPECT_EQ(std::bit_cast<uint64_t>(Get<CvxPropertyValueDouble>(pX, {evxDouble}).Double()),
                  std::bit_cast<uint64_t>(1.0 / 3.0));
        EXPECT_EQ(Get<CvxPropertyValueString>(pX, {evxText}).String(),
                  CvxString(u"tab\there \"q\" \\ \u00ff\u263a\nnext 0xff"));
        EXPECT_EQ(Get<CvxPropertyValueVector3D>(pX, {evxPosition}).Vector3D().z(), 3e-7f);
        EXPECT_EQ(Get<CvxPropertyValueVector4D>(pX, {evxPlane}).Vector4D().h(), -4.25f);
        const CvxMatrix m = Get<CvxPropertyValueMatrix>(pX, {evxTransform}).Matrix();
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(m.Element(i / 4, i % 4), General(1.0f).Element(i / 4, i % 4));
        EXPECT_EQ(Get<CvxPropertyValueColor>(pX, {evxTint}).Color().Alpha(), 0.125f);
        // References name the entities and attributes of the new world.
        EXPECT_EQ(Get<CvxPropertyValueEntityID>(pX, {evxTarget}).EntityID(),
                  pWorld->FindEntity(CvxString(u"B"))->EntityID());
        EXPECT_EQ(Get<CvxPropertyValueAttributeID>(pX, {evxLink}).AttrID(), pY->AttributeID());
        // This reference pointed into the foreign world when the file was written.
        EXPECT_TRUE(Get<CvxPropertyValueEntityID>(pY, {evxTarget}).EntityID().IsNull());
        EXPECT_EQ(Get<CvxPropertyValueString>(pX, {evxGroupText}).String(), CvxString(u"grouped"));
        EXPECT_EQ(Get<CvxPropertyValueDouble>(pX, {evxPackedDouble}).Double(), 2.25);
        EXPECT_EQ(Get<CvxPropertyValueString>(pX, {evxPackedText}).String(), CvxString(u"packed"));
        EXPECT_EQ(Get<CvxPropertyValueInt>(pX, {evxInts, -1}).Int(), 70);
        // The last element, 69 * 69 - 1000 = 3761, shows that the array arrived in full and in
        // order.
        EXPECT_EQ(Get<CvxPropertyValueInt>(pX, {evxInts, 69}).Int(), 69 * 69 - 1000);
        EXPECT_EQ(Get<CvxPropertyValueFloat>(pX, {evxTriple, 2}).Float(), 2.5f);
        EXPECT_EQ(Get<CvxPropertyValueString>(pX, {evxTexts, 2}).String(), CvxString(u"c\nd"));
        EXPECT_EQ(Get<CvxPropertyValueVector3D>(pX, {evxPoints, 1}).Vector3D().y(), 1e30f);
        EXPECT_EQ(Get<CvxPropertyValueInt>(pX, {evxParts, -1}).Int(), 2);
        // A comparison with 0.0 would pass even if the sign were lost, so the sign bit itself is
        // tested.
        EXPECT_TRUE(std::signbit(Get<CvxPropertyValueDouble>(pX, {evxDoubles, 1}).Double()));
        EXPECT_EQ(Get<CvxPropertyValueDouble>(pX, {evxDoubles, 2}).Double(), 5e-324);
        EXPECT_EQ(Get<CvxPropertyValueFloat>(pX, {evxPairs, 1, evxPairFloat}).Float(), 1.5f);
        EXPECT_EQ(Get<CvxPropertyValueColor>(pX, {evxColors, 0}).Color().Alpha(), 1.0f);
        EXPECT_EQ(Get<CvxPropertyValueMatrix>(pX, {evxMatrices, 0}).Matrix().Element(3, 3),
                  General(-3.0f).Element(3, 3));
        // Nothing stores the scratch value; the standard files keep the editors' note.
        EXPECT_EQ(Get<CvxPropertyValueInt>(pX, {evxScratch}).Int(), 0);
        EXPECT_EQ(Get<CvxPropertyValueString>(pX, {evxEditorNote}).String(), CvxString(u"editors only"));
        EXPECT_EQ(pY->strName().Latin1(), "y");
    }
}

TEST_F(SceneRoundTrip, ASharedChildIsWrittenOnceAndReferencedUnderItsOtherParent)
{
    EXPECT_NE(m_strText.find("Reference: "), std::string::npos);
    CvxWorldPtr pWorld = Load(m_strText, false);
    CvxEntity* pC = pWorld->FindEntity(CvxString(u"C"));
    ASSERT_NE(pC, nullptr);
    // Fatal on failure, because the lines below ask for the parent with index 1.
    ASSERT_EQ(pC->cParents(), 2);
    // The parents stand in the order in which the file links them: B, which holds the entity
    // itself, and then D, which only refers to it.
    EXPECT_EQ(pC->Parent(0), pWorld->FindEntity(CvxString(u"B")));
    EXPECT_EQ(pC->Parent(1), pWorld->FindEntity(CvxString(u"D")));
}

TEST_F(SceneRoundTrip, DerivationsKeepTheirTemplatesInOrder)
{
    CvxWorldPtr pWorld = Load(m_strBinary, true);
    CvxEntity* pD = pWorld->FindEntity(CvxString(u"D"));
    ASSERT_NE(pD, nullptr);
    std::vector<CvxEntity*> apTemplates;
    for (const CvxDerivedFromLink* pLink : pD->lpDerivedFrom())
    {
        EXPECT_FALSE(pLink->IsFloating());
        apTemplates.push_back(pLink->pTemplate());
    }
    // The pointers are compared in order, so both a missing template and a swapped pair fail.
    EXPECT_EQ(apTemplates, (std::vector<CvxEntity*>{pWorld->FindEntity(CvxString(u"A")),
                                                    pWorld->FindEntity(CvxString(u"B"))}));
    // Among templates the one linked earliest wins, as it did in the world that was written: B.
    EXPECT_EQ(pD->FindAttributeType(AttributeType(kNotePath).ID()), AttributeNamed(*pWorld, u"B", kNotePath));
}

TEST_F(SceneRoundTrip, TheFileListsTheModulesAndOnlyTheRegistryEntriesItsDataUses)
{
    // The file itself holds two backslashes here, since the text form escapes the single one in
    // the path. The C++ literal doubles them once more.
    EXPECT_NE(m_strText.find("Location: \"%LibPath%\\\\scenetestmodule.dll\" "), std::string::npos);
    EXPECT_NE(m_strText.find("Name: \"Attributes/SceneTest/AllTypes\" "), std::string::npos);
    EXPECT_NE(m_strText.find("Name: \"Attributes/SceneTest/Note\" "), std::string::npos);
    EXPECT_NE(m_strText.find("Name: \"AttributeComponents/SceneTest/Part\" "), std::string::npos);
    // Types the data does not use are not listed, even when they are registered.
    EXPECT_EQ(m_strText.find("Opcodes: "), std::string::npos);
    EXPECT_EQ(m_strText.find("AttrInterfaces: "), std::string::npos);
    // Each attribute group's type is commented with its registry name, then an empty line.
    const std::string strGroup = "Type: " + std::to_string(AttributeType(kAllTypesPath).ID()) +
                                 " // Attributes/SceneTest/AllTypes\n\n";
    EXPECT_NE(m_strText.find(strGroup), std::string::npos);
}

TEST_F(SceneRoundTrip, TheReleaseFormLeavesOutWhatReleaseFilesDoNotStore)
{
    CvxWorldPtr pRelease = Load(m_strRelease, true);
    EXPECT_EQ(AttributeNamed(*pRelease, u"A", kNotePath), nullptr);
    EXPECT_EQ(AttributeNamed(*pRelease, u"B", kNotePath), nullptr);
    CvxAttribute* pX = AttributeNamed(*pRelease, u"A", kAllTypesPath);
    ASSERT_NE(pX, nullptr);
    // The attribute x is kept while one of its properties is left out, so the note reads back as
    // the default empty string. For the notes above, the whole attribute is missing.
    EXPECT_EQ(Get<CvxPropertyValueString>(pX, {evxEditorNote}).String(), CvxString());
    EXPECT_EQ(Get<CvxPropertyValueInt>(pX, {evxInt}).Int(), -123456789);
    EXPECT_LT(m_strRelease.size(), m_strBinary.size());
    CvxWorldPtr pBinary = Load(m_strBinary, true);
    // The counter-check: the same note is present in the standard binary file, so its absence
    // above is due to the release form.
    EXPECT_NE(AttributeNamed(*pBinary, u"B", kNotePath), nullptr);
}

TEST_F(SceneRoundTrip, ACompressedFileReadsLikeThePlainOne)
{
    // The process ID keeps test runs that share /tmp from using the same file.
    const std::string strFile = "/tmp/scenestore-test-" + std::to_string(::getpid()) + ".qws.gz";
    {
        CvxFileOutputStream out(strFile, CvxFileOutputStream::evxGzip);
        out.Write(m_strText);
        // The file must be complete before it is read, and a gzip stream is finished only by
        // Close.
        ASSERT_TRUE(out.Close());
    }
    // The local file is already there: no host needs to fetch it.
    CvxURL url(CvxString::FromUTF8(strFile));
    url.SetstrCacheFile(CvxString::FromUTF8(strFile));
    CvxWorldPtr pWorld = NewWorld();
    {
        // The inner block ends the reader, and with it its use of the file, before the file is
        // removed.
        CvxArchiveStdIn reader(url);
        reader.Load(*pWorld);
    }
    std::remove(strFile.c_str());
    EXPECT_EQ(Save(*pWorld, EvxForm::Text), m_strText);
}

// --- values and records ------------------------------------------------------------------------------------

TEST(SceneValues, NumbersAreWrittenWithTheFewestDigitsThatReadBackToTheSameBits)
{
    // The trailing space is part of what is written, as it separates a number from the next token.
    // Exponents take a sign and three digits, as in 1e+010. A third needs eight digits as a float.
    const std::pair<float, const char*> floats[] = {
        {0.1f, "0.1 "}, {1234567.0f, "1234567 "},     {1e10f, "1e+010 "},         {3e-7f, "3e-007 "},
        {-0.0f, "-0 "}, {1.0f / 3.0f, "0.33333334 "}, {16777216.0f, "16777216 "},
    };
    // A third needs sixteen digits as a double. Infinity is written as 1.#INF, and the reader has
    // to turn that back into infinity.
    const std::pair<double, const char*> doubles[] = {
        {0.1, "0.1 "},
        {1.0 / 3.0, "0.3333333333333333 "},
        {1e300, "1e+300 "},
        {-2.5, "-2.5 "},
        {std::numeric_limits<double>::infinity(), "1.#INF "},
    };
    for (const auto& c : floats)
    {
        auto pStream = std::make_unique<CvxMemoryOutputStream>();
        // The writer takes over the stream, so this plain pointer is kept for reading the result.
        // It is valid only while the writer lives.
        CvxMemoryOutputStream* pOut = pStream.get();
        CvxArchiveStdOut writer(std::move(pStream));
        writer.WriteFloat(c.first);
        // Close comes before Data so that nothing the writer still holds back is missing from the
        // result.
        writer.Close();
        EXPECT_EQ(pOut->Data(), c.second);
        // The starting value 1 is not in the table, so a read that stored nothing would be
        // noticed.
        float f = 1.0f;
        Reader(pOut->Data(), false)->ReadFloat(f);
        EXPECT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(c.first)) << c.second;
    }
    for (const auto& c : doubles)
    {
        auto pStream = std::make_unique<CvxMemoryOutputStream>();
        CvxMemoryOutputStream* pOut = pStream.get();
        CvxArchiveStdOut writer(std::move(pStream));
        writer.WriteDouble(c.first);
        writer.Close();
        EXPECT_EQ(pOut->Data(), c.second);
        double d = 1.0;
        Reader(pOut->Data(), false)->ReadDouble(d);
        EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(c.first)) << c.second;
    }
}

TEST(SceneValues, BinaryTokenRecordsCarryTheDataLengthsOfTheirValues)
{
    CvxWorldPtr pWorld = NewWorld(u"Lengths");
    CvxEntity* pEntity = new CvxEntity(pWorld.get());
    pWorld->AddRoot(pEntity);
    CvxAttribute* pAttribute = NewAttribute(pEntity, kAllTypesPath);
    // Only four properties are set. The others are written all the same with their defaults, which
    // is why the table below holds zero values and empty strings.
    Set(pAttribute, {evxInt}, CvxPropertyValueInt(5));
    Set(pAttribute, {evxText}, CvxPropertyValueString(CvxString(u"abc")));
    Set(pAttribute, {evxInts, -1}, CvxPropertyValueInt(2));
    Set(pAttribute, {evxPackedText}, CvxPropertyValueString(CvxString(u"xy")));
    auto pStream = std::make_unique<CvxMemoryOutputStream>();
    CvxMemoryOutputStream* pOut = pStream.get();
    CvxArchiveStdOutBin writer(std::move(pStream));
    // The attribute is written on its own, without a world around it, so the output holds just its
    // records.
    pAttribute->Serialize(static_cast<CvxArchiveOutput&>(writer));
    writer.Close();
    const std::string strBytes = Hex(pOut->Data());
    // Each record: the property's ID times 2 (plus 1 when a list follows), then its data length.
    const std::pair<const char*, const char*> records[] = {
        {"integer: ID 1, 8", "02 08 05"},
        {"double: ID 3, 16", "06 10 00 00 00 00 00 00 00 00"},
        {"string: ID 4, its length and the terminator", "08 04 61 62 63 00"},
        {"3D vector: ID 5 opening a list, 12", "0B 0C"},
        {"4D vector: ID 6, 16", "0D 10"},
        {"matrix: ID 7, 64", "0F 40"},
        {"colour: ID 8, 16", "11 10"},
        {"entity reference: ID 9, 8, no entity", "12 08 7F"},
        {"group: ID 11 opening a list of its members", "17 00 18 08 00"},
        {"compact group: ID 14, the members' data", "1D 13 00 00 00 00 00 00 00 00 00 00 00 00 00 78 79 00"},
        {"integer array: ID 19, two values and the count", "27 0C 02 00 00 7E 00"},
        {"fixed float array: ID 20, three values and the count", "29 10 03"},
        // A type with no value of its own repeats the length of the token before it.
        {"empty string, then a pointer, a 2D vector and a world ID", "32 01 00 3C 01 3E 01 80 40 01"},
    };
    // The search only asks whether the bytes occur somewhere. For example, the array with ID 19
    // opens a list, so its token is 19 * 2 + 1 = 39, hex 27. Its data is two integers and the
    // count, 3 * 4 = 12 bytes, hex 0C.
    for (const auto& record : records)
        EXPECT_NE(strBytes.find(record.second), std::string::npos) << record.first << "\n" << strBytes;
}

// --- structure the reader accepts --------------------------------------------------------------------------

std::string InWorld(const std::string& strItems)
{
    // The space and line break at the end matter: without them the closing brace would be the last
    // byte, and the reader would report an early end.
    return "World: { " + strItems + " } \n";
}

std::string Registered(int32_t idFile, const char16_t* pszPath)
{
    // Gives a registry path a number that holds within this file only. The attribute groups below
    // use that number as their Type, and the reader translates it into the ID of the running
    // program.
    return "Attributes: { Instance: { Type: " + std::to_string(idFile) + " Name: \"" +
           CvxString(pszPath).Latin1() + "\" } } ";
}

TEST(SceneReader, ItemsOfTheWorldListComeInAnyOrderAndUnknownStructuralOnesAreSkipped)
{
    // The tree comes before the name, Index and Parent are passed over together with their values,
    // and the second Tree adds to the first instead of replacing it.
    CvxWorldPtr pWorld = Load(InWorld("Index: { 1 2 } Tree: { Entity: { ID: 4 Name: \"first\" } } Parent: 12 "
                                      "Name: \"Late\" Tree: { Instances: \"x\" Entity: { ID: 5 } }"),
                              false);
    EXPECT_EQ(pWorld->strName().Latin1(), "Late");
    std::vector<std::string> astrRoots;
    for (CvxChildIterator<CvxEntity> it = pWorld->RootEntities(); it.This() != nullptr; it.Next())
        astrRoots.push_back(it.This()->strName().Latin1());
    // The second root has no Name in the file and therefore yields an empty string.
    EXPECT_EQ(astrRoots, (std::vector<std::string>{"first", ""}));
}

TEST(SceneReader, ARegistryInstanceTakesTheLaterOfItsIDAndType)
{
    const std::string strEntity = "Tree: { Entity: { ID: 1 Attributes: { Type: 7 Instance: { ID: 2 } } } }";
    // ID 3 comes first and Type 7 after it, so the entry is registered under 7, the number the
    // entity's group uses.
    CvxWorldPtr pWorld =
        Load(InWorld("Attributes: { Instance: { ID: 3 Type: 7 Name: \"Attributes/SceneTest/Note\" } } " +
                     strEntity),
             false);
    CvxEntity* pEntity = pWorld->RootEntities().This();
    ASSERT_NE(pEntity, nullptr);
    EXPECT_NE(pEntity->FindAttributeType(AttributeType(kNotePath).ID()), nullptr);
    // With the order turned round the entry ends up under 3. The group of type 7 then has nothing
    // to refer to, and the load fails.
    EXPECT_EQ(LoadFailure(
                  InWorld("Attributes: { Instance: { Type: 7 ID: 3 Name: \"Attributes/SceneTest/Note\" } } " +
                          strEntity),
                  false)
                  .strText,
              "Unknown attribute type 7.");
}

TEST(SceneReader, AttributeGroupsOfOneTypeMayRepeat)
{
    const std::string strTypes = Registered(5, kAllTypesPath) + Registered(9, kNotePath);
    // The groups come as type 5, then 9, then 5 again, and the last one holds two instances. The
    // attributes must keep the order of the file across the interruption.
    const std::string strFile = InWorld(
        strTypes +
        "Tree: { Entity: { ID: 1 Attributes: { Type: 5 Instance: { ID: 2 Int: 1 } } "
        "Attributes: { Type: 9 Instance: { ID: 3 } } Attributes: { Type: 5 Instance: { ID: 4 Int: 2 } "
        "Instance: { ID: 6 Int: 3 } } } }");
    CvxWorldPtr pWorld = Load(strFile, false);
    CvxEntity* pEntity = pWorld->RootEntities().This();
    ASSERT_NE(pEntity, nullptr);
    std::vector<int32_t> aiInts;
    for (CvxAttribute* p = pEntity->FindAttributeType(AttributeType(kAllTypesPath).ID()); p != nullptr;
         p = dynamic_cast<CvxAttribute*>(p->Child()))
        aiInts.push_back(Get<CvxPropertyValueInt>(p, {evxInt}).Int());
    EXPECT_EQ(aiInts, (std::vector<int32_t>{1, 2, 3}));
    // Written back, attributes of one type stand together in one group.
    const std::string strText = Save(*pWorld, EvxForm::Text);
    size_t cGroups = 0;
    // Two tabs in the pattern exclude the registry list of the same name, which stands one tab
    // deep in the world. Deeper groups still match, since their longer indent ends in two tabs.
    for (size_t i = strText.find("\t\tAttributes: "); i != std::string::npos;
         i = strText.find("\t\tAttributes: ", i + 1))
        ++cGroups;
    // One group for each type: the three attributes of the first type have been gathered into one.
    EXPECT_EQ(cGroups, 2u);
}

TEST(SceneReader, AReferenceAfterItsEntityAddsASecondParent)
{
    // S is defined below P and then referred to below Q. The reference only works because the
    // entity stands earlier in the file.
    CvxWorldPtr pWorld =
        Load(InWorld("Tree: { Entity: { ID: 10 Name: \"P\" Children: { Entity: { ID: 11 "
                     "Name: \"S\" } } } Entity: { ID: 12 Name: \"Q\" Children: { Reference: 11 } } }"),
             false);
    CvxEntity* pS = pWorld->FindEntity(CvxString(u"S"));
    ASSERT_NE(pS, nullptr);
    EXPECT_EQ(pS->cParents(), 2);
    EXPECT_EQ(pS->Parent(1), pWorld->FindEntity(CvxString(u"Q")));
}

// Forty diamonds in a row: each lower entity is referenced by the two entities that the next diamond's upper
// entity references, so 2^40 paths lead from the last entity to the first.
std::string FortyDiamonds()
{
    std::string strTree = "Name: \"Diamonds\" Tree: { Entity: { ID: 1 } ";
    // Each turn adds three entities above the current lower one. From 1 it makes 2 and 3, which
    // refer to 1, and 4, which refers to both. 4 is then the lower entity of the next diamond.
    for (int32_t i = 0, idLower = 1; i < 40; ++i, idLower += 3)
    {
        const std::string strLower = std::to_string(idLower);
        strTree += "Entity: { ID: " + std::to_string(idLower + 1) + " Children: { Reference: " + strLower +
                   " } } Entity: { ID: " + std::to_string(idLower + 2) +
                   " Children: { Reference: " + strLower +
                   " } } Entity: { ID: " + std::to_string(idLower + 3) +
                   " Children: { Reference: " + std::to_string(idLower + 1) +
                   " Reference: " + std::to_string(idLower + 2) + " } } ";
    }
    return InWorld(strTree + "}");
}

TEST(SceneReader, AChainOfDiamondsIsReadWrittenAndReadBackInOneWalkOfItsEntities)
{
    std::string strText, strBinary;
    {
        // The inner block ends this world before the files are read back, so that the worlds read
        // below can take its name.
        CvxWorldPtr pWorld = Load(FortyDiamonds(), false);
        int32_t cRoots = 0;
        for (CvxChildIterator<CvxEntity> it = pWorld->RootEntities(); it.This() != nullptr; it.Next())
            ++cRoots;
        // One entity to begin with and three for each of the forty diamonds give 121. All of them
        // stand directly in the tree list, so each is a root besides being a child elsewhere. Code
        // that followed every path instead of every entity would not finish.
        EXPECT_EQ(cRoots, 121);
        strText = Save(*pWorld, EvxForm::Text);
        strBinary = Save(*pWorld, EvxForm::Binary);
    }
    for (const bool fBinary : {false, true})
    {
        CvxWorldPtr pWorld = Load(fBinary ? strBinary : strText, fBinary);
        EXPECT_EQ(Save(*pWorld, EvxForm::Text), strText);
        EXPECT_EQ(Save(*pWorld, EvxForm::Binary), strBinary);
        // The first diamond's lower entity hangs below the world's root and both entities of its diamond.
        const CvxEntity* pFirst = pWorld->RootEntities().This();
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pFirst->cParents(), 3);
    }
}

TEST(SceneReader, ALongChainOfDerivationsIsReadAndDeletedWithEachEntityRebuiltOnce)
{
    // Every entity derives from the one before it, and the first has a note that all of them see. Rebuilt
    // once for every template above it, at the end of the read and again as each template was deleted, this
    // world took minutes.
    std::string strTree = Registered(9, kNotePath) +
                          "Tree: { Entity: { ID: 1 Attributes: { Type: 9 Instance: { ID: 9999 } } } ";
    // Entity 2 names entity 1 twice, since i - 1 is 1 as well, and this has to load too. The note
    // has the ID 9999 because entities and attributes share one range of numbers in a file, and 1
    // to 3000 are taken by the entities.
    for (int32_t i = 2; i <= 3000; ++i)
        strTree +=
            "Entity: { ID: " + std::to_string(i) + " DerivedFrom: { 1 " + std::to_string(i - 1) + " } } ";
    CvxWorldPtr pWorld = Load(InWorld(strTree + "}"), false);
    const int32_t idNote = AttributeType(kNotePath).ID();
    const CvxEntity* pFirst = pWorld->RootEntities().This();
    ASSERT_NE(pFirst, nullptr);
    const CvxAttribute* pNote = pFirst->FindAttributeType(idNote);
    ASSERT_NE(pNote, nullptr);
    int32_t cEntities = 0;
    for (CvxChildIterator<CvxEntity> it = pWorld->RootEntities(); it.This() != nullptr;
         it.Next(), ++cEntities)
        ASSERT_EQ(it.This()->FindAttributeType(idNote), pNote) << cEntities;
    EXPECT_EQ(cEntities, 3000);
}

TEST(SceneReader, PublicSymbolsAreFoundOrMade)
{
    CvxWorldPtr pWorld =
        Load(InWorld("Publics: { Instance: { ID: 4 Name: \"SceneSymbol\" Type: \"Kind\" } }"), false);
    // The symbol is identified by both its name and its type, so the lookup repeats the two
    // strings from the file.
    EXPECT_NE(CvxRegistrySymbol::Find(CvxString(u"SceneSymbol"), CvxString(u"Kind")), nullptr);
}

TEST(SceneReader, ModuleNodesBuildTheWorldsModuleTree)
{
    // The first group gives no Count and has two modules, of which the second cannot be found. The
    // Count in the second group has no meaning for its kind and must not upset the reader.
    CvxWorldPtr pWorld = Load(
        InWorld(
            "Modules: { AtLeast: { Name: \"needs one\" Children: { Instance: { Name: \"SceneTest\" Location: "
            "\"%LibPath%\\\\scenetestmodule.dll\" } Instance: { Name: \"gone\" Location: \"nosuchmodule\" } "
            "} } "
            "All: { Name: \"all\" Count: 5 } Any: { Name: \"any\" } }"),
        false);
    const CvxLoadModule* pRoot = pWorld->pmodLoadModuleRoot();
    ASSERT_EQ(pRoot->cChildren(), 3);
    const CvxLoadModuleAtLeast* pAtLeast = dynamic_cast<const CvxLoadModuleAtLeast*>(pRoot->Child(0));
    ASSERT_NE(pAtLeast, nullptr);
    // With no Count in the file the minimum is 1. One of the two modules loads, and that is enough
    // for the group to count as loaded.
    EXPECT_EQ(pAtLeast->cMinimumSuccess(), 1);
    EXPECT_TRUE(pAtLeast->bLoaded());
    EXPECT_EQ(pAtLeast->strName().Latin1(), "needs one");
    // The casts tell which kind of node was built. They also show that the children keep the order
    // of the file.
    EXPECT_NE(dynamic_cast<const CvxLoadModuleAll*>(pRoot->Child(1)), nullptr);
    EXPECT_NE(dynamic_cast<const CvxLoadModuleAny*>(pRoot->Child(2)), nullptr);
    // Written back as it was read (the "Count" of the all-group was no part of it).
    const std::string strText = Save(*pWorld, EvxForm::Text);
    // The default minimum is written out as Count: 1, although the file that was read did not
    // mention it.
    EXPECT_NE(strText.find("\t\tAtLeast: \n\t\t{ \n\t\t\tName: \"needs one\" \n\t\t\tCount: 1 \n"),
              std::string::npos);
    EXPECT_EQ(strText.find("Count: 5"), std::string::npos);
}

TEST(SceneReader, AModuleOutsideTheLibraryFolderIsRefused)
{
    CvxWorldPtr pWorld = NewWorld();
    // The first location is an absolute path. The second one starts in the library folder but
    // leaves it again through "..". Both end in XvxLoadModule, not in the archive exception that
    // other damage raises.
    EXPECT_THROW(
        Reader(InWorld("Modules: { Instance: { Name: \"x\" Location: \"/tmp/../lib/x.so\" } }"), false)
            ->Load(*pWorld),
        XvxLoadModule);
    EXPECT_THROW(
        Reader(InWorld("Modules: { Instance: { Name: \"x\" Location: \"%LibPath%\\\\..\\\\x.dll\" } }"),
               false)
            ->Load(*pWorld),
        XvxLoadModule);
}

// --- damaged files -----------------------------------------------------------------------------------------

TEST(SceneDamage, DamagedTextFilesAreReportedWithTheirMessages)
{
    const std::string strNote = Registered(9, kNotePath);
    // A reference is accepted only to an entity that stands earlier in the file and is neither the
    // entity itself nor one of its ancestors, because such a link would close a loop. The ancestor
    // cases with elder children make sure that the whole line of parents is checked, not just the
    // entity read last.
    const SvxDamage cases[] = {
        {"first token not World", "Tree: { } \n", 6, "Invalid file header"},
        {"unknown token", InWorld("Bogus: 1"), 14, "Unknown token 'Bogus'."},
        {"end inside the world", "World: { Name: \"x\" ", 7, "Unexpected end of file found"},
        {"final brace is the last byte", "World: { }", 7, "Unexpected end of file found"},
        {"no list after World", "World: Name: \"x\" } \n", 8, "Expecting '{'."},
        {"number expected", InWorld("Tree: { Entity: { ID: abc } }"), 4,
         "Expecting a number value after token."},
        {"string expected", InWorld("Name: 12"), 4, "Expecting string value after token."},
        {"reference to nothing", InWorld("Tree: { Entity: { ID: 5 Children: { Reference: 9 } } }"), 3,
         "Invalid reference to entity #9."},
        {"reference to itself", InWorld("Tree: { Entity: { ID: 5 Children: { Reference: 5 } } }"), 3,
         "Invalid reference to entity #5."},
        {"reference to an ancestor",
         InWorld(
             "Tree: { Entity: { ID: 1 Children: { Entity: { ID: 2 Children: { Entity: { ID: 3 Children: { "
             "Reference: 1 } } } } } } }"),
         3, "Invalid reference to entity #1."},
        {"reference to an ancestor that has an elder child",
         InWorld("Tree: { Entity: { ID: 4 Children: { Entity: { ID: 9 } Entity: { ID: 7 Children: { "
                 "Reference: 4 } } } } }"),
         3, "Invalid reference to entity #4."},
        {"reference to an ancestor above elder children on two levels",
         InWorld(
             "Tree: { Entity: { ID: 1 Children: { Entity: { ID: 2 } Entity: { ID: 3 Children: { Entity: { "
             "ID: 5 } Entity: { ID: 6 Children: { Reference: 1 } } } } } } }"),
         3, "Invalid reference to entity #1."},
        {"reference to a later entity",
         InWorld("Tree: { Entity: { ID: 1 Children: { Reference: 2 } } Entity: { ID: 2 } }"), 3,
         "Invalid reference to entity #2."},
        {"reference to an attribute",
         InWorld(strNote + "Tree: { Entity: { ID: 1 Attributes: { Type: 9 Instance: { ID: 2 } } Children: { "
                           "Reference: 2 } } }"),
         3, "Invalid reference to entity #2."},
        {"unknown attribute type", InWorld("Tree: { Entity: { ID: 1 Attributes: { Type: 77 } } }"), 1,
         "Unknown attribute type 77."},
        {"instance before any type",
         InWorld("Tree: { Entity: { ID: 1 Attributes: { Instance: { ID: 2 } } } }"), 1,
         "Attribute instance without a type."},
        {"unknown registry path", InWorld("Attributes: { Instance: { Type: 1 Name: \"Attributes/Nope\" } }"),
         20, "Cannot find registry entry called 'Attributes/Nope'."},
        {"registry entry of the wrong kind",
         InWorld("Components: { Instance: { Type: 1 Name: \"Macros\" } }"), 20,
         "Registry entry 'Macros' is incorrect type."},
        {"unknown opcode", InWorld("Opcodes: { Instance: { ID: 1 Name: \"NoSuchOp\" } }"), 20,
         "Cannot find registry entry called 'HXL/Executor/OpCodes/NoSuchOp'."},
        {"derivation list not closed",
         InWorld("Tree: { Entity: { ID: 1 DerivedFrom: { 1 2 Name: \"x\" } } }"), 9, "Expecting '}'."},
        {"unknown property",
         InWorld(strNote + "Tree: { Entity: { Attributes: { Type: 9 Instance: { Nope: 1 } } } }"), 14,
         "Unknown token 'Nope'."},
    };
    ExpectLoadFailures(cases, false);
}

TEST(SceneDamage, ListsNestedTooDeeplyAreRefusedBeforeTheStackRunsOut)
{
    // Module nodes are loaded by nested calls: a tree deeper than a file may nest them is refused. Entity
    // lists nest without limit and without recursion: 5000 open levels end at the end of the file.
    std::string strModules = "World: { Modules: { ";
    // The length is given because the second byte is already zero.
    std::string strBinaryModules("\x4B\x00\x4F\x00", 4);
    for (int i = 0; i < 5000; ++i)
    {
        // Each turn opens two lists, the node's own and that of its children, and nothing is ever
        // closed. The load must fail in any case, and the error code tells why it did.
        strModules += "All: { Children: { ";
        strBinaryModules += std::string("\x6D\x00\x5F\x00", 4);
    }
    // Code 15 is the refusal for nesting too deeply. It has to come before the end of the file is
    // reached, which would give 7.
    EXPECT_EQ(LoadFailure(strModules, false).iCode, 15);
    EXPECT_EQ(LoadFailure(strBinaryModules, true).iCode, 15);

    std::string strEntities = "World: { Tree: { ";
    std::string strBinaryEntities("\x4B\x00\x57\x00", 4);
    for (int i = 0; i < 5000; ++i)
    {
        strEntities += "Entity: { Children: { ";
        strBinaryEntities += std::string("\x59\x00\x5F\x00", 4);
    }
    // Code 7 shows that the reader went through all 5000 levels and stopped only because the file
    // was over.
    EXPECT_EQ(LoadFailure(strEntities, false).iCode, 7);
    EXPECT_EQ(LoadFailure(strBinaryEntities, true).iCode, 7);
}

// A chain of entities cDepth deep below one root, the deepest one named "bottom".
CvxWorldPtr ChainWorld(int32_t cDepth)
{
    CvxWorldPtr pWorld = NewWorld(u"Deep");
    CvxEntity* pEntity = new CvxEntity(pWorld.get());
    pWorld->AddRoot(pEntity);
    // The loop starts at 1 because the root is the first level: a depth of 3 adds two entities.
    // With a depth of 1 the root itself is named "bottom".
    for (int32_t i = 1; i < cDepth; ++i)
        pEntity = new CvxEntity(pEntity);
    pEntity->SetstrName(CvxString(u"bottom"));
    return pWorld;
}

// The levels from the world's root entities down to the entity, both counted.
int32_t Depth(const CvxEntity* pEntity)
{
    // The world has a hidden root above its root entities. The climb stops there without counting
    // it, so a root entity has a depth of 1.
    const CvxEntity* pWorldRoot = pEntity->World()->pentRoot();
    int32_t cDepth = 0;
    for (; pEntity != nullptr && pEntity != pWorldRoot;
         pEntity = dynamic_cast<const CvxEntity*>(pEntity->Parent()))
        ++cDepth;
    return cDepth;
}

TEST(SceneDepth, AWorldOfAnyDepthReadsBackAsItWasWritten)
{
    // Every step that walks the tree (writing, reading, renumbering, initialising, deleting) must do so
    // without a stack frame per level.
    CvxWorldPtr pWorld = ChainWorld(10000);
    const std::string astrFiles[] = {Save(*pWorld, EvxForm::Text), Save(*pWorld, EvxForm::Binary)};
    // Gone before the files are read, so that the worlds read get its name.
    pWorld.reset();
    for (const EvxForm form : {EvxForm::Text, EvxForm::Binary})
    {
        SCOPED_TRACE(form == EvxForm::Text ? "text" : "binary");
        const std::string& strFile = astrFiles[form == EvxForm::Text ? 0 : 1];
        CvxWorldPtr pRead = Load(strFile, form != EvxForm::Text);
        const CvxEntity* pBottom = pRead->FindEntity(CvxString(u"bottom"));
        ASSERT_NE(pBottom, nullptr);
        EXPECT_EQ(Depth(pBottom), 10000);
        // Compared whole, not printed: the files are megabytes long.
        EXPECT_TRUE(Save(*pRead, form) == strFile);
    }
}

TEST(SceneDepth, AChainOfAHundredThousandEntitiesIsWrittenReadAndDeleted)
{
    CvxWorldPtr pWorld = ChainWorld(100000);
    const std::string strBinary = Save(*pWorld, EvxForm::Binary);
    const std::string strText = Save(*pWorld, EvxForm::Text);
    pWorld.reset();
    for (bool fBinary : {false, true})
    {
        // Each read world is also deleted at the end of its turn. Deletion that recursed once per
        // level would exhaust the stack there, after the checks have passed.
        CvxWorldPtr pRead = Load(fBinary ? strBinary : strText, fBinary);
        const CvxEntity* pBottom = pRead->FindEntity(CvxString(u"bottom"));
        ASSERT_NE(pBottom, nullptr);
        EXPECT_EQ(Depth(pBottom), 100000);
    }
}

TEST(SceneDepth, TheWriterLeavesOutModuleNodesDeeperThanAReaderReads)
{
    CvxWorldPtr pWorld = NewWorld(u"Modules");
    CvxLoadModule* pParent = pWorld->pmodLoadModuleRoot();
    // Three nodes more than the limit are built, so that there is one to report and others below
    // it that must vanish along with it.
    for (int32_t i = 0; i < kSceneMaxModuleDepth + 3; ++i)
    {
        CvxLoadModule* pNode =
            CvxLoadModuleAll::Create(CvxString(u"level ") + CvxString(i + 1, evxBaseDecimal));
        // The call is made on the child and takes the parent, so the chain grows downwards from
        // the module root.
        pNode->LinkLastChild(pParent);
        pParent = pNode;
    }
    CvxCore::arcError().Reset();
    const std::string strText = Save(*pWorld, EvxForm::Text);
    // One error covers the whole branch: level 257 is named, and the two nodes below it are left
    // out without an entry of their own.
    EXPECT_EQ(CvxCore::arcError().cErrors(), 1);
    EXPECT_EQ(
        CvxCore::arcError().strDescription(0).Latin1(),
        "The module node 'level 257' lies deeper than a scene file may nest modules; it was left out with "
        "the nodes below it.");
    CvxCore::arcError().Reset();
    // What was written reads back, as deep as it was written.
    const std::string strName = "\"level " + std::to_string(kSceneMaxModuleDepth) + "\"";
    EXPECT_NE(strText.find(strName), std::string::npos);
    for (EvxForm form : {EvxForm::Text, EvxForm::Binary})
    {
        // The text was saved above, while the binary file is saved only here, from the original
        // tree. That reports the same omission again, which is why the error list is cleared at
        // the end.
        CvxWorldPtr pRead =
            Load(form == EvxForm::Text ? strText : Save(*pWorld, form), form != EvxForm::Text);
        int32_t cDepth = 0;
        // Follows the first child from the module root, which is not counted itself. Each node has
        // one child at most, so this gives the depth.
        for (const CvxDAGNode* p = pRead->pmodLoadModuleRoot()->Child(); p != nullptr; p = p->Child())
            ++cDepth;
        EXPECT_EQ(cDepth, kSceneMaxModuleDepth);
    }
    CvxCore::arcError().Reset();
}

TEST(SceneDamage, DamagedBinaryFilesAreReported)
{
    // A token is its ID times 2, plus 1 if a list follows. 06 is therefore ID 3. 76 is -10 as a
    // signed number of seven bits, which gives the ID -5 in the message. The cut after 14 bytes
    // leaves the last token without its length.
    const SvxDamage cases[] = {
        {"empty", std::string(), 7, "Unexpected end of file found"},
        {"first token not World", std::string("\x57\x00\x7E\x00", 4), 6, "Invalid file header"},
        {"unassigned structural ID", std::string("\x4B\x00\x76\x00", 4), 14, "Unknown tag ID #-5."},
        {"property ID outside a component", std::string("\x4B\x00\x06\x00", 4), 14, "Unknown tag ID #3."},
        {"truncated inside a string", kDemoBinary.substr(0, 6), 7, "Unexpected end of file found"},
        {"truncated inside a prefix integer", std::string("\x4B\x00\x46\x05\x44\xC0", 6), 7,
         "Unexpected end of file found"},
        {"truncated after the last token's ID", kDemoBinary.substr(0, 14), 7, "Unexpected end of file found"},
    };
    ExpectLoadFailures(cases, true);
}

TEST(SceneDamage, EveryTruncationOfAGoodFileFailsCleanly)
{
    // The foreign world has to live for as long as the sample world refers to it.
    CvxWorldPtr pForeign = NewWorld(u"Elsewhere");
    CvxWorldPtr pWorld = SampleWorld(pForeign.get());
    const std::string strText = Save(*pWorld, EvxForm::Text);
    const std::string strBinary = Save(*pWorld, EvxForm::Binary);
    pWorld.reset();
    // Every seventh length is tried, beginning with the empty file. The complete file is never
    // reached, since n stays below its size.
    for (size_t n = 0; n < strBinary.size(); n += 7)
        EXPECT_NE(LoadFailure(strBinary.substr(0, n), true).iCode, -1) << n;
    // The bound is one lower than for the binary form. A text file that lacks only its final line
    // break still has the space after the last brace, and that may be enough for it to read. The
    // longest cut tried here ends on the brace itself, which fails.
    for (size_t n = 0; n + 1 < strText.size(); n += 13)
        EXPECT_NE(LoadFailure(strText.substr(0, n), false).iCode, -1) << n;
}

} // namespace
} // namespace Quillomere::Test
