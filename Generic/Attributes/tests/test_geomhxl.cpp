// Tests of the geometry interfaces' script functions and of the normal generators' native functions, through
// an executor stack: the arguments are pushed, the native function called, and the result read back.
#include "Attributes/tests/geo_fixture.h"

#include "Core/base/handles.h"
#include "Core/script/executor.h"
#include "Core/script/geomhxl.h"

#include <cstring>
#include <functional>
#include <map>

namespace Quillomere::Test
{
namespace
{

// An attribute with a cull hint, registered by the test through the module's pattern, that records what
// Intersects was given and answers a hit at distance 2.5.
class CvxTestCullHint : public TvxAttribute<CvxTestCullHint, CvxCullHintInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];

    // The constructor links the attribute to the entity, so a test only needs new and keeps no
    // ownership.
    explicit CvxTestCullHint(CvxEntity* pEntity) : TvxAttribute(pEntity) { LinkToEntity(); }
    CvxTestCullHint(const CvxTestCullHint&) = default;

    // No test here depends on this answer; the method is present to complete the interface.
    int32_t IsCulled(const CvxMatrix&, const CvxContiguousArray<CvxPlane>&, CvxContextInterface*) override
    {
        return 0;
    }
    int32_t Intersects(const CvxVector3D* pvecOrigin, const CvxVector3D* pvecDirection, float* pfDistance,
                       CvxContextInterface*) override
    {
        // The flags keep null apart from a zero vector, because a null origin is stored below as a
        // default vector.
        m_fOrigin = pvecOrigin != nullptr;
        m_fDirection = pvecDirection != nullptr;
        m_vecOrigin = pvecOrigin != nullptr ? *pvecOrigin : CvxVector3D();
        // The incoming distance is saved before it is overwritten. That lets a test check both
        // directions: the value the script's float held, and the 2.5 written back. The pointer is
        // used without a null check, so the caller must supply a float.
        m_fGiven = *pfDistance;
        *pfDistance = 2.5f;
        return 1;
    }

    bool m_fOrigin = false;
    bool m_fDirection = false;
    CvxVector3D m_vecOrigin;
    float m_fGiven = 0.0f;
};

constexpr SvxPropertyEntry kTestProperties[] = {kPropertyName};
const SvxAttributeTable CvxTestCullHint::kTable{"Attributes/GeometryTest/CullHint", "TestCullHint",
                                                "TestCullHint", kTestProperties};
// One entry for the single interface in the base list.
const SvxImplementorEntry CvxTestCullHint::kImplementors[1] = {{"AttrInterfaces/GeometryTest/CullHint"}};

// Every published function by name.
std::map<std::string, SvxHxlFunction> AllFunctions()
{
    // The map joins the tables of six interfaces. If two functions had the same name, the later
    // one would silently replace the earlier.
    std::map<std::string, SvxHxlFunction> functions;
    for (auto table :
         {VertexInterfaceHxlFunctions(), NormalInterfaceHxlFunctions(), TexCoordInterfaceHxlFunctions(),
          ColorInterfaceHxlFunctions(), FacetInterfaceHxlFunctions(), CullHintInterfaceHxlFunctions()})
        for (const SvxHxlFunction& f : table)
            functions[f.pszName] = f;
    return functions;
}

class GeometryScripts : public GeometryTest
{
protected:
    // Registration happens once for the suite, before any test creates a CvxTestCullHint, and is
    // undone after the last test.
    static void SetUpTestSuite() { CvxTestCullHint::RegisterDescription(); }
    static void TearDownTestSuite() { CvxTestCullHint::RemoveDescription(); }

    void SetUp() override
    {
        // The base fixture comes first because the executor state is built on its world.
        GeometryTest::SetUp();
        m_pState = std::make_unique<CvxExecutorState>(m_pWorld, nullptr, 1024);
        // Starting at kBase leaves 16 bytes below the frame, where a test can place a variable for
        // a reference to name.
        m_pState->SetStackTop(kBase);
    }
    void TearDown() override
    {
        // The state was given the world's pointer, so it goes before the base fixture takes down
        // its part.
        m_pState.reset();
        GeometryTest::TearDown();
    }

