// The natives of vrml.Browser as a Java script meets them: node types and fields, the values of the twenty
// VRML types read and written through field objects, sets sent through the queue at the current event time,
// SFImage bytes, and the browser services' failures as the Java exceptions of their kinds.
#include "VMBridge/tests/java_fixture.h"
#include "VRMLNodes/tests/vrml_fixture.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/browserscript.h"
#include "VRMLNodes/vrmlevents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// The twenty type codes, in order.
constexpr int32_t kTypeCount = kVRMLTypeCount;

// Starts Java once for the whole test program, before any test runs, and then creates one registry
// symbol for each type name with the signature "(f)v". The symbols must exist before a fixture is
// set up, because NewTransform looks each one up with Find and uses the result without a null
// test.
class CvxJavaEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartJavaTests({}, u"(f)v");
        // Each node's event of a type is named after the type.
        for (int32_t type = 0; type < kTypeCount; ++type)
            CvxRegistrySymbol::Create(VRMLTypeName(static_cast<EvxEventType>(type)), CvxString(u"(f)v"));
    }
};
::testing::Environment* const g_pJavaEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxJavaEnvironment);

// Two "Transform" nodes with an exposedField of every type, named by its type, and node A's translation; a
// FieldAccess script to reach them from Java.
class JavaNatives : public VRMLTest
{
protected:
    // The order matters: the base fixture comes first because the nodes are built with its
    // helpers, and the queue is swapped after the browser is made, since the browser's constructor
    // installs its own. A failed assertion on the script ends the set-up, and the test body is
    // then not run.
    void SetUp() override
    {
        VRMLTest::SetUp();
        m_pBrowser = std::make_unique<CvxVRMLBrowser>(nullptr);
        // The browser makes itself the queue; the test's queue shows what a set posts.
        CvxVRMLEventQueue::SetTheQueue(&m_queue);
        m_pA = NewTransform();
        m_pB = NewTransform();
        // This event comes on top of the twenty that NewTransform makes. Its typed pointer is kept
        // so that a test can add a route to it and read its time directly.
        m_pTranslation = Add<CvxVRMLExposedField<SvxVRMLSFVec3F>>(m_pA, u"translation");
        CvxScriptBytes bytes("FieldAccess");
        m_script = JavaLoader().LoadScript(bytes.pBuffer());
        ASSERT_TRUE(m_script);
    }
    // Takes things down in the reverse order of SetUp: the Java reference goes first, then the
    // browser, and the base fixture last.
    void TearDown() override
    {
        m_script.Reset();
        m_pBrowser.reset();
        VRMLTest::TearDown();
    }

    // Gives the new node one event for each type code from 0 up, so the type's name is enough to
    // find its event. Tests can then use the same string, such as "SFColor", for the type and for
    // the field.
    CvxAttrEventInfo* NewTransform()
    {
        CvxAttrEventInfo* pTable = NewNode();
        pTable->SetstrNodeType(CvxString(u"Transform"));
        for (int32_t type = 0; type < kTypeCount; ++type)
        {
            CvxVRMLEvent* pEvent = NewEvent(3, type);
            pEvent->SetPublicID(
                CvxRegistrySymbol::Find(VRMLTypeName(static_cast<EvxEventType>(type)), CvxString(u"(f)v"))
                    ->ID());
            (*pTable)[pTable->cElements()] = pEvent;
        }
        return pTable;
    }
    static CvxVRMLEvent* Event(CvxAttrEventInfo* pTable, const char16_t* pszName)
    {
        return pTable->FindEvent(CvxString(pszName));
    }
    int32_t World() const { return m_pWorld->ID(); }

