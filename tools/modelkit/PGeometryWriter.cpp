#include "PGeometryWriter.h"

#include "core/PFileWriter.h"
#include "base/PLog.h"
#include "core/PUtilities.h"
#include "PModelSource.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kNameBytes = 260;

class CPBytes {
public:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void U16(uint16_t v)
    {
        m_bytes.push_back(uint8_t(v));
        m_bytes.push_back(uint8_t(v >> 8));
    }
    void Name(const std::string& name)
    {
        const size_t length = std::min(name.size(), kNameBytes - 1);
        m_bytes.insert(m_bytes.end(), name.begin(), name.begin() + long(length));
        m_bytes.insert(m_bytes.end(), kNameBytes - length, 0);
    }
    void Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Quaternion(const D3DXQUATERNION& q)
    {
        F32(q.x);
        F32(q.y);
        F32(q.z);
        F32(q.w);
    }
    std::vector<uint8_t>& Get() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

D3DXQUATERNION Conjugate(const D3DXQUATERNION& q) { return D3DXQUATERNION(-q.x, -q.y, -q.z, q.w); }

// The orientation of a cylinder's shape frame, whose local y is the axis, for an author's
// cylinder around its local z: a quarter turn about x (taking y onto z), then the orientation.
D3DXQUATERNION CylinderShapeFrame(const D3DXQUATERNION& orientation)
{
    const float half = 0.70710678f;              // sin and cos of 45 degrees
    const D3DXQUATERNION yOntoZ(half, 0.0f, 0.0f, half);
    D3DXQUATERNION frame;
    D3DXQuaternionMultiply(&frame, &yOntoZ, &orientation);
    return frame;
}

// kind, size 1..3, base x, y, z, quaternion, diameter, mass value
void BoxRecord(CPBytes& out, int32_t kind, const float sizes[3], const D3DXVECTOR3& base, const D3DXQUATERNION& q,
               float diameter, float massValue)
{
    out.I32(kind);
    for (int i = 0; i < 3; ++i)
        out.F32(sizes[i]);
    out.F32(base.x);
    out.F32(base.y);
    out.F32(base.z);
    out.Quaternion(q);
    out.F32(diameter);
    out.F32(massValue);
}

void Mesh(CPBytes& out, const SPModelMesh& mesh)
{
    out.I32(int32_t(mesh.vertices.size()));
    for (const SPVertex& v : mesh.vertices) {
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz})
            out.F32(f);
        out.U32(v.diffuse);
        out.U32(v.specular);
        for (float f : {v.u, v.v, v.u2, v.v2})
            out.F32(f);
    }
    out.I32(int32_t(mesh.indices.size()));
    for (uint16_t index : mesh.indices)
        out.U16(index);
}

void PhysicsBlock(CPBytes& out, const SPModelNode& node)
{
    float sizes[3] = {node.inertia[0], node.inertia[2], node.inertia[1]};   // x, height, y
    if (!node.inertiaGiven && !node.mesh.vertices.empty()) {
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        for (const SPVertex& v : node.mesh.vertices) {
            const float p[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) {
                low[i] = std::min(low[i], p[i]);
                high[i] = std::max(high[i], p[i]);
            }
        }
        sizes[0] = high[0] - low[0];
        sizes[1] = high[2] - low[2];
        sizes[2] = high[1] - low[1];
    }
    BoxRecord(out, 0, sizes, D3DXVECTOR3(0, 0, 0), D3DXQUATERNION(0, 0, 0, 1), 0.0f,
              CPGeometryWriter::MassValue(node.mass));
}

void ShapeRecord(CPBytes& out, const SPModelShape& s)
{
    if (s.kind == 1) {
        const float sizes[3] = {s.diameter, s.height, s.diameter};
        BoxRecord(out, 1, sizes, s.centre, CylinderShapeFrame(s.orientation), s.diameter, 0.0f);
        return;
    }
    const float sizes[3] = {s.size[0], s.size[2], s.size[1]};
    const D3DXVECTOR3 base(s.centre.x, s.centre.y, s.centre.z - s.size[2] / 2);
    BoxRecord(out, s.kind, sizes, base, Conjugate(s.orientation), 0.0f, 0.0f);   // other kinds: as boxes
}