    // Calls the function by name with the arguments pushed by push; the frame's start is remembered.
    void Call(const char* pszName, const std::function<void(CvxExecutorState&)>& push)
    {
        // Built on the first call and then shared by all tests, as the tables do not change
        // between them.
        static const std::map<std::string, SvxHxlFunction> s_functions = AllFunctions();
        const auto it = s_functions.find(pszName);
        // A failed ASSERT returns from Call only, not from the test. The handler is then not run,
        // and the caller goes on with its own checks.
        ASSERT_NE(it, s_functions.end()) << pszName;
        // Taken before the arguments are pushed, so later checks can tell that every argument byte
        // has gone and only a result, if any, remains.
        m_uStart = m_pState->StackTop();
        push(*m_pState);
        m_pState->SetStackAdjustment(0);
        it->second.pfnHandler(m_pState.get());
    }
    // The code the call throws, or -1.
    int32_t CodeOf(const char* pszName, const std::function<void(CvxExecutorState&)>& push)
    {
        // Only run-time errors of the executor become a code. Any other exception passes through
        // and fails the test.
        try
        {
            Call(pszName, push);
        }
        catch (const XvxExecutorRunTime& x)
        {
            return x.Error();
        }
        return -1;
    }
    int32_t ResultInt()
    {
        // A result is one 4-byte slot at the place where the arguments began. A larger difference
        // would mean that arguments were left on the stack.
        EXPECT_EQ(m_pState->StackTop(), m_uStart + 4);
        return m_pState->PopInt();
    }
    // The array handle left as the result; the test now holds its reference.
    CvxObjectHandleBase ResultHandle()
    {
        EXPECT_EQ(m_pState->StackTop(), m_uStart + 4);
        CvxObjectHandleBase h = m_pState->PopObjectHandle();
        // A count of 1 means that the popped handle is the only owner, so the array goes away with
        // it. A higher count would be a reference the native function failed to give up.
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(h.Get()), 1);
        return h;
    }
    static std::vector<CvxVector3D> VectorsOf(const CvxObjectHandleBase& h)
    {
        std::vector<CvxVector3D> a;
        // EXPECT does not stop the test, so the loop condition has to guard against a null array
        // itself.
        auto* pArray = dynamic_cast<CvxObjectDynArray<CvxObjectHandleBase>*>(h.GetPointer());
        EXPECT_NE(pArray, nullptr);
        for (int32_t i = 0; pArray != nullptr && i < pArray->Count(); ++i)
        {
            auto* pVector = dynamic_cast<CvxObjectVector*>(pArray->Data()[i].GetPointer());
            EXPECT_NE(pVector, nullptr);
            // Each element must be held by the array alone, which makes the vectors new objects
            // made for this result.
            EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(pArray->Data()[i].Get()), 1);
            // An element of another type is left out, so the returned vector is also too short for
            // the caller's comparison.
            if (pVector != nullptr)
                a.push_back(*pVector);
        }
        return a;
    }
    static std::vector<int32_t> IntsOf(const CvxObjectHandleBase& h)
    {
        auto* pArray = dynamic_cast<CvxObjectDynArray<int32_t>*>(h.GetPointer());
        EXPECT_NE(pArray, nullptr);
        // A wrong type gives an empty vector after the recorded failure, instead of a null access.
        return pArray != nullptr ? Ints(pArray->Data(), pArray->Count()) : std::vector<int32_t>();
    }

    CvxAttrVertices* MakeVertices(std::initializer_list<CvxVector3D> positions)
    {
        std::vector<CvxVertexAbs> a(positions.begin(), positions.end());
        // The pointers are collected only once the vector of vertices is complete, since growing
        // it could move its elements. Both vectors end with this call, so the attribute must not
        // keep the pointers.
        std::vector<const CvxVertex*> ap;
        for (const CvxVertexAbs& v : a)
            ap.push_back(&v);
        return new CvxAttrVertices(m_pEntity, ap.data(), static_cast<int32_t>(ap.size()));
    }

    // Start of each call's frame; it is above 0 so that there is room below it.
    static constexpr uint32_t kBase = 16;
    std::unique_ptr<CvxExecutorState> m_pState;
    uint32_t m_uStart = 0;
};