    // The script's methods answer with a string in success and in failure: either the value as
    // Java prints it, or the exception's class and message, as in "vrml.InvalidFieldException:
    // Node does not exist." One text comparison therefore covers both outcomes.
    std::string Call(const char* pszName, const char* pszSignature, std::initializer_list<jvalue> args)
    {
        return CallForText(m_script, pszName, pszSignature, args);
    }
    CvxJavaObject Text(const char16_t* psz)
    {
        const CvxString str(psz);
        return JavaThread().MakeString(&str);
    }
    std::string NodeType(int32_t idEntity)
    {
        return Call("nodeType", "(II)Ljava/lang/String;", {JavaInt(World()), JavaInt(idEntity)});
    }
    std::string Field(int32_t idEntity, const char16_t* pszName)
    {
        // The name stays in a local until the call has returned. JavaRef yields a plain jvalue, a
        // union that owns nothing, so the object behind it has to be kept by someone else
        // meanwhile.
        const CvxJavaObject name = Text(pszName);
        return Call("field", "(IILjava/lang/String;)Ljava/lang/String;",
                    {JavaInt(World()), JavaInt(idEntity), JavaRef(name)});
    }
    std::string Read(const CvxAttrEventInfo* pTable, const char16_t* pszName)
    {
        const CvxJavaObject name = Text(pszName);
        return Call("read", "(IILjava/lang/String;)Ljava/lang/String;",
                    {JavaInt(World()), JavaInt(EntityOf(pTable)), JavaRef(name)});
    }
    // Lets Java read the named field of node A and set it on the field of the same name in node B.
    // The signature therefore carries one world ID, then an entity ID and a name for each side.
    std::string Copy(const char16_t* pszName)
    {
        const CvxJavaObject name = Text(pszName);
        return Call("copy", "(IILjava/lang/String;ILjava/lang/String;)Ljava/lang/String;",
                    {JavaInt(World()), JavaInt(EntityOf(m_pA)), JavaRef(name), JavaInt(EntityOf(m_pB)),
                     JavaRef(name)});
    }
    // A null pBytes passes a null Java reference in place of the array, which is a different case
    // from an array that is too short. In the signature, III stands for width, height and
    // components, and [B for the byte array.
    std::string SetImage(int32_t cWidth, int32_t cHeight, int32_t cComponents,
                         const std::vector<uint8_t>* pBytes)
    {
        const CvxJavaObject name = Text(u"SFImage");
        const CvxJavaObject bytes =
            pBytes != nullptr
                ? JavaThread().NewByteArray(pBytes->data(), static_cast<int32_t>(pBytes->size()))
                : CvxJavaObject();
        return Call("setImage", "(IILjava/lang/String;III[B)Ljava/lang/String;",
                    {JavaInt(World()), JavaInt(EntityOf(m_pA)), JavaRef(name), JavaInt(cWidth),
                     JavaInt(cHeight), JavaInt(cComponents), JavaRef(bytes)});
    }

