// The prototype world that the VRML97 reader copies every node from, built from the node table: one entity
// per node type below the root "VRML_PROTOTYPES", each with the node's event table and, built with
// attributes, the node's attributes, their settings and the native wiring of its fields.
#pragma once

#include "VRMLNodes/nodetable.h"

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

class CvxEntity;
class CvxWorld;

// The root entity of the prototypes.
inline constexpr const char16_t* kVRMLPrototypesRoot = u"VRML_PROTOTYPES";

enum EvxVRMLProtoMode : int32_t
{
    // The event tables only: what the reader needs to read a file.
    evxVRMLProtoEvents = 0,
    // Also the node's attributes whose descriptions are registered, their settings, and the events that
    // mirror their values into the attributes' properties.
    evxVRMLProtoNative = 1,
    // Also the VRML adapter of every node with fields the adapter takes ("Kind" its type number), to which
    // those fields' events send their values under the adapter's private symbols.
    evxVRMLProtoFull = 2,
};

// What a build could not do. The table names descriptions of modules that are not loaded (or not written
// yet): their paths are listed, each once, and the nodes are built without those attributes. A fault is a
// line of the table that does not fit what is registered (a default that does not read as its field's type,
// a property the attribute lacks or that does not take the field's value, a setting that cannot be made);
// each names the node and the field or property, and what is wrong.
struct SvxVRMLProtoReport
{
    CvxContiguousArray<CvxString> astrMissing;
    CvxContiguousArray<CvxString> astrFaults;
};

// Builds the prototypes of the table's nodes into the world (which must not yet hold a root entity
// "VRML_PROTOTYPES") and returns their root entity, added to the world's roots. Each node's entity is named
// as its type, has no child entities and no named attributes, and carries a CvxAttrEventInfo whose "NodeType"
// is the type name and "NodeTypeID" its number, with one event per field in the table's order: its public ID
// the registry symbol of the field's name and signature (found, or made), its value the field's default,
// applied last through SetValue at time 0 so that native properties hold the same values as the events.
// The caller holds the world's write lock when other threads can reach the world.
CvxEntity* BuildVRMLPrototypes(CvxWorld& world, EvxVRMLProtoMode mode, SvxVRMLProtoReport& report,
                               std::span<const SvxVRMLNodeEntry> nodes = VRMLNodeTable());

// For the tests of the reader and the node behaviours, which need no file: a new world with the empty name
// holding the prototypes of every node type, built in this process (the event descriptions must be
// registered, the attributes' as far as the test needs them). The caller deletes the world.
CvxWorld* NewVRMLPrototypeWorld(EvxVRMLProtoMode mode = evxVRMLProtoFull,
                                SvxVRMLProtoReport* pReport = nullptr);

} // namespace Quillomere
