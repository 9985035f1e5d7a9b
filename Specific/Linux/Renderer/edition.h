// Which renderer library the renderer core is compiled into: blitrender (DirectDraw with the software
// rasteriser and Direct3D) or, with NIVREL_HWRENDER defined, hwrender (OpenGL); its names and the differences
// of its core.
#pragma once

#include "Core/model/registrypaths.h"

#include <cstdint>

namespace Quillomere::RendererLibrary
{

#ifdef NIVREL_HWRENDER
inline constexpr bool kHardware = true;
inline constexpr const char* kModuleName = RegistryPaths::Narrow::kModuleOpenGLRenderer;
inline constexpr const char* kInformation = "OpenGL renderer module for NIVREL";
inline constexpr const char* kDescriptionPath = RegistryPaths::Narrow::kProcRendererOpenGL;
inline constexpr const char* kAnnouncement = "-- Initialising OpenGL registration module.";
// One list, for translucent polygons.
inline constexpr int32_t kDeferredLists = 1;
#else
inline constexpr bool kHardware = false;
inline constexpr const char* kModuleName = RegistryPaths::Narrow::kModuleDirectDrawRenderer;
inline constexpr const char* kInformation = "DirectDraw renderer module for NIVREL";
inline constexpr const char* kDescriptionPath = RegistryPaths::Narrow::kProcRendererDirectDraw;
inline constexpr const char* kAnnouncement = "-- Initialising DirectDraw registration module.";
// List A for opaque polygons in software modes, list B for translucent ones.
inline constexpr int32_t kDeferredLists = 2;
#endif

inline constexpr const char* kManufacturer = "The Nivrel project";

} // namespace Quillomere::RendererLibrary