TEST_F(GeometryScripts, EveryFunctionGivesCode11ForAMissingAttributeWithTheStackAdjusted)
{
    // This attribute exists but is of the wrong kind for most functions, which is a different path
    // to the same error as an ID that finds nothing.
    auto* pFacets = new CvxAttrFacets(m_pEntity);
    // A real world with an attribute ID far above any that this test creates. The default ID in
    // aidBad covers the case where no world is named either.
    const CvxAttributeID idMissing(m_pWorld->ID(), 1 << 20);
    const CvxAttributeID idFacets = pFacets->AttributeID();
    for (const auto& [strName, function] : AllFunctions())
    {
        const int32_t cBytes = CvxSignature::ArgumentBytes(CvxString(function.pszSignature));
        // An attribute ID takes 8 bytes and is the first argument of each function, so no
        // signature may be shorter.
        ASSERT_GE(cBytes, 8) << strName;
        // A facets attribute implements the facet interface only; every other function refuses it.
        std::vector<CvxAttributeID> aidBad = {idMissing, CvxAttributeID()};
        // rfind with position 0 looks only at the start of the name, so this is a prefix test.
        if (strName.rfind("FacetInterface@", 0) != 0)
            aidBad.push_back(idFacets);
        for (const CvxAttributeID& id : aidBad)
        {
            const int32_t iCode = CodeOf(strName.c_str(),
                                         [&](CvxExecutorState& s)
                                         {
                                             s.PushAttributeID(id);
                                             // The rest of the signature is filled with zeros, 4
                                             // bytes at a time. A function taking an ID and two
                                             // ints has 16 bytes, so the loop pushes twice.
                                             for (int32_t i = 8; i < cBytes; i += 4)
                                                 s.PushInt(0);
                                         });
            EXPECT_EQ(iCode, evxExecNoAttribute) << strName << " " << id.ID();
            // The arguments are taken and nothing is pushed.
            EXPECT_EQ(m_pState->StackTop(), m_uStart) << strName;
        }
    }
}

TEST_F(GeometryScripts, ErrorsNameTheInterfacesSource)
{
    struct Row
    {
        const char* pszFunction;
        const char* pszFile;
    };
    for (const Row& row :
         {Row{"VertexInterface@NumVertices", "ifgeometry"}, Row{"ColorInterface@Colors", "ifcolor"},
          Row{"CullHintInterface@Intersects", "ifcullhint"}})
    {
        try
        {
            Call(row.pszFunction,
                 [](CvxExecutorState& s)
                 {
                     s.PushAttributeID(CvxAttributeID());
                     // For Intersects these three zeros stand in for the two vector handles and
                     // the distance reference.
                     for (int32_t i = 0; i < 3; ++i)
                         s.PushInt(0);
                 });
            // Reached only when the call did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << row.pszFunction;
        }
        catch (const XvxExecutorRunTime& x)
        {
            EXPECT_EQ(x.FileName(), CvxString(row.pszFile)) << row.pszFunction;
            EXPECT_EQ(x.strDescription(), CvxString("Attribute or entity doesn't exist"));
            // The exception also carries the executor state in which the error arose.
            EXPECT_EQ(x.pExec(), m_pState.get());
        }
    }
}

TEST_F(GeometryScripts, VerticesCountAndCopy)
{
    CvxAttrVertices* pVertices = MakeVertices({{1, 2, 3}, {4, 5, 6}});
    Call("VertexInterface@NumVertices",
         [&](CvxExecutorState& s) { s.PushAttributeID(pVertices->AttributeID()); });
    EXPECT_EQ(ResultInt(), 2);
    Call("VertexInterface@Vertices",
         [&](CvxExecutorState& s) { s.PushAttributeID(pVertices->AttributeID()); });
    EXPECT_EQ(VectorsOf(ResultHandle()), (std::vector<CvxVector3D>{{1, 2, 3}, {4, 5, 6}}));

    // Another vertex class, without any vertices, goes through the same interface function and
    // gives the count 0.
    auto* pEmpty = new CvxAttrVerticesSimple(m_pEntity);
    Call("VertexInterface@NumVertices",
         [&](CvxExecutorState& s) { s.PushAttributeID(pEmpty->AttributeID()); });
    EXPECT_EQ(ResultInt(), 0);
}

