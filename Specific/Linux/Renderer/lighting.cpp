// The lighting stage of the polygon pipeline (the light records of an eye, light scopes, normals in eye space
// and the lighting of a vertex), the renderer's collection of the scene's lights into it, and the
// atmosphere's fog.
#include "Core/interfaces/geominterfaces.h"
#include "Core/interfaces/lightinterfaces.h"
#include "Core/model/world.h"
#include "Renderer/firstinterface.h"
#include "Renderer/materials.h"
#include "Renderer/multirend.h"
#include "Renderer/treewalk.h"

#include <cmath>

namespace Quillomere
{

namespace
{

using namespace VertexContents;

// A cut-off above a right angle gives no cone.
constexpr float kWidestCone = 1.5707964f;
// Below this determinant magnitude a modelview turns no normals.
constexpr float kSingular = 0.00001f;

// n as a row vector times the upper 3 x 3 of N, made unit length; false for a zero or non-finite result.
bool TurnNormal(const CvxVector3D& n, const CvxMatrix& N, CvxVector3D& vecOut) noexcept
{
    const CvxVector3D v(n.x() * N.Element(0, 0) + n.y() * N.Element(1, 0) + n.z() * N.Element(2, 0),
                        n.x() * N.Element(0, 1) + n.y() * N.Element(1, 1) + n.z() * N.Element(2, 1),
                        n.x() * N.Element(0, 2) + n.y() * N.Element(1, 2) + n.z() * N.Element(2, 2));
    const float fLength2 = v * v;
    if (!(fLength2 > 0.0f) || !std::isfinite(fLength2))
        return false;
    vecOut = v / std::sqrt(fLength2);
    return true;
}

} // namespace

// ---- the light records ------------------------------------------------------------------------------------

void CvxLightingStage::ClearLights() noexcept
{
    m_aLights.SetCount(0);
    m_cLightsOn = 0;
}

void CvxLightingStage::AddHeadlight()
{
    CvxLightInfo light;
    light.vecDirection = CvxVector3D(0.0f, 0.0f, -1.0f);
    light.colDiffuse = CvxColor(1.0f, 1.0f, 1.0f);
    light.colSpecular = CvxColor(1.0f, 1.0f, 1.0f);
    light.fOn = 1;
    AddLight(light);
}

void CvxLightingStage::AddLight(const CvxLightInfo& light)
{
    m_aLights[m_aLights.Count()] = light;
    m_cLightsOn += light.fOn;
}

void CvxLightingStage::EnterScope(int32_t iEntity) noexcept
{
    if (m_cLightsOn < m_aLights.Count())
        SwitchScope(iEntity, 1);
}

void CvxLightingStage::LeaveScope(int32_t iEntity) noexcept
{
    if (m_cLightsOn > 0)
        SwitchScope(iEntity, 0);
}

void CvxLightingStage::SwitchScope(int32_t iEntity, int32_t fOn) noexcept
{
    for (int32_t i = 0; i < m_aLights.Count(); ++i)
    {
        CvxLightInfo& light = m_aLights.Data()[i];
        if (light.fOn != fOn && light.iScopeKey != 0 && light.iScopeKey == iEntity)
        {
            light.fOn = fOn;
            m_cLightsOn += fOn != 0 ? 1 : -1;
        }
    }
}

void CvxMultiRenderer::CollectLights(CvxEntity* pEntity)
{
    WalkEntityTree(
        pEntity, [this](CvxEntity* p) { CollectEntityLights(p); }, [this] { PopState(); });
}

void CvxMultiRenderer::CollectEntityLights(CvxEntity* pEntity)
{
    PushEntityState(pEntity);
    if (const SvxInterfaceIndexCount* pLights = pEntity->FindInterfaceType(CvxLightInterface::Type()))
        for (int32_t i = 0; i < pLights->n; ++i)
            AddLight(pLights->Interface<CvxLightInterface>(i));
}

void CvxMultiRenderer::AddLight(CvxLightInterface* pLight)
{
    if (pLight->IsEnabled(nullptr) == 0)
        return;
    const SvxDDrawRendererState& state = m_stack.Top();
    const CvxMatrix M = state.mEye * state.mLocal;
    CvxLightInfo light;
    light.colAmbient = pLight->AmbientColor(nullptr);
    light.colDiffuse = pLight->DiffuseColor(nullptr);
    light.colSpecular = pLight->SpecularColor(nullptr);
    const int32_t s = pLight->Scope(nullptr);
    if (s >= 0 && s <= m_stack.TopIndex())
        light.iScopeKey = m_stack.Data()[m_stack.TopIndex() - s].iEntity;
    // A scope that names no entity (the base of the stack) lights everything.
    light.fOn = light.iScopeKey == 0 ? 1 : 0;
    const CvxVector4D P = pLight->Position(nullptr);
    if (P.h() == 0.0f)
    {
        light.fDirectional = 1;
        light.vecDirection = -CvxVector3D(P.x(), P.y(), P.z());
        m_lighting.TransformNormal(&light.vecDirection, nullptr, 0, &M);
    }
    else
    {
        const CvxVector4D vecAt = M * CvxVector4D(P.x(), P.y(), P.z(), P.h());
        light.vecPosition = CvxVector3D(vecAt.x(), vecAt.y(), vecAt.z());
        light.vecAttenuation = pLight->Attenuation(nullptr);
        const CvxVector4D a = M * CvxVector4D(0.0f, 0.0f, 1.0f, 1.0f);
        const CvxVector4D b = M * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
        const CvxVector3D vecUnit(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
        const float r = pLight->Radius(nullptr);
        light.fRangeSquared = r * r * (vecUnit * vecUnit);
        const float fCutoff = pLight->CutoffAngle(nullptr);
        if (fCutoff <= kWidestCone)
        {
            light.fSpot = 1;
            light.fCosCutoff = std::cos(fCutoff);
            light.fCosBeam = std::cos(pLight->BeamWidth(nullptr));
            light.vecDirection = pLight->Direction(nullptr);
            m_lighting.TransformNormal(&light.vecDirection, nullptr, 0, &M);
        }
    }
    m_lighting.AddLight(light);
}

void CvxMultiRenderer::EnterLightScope()
{
    if (m_fDrawingBackground == 0)
        m_lighting.EnterScope(m_stack.Top().iEntity);
}

void CvxMultiRenderer::LeaveLightScope()
{
    if (m_fDrawingBackground == 0)
        m_lighting.LeaveScope(m_stack.Top().iEntity);
}

// ---- normals ----------------------------------------------------------------------------------------------

void CvxLightingStage::BeginList(const CvxContiguousArray<CvxVector3D>* pavecNormals)
{
    m_pavecNormals = pavecNormals;
    AdvanceMark(m_uNormalMark, m_auNormalMarks);
    m_iNormalState = 0;
}

const CvxVector3D* CvxLightingStage::TransformNormal(CvxVector3D* pvecExplicit, const int32_t* paiList,
                                                     int32_t p, const CvxMatrix* pmModelView)
{
    const CvxVector3D* pvecSource = pvecExplicit;
    int32_t iNormal = -1;
    if (pvecExplicit != nullptr)
        m_iNormalState = 0;
    else
    {
        const CvxContiguousArray<CvxVector3D>* pavec = m_pavecNormals;
        if (paiList == nullptr || pavec == nullptr)
            return nullptr;
        iNormal = paiList[p];
        if (iNormal < 0 || iNormal >= pavec->Count())
            return nullptr;
        if (m_auNormalMarks.size() < size_t(pavec->Count()))
        {
            m_auNormalMarks.resize(size_t(pavec->Count()), 0u);
            m_avecNormals.resize(size_t(pavec->Count()));
        }
        if (m_auNormalMarks[size_t(iNormal)] == m_uNormalMark)
            return &m_avecNormals[size_t(iNormal)];
        pvecSource = &pavec->Data()[iNormal];
    }
    if (pmModelView == nullptr)
        return nullptr;
    if (m_iNormalState == 0)
    {
        CvxMatrix m3(evxMatrixIdent);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                m3.SetElement(r, c, pmModelView->Element(r, c));
        m3.SetType(evxMatrixGeneral);
        const float fDeterminant = m3.GetDeterminant();
        if (!(std::fabs(fDeterminant) >= kSingular) || !std::isfinite(fDeterminant))
            m_iNormalState = 1;
        else
        {
            m_mNormal = m3.Inverse().Transpose();
            m_iNormalState = 2;
        }
    }
    if (m_iNormalState != 2)
        return nullptr;
    if (pvecExplicit != nullptr)
        return TurnNormal(*pvecExplicit, m_mNormal, *pvecExplicit) ? pvecExplicit : nullptr;
    CvxVector3D& vecOut = m_avecNormals[size_t(iNormal)];
    // A normal of zero length counts as none.
    if (!TurnNormal(*pvecSource, m_mNormal, vecOut))
        return nullptr;
    m_auNormalMarks[size_t(iNormal)] = m_uNormalMark;
    return &vecOut;
}

// ---- the lighting of a vertex -----------------------------------------------------------------------------

void CvxLightingStage::Run(CvxTransformedVertex& vertex, uint32_t fPolygonFlags,
                           const CvxMultiMaterial& material)
{
    if ((vertex.fContents & kLit) != 0)
    {
        // A lit colour kept from an earlier facet of the list: its colour and highlight are still there.
        vertex.fContents |= kColour;
        if ((vertex.fContents & kSpecularApart) != 0)
            vertex.fContents |= kSpecular;
        return;
    }
    const float fAlpha = material.colDiffuse.Alpha();
    const bool fLit = (fPolygonFlags & (RenderFlags::kLit | RenderFlags::kPerPixelLit)) != 0;
    CvxColor colA, colD;
    if ((vertex.fContents & kColour) != 0)
    {
        colD = vertex.colColour;
        colA = colD * material.fAmbientIntensity;
    }
    else
    {
        colA = material.colAmbient;
        colD = !fLit && m_fWireEmissive ? material.colEmissive : material.colDiffuse;
    }
    if (!fLit)
    {
        vertex.colColour = CvxTransparentColor(colD.Red(), colD.Green(), colD.Blue(), fAlpha);
        vertex.fContents |= kLit | kColour;
        return;
    }
    CvxColor C = material.colEmissive;
    const bool fHaveSpecular = (vertex.fContents & kSpecularComputed) != 0;
    CvxColor T = fHaveSpecular ? vertex.colSpecular : CvxColor();
    const bool fHighlights = (fPolygonFlags & RenderFlags::kSpecular) != 0 && !fHaveSpecular;
    const CvxVector3D P(vertex.vecEye.x(), vertex.vecEye.y(), vertex.vecEye.z());
    const CvxVector3D* pN = (vertex.fContents & kNormal) != 0 ? &vertex.vecNormal
                            : m_facing.fValid() != 0          ? &m_facing.FaceNormal()
                                                              : nullptr;
    CvxVector3D N;
    if (pN != nullptr)
        N = (fPolygonFlags & RenderFlags::kReversed) != 0 ? -*pN : *pN;
    const float fEyeDistance = fHighlights ? P.Magnitude() : 0.0f;
    for (int32_t i = 0; i < m_aLights.Count(); ++i)
    {
        const CvxLightInfo& light = m_aLights.Data()[i];
        if (light.fOn == 0)
            continue;
        CvxVector3D L;
        float d = 1.0f, a = 1.0f;
        if (light.fDirectional != 0)
            L = -light.vecDirection;
        else
        {
            L = light.vecPosition - P;
            const float d2 = L * L;
            if (d2 > light.fRangeSquared)
                continue;
            d = std::sqrt(d2);
            const CvxVector3D& k = light.vecAttenuation;
            a = 1.0f / (k.x() + k.y() * d + k.z() * d2);
        }
        if (light.fSpot != 0)
        {
            const float c = (L * -light.vecDirection) / d;
            if (c <= light.fCosCutoff)
                continue;
            if (c < light.fCosBeam)
                a *= (c - light.fCosCutoff) / (light.fCosBeam - light.fCosCutoff);
        }
        CvxColor t = colA * light.colAmbient;
        const float fNL = pN != nullptr ? N * L : 0.0f;
        if (fNL > 0.0f)
        {
            t += colD * light.colDiffuse * (fNL / d);
            if (fHighlights)
            {
                const CvxVector3D H = L * (fEyeDistance / d) - P;
                const float fNH = N * H;
                if (fNH > 0.0f)
                    T += light.colSpecular * material.colSpecular *
                         (a * std::pow(fNH / H.Magnitude(), material.fShininess));
            }
        }
        C += t * a;
    }
    if (!fHaveSpecular)
    {
        vertex.colSpecular = T;
        vertex.fContents |= kSpecularComputed;
    }
    const bool fTextured = (fPolygonFlags & RenderFlags::kTextured) != 0;
    const bool fPerPixel = (fPolygonFlags & RenderFlags::kPerPixelLit) != 0;
    if (!fTextured || fPerPixel)
        C += T;
    vertex.colColour = CvxTransparentColor(std::fmin(C.Red(), 1.0f), std::fmin(C.Green(), 1.0f),
                                           std::fmin(C.Blue(), 1.0f), fAlpha);
    vertex.fContents |= kLit | kColour;
    // Textured, the highlight is added by the device after texturing.
    if ((fPolygonFlags & RenderFlags::kSpecular) != 0 && fTextured && !fPerPixel &&
        (vertex.fContents & kSpecularApart) == 0)
    {
        vertex.colSpecular =
            CvxColor(std::fmin(T.Red(), 1.0f), std::fmin(T.Green(), 1.0f), std::fmin(T.Blue(), 1.0f));
        vertex.fContents |= kSpecular | kSpecularApart | kSpecularComputed;
    }
}

void CvxMultiRenderer::LightVertex(CvxTransformedVertex& vertex, uint32_t fPolygonFlags)
{
    m_lighting.Run(vertex, fPolygonFlags,
                   m_pCurrentMaterial != nullptr ? *m_pCurrentMaterial : *m_pDefaultMaterial);
}

// ---- fog --------------------------------------------------------------------------------------------------

void CvxMultiRenderer::SetupAtmosphere()
{
    m_uFlags &= ~kFogFlags;
    CvxEntity* pAtmosphere = m_pwldRoot != nullptr && m_idAtmosphere.ID() != 0
                                 ? m_pwldRoot->FindEntity(m_idAtmosphere.ID())
                                 : nullptr;
    if (auto* pFog = FirstInterface<CvxAtmosphereInterface>(pAtmosphere))
    {
        const CvxColor colFog = pFog->FogColor(nullptr);
        const float afColour[3] = {colFog.Red(), colFog.Green(), colFog.Blue()};
        const float fLimit = pFog->FogLimit(nullptr);
        m_device.SetFog(afColour, pFog->FogStartRange(nullptr), fLimit, pFog->FogType(nullptr));
        if (fLimit > 0.0f)
            m_uFlags |= kFogFlags;
        return;
    }
    m_device.SetFog(nullptr, 0.0f, 0.0f, 0);
}

} // namespace Quillomere
