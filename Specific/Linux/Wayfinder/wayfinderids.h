// The identifiers hosts create the navigation bar by: its class ids, ProgIDs, type library and library
// file. Hosts include this header alone.
#pragma once

#include <string_view>

namespace Quillomere
{

inline constexpr std::string_view kWayfinderControlClassId = "{1F1613B4-98B7-416E-9B51-29AB68ADEA82}";
inline constexpr std::string_view kWayfinderPropPageClassId = "{5B0E8C2A-6D3F-4A71-9E24-C81F3A6D5B97}";
inline constexpr std::string_view kWayfinderTypeLibraryId = "{6FEFC908-B033-41EF-AE76-52884FC20B6D}";
inline constexpr std::string_view kWayfinderControlProgId = "Quillomere Tembrax Wayfinder Control";
inline constexpr std::string_view kWayfinderPropPageProgId = "WAYFINDER.WayfinderPropPage.1";
// The library's file in the host's library folder.
inline constexpr std::string_view kWayfinderLibraryName = "wayfinder.so";

} // namespace Quillomere
