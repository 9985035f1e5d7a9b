// The attribute class pattern of the geometry module: the warnings its evaluation reports.
#include "Attributes/attrpattern.h"

#include "Core/model/errorlist.h"

#include <string>

namespace Quillomere
{

void ReportWarning(const CvxConstantString& strText)
{
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, kEvaluationWarning, strText);
}

void ReportEvaluationFaults(const char* pszWhat, int32_t iFirst, int32_t cFaults)
{
    std::string text =
        std::string(pszWhat) + ": " + std::to_string(cFaults) + (cFaults == 1 ? " entry" : " entries") +
        " could not be evaluated (the first is " + std::to_string(iFirst) +
        ": a missing component or an index outside the values it may use)" + "; the default value was used";
    ReportWarning(CvxString(text.c_str()));
}

} // namespace Quillomere
