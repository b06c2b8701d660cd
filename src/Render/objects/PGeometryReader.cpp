/*
 * Parses node trees from a binary geometry file into CPGameObject hierarchies with mesh or
 * animated drawables, collision boxes and physics descriptions. Each Read...Node entry point
 * clears its output and calls a recursive reader (ReadP3d, ReadPlain or ReadAnimated). Each
 * recursive reader checks depth and node count in BeginNode and reads its head, its drawable and
 * its collision records. ReadChildren then recurses through a member-function pointer into the
 * same reader. ReadAnimationNode instead walks a tree already built, adding one more animation to
 * nodes matched by name. Damage is reported through Fail, whose sticky flag stops every later node
 * at BeginNode.
 */
#include "Render/objects/PGeometryReader.h"

#include "Render/animation/PAnimatedObject.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/objects/PMeshRecord.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/objects/PRenderObject.h"
#include "base/PLog.h"
#include "core/PUtilities.h"
#include "platform/math/PD3DXMath.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// For example, a stored mass of 2500 gives 25.
constexpr float kMassUnit = 0.01f;               // stored mass values x this = masses
constexpr float kCylinderSpan = 5.0f;            // what cylinder shapes store as sizes 1 and 3
// Smallest records, used to check child counts against the bytes left.
constexpr uint32_t kMinP3dRecord = 4 + 260 + 12 + 16 + 52 + 4 + 4 + 4 + 4;
constexpr uint32_t kMinPlainRecord = 4 + 260 + 4 + 4 + 4 + 4;
constexpr uint32_t kAnimatedUnusedBytes = 28;   // position and rotation of an animated record
// Like the other minimums, this is the name, the 28 unused bytes, two box records and the fixed
// fields after them. A child count times this must fit in the bytes left.
constexpr uint32_t kMinAnimatedRecord = 260 + 28 + 52 + 52 + 8 + 4 + 4;

// The local matrix of a collision box: rotation by the conjugate of q, then the move to c.
D3DXMATRIX BoxPlacement(const float q[4], const D3DXVECTOR3& c)
{
    const D3DXQUATERNION turn(-q[0], -q[1], -q[2], q[3]);
    D3DXMATRIX r, t, m;
    D3DXMatrixRotationQuaternion(&r, &turn);
    D3DXMatrixTranslation(&t, c.x, c.y, c.z);
    // D3DX multiplies row vectors, so m = r * t applies r before t.
    return *D3DXMatrixMultiply(&m, &r, &t);
}

} // namespace

CPGeometryReader::CPGeometryReader(CPFile& file, CPRenderDescription& sections, D3DCOLOR vertexColour,
                                   ElementFunction elements)
    : m_file(file), m_sections(sections), m_vertexColour(vertexColour), m_elements(std::move(elements))
{
}

bool CPGeometryReader::Fail(const char* what)
{
    // Only the first failure is logged, with the file position where it was noticed; later calls
    // just return false, so the first cause stays in the log.
    if (!m_failed)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Meshes, "MESHES: [%s] damaged geometry (%s) at byte %u\n", m_file.GetName().c_str(), what,
                        m_file.GetPosition());
    m_failed = true;
    return false;
}

bool CPGeometryReader::BeginNode(int depth)
{
    // These limits bound the recursion and the number of objects a damaged file can make.
    if (depth > kMaxDepth)
        return Fail("nested too deep");
    // The entry points do not reset m_nodes, so the limit covers every node this reader makes.
    if (++m_nodes > kMaxNodes)
        return Fail("too many nodes");
    // An earlier failure stops every further node, even within the limits.
    return !m_failed;
}

bool CPGeometryReader::ReadCount(int32_t& count, uint32_t recordBytes, bool allowNegative, const char* what)
{
    count = m_file.ReadInt();
    if (m_file.HasFailed())
        return Fail(what);
    // Where allowed, a negative count reads as zero; the named-matrix table refuses it.
    if (count < 0) {
        if (!allowNegative)
            return Fail(what);
        count = 0;                               // no entries
    }
    // The product is widened to 64 bits so it cannot wrap. For example, 100000000 x 52 = 5.2e9
    // would overflow 32 bits and could slip past the check.
    if (uint64_t(count) * recordBytes > Remaining())
        return Fail(what);
    return true;
}

