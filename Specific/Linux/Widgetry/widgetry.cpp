// The user-interface module object: its singleton and the descriptions it registers.
#include "Widgetry/widgetry.h"

#include "Core/model/registrypaths.h"
#include "Widgetry/view3d.h"

namespace Quillomere
{

CvxModuleWidgetry* CvxModuleWidgetry::s_pSingleton = nullptr;

CvxModuleWidgetry::CvxModuleWidgetry(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleWidgetry), CvxString(u"The Nivrel project"),
                CvxString(u"User interface module for NIVREL"), 1, 0)
{
    s_pSingleton = this;
}

CvxModuleWidgetry::~CvxModuleWidgetry()
{
    if (s_pSingleton == this)
        s_pSingleton = nullptr;
}

void CvxModuleWidgetry::RegisterResources()
{
    CvxAttrUIView3D::RegisterDescription();
}

void CvxModuleWidgetry::FreeResources()
{
    CvxAttrUIView3D::RemoveDescription();
}

} // namespace Quillomere