    // Writes an event's value from C++, without Java or the browser's clock. The size passed is
    // that of the value type itself, which for object types is the handle and not the data behind
    // it. The default time 1.0 lies before the times the tests give the browser later, so a
    // following set from Java counts as newer.
    template <class T>
    static void Put(CvxVRMLEvent* pEvent, T value, double dTime = 1.0)
    {
        pEvent->SetValue(&value, static_cast<int32_t>(sizeof(value)), dTime, nullptr, 0, 0);
    }
    // Builds a multiple-value field. The value is made from the array before the array is filled;
    // the later writes through pArray still show in it because both refer to the same object. An
    // empty list gives an array of count 0, which is not the same as a value without an array.
    template <class S>
    static CvxVRMLMFValue<S> List(std::initializer_list<S> aElements)
    {
        auto* pArray = new CvxObjectDynArray<S>();
        CvxVRMLMFValue<S> value(pArray);
        pArray->SetCount(static_cast<int32_t>(aElements.size()));
        int32_t i = 0;
        for (const S& element : aElements)
            pArray->Data()[i++] = element;
        return value;
    }
    // Each pixel is one word with its components packed as bytes, the first in the highest place
    // used. With three components 0xff8040 stands for the bytes 255, 128 and 64. Nothing checks
    // here that the number of pixels matches width times height.
    static SvxVRMLSFImage Image(int32_t cWidth, int32_t cHeight, int32_t cComponents,
                                std::initializer_list<int32_t> aPixels)
    {
        SvxVRMLSFImageStruct image;
        image.m_cWidth = cWidth;
        image.m_cHeight = cHeight;
        image.m_cComponents = cComponents;
        std::vector<SvxVRMLSFInt32> aWords;
        for (int32_t i : aPixels)
            aWords.push_back(SvxVRMLSFInt32{i});
        auto* pArray = new CvxObjectDynArray<SvxVRMLSFInt32>();
        image.m_pixels = CvxVRMLMFValue<SvxVRMLSFInt32>(pArray);
        pArray->SetCount(static_cast<int32_t>(aWords.size()));
        for (size_t i = 0; i < aWords.size(); ++i)
            pArray->Data()[i] = aWords[i];
        return SvxVRMLSFImage(new CvxObjectStruct<SvxVRMLSFImageStruct>(image));
    }
    // The pixel words of an SFImage event, with its width, height and components in front.
    static std::vector<int32_t> ImageWords(CvxVRMLEvent* pEvent)
    {
        // Starting from no value lets an event without an image be told apart: it gives an empty
        // vector, while an image, even one of size 0 by 0, gives at least its three leading
        // numbers.
        SvxVRMLSFImage value(kVRMLNoValue);
        pEvent->GetValue(&value, 4);
        std::vector<int32_t> a;
        if (value.pObject() == nullptr)
            return a;
        const SvxVRMLSFImageStruct& image = value.pObject()->Value();
        a = {image.m_cWidth, image.m_cHeight, image.m_cComponents};
        for (int32_t i = 0; i < image.m_pixels.Count(); ++i)
            a.push_back(image.m_pixels.pObject()->Data()[i].m_value);
        return a;
    }

    std::unique_ptr<CvxVRMLBrowser> m_pBrowser;
    // A test that deletes B's entity sets m_pB to null afterwards, because the table must not be
    // used once its entity is gone.
    CvxAttrEventInfo* m_pA = nullptr;
    CvxAttrEventInfo* m_pB = nullptr;
    CvxVRMLExposedField<SvxVRMLSFVec3F>* m_pTranslation = nullptr;
    CvxJavaObject m_script;
};

