// The registration table, built from its data file.
#include "Hxl/Library/libraryfunctions.h"

#include "Hxl/Library/execfunc.h"
#include "Hxl/Library/execlist.h"
#include "Hxl/Library/execmath.h"
#include "Hxl/Library/execobject.h"
#include "Hxl/Library/execstring.h"
#include "Hxl/Library/execvalue.h"
#include "Hxl/Library/execwrld.h"

namespace Quillomere
{

namespace
{

using namespace HxlLibrary;

// Expands each entry of the data file into one row of a constexpr array and hands that array out
// as a read-only view.
#define VX_LIBRARY_FUNCTION(name, signature, handler) {name, signature, handler},
constexpr SvxLibraryFunction kFunctions[] = {
#include "Hxl/Library/libraryfunctions.def"
};
#undef VX_LIBRARY_FUNCTION

// Adding or removing a row stops the build until this count is changed as well.
static_assert(std::size(kFunctions) == 549, "the library registers 549 functions");

} // namespace

std::span<const SvxLibraryFunction> LibraryFunctions()
{
    // The span points at static storage, so callers may keep it.
    return kFunctions;
}

} // namespace Quillomere