std::string CPGeometryReader::ReadName()
{
    // The extra zero byte ends the string even when all kNameBytes are used. A failed read is not
    // checked here; callers test HasFailed after the head.
    char bytes[kNameBytes + 1] = {};
    m_file.Read(bytes, kNameBytes);
    std::string name(bytes);                     // up to the first zero byte
    return ToLowerString(name);
}

CPGeometryReader::SPBoxRecord CPGeometryReader::ReadBoxRecord()
{
    SPBoxRecord r;
    // Fields are read in file order with no failure check; callers test HasFailed afterwards.
    r.kind = m_file.ReadInt();
    for (float& v : r.size)
        v = m_file.ReadFloat();
    for (float& v : r.base)
        v = m_file.ReadFloat();
    for (float& v : r.q)
        v = m_file.ReadFloat();
    r.diameter = m_file.ReadFloat();
    r.mass = m_file.ReadFloat();
    return r;
}

bool CPGeometryReader::ReadMesh(CPRenderObject& mesh)
{
    std::vector<SPVertex> vertices;
    std::vector<uint16_t> indices;
    if (const char* damaged = ReadMeshRecord(m_file, m_vertexColour, vertices, indices))
        return Fail(damaged);
    mesh.SetGeometry(std::move(vertices), std::move(indices));
    return true;
}

void CPGeometryReader::AddCollisionRecord(const SPBoxRecord& d, float scale, CPGameObject& node,
                                          SPPhysicsDesc& physics) const
{
    SPShapeRecord shape;
    shape.kind = d.kind;
    // For example, a stored mass of 300 becomes 3.
    shape.mass = d.mass * kMassUnit;
    if (d.kind == kShapeBox) {
        // The stored base is lifted by half of size[1] to give the box centre, so size[1] is the
        // height along z. For example, base z 2, size[1] 4 and scale 1 give centre z 4.
        const D3DXVECTOR3 c(d.base[0] * scale, d.base[1] * scale, (d.base[2] + d.size[1] / 2) * scale);
        shape.position[0] = c.x;
        shape.position[1] = c.y;
        shape.position[2] = c.z;
        for (int i = 0; i < 4; ++i)
            shape.rotation[i] = d.q[i];           // kept as stored
        for (int i = 0; i < 3; ++i)
            shape.size[i] = d.size[i] * scale;
        // The half extents take x from size[0], y from size[2] and z from size[1], while
        // shape.size keeps the stored order.
        CPObb box(D3DXVECTOR4(0, 0, 0, 0),
                  D3DXVECTOR4(d.size[0] * scale / 2, d.size[2] * scale / 2, d.size[1] * scale / 2, 0));
        box.SetLocalMatrix(BoxPlacement(d.q, c));
        node.GetCollisionBoxes().push_back(box);
    } else if (d.kind == kShapeCylinder) {
        for (int i = 0; i < 3; ++i)
            shape.position[i] = d.base[i] * scale;
        // Cylinders store the conjugate of the stored rotation, while boxes keep it as stored.
        const float conjugate[4] = {-d.q[0], -d.q[1], -d.q[2], d.q[3]};
        for (int i = 0; i < 4; ++i)
            shape.rotation[i] = conjugate[i];
        // Sizes 0 and 2 are fixed and not scaled. The mass is multiplied by scale as well as
        // converted, unlike a box's.
        shape.size[0] = kCylinderSpan;
        shape.size[1] = d.size[1] * scale;
        shape.size[2] = kCylinderSpan;
        shape.diameter = d.diameter * scale;
        shape.mass = d.mass * scale * kMassUnit;
    } else {
        // The caller has already read the record's bytes, so the file position stays right.
        return;                                  // other kinds are consumed and ignored
    }
    physics.shapes.push_back(shape);
}