TEST_F(JavaNatives, NodeTypeNamesTheNodeAndRefusesWhatIsNoNode)
{
    // An entity that exists but carries no node must fail with the same text as an ID that belongs
    // to no entity at all.
    auto* pPlain = new CvxEntity(m_pWorld->pentRoot());
    const struct
    {
        int32_t idEntity;
        const char* pszExpected;
    } aCases[] = {
        {EntityOf(m_pA), "Transform"},
        {pPlain->ID(), "vrml.InvalidFieldException: Node does not exist."},
        {987654, "vrml.InvalidFieldException: Node does not exist."},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(NodeType(c.idEntity), c.pszExpected) << c.idEntity;
}

TEST_F(JavaNatives, GetFieldGivesTheWritableFieldOfTheEventsType)
{
    // Both IDs are read while the nodes still exist. B's entity is deleted next, and its number is
    // then used to ask for a field that had been there, so the failure has to name the node and
    // not the field.
    const int32_t idA = EntityOf(m_pA);
    const int32_t idGone = EntityOf(m_pB);
    delete m_pB->Entity();
    m_pB = nullptr;
    const struct
    {
        int32_t idEntity;
        const char16_t* pszName;
        const char* pszExpected;
    } aCases[] = {
        {idA, u"translation", "vrml.field.SFVec3f"},
        {idA, u"MFString", "vrml.field.MFString"},
        {idA, u"SFImage", "vrml.field.SFImage"},
        {idA, u"nothing", "vrml.InvalidFieldException: Field does not exist."},
        {idGone, u"translation", "vrml.InvalidFieldException: Node does not exist."},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Field(c.idEntity, c.pszName), c.pszExpected) << CvxString(c.pszName).Latin1();
}

// Each type: a value put on node A's event, what Java reads of it, and the same read of node B's event
// after Java copied A's value to it through the set native.
TEST_F(JavaNatives, EveryTypeReadsAndWritesItsValue)
{
    // The SFNode and MFNode cases capture this by reference, so it has to outlive the loop that
    // calls them.
    const CvxEntityID idB(World(), EntityOf(m_pB));
    const struct
    {
        const char16_t* pszType;
        std::function<void(CvxVRMLEvent*)> fnPut;
        const char* pszRead;
    } aCases[] = {
        {u"SFBool", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFBool{1}); }, "true"},
        {u"SFColor",
         [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFColor(new CvxObjectColor(0.25f, 0.5f, 1.0f, 1.0f))); },
         "0.25 0.5 1.0"},
        {u"SFFloat", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFFloat{2.5f}); }, "2.5"},
        {u"SFImage",
         [](CvxVRMLEvent* p) {
             // The expected text shows the unpacking: 0xff8040 gives 255, 128 and 64, and since
             // Java's bytes are signed these print as -1, -128 and 64. The second pixel gives 1, 2
             // and 3, followed by width, height and components.
             Put(p, Image(2, 1, 3, {0xff8040, 0x010203}));
         },
         "[-1, -128, 64, 1, 2, 3] 2 1 3"},
        {u"SFInt32", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFInt32{-7}); }, "-7"},
        {u"SFNode", [&](CvxVRMLEvent* p) { Put(p, idB); }, "Transform"},
        {u"SFRotation",
         [](CvxVRMLEvent* p)
         {
             Put(p, SvxVRMLSFRotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>(
                        SvxVRMLSFRotationStruct{0.0f, 0.0f, 1.0f, 1.5f})));
         },
         "0.0 0.0 1.0 1.5"},
        {u"SFString",
         [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFString(new CvxObjectString(u"a\u00e9\u20acb"))); },
         "a\u00e9\u20acb"},
        {u"SFTime", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFTime{12.25}); }, "12.25"},
        {u"SFVec2f", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFVec2F(new CvxObjectVector2D(3.0f, 4.0f))); },
         "3.0 4.0"},
        {u"SFVec3f", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFVec3F(new CvxObjectVector(1.0f, 2.0f, 3.0f))); },
         "1.0 2.0 3.0"},
        {u"MFColor",
         [](CvxVRMLEvent* p)
         {
             Put(p, List({SvxVRMLSFColor(new CvxObjectColor(1.0f, 0.0f, 0.0f, 1.0f)),
                          SvxVRMLSFColor(new CvxObjectColor(0.0f, 0.5f, 1.0f, 1.0f))}));
         },
         "[[1.0, 0.0, 0.0], [0.0, 0.5, 1.0]]"},
        {u"MFFloat",
         [](CvxVRMLEvent* p) {
             Put(p, List({SvxVRMLSFFloat{1.5f}, SvxVRMLSFFloat{-2.0f}}));
         },
         "[1.5, -2.0]"},
        {u"MFInt32",
         [](CvxVRMLEvent* p) {
             Put(p, List({SvxVRMLSFInt32{1}, SvxVRMLSFInt32{-2}, SvxVRMLSFInt32{3}}));
         },
         "[1, -2, 3]"},
        {u"MFNode",
         [&](CvxVRMLEvent* p) {
             // The empty ID in the middle must keep its place and come out as null; dropping it
             // would shift the nodes after it.
             Put(p, List({idB, CvxEntityID(), idB}));
         },
         "[Transform, null, Transform]"},
        {u"MFRotation",
         [](CvxVRMLEvent* p)
         {
             Put(p, List({SvxVRMLSFRotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>(
                        SvxVRMLSFRotationStruct{0.0f, 1.0f, 0.0f, 3.25f}))}));
         },
         "[[0.0, 1.0, 0.0, 3.25]]"},
        {u"MFString",
         [](CvxVRMLEvent* p)
         {
             // The empty string must survive as an element of its own, which is why the expected
             // text has two commas with just a space between them.
             Put(p,
                 List({SvxVRMLSFString(new CvxObjectString(u"a")), SvxVRMLSFString(new CvxObjectString(u"")),
                       SvxVRMLSFString(new CvxObjectString(u"c d"))}));
         },
         "[a, , c d]"},
        {u"MFTime",
         [](CvxVRMLEvent* p) {
             // Java prints a double of this magnitude in scientific notation, hence -1.0E10 in the
             // expected text.
             Put(p, List({SvxVRMLSFTime{0.5}, SvxVRMLSFTime{-1e10}}));
         },
         "[0.5, -1.0E10]"},
        {u"MFVec2f",
         [](CvxVRMLEvent* p) { Put(p, List({SvxVRMLSFVec2F(new CvxObjectVector2D(1.0f, 2.0f))})); },
         "[[1.0, 2.0]]"},
        {u"MFVec3f",
         [](CvxVRMLEvent* p)
         {
             Put(p, List({SvxVRMLSFVec3F(new CvxObjectVector(1.0f, 2.0f, 3.0f)),
                          SvxVRMLSFVec3F(new CvxObjectVector(4.0f, 5.0f, 6.0f))}));
         },
         "[[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]"},
    };
    // Fails the test when a type is added to the code's list without a case here.
    ASSERT_EQ(std::size(aCases), static_cast<size_t>(kTypeCount));
    // The values are put on node A at time 1.0, so finding 2.0 on node B's event shows that a set
    // from Java is stamped with the browser's current event time.
    m_pBrowser->SetCurrentEventTime(2.0);
    for (const auto& c : aCases)
    {
        const std::string strType = CvxString(c.pszType).Latin1();
        // A is read before the copy, so a fault in reading shows up on its own and is not mistaken
        // for one in writing. B is then read against the same expected text.
        c.fnPut(Event(m_pA, c.pszType));
        EXPECT_EQ(Read(m_pA, c.pszType), c.pszRead) << strType;
        EXPECT_EQ(Copy(c.pszType), "copied") << strType;
        EXPECT_EQ(Read(m_pB, c.pszType), c.pszRead) << strType;
        EXPECT_EQ(Event(m_pB, c.pszType)->LastTime(), 2.0) << strType;
    }
    // The copied image holds the same pixel words.
    EXPECT_EQ(ImageWords(Event(m_pB, u"SFImage")), (std::vector<int32_t>{2, 1, 3, 0xff8040, 0x010203}));
}