TEST_F(GeometryScripts, NormalsAreEvaluatedOverTheSecondAttributesVertices)
{
    // The points turn counter-clockwise in the plane z = 0. The edges from the first point are (1,
    // 0, 0) and (1, 1, 0), and their cross product (0, 0, 1) is the one normal expected below.
    CvxAttrVertices* pVertices = MakeVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const CvxNormalVertexPPD ppd;
    const CvxNormal* ap[] = {&ppd};
    auto* pNormals = new CvxAttrNormals(m_pEntity, ap, 1);
    Call("NormalInterface@Normals",
         [&](CvxExecutorState& s)
         {
             s.PushAttributeID(pNormals->AttributeID());
             s.PushAttributeID(pVertices->AttributeID());
         });
    EXPECT_EQ(VectorsOf(ResultHandle()), (std::vector<CvxVector3D>{{0, 0, 1}}));
    Call("NormalInterface@NumNormals",
         [&](CvxExecutorState& s) { s.PushAttributeID(pNormals->AttributeID()); });
    EXPECT_EQ(ResultInt(), 1);

    // A second attribute without vertices.
    EXPECT_EQ(CodeOf("NormalInterface@Normals",
                     [&](CvxExecutorState& s)
                     {
                         s.PushAttributeID(pNormals->AttributeID());
                         s.PushAttributeID(pNormals->AttributeID());
                     }),
              evxExecNoAttribute);
    // Both IDs are off the stack although the first one was valid and only the second was refused.
    EXPECT_EQ(m_pState->StackTop(), m_uStart);
}

TEST_F(GeometryScripts, FacetFunctionsReadTheChosenList)
{
    const CvxFacet afacO[] = {CvxFacet(0, 1, 2, 5, 6, 7)};
    CvxFacet quad(3, 4, 5, 6);
    quad.SetiMaterialRef(2);
    quad.SetiActivationTag(9);
    auto* pFacets = new CvxAttrFacets(m_pEntity, afacO, 1, &quad, 1);
    const CvxAttributeID id = pFacets->AttributeID();
    auto facet = [&](int32_t h, int32_t iKind)
    {
        // The inner lambda copies its captures because h and iKind are parameters that end when
        // facet returns, before Call runs the lambda.
        return [=](CvxExecutorState& s)
        {
            s.PushAttributeID(id);
            s.PushInt(h);
            s.PushInt(iKind);
        };
    };
    Call("FacetInterface@NumFacets",
         [&](CvxExecutorState& s)
         {
             s.PushAttributeID(id);
             s.PushInt(0);
         });
    EXPECT_EQ(ResultInt(), 1);
    Call("FacetInterface@NumVertices", facet(0, 1));
    EXPECT_EQ(ResultInt(), 4);
    Call("FacetInterface@GetVertices", facet(0, 1));
    EXPECT_EQ(IntsOf(ResultHandle()), (std::vector<int32_t>{3, 4, 5, 6}));
    Call("FacetInterface@GetNormals", facet(0, 0));
    EXPECT_EQ(IntsOf(ResultHandle()), (std::vector<int32_t>{5, 6, 7}));
    // An empty list, and a facet that does not exist, give empty arrays.
    Call("FacetInterface@GetNormals", facet(0, 1));
    EXPECT_EQ(IntsOf(ResultHandle()), std::vector<int32_t>());
    Call("FacetInterface@GetColors", facet(4, 0));
    EXPECT_EQ(IntsOf(ResultHandle()), std::vector<int32_t>());
    Call("FacetInterface@GetTexCoords", facet(0, 0));
    EXPECT_EQ(IntsOf(ResultHandle()), std::vector<int32_t>());
    Call("FacetInterface@MaterialRef", facet(0, 1));
    EXPECT_EQ(ResultInt(), 2);
    Call("FacetInterface@ActivationTag", facet(0, 1));
    EXPECT_EQ(ResultInt(), 9);
}