std::vector<int> ChildrenOf(const SPModel& model, int parent)
{
    std::vector<int> children;
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].parent == parent && int(i) != parent)
            children.push_back(int(i));
    return children;
}

void P3dNode(CPBytes& out, const SPModel& model, int index)
{
    const SPModelNode& node = model.nodes[size_t(index)];
    out.U32(0);
    out.Name(node.name);
    out.F32(node.position.x);
    out.F32(node.position.y);
    out.F32(node.position.z);
    out.Quaternion(Conjugate(node.orientation));
    PhysicsBlock(out, node);
    Mesh(out, node.mesh);
    out.I32(int32_t(node.shapes.size()));
    for (const SPModelShape& shape : node.shapes)
        ShapeRecord(out, shape);
    const std::vector<int> children = ChildrenOf(model, index);
    out.I32(int32_t(children.size()));
    for (int child : children)
        P3dNode(out, model, child);
}

void PlainNode(CPBytes& out, const SPModel& model, int index)
{
    const SPModelNode& node = model.nodes[size_t(index)];
    out.U32(0);
    out.Name(node.name);
    Mesh(out, node.mesh);
    int32_t boxes = 0;
    for (const SPModelShape& shape : node.shapes)
        boxes += shape.kind == 0;
    out.I32(boxes);
    for (const SPModelShape& shape : node.shapes) {
        if (shape.kind != 0)
            continue;
        for (float f : {shape.centre.x, shape.centre.y, shape.centre.z, 0.0f})
            out.F32(f);
        for (float f : {shape.size[0] / 2, shape.size[1] / 2, shape.size[2] / 2, 0.0f})
            out.F32(f);
        out.Zeros(64);
    }
    const std::vector<int> children = ChildrenOf(model, index);
    out.I32(int32_t(children.size()));
    for (int child : children)
        PlainNode(out, model, child);
}

// ---- animated models ---------------------------------------------------------------------

D3DXMATRIX Placement(const D3DXQUATERNION& orientation, const D3DXVECTOR3& position)
{
    D3DXMATRIX r, t, m;
    D3DXMatrixRotationQuaternion(&r, &orientation);
    D3DXMatrixTranslation(&t, position.x, position.y, position.z);
    return *D3DXMatrixMultiply(&m, &r, &t);
}

D3DXMATRIX Turn(const D3DXVECTOR3& degrees)
{
    D3DXMATRIX m;
    const D3DXQUATERNION q = CPModelSource::Orientation(degrees.x, degrees.y, degrees.z);
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

// The node's frame in the model's: its placement, then its parent's.
D3DXMATRIX ModelFrame(const SPModel& model, int index)
{
    const SPModelNode& node = model.nodes[size_t(index)];
    const D3DXMATRIX local = Placement(node.orientation, node.position);
    if (node.parent < 0)
        return local;
    return local * ModelFrame(model, node.parent);
}

// The node's own motion at a frame of the animation: its keys interpolated (none: at rest).
void PoseAt(const SPModelNode& node, const std::string& animation, float frame, D3DXVECTOR3& angles,
            D3DXVECTOR3& offset)
{
    std::vector<const SPModelPose*> keys;
    for (const SPModelPose& pose : node.poses)
        if (pose.animation == animation)
            keys.push_back(&pose);
    std::stable_sort(keys.begin(), keys.end(), [](const SPModelPose* a, const SPModelPose* b) { return a->frame < b->frame; });
    angles = offset = D3DXVECTOR3(0, 0, 0);
    if (keys.empty())
        return;
    const SPModelPose* before = keys.front();
    const SPModelPose* after = keys.front();
    for (const SPModelPose* key : keys) {
        if (float(key->frame) <= frame)
            before = after = key;
        else {
            after = key;
            break;
        }
    }
    const float span = float(after->frame - before->frame);
    const float t = span > 0 ? std::clamp((frame - float(before->frame)) / span, 0.0f, 1.0f) : 0.0f;
    angles = before->angles + (after->angles - before->angles) * t;
    offset = before->offset + (after->offset - before->offset) * t;
}

} // namespace