TEST_F(JavaNatives, AnEventWithoutAValueReadsAsItsTypesDefault)
{
    // The defaults are not all zero: a missing rotation reads as the axis 0 1 0 with angle 0, a
    // missing SFVec2f as 0 1, and a missing image has 1 component and a null array. The last case
    // marks the border: a list that exists but has no elements reads as "[]", while a list without
    // a value reads as null.
    const struct
    {
        const char16_t* pszType;
        std::function<void(CvxVRMLEvent*)> fnPut;
        const char* pszRead;
    } aCases[] = {
        {u"SFVec2f", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFVec2F(kVRMLNoValue)); }, "0.0 1.0"},
        {u"SFVec3f", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFVec3F(kVRMLNoValue)); }, "0.0 0.0 0.0"},
        {u"SFRotation", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFRotation(kVRMLNoValue)); }, "0.0 1.0 0.0 0.0"},
        {u"SFColor", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFColor(kVRMLNoValue)); }, "0.0 0.0 0.0"},
        {u"SFImage", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFImage(kVRMLNoValue)); }, "null 0 0 1"},
        {u"SFString", [](CvxVRMLEvent* p) { Put(p, SvxVRMLSFString(kVRMLNoValue)); }, "null"},
        {u"SFNode", [](CvxVRMLEvent* p) { Put(p, CvxEntityID()); }, "null"},
        {u"MFFloat", [](CvxVRMLEvent* p) { Put(p, CvxVRMLMFValue<SvxVRMLSFFloat>(kVRMLNoValue)); }, "null"},
        {u"MFString", [](CvxVRMLEvent* p) { Put(p, CvxVRMLMFValue<SvxVRMLSFString>(kVRMLNoValue)); }, "null"},
        {u"MFVec3f", [](CvxVRMLEvent* p) { Put(p, CvxVRMLMFValue<SvxVRMLSFVec3F>(kVRMLNoValue)); }, "null"},
        {u"MFInt32", [](CvxVRMLEvent* p) { Put(p, List<SvxVRMLSFInt32>({})); }, "[]"},
    };
    for (const auto& c : aCases)
    {
        c.fnPut(Event(m_pA, c.pszType));
        EXPECT_EQ(Read(m_pA, c.pszType), c.pszRead) << CvxString(c.pszType).Latin1();
    }
}