TEST_F(GeometryScripts, CoordinatesAndColours)
{
    const CvxVector3D aCoordinates[] = {{0.5f, 0.25f, 0}};
    auto* pCoordinates = new CvxAttrTexCoordsSimple(m_pEntity, aCoordinates, 1);
    Call("TexCoordInterface@NumCoordinates",
         [&](CvxExecutorState& s) { s.PushAttributeID(pCoordinates->AttributeID()); });
    EXPECT_EQ(ResultInt(), 1);
    Call("TexCoordInterface@Coordinates",
         [&](CvxExecutorState& s) { s.PushAttributeID(pCoordinates->AttributeID()); });
    EXPECT_EQ(VectorsOf(ResultHandle()), (std::vector<CvxVector3D>{{0.5f, 0.25f, 0}}));

    const CvxColorRGB green(CvxColor(0, 1, 0));
    // The same colour object is given twice; the attribute must still report two colours.
    const CvxColorComponent* ap[] = {&green, &green};
    auto* pColors = new CvxAttrColors(m_pEntity, ap, 2);
    Call("ColorInterface@NumColors", [&](CvxExecutorState& s) { s.PushAttributeID(pColors->AttributeID()); });
    EXPECT_EQ(ResultInt(), 2);
    Call("ColorInterface@Colors", [&](CvxExecutorState& s) { s.PushAttributeID(pColors->AttributeID()); });
    CvxObjectHandleBase hColors = ResultHandle();
    auto* pArray = dynamic_cast<CvxObjectDynArray<CvxObjectHandleBase>*>(hColors.GetPointer());
    ASSERT_NE(pArray, nullptr);
    ASSERT_EQ(pArray->Count(), 2);
    // Colours arrive in scripts as CvxObjectColor values, not as vectors, so VectorsOf cannot be
    // used here.
    auto* pColor = dynamic_cast<CvxObjectColor*>(pArray->Data()[1].GetPointer());
    ASSERT_NE(pColor, nullptr);
    EXPECT_EQ(pColor->Green(), 1.0f);
    // The source was made from red, green and blue alone, and the script value is opaque.
    EXPECT_EQ(pColor->Alpha(), 1.0f);

    const int32_t iStamp = static_cast<int32_t>(pColors->LastChange());
    // The attribute's current stamp means no change and gives 0; a stamp one lower is out of date
    // and gives 1.
    for (auto [iStampGiven, iExpected] : {std::pair{iStamp, 0}, std::pair{iStamp - 1, 1}})
    {
        // The lambda captures this plain int; before C++20 a structured binding could not be
        // captured.
        const int32_t iGiven = iStampGiven;
        Call("ColorInterface@ColorChanged",
             [&](CvxExecutorState& s)
             {
                 s.PushAttributeID(pColors->AttributeID());
                 s.PushInt(iGiven);
             });
        EXPECT_EQ(ResultInt(), iExpected);
    }
}

TEST_F(GeometryScripts, IntersectsPassesVectorsOrNullAndWritesTheDistanceBack)
{
    auto* pHint = new CvxTestCullHint(m_pEntity);
    // A float below the frame that the reference names.
    m_pState->SetStackTop(0);
    // The float takes bytes 0 to 3 of the stack, well under the frame at 16, so pushing and
    // popping arguments does not touch it.
    m_pState->PushFloat(7.0f);
    m_pState->SetStackTop(kBase);
    const uint32_t uDistance = m_pState->MakeReference(evxRegionStack, 0, sizeof(float));
    CvxObjectHandleBase hOrigin(new CvxObjectVector(1, 2, 3));
    // A valid handle to an object that is not a vector; the attribute must see a null direction.
    CvxObjectHandleBase hString(new CvxObjectString(u"no vector"));

    Call("CullHintInterface@Intersects",
         [&](CvxExecutorState& s)
         {
             s.PushAttributeID(pHint->AttributeID());
             // Handles passed as compiled code passes them: references of their own.
             for (const CvxObjectHandleBase* ph : {&hOrigin, &hString})
             {
                 // Each push works from a copy, so hOrigin and hString keep their own reference.
                 // The counts can return to 1 only if the function releases what it took.
                 CvxObjectHandleBase hPassed(*ph);
                 s.PushObjectHandle(hPassed);
             }
             s.PushReference(uDistance);
         });
    EXPECT_EQ(ResultInt(), 1);
    EXPECT_TRUE(pHint->m_fOrigin);
    EXPECT_EQ(pHint->m_vecOrigin, CvxVector3D(1, 2, 3));
    EXPECT_FALSE(pHint->m_fDirection);
    // The function read 7 through the reference before calling the attribute, and the next check
    // shows the 2.5 stored back through it.
    EXPECT_EQ(pHint->m_fGiven, 7.0f);
    EXPECT_EQ(m_pState->ReadFloat(uDistance), 2.5f);
    for (const CvxObjectHandleBase* ph : {&hOrigin, &hString})
        EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(ph->Get()), 1)
            << "the function released what it was passed";

    // A null reference receives nothing; handle 0 is a null origin.
    Call("CullHintInterface@Intersects",
         [&](CvxExecutorState& s)
         {
             s.PushAttributeID(pHint->AttributeID());
             s.PushInt(0);
             s.PushInt(0);
             s.PushReference(0);
         });
    // The test attribute always reads and writes its distance pointer, so even with a null
    // reference the function has to hand it a float.
    EXPECT_EQ(ResultInt(), 1);
    EXPECT_FALSE(pHint->m_fOrigin);
}