D3DXMATRIX CPGeometryWriter::NodeMotion(const SPModel& model, int index, const std::string& animation, float frame)
{
    const SPModelNode& node = model.nodes[size_t(index)];
    D3DXVECTOR3 angles, offset;
    PoseAt(node, animation, frame, angles, offset);
    const D3DXMATRIX frame0 = ModelFrame(model, index);
    D3DXVECTOR3 pivot;
    D3DXVec3TransformCoord(&pivot, &node.pivot, &frame0);
    D3DXMATRIX toPivot, back, move;
    D3DXMatrixTranslation(&toPivot, -pivot.x, -pivot.y, -pivot.z);
    D3DXMatrixTranslation(&back, pivot.x, pivot.y, pivot.z);
    D3DXMatrixTranslation(&move, offset.x, offset.y, offset.z);
    const D3DXMATRIX own = toPivot * Turn(angles) * back * move;
    return node.parent >= 0 ? own * NodeMotion(model, node.parent, animation, frame) : own;
}

namespace {

SPModelMesh PosedMesh(const SPModel& model, int index, const std::string& animation, int frame)
{
    const D3DXMATRIX m = ModelFrame(model, index) * CPGeometryWriter::NodeMotion(model, index, animation, float(frame));
    SPModelMesh mesh = model.nodes[size_t(index)].mesh;
    for (SPVertex& v : mesh.vertices) {
        D3DXVECTOR3 p(v.x, v.y, v.z), n(v.nx, v.ny, v.nz);
        D3DXVec3TransformCoord(&p, &p, &m);
        D3DXVec3TransformNormal(&n, &n, &m);
        v.x = p.x, v.y = p.y, v.z = p.z;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
    }
    return mesh;
}

// A shape of the node, placed in the model's frame (animated records keep no placement).
SPModelShape ShapeInModel(const SPModel& model, int index, const SPModelShape& shape)
{
    const D3DXMATRIX m = Placement(shape.orientation, shape.centre) * ModelFrame(model, index);
    SPModelShape placed = shape;
    placed.centre = D3DXVECTOR3(m._41, m._42, m._43);
    D3DXQuaternionRotationMatrix(&placed.orientation, &m);
    D3DXQuaternionNormalize(&placed.orientation, &placed.orientation);
    return placed;
}

void AnimatedNode(CPBytes& out, const SPModel& model, int index, const SPModelAnimation& animation)
{
    const SPModelNode& node = model.nodes[size_t(index)];
    out.Name(node.name);
    out.Zeros(28);                               // a position and a rotation the loader does not read
    PhysicsBlock(out, node);
    const float none[3] = {0, 0, 0};
    BoxRecord(out, 0, none, D3DXVECTOR3(0, 0, 0), D3DXQUATERNION(0, 0, 0, 1), 0.0f, 0.0f);  // box: the animation's
    out.I32(animation.frames);
    out.F32(animation.frameTime * 2400.0f);
    for (int frame = 0; frame < animation.frames; ++frame)
        Mesh(out, PosedMesh(model, index, animation.name, frame));
    out.I32(int32_t(node.shapes.size()));
    for (const SPModelShape& shape : node.shapes)
        ShapeRecord(out, ShapeInModel(model, index, shape));
    const std::vector<int> children = ChildrenOf(model, index);
    out.I32(int32_t(children.size()));
    for (int child : children)
        AnimatedNode(out, model, child, animation);
}

std::vector<std::string> TrackFiles(const SPModel& model)
{
    std::vector<std::string> files;
    for (const SPModelNode& node : model.nodes)
        for (const SPModelTrackKey& key : node.trackKeys)
            if (std::find(files.begin(), files.end(), key.file) == files.end())
                files.push_back(key.file);
    return files;
}

void WriteSection(std::string& text, const std::string& name, const SPElementKeys& keys)
{
    if (keys.empty())
        return;
    text += "\n[" + name + "]\n";
    for (const auto& key : keys)
        text += key.first + " = " + key.second + "\n";
}

HRESULT SaveFile(const std::string& folder, const std::string& name, const void* bytes, size_t count)
{
    CPFileWriter writer(folder + name);
    if (count > 0 && writer.Write(bytes, int(count)) != 0)
        return E_FAIL;
    return writer.Save();
}

} // namespace

bool CPGeometryWriter::IsP3dName(const std::string& fileName)
{
    if (fileName.size() < 3)
        return false;
    std::string tail = fileName.substr(fileName.size() - 3);
    return ToLowerString(tail) == "p3d";
}