TEST_F(JavaNatives, ASetIsQueuedAtTheCurrentEventTimeAndASecondOneInTheSameCallIsIgnored)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    m_pTranslation->AddRoute(EntityOf(pProbe), PublicID(u"a"));
    m_pBrowser->SetCurrentEventTime(5.0);
    const CvxJavaObject name = Text(u"translation");
    EXPECT_EQ(Call("setTwice", "(IILjava/lang/String;FF)Ljava/lang/String;",
                   {JavaInt(World()), JavaInt(EntityOf(m_pA)), JavaRef(name),
                    []
                    {
                        // A plain brace initialiser would fill the union's first member, which is
                        // not the float, so the value is assigned to f by name.
                        jvalue v;
                        v.f = 1.0f;
                        return v;
                    }(),
                    []
                    {
                        jvalue v;
                        v.f = 2.0f;
                        return v;
                    }()}),
              "set");
    // Both sets fall on time 5.0, so the first one's 1.0 stays and the second one's 2.0 is
    // dropped. The new value can be read at once, before the queue has run.
    EXPECT_EQ(Read(m_pA, u"translation"), "1.0 1.0 1.0");
    EXPECT_EQ(m_pTranslation->LastTime(), 5.0);
    // One send waits in the browser's queue, and reaches the route's end when the queue runs.
    EXPECT_TRUE(pProbe->m_aDeliveries.empty());
    // One entry, not two: the ignored set must not post a send either. The probe sees nothing
    // until Process delivers that entry.
    EXPECT_EQ(m_queue.cPending(), 1);
    m_queue.Process();
    ASSERT_EQ(pProbe->m_aDeliveries.size(), 1u);
    EXPECT_EQ(pProbe->m_aDeliveries[0].idPublic, PublicID(u"a"));
    EXPECT_EQ(pProbe->m_aDeliveries[0].dTime, 5.0);
    EXPECT_TRUE(pProbe->m_aDeliveries[0].fLive);
}