TEST_F(GeometryScripts, TheGeneratorsRunFromTheStack)
{
    // Only the ID of the normals attribute is pushed later. The generator must find these vertices
    // and the facets through the entity they share.
    MakeVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const CvxFacet afac[] = {CvxFacet(0, 1, 2), CvxFacet(1, 3, 2)};
    auto* pFacets = new CvxAttrFacets(m_pEntity, afac, 2, nullptr, 0);
    auto* pNormals = new CvxAttrNormals(m_pEntity);
    auto push = [](const CvxAttributeID& id, float fAngle)
    {
        return [=](CvxExecutorState& s)
        {
            s.PushAttributeID(id);
            s.PushFloat(fAngle);
        };
    };
    // The generators are called directly and not by name through Call, so the frame's start is
    // noted by hand.
    m_uStart = m_pState->StackTop();
    push(pNormals->AttributeID(), 30.0f)(*m_pState);
    CvxAttrNormals::Generate(m_pState.get());
    EXPECT_EQ(m_pState->StackTop(), m_uStart);
    // Two triangles with three corners each give 6 normals. None is shared along the common edge,
    // so facet 1 gets the indices 3, 4 and 5.
    EXPECT_EQ(pNormals->cNormals(), 6);
    EXPECT_EQ(Ints(pFacets->ONormals(1, nullptr), 3), (std::vector<int32_t>{3, 4, 5}));

    // An ID that names nothing, or another kind of attribute: nothing happens and nothing is thrown.
    for (const CvxAttributeID& id : {CvxAttributeID(m_pWorld->ID(), 1 << 20), pFacets->AttributeID()})
    {
        push(id, 30.0f)(*m_pState);
        CvxAttrNormals::Generate(m_pState.get());
        push(id, 30.0f)(*m_pState);
        CvxAttrNormalsSimple::Generate(m_pState.get());
        // The ID and the angle are taken off even when there is no work to do, as they would be
        // after a normal run.
        EXPECT_EQ(m_pState->StackTop(), m_uStart);
    }
    // The four calls in the loop added no normals to the attribute that was filled before.
    EXPECT_EQ(pNormals->cNormals(), 6);
}

TEST_F(GeometryScripts, TheSimpleGeneratorAppendsOnEveryCall)
{
    const CvxVector3D aP[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The pointer is not kept: the attribute links itself to the entity, and the generator reaches
    // it from there.
    new CvxAttrVerticesSimple(m_pEntity, aP, 4);
    const CvxFacet afac[] = {CvxFacet(0, 1, 2), CvxFacet(1, 3, 2)};
    auto* pFacets = new CvxAttrFacets(m_pEntity, afac, 2, nullptr, 0);
    auto* pNormals = new CvxAttrNormalsSimple(m_pEntity);
    // Each pass appends 2 x 3 = 6 values. The first writes 0 to 5 and the second 6 to 11, and the
    // facets are pointed at the newest ones: 6, 7, 8 and 9, 10, 11.
    for (int32_t i = 0; i < 2; ++i)
    {
        m_pState->PushAttributeID(pNormals->AttributeID());
        m_pState->PushFloat(30.0f);
        CvxAttrNormalsSimple::Generate(m_pState.get());
        EXPECT_EQ(m_pState->StackTop(), kBase);
    }
    EXPECT_EQ(pNormals->cValues(), 12);
    EXPECT_EQ(Ints(pFacets->ONormals(0, nullptr), 3), (std::vector<int32_t>{6, 7, 8}));
    EXPECT_EQ(Ints(pFacets->ONormals(1, nullptr), 3), (std::vector<int32_t>{9, 10, 11}));
}

} // namespace
} // namespace Quillomere::Test