std::vector<uint8_t> CPGeometryWriter::WriteGeometry(const SPModel& model)
{
    const bool p3d = IsP3dName(model.geometryFile);
    CPBytes out;
    out.U32(0);
    const std::vector<int> roots = ChildrenOf(model, -1);
    out.I32(int32_t(roots.size()));
    for (int root : roots)
        p3d ? P3dNode(out, model, root) : PlainNode(out, model, root);
    if (!model.namedMatrices.empty()) {
        out.I32(int32_t(model.namedMatrices.size()));
        for (const std::string& name : model.namedMatrices) {
            out.I32(int32_t(name.size()));
            for (char c : name)
                out.Get().push_back(uint8_t(c));
            const float rows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            for (float f : rows)
                out.F32(f);
        }
    }
    return std::move(out.Get());
}

std::vector<uint8_t> CPGeometryWriter::WriteAnimation(const SPModel& model, const SPModelAnimation& animation)
{
    CPBytes out;
    out.U32(0);
    out.I32(0);
    const std::vector<int> roots = ChildrenOf(model, -1);
    if (!roots.empty())
        AnimatedNode(out, model, roots.front(), animation);
    return std::move(out.Get());
}

std::vector<uint8_t> CPGeometryWriter::WritePartAnimation(const SPModel& model, const std::string& file)
{
    CPBytes out;
    std::vector<const SPModelNode*> parts;
    for (const SPModelNode& node : model.nodes)
        for (const SPModelTrackKey& key : node.trackKeys)
            if (key.file == file) {
                parts.push_back(&node);
                break;
            }
    out.I32(int32_t(parts.size()));
    for (const SPModelNode* node : parts) {
        out.I32(int32_t(node->name.size()));
        for (char c : node->name)
            out.Get().push_back(uint8_t(c));
        int32_t keys = 0;
        for (const SPModelTrackKey& key : node->trackKeys)
            keys += key.file == file;
        out.I32(keys);
        for (const SPModelTrackKey& key : node->trackKeys) {
            if (key.file != file)
                continue;
            const D3DXMATRIX m = Turn(key.angles) * Placement(node->orientation, node->position + key.offset);
            out.F32(key.seconds);
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 4; ++row)
                    out.F32(m.m[row][column]);
        }
    }
    return std::move(out.Get());
}

std::string CPGeometryWriter::HeadValue(const SPModel& model)
{
    if (!model.IsAnimated())
        return model.geometryFile;
    std::string head = "anim";
    for (const SPModelAnimation& animation : model.animations)
        head += ";" + animation.name + "," + animation.file;
    return head;
}

std::string CPGeometryWriter::WriteDescription(const SPModel& model)
{
    std::string text = "mesh = " + HeadValue(model) + "\n";
    for (const std::string& line : model.listLines)
        text += line + "\n";
    for (const SPModelNode& node : model.nodes) {
        std::string name = node.name;
        WriteSection(text, ToLowerString(name), node.elements);
    }
    for (const auto& section : model.extraSections) {
        std::string name = section.first;
        WriteSection(text, ToLowerString(name), section.second);
    }
    return text;
}

HRESULT CPGeometryWriter::Save(const SPModel& model)
{
    std::error_code error;
    std::filesystem::create_directories("Data/Meshes", error);
    const char meshes[] = "Data\\Meshes\\";
    if (model.IsAnimated()) {
        for (const SPModelAnimation& animation : model.animations) {
            const std::vector<uint8_t> bytes = WriteAnimation(model, animation);
            if (SaveFile(meshes, animation.file, bytes.data(), bytes.size()) != 0)
                return E_FAIL;
        }
    } else {
        const std::vector<uint8_t> geometry = WriteGeometry(model);
        if (SaveFile(meshes, model.geometryFile, geometry.data(), geometry.size()) != 0)
            return E_FAIL;
    }
    const std::vector<std::string> tracks = TrackFiles(model);
    if (!tracks.empty())
        std::filesystem::create_directories("Data/Animations", error);
    for (const std::string& file : tracks) {
        const std::vector<uint8_t> bytes = WritePartAnimation(model, file);
        if (SaveFile("Data\\Animations\\", file, bytes.data(), bytes.size()) != 0)
            return E_FAIL;
    }
    const std::string description = WriteDescription(model);
    return SaveFile(meshes, model.descriptionFile, description.data(), description.size());
}