TEST_F(JavaNatives, ImageBytesPackIntoPixelsWithoutReadingPastTheArray)
{
    m_pBrowser->SetCurrentEventTime(1.0);
    const std::vector<uint8_t> aSix = {255, 128, 64, 1, 2, 3};
    const std::vector<uint8_t> aFour = {1, 2, 3, 4};
    const std::vector<uint8_t> aTwo = {0xab, 0xcd};
    // The bytes are taken in order and the first of a pixel goes highest. With two components the
    // six bytes give 255 and 128 as 0xff80, 64 and 1 as 0x4001, and 2 and 3 as 0x0203. Four bytes
    // for a 2 by 2 picture of three components give 0x010203, then 0x040000 from the lone 4, then
    // two pixels of 0.
    const struct
    {
        int32_t cWidth, cHeight, cComponents;
        const std::vector<uint8_t>* pBytes;
        const char* pszResult;
        std::vector<int32_t> aWords; // width, height, components, then the pixels; empty: unchanged
    } aCases[] = {
        {2, 1, 3, &aSix, "set", {2, 1, 3, 0xff8040, 0x010203}},
        {3, 1, 2, &aSix, "set", {3, 1, 2, 0xff80, 0x4001, 0x0203}},
        {1, 1, 4, &aFour, "set", {1, 1, 4, 0x01020304}},
        {6, 1, 1, &aSix, "set", {6, 1, 1, 255, 128, 64, 1, 2, 3}},
        // Short arrays and missing pixels: what is not there is 0.
        {2, 2, 3, &aFour, "set", {2, 2, 3, 0x010203, 0x040000, 0, 0}},
        {2, 1, 2, &aTwo, "set", {2, 1, 2, 0xabcd, 0}},
        {1, 1, 1, nullptr, "set", {1, 1, 1, 0}},
        // Components other than 1 to 4 leave the pixels 0; an empty image keeps one pixel.
        {2, 1, 5, &aSix, "set", {2, 1, 5, 0, 0}},
        {0, 0, 3, &aSix, "set", {0, 0, 3, 0}},
        // Sizes whose product does not fit 32 bits, or that are too large to make, are refused.
        {65536, 65536, 4, &aSix, "vrml.InvalidFieldException: Image is too large.", {}},
        {1 << 13, 1 << 13, 1, &aSix, "vrml.InvalidFieldException: Image is too large.", {}},
    };
    double dTime = 1.0;
    // The two refused sizes test different limits. 65536 times 65536 is 2 to the power 32, which
    // wraps to 0 in 32 bits and would look like an empty image. 8192 times 8192 is 67108864, which
    // fits but is still refused for its size.
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.cWidth) + "x" + std::to_string(c.cHeight) + "x" +
                     std::to_string(c.cComponents));
        // A new time for each case: a set at the time of the last one would be ignored.
        dTime += 1.0;
        // The first case runs at 2.0 and the eleventh at 12.0; the round trip after the loop then
        // takes 13.0.
        m_pBrowser->SetCurrentEventTime(dTime);
        // Taken before the call because a refused set must leave the image of the preceding case
        // in place.
        const std::vector<int32_t> aBefore = ImageWords(Event(m_pA, u"SFImage"));
        EXPECT_EQ(SetImage(c.cWidth, c.cHeight, c.cComponents, c.pBytes), c.pszResult);
        EXPECT_EQ(ImageWords(Event(m_pA, u"SFImage")), c.aWords.empty() ? aBefore : c.aWords);
    }
    // The bytes set come back unchanged.
    dTime += 1.0;
    m_pBrowser->SetCurrentEventTime(dTime);
    EXPECT_EQ(SetImage(2, 1, 3, &aSix), "set");
    EXPECT_EQ(Read(m_pA, u"SFImage"), "[-1, -128, 64, 1, 2, 3] 2 1 3");
}

TEST_F(JavaNatives, AnMFNodeReadFromTheBrowserTakesAnyNode)
{
    // The list is put at time 1.0 and the browser moves on to 2.0, since a set from Java at the
    // event's own time would be ignored.
    Put(Event(m_pA, u"MFNode"), List({CvxEntityID(World(), EntityOf(m_pB))}));
    m_pBrowser->SetCurrentEventTime(2.0);
    const CvxJavaObject name = Text(u"MFNode");
    // The script has no node of its own here: it goes in as the null node.
    EXPECT_EQ(Call("addSelf", "(IILjava/lang/String;)Ljava/lang/String;",
                   {JavaInt(World()), JavaInt(EntityOf(m_pA)), JavaRef(name)}),
              "added");
    EXPECT_EQ(Read(m_pA, u"MFNode"), "[Transform, null]");
}

