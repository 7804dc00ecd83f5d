// The kind table, one slot per type code (MapObjectKinds.h).
#include "model/layers/MapObjectKinds.h"

#include "core/ObjectTypes.h"
#include "model/layers/MapObject.h"

#include <array>
#include <cstddef>

namespace {
// Codes 0 through MAP_OBJECT_SPLINE each get a slot; any other code counts as unknown and builds
// nothing.
constexpr int kObjectTypeCount = MAP_OBJECT_SPLINE + 1;

struct KindSlot {
    ObjectKindCreator create = nullptr;
    const std::type_info* plain = nullptr;
};

// Built on first use, so registrations made while the program starts find it
// whatever the order of the static initialisers.
std::array<KindSlot, kObjectTypeCount>& Slots()
{
    static std::array<KindSlot, kObjectTypeCount> slots{};
    return slots;
}

bool IsKnownType(int type)
{
    // Rejecting negative codes first keeps the size_t casts below from wrapping into a huge index.
    return type >= 0 && type < kObjectTypeCount;
}
}

CMapObject* CreateObjectOfKind(int type)
{
    if (!IsKnownType(type))
        return nullptr;
    const ObjectKindCreator create = Slots()[(size_t)type].create;
    // A slot never registered, or emptied by registering null, yields null rather than calling
    // through.
    return create ? create() : nullptr;
}

ObjectKindCreator CreatorOfKind(int type)
{
    return IsKnownType(type) ? Slots()[(size_t)type].create : nullptr;
}

ObjectKindCreator RegisterObjectKind(int type, ObjectKindCreator create)
{
    if (!IsKnownType(type))
        return nullptr;
    const ObjectKindCreator previous = Slots()[(size_t)type].create;
    // Only the creator is swapped; the plain class stays, so objects from a replacing kind fail
    // the exact typeid check.
    Slots()[(size_t)type].create = create;
    return previous;
}

void RegisterPlainObjectKind(int type, ObjectKindCreator create, const std::type_info& plain)
{
    if (!IsKnownType(type))
        return;
    // Overwrites both fields at once.
    Slots()[(size_t)type] = {create, &plain};
}

const std::type_info* PlainClassOfKind(int type)
{
    return IsKnownType(type) ? Slots()[(size_t)type].plain : nullptr;
}

bool IsPlainObjectOfKind(const CMapObject& object, int type)
{
    const std::type_info* plain = PlainClassOfKind(type);
    // Exact typeid equality, so a subclass of the plain class is not plain.
    return plain && typeid(object) == *plain;
}