bool CPGeometryReader::ReadChildren(CPGameObject& node, int depth, uint32_t minRecord, RecordReader read)
{
    int32_t children = 0;
    // A negative child count means none. A count whose minimum records would exceed the bytes left
    // fails before any child is read.
    if (!ReadCount(children, minRecord, true, "child count"))
        return false;
    for (int32_t i = 0; i < children; ++i) {
        CPPtr<CPGameObject> child;
        // On failure the partly read child is dropped and never added to node.
        if (!(this->*read)(child, depth + 1))
            return false;
        node.AddChild(child);
    }
    if (m_file.HasFailed())
        return Fail("node");
    // The callback runs after all children are read, so it sees each node's finished subtree, with
    // the deepest nodes first.
    if (m_elements)
        m_elements(CPPtr<CPGameObject>(&node), m_sections.GetElements(node.GetName()));
    return true;
}

bool CPGeometryReader::ReadP3dNode(CPPtr<CPGameObject>& node)
{
    // The output is cleared first, so a failure leaves node empty rather than holding a partial
    // tree.
    node.Reset();
    CPPtr<CPGameObject> read;
    if (!ReadP3d(read, 0))
        return false;
    node = read;
    return true;
}

bool CPGeometryReader::ReadP3d(CPPtr<CPGameObject>& out, int depth)
{
    if (!BeginNode(depth))
        return false;
    m_file.ReadInt();                            // not used
    CPPtr<CPGameObject> node(new CPGameObject(ReadName()));
    Vec3 position;
    position.x = m_file.ReadFloat();
    position.y = m_file.ReadFloat();
    position.z = m_file.ReadFloat();
    float q[4];
    for (float& v : q)
        v = m_file.ReadFloat();
    const SPBoxRecord block = ReadBoxRecord();
    if (m_file.HasFailed())
        return Fail("node head");

    SPPhysicsDesc physics;
    physics.inertiaKind = kShapeBox;
    // Inertia comes from the block record, unscaled; size[1] is the height, as in
    // AddCollisionRecord.
    physics.inertiaX = block.size[0];
    physics.inertiaHeight = block.size[1];
    physics.inertiaY = block.size[2];
    physics.mass = block.mass * kMassUnit;
    node->SetPosition(position);
    // The stored rotation is applied as its conjugate.
    node->SetRotation(D3DXQUATERNION(-q[0], -q[1], -q[2], q[3]));

    CPPtr<CPRenderObject> mesh(new CPRenderObject(node.Get()));
    // The mesh is attached before it is read. If reading fails, node is dropped, because out is
    // only set at the end.
    node->SetDrawable(kDrawableMesh, mesh);
    if (!ReadMesh(*mesh))
        return false;

    // The node's own box spans its vertices; these starting values stay without vertices.
    D3DXVECTOR3 low(5000000.0f, 5000000.0f, 5000000.0f), high(-500000.0f, -5000000.0f, -500000.0f);
    // For example, vertex x values of -1 and 3 give a centre x of 1 and a half extent of 2.
    for (const SPVertex& v : mesh->GetSourceVertices()) {
        low = D3DXVECTOR3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high = D3DXVECTOR3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
    node->SetBoundingObb(CPObb(D3DXVECTOR4((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2, 0),
                               D3DXVECTOR4((high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2, 0)));

    int32_t boxes = 0;
    if (!ReadCount(boxes, kBoxRecordBytes, true, "collision record count"))
        return false;
    for (int32_t i = 0; i < boxes; ++i)
        AddCollisionRecord(ReadBoxRecord(), 1.0f, *node, physics);
    // This is set after the records, because AddCollisionRecord appends shapes to physics.
    node->SetPhysicsDesc(physics);

    if (!ReadChildren(*node, depth, kMinP3dRecord, &CPGeometryReader::ReadP3d))
        return false;
    out = node;
    return true;
}

bool CPGeometryReader::ReadMeshNode(CPPtr<CPGameObject>& node)
{
    node.Reset();
    CPPtr<CPGameObject> read;
    if (!ReadPlain(read, 0))
        return false;
    node = read;
    return true;
}

bool CPGeometryReader::ReadPlain(CPPtr<CPGameObject>& out, int depth)
{
    if (!BeginNode(depth))
        return false;
    m_file.ReadInt();                            // not used
    CPPtr<CPGameObject> node(new CPGameObject(ReadName()));
    CPPtr<CPRenderObject> mesh(new CPRenderObject(node.Get()));
    node->SetDrawable(kDrawableMesh, mesh);
    // Only the name is checked here; ReadMesh reports damage in the mesh itself.
    if (m_file.HasFailed())
        return Fail("node head");
    if (!ReadMesh(*mesh))
        return false;

    int32_t boxes = 0;
    if (!ReadCount(boxes, kPlainBoxBytes, true, "box count"))
        return false;
    for (int32_t i = 0; i < boxes; ++i) {
        float v[8];
        for (float& f : v)
            f = m_file.ReadFloat();
        // Each plain box record is kPlainBoxBytes long: eight floats (the centre and the half
        // extents the CPObb is built from), then bytes that are read past.
        uint8_t unused[kPlainBoxBytes - 32];
        m_file.Read(unused, sizeof(unused));
        node->GetCollisionBoxes().push_back(
            CPObb(D3DXVECTOR4(v[0], v[1], v[2], v[3]), D3DXVECTOR4(v[4], v[5], v[6], v[7])));
    }

    if (!ReadChildren(*node, depth, kMinPlainRecord, &CPGeometryReader::ReadPlain))
        return false;
    out = node;
    return true;
}

bool CPGeometryReader::ReadAnimatedNode(CPPtr<CPGameObject>& node, const std::string& animation, float scale)
{
    node.Reset();
    // m_animation and m_scale stay set for the whole recursive read and for ReadAnimationBlock.
    m_animation = animation;
    m_scale = scale;
    CPPtr<CPGameObject> read;
    if (!ReadAnimated(read, 0))
        return false;
    node = read;
    return true;
}

std::string CPGeometryReader::AnimationKey(const CPGameObject& node) const
{
    // For example, node "arm" with m_animationFile "walk" gives "arm&walk".
    return node.GetName() + "&" + m_animationFile;
}

bool CPGeometryReader::ReadAnimationBlock(CPGameObject& node, CPAnimatedObject& drawable)
{
    const char* damage = nullptr;
    CPPtr<CPAnimation> animation =
        CPAnimationLibrary::GetAnimation(AnimationKey(node), m_file, m_scale, m_vertexColour, &damage);
    // A null animation fails with the library's damage text when it gives one.
    if (!animation)
        return Fail(damage ? damage : "animation");
    // The animation is stored under m_animation, the name the caller passed in.
    drawable.AddAnimation(m_animation, animation);
    return true;
}

bool CPGeometryReader::ReadAnimated(CPPtr<CPGameObject>& out, int depth)
{
    if (!BeginNode(depth))
        return false;
    const float s = m_scale;
    CPPtr<CPGameObject> node(new CPGameObject(ReadName()));
    uint8_t unused[kAnimatedUnusedBytes];
    m_file.Read(unused, sizeof(unused));         // a position and a rotation nobody reads
    const SPBoxRecord block = ReadBoxRecord();
    const SPBoxRecord bounds = ReadBoxRecord();
    if (m_file.HasFailed())
        return Fail("node head");

    SPPhysicsDesc physics;
    physics.inertiaKind = kShapeBox;
    // The sizes are scaled by s, but the mass is only converted.
    physics.inertiaX = block.size[0] * s;
    physics.inertiaHeight = block.size[1] * s;
    physics.inertiaY = block.size[2] * s;
    physics.mass = block.mass * kMassUnit;

    CPPtr<CPAnimatedObject> drawable(new CPAnimatedObject(node.Get(), s));
    node->SetDrawable(kDrawableAnimated, drawable);
    // The block is read into the drawable first, so the bounds fallback below can ask it for its
    // current animation.
    if (!ReadAnimationBlock(*node, *drawable))
        return false;

    // A positive mass in the bounds record marks the record as present. Otherwise the current
    // animation's box is used, and with neither, no box is set here.
    if (bounds.mass > 0.0f) {
        CPObb box(D3DXVECTOR4(0, 0, 0, 0),
                  D3DXVECTOR4(bounds.size[0] * s / 2, bounds.size[2] * s / 2, bounds.size[1] * s / 2, 0));
        // The box is placed like a collision box in AddCollisionRecord: the centre is lifted by
        // half of size[1] and rotated by the conjugate.
        box.SetLocalMatrix(BoxPlacement(
            bounds.q, D3DXVECTOR3(bounds.base[0] * s, bounds.base[1] * s, (bounds.base[2] + bounds.size[1] / 2) * s)));
        node->SetBoundingObb(box);
    } else if (CPAnimation* animation = drawable->GetCurrentAnimation()) {
        node->SetBoundingObb(animation->GetBox());
    }

    int32_t boxes = 0;
    if (!ReadCount(boxes, kBoxRecordBytes, true, "collision record count"))
        return false;
    for (int32_t i = 0; i < boxes; ++i)
        AddCollisionRecord(ReadBoxRecord(), s, *node, physics);
    node->SetPhysicsDesc(physics);

    if (!ReadChildren(*node, depth, kMinAnimatedRecord, &CPGeometryReader::ReadAnimated))
        return false;
    out = node;
    return true;
}

bool CPGeometryReader::ReadAnimationNode(const CPPtr<CPGameObject>& node, const std::string& animation, float scale)
{
    m_animation = animation;
    m_scale = scale;
    // node may be empty; every record is still read, which keeps the file position right.
    return ReadFurtherAnimation(node.Get(), 0);
}

// The root's name was read by the caller; each child's name is read here, before its record.
bool CPGeometryReader::ReadFurtherAnimation(CPGameObject* node, int depth)
{
    if (!BeginNode(depth))
        return false;
    // The 28 unused bytes and both box records are skipped in one read: 28 + 2 x kBoxRecordBytes.
    uint8_t skipped[kAnimatedUnusedBytes + 2 * kBoxRecordBytes];
    m_file.Read(skipped, sizeof(skipped));
    if (m_file.HasFailed())
        return Fail("node head");
    // A node missing from the tree, or one without an animated drawable, has its animation block
    // read past.
    CPAnimatedObject* drawable = node ? GetAnimatedObject(*node) : nullptr;
    if (drawable) {
        drawable->SetScale(m_scale);
        if (!ReadAnimationBlock(*node, *drawable))
            return false;
    } else {
        const char* damage = nullptr;            // no node of this name: read past its block
        if (!CPAnimation::Skip(m_file, &damage))
            return Fail(damage ? damage : "animation");
    }
    int32_t boxes = 0;
    if (!ReadCount(boxes, kBoxRecordBytes, true, "collision record count"))
        return false;
    // Collision records are read and discarded, so the tree keeps the physics from its first read.
    // boxes was checked against the bytes left, so the buffer cannot exceed the file.
    std::vector<uint8_t> records(size_t(boxes) * kBoxRecordBytes);
    m_file.Read(records.data(), uint32_t(records.size()));
    int32_t children = 0;
    // A child is its name, read below, and the rest of its record: kMinAnimatedRecord in all.
    if (!ReadCount(children, kMinAnimatedRecord, true, "child count"))
        return false;
    for (int32_t i = 0; i < children; ++i) {
        const std::string name = ReadName();     // lower-cased, as the tree's names are
        // An unmatched name gives a null node, and its subtree is still parsed to keep the file
        // position.
        const CPPtr<CPGameObject> child = node ? node->GetChild(name) : CPPtr<CPGameObject>();
        if (!ReadFurtherAnimation(child.Get(), depth + 1))
            return false;
    }
    // Fail returns false, so this gives true only when no read failed.
    return !m_file.HasFailed() || Fail("node");
}

bool CPGeometryReader::SkipNamedMatrices()
{
    // A file that ends right here has no table.
    if (Remaining() == 0)
        return true;                             // the table is optional
    int32_t count = 0;
    // Each entry needs at least a length and 48 bytes; a negative count fails.
    if (!ReadCount(count, 4 + 12 * 4, false, "named-matrix count"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = m_file.ReadInt();
        // The length is checked against the bytes left before it sizes the buffer.
        if (length < 0 || uint32_t(length) > Remaining())
            return Fail("named-matrix name");
        // The name bytes and the 48 bytes after them are skipped together.
        std::vector<uint8_t> skipped(size_t(length) + 12 * 4);
        m_file.Read(skipped.data(), uint32_t(skipped.size()));
        if (m_file.HasFailed())
            return Fail("named matrix");
    }
    return true;
}