TEST_F(JavaNatives, AFieldWhoseNodeWentRaisesFieldDoesNotExist)
{
    const CvxJavaObject name = Text(u"SFFloat");
    // The script holds on to the field object between calls. The event never had a value put on
    // it, so the first read gives 0.0.
    EXPECT_EQ(Call("keep", "(IILjava/lang/String;)Ljava/lang/String;",
                   {JavaInt(World()), JavaInt(EntityOf(m_pB)), JavaRef(name)}),
              "0.0");
    // The Java object outlives the node it was made for. Reading and writing through it must each
    // notice that and raise the exception, and the message names the field although it was the
    // node that went.
    delete m_pB->Entity();
    m_pB = nullptr;
    EXPECT_EQ(Call("readKept", "()Ljava/lang/String;", {}),
              "vrml.InvalidFieldException: Field does not exist.");
    EXPECT_EQ(Call("writeKept", "()Ljava/lang/String;", {}),
              "vrml.InvalidFieldException: Field does not exist.");
}

// The browser's failure text for a call of its own.
template <class F>
std::string BrowserFailure(F&& fnCall)
{
    try
    {
        // When the call does not throw, the text returned below ends up in the expected string, so
        // the comparison with Java's answer fails instead of passing unnoticed.
        fnCall();
    }
    catch (const XvxBrowser& x)
    {
        return x.strDescription().UTF8();
    }
    return "nothing thrown";
}

TEST_F(JavaNatives, BrowserFailuresBecomeTheJavaExceptionsOfTheirKinds)
{
    EXPECT_EQ(Call("worldURL", "()Ljava/lang/String;", {}), "[]");

    const CvxJavaObject text = Text(u"Shape {}");
    // The expected wording is taken from the same call made directly in C++, so the test fixes the
    // Java exception class but not the browser's text. The delete disposes of the result should
    // the call succeed after all.
    const std::string strSyntax =
        BrowserFailure([&] { delete m_pBrowser->createVRMLFromString(CvxString(u"Shape {}")); });
    EXPECT_EQ(Call("createVrmlFromString", "(Ljava/lang/String;)Ljava/lang/String;", {JavaRef(text)}),
              "vrml.InvalidVRMLSyntaxException: " + strSyntax);

    const CvxJavaObject from = Text(u"translation_changed");
    const CvxJavaObject to = Text(u"nothing");
    const CvxEntityID idA(World(), EntityOf(m_pA));
    const CvxEntityID idB(World(), EntityOf(m_pB));
    // The source name is the output side of A's exposedField "translation" and is valid; the route
    // fails because node B has no event called "nothing".
    const std::string strRoute = BrowserFailure(
        [&] { m_pBrowser->addRoute(idA, CvxString(u"translation_changed"), idB, CvxString(u"nothing")); });
    EXPECT_EQ(Call("addRoute", "(IILjava/lang/String;ILjava/lang/String;)Ljava/lang/String;",
                   {JavaInt(World()), JavaInt(EntityOf(m_pA)), JavaRef(from), JavaInt(EntityOf(m_pB)),
                    JavaRef(to)}),
              "vrml.InvalidRouteException: " + strRoute);

    const CvxJavaObject url = Text(u"gopher://example.org/");
    CvxContiguousArray<CvxString> aURLs;
    aURLs[0] = CvxString(u"gopher://example.org/");
    const std::string strLoad =
        BrowserFailure([&] { m_pBrowser->loadURL(aURLs, CvxContiguousArray<CvxString>()); });
    // A failed load has no exception class of its own here: it arrives as the same class as a
    // syntax error, told apart by its text.
    EXPECT_EQ(Call("loadURL", "(Ljava/lang/String;)Ljava/lang/String;", {JavaRef(url)}),
              "vrml.InvalidVRMLSyntaxException: " + strLoad);
}

} // namespace
} // namespace Quillomere::Test
