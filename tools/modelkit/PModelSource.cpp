#include "PModelSource.h"

#include "PMeshBuilder.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/PUtilities.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

std::vector<float> Numbers(const std::string& text)
{
    std::vector<float> numbers;
    for (const std::string& field : CPTokenizer::Split(text, ","))
        numbers.push_back(float(std::strtod(field.c_str(), nullptr)));
    return numbers;
}

// The optional centre (3 numbers) and rotation (3 numbers, degrees) from numbers[first] on.
void Placement(const std::vector<float>& n, size_t first, D3DXVECTOR3& centre, D3DXQUATERNION& orientation)
{
    centre = D3DXVECTOR3(0, 0, 0);
    orientation = D3DXQUATERNION(0, 0, 0, 1);
    if (n.size() >= first + 3)
        centre = D3DXVECTOR3(n[first], n[first + 1], n[first + 2]);
    if (n.size() >= first + 6)
        orientation = CPModelSource::Orientation(n[first + 3], n[first + 4], n[first + 5]);
}

class CPParser {
public:
    CPParser(SPModel& model, std::string& error) : m_model(model), m_error(error) {}

    bool Line(const std::string& line, bool section, int number);

private:
    bool Fail(const std::string& message)
    {
        m_error = "line " + std::to_string(m_line) + ": " + message;
        return false;
    }
    bool Section(const std::string& name);
    bool FileKey(const std::string& key, const std::string& value);
    bool NodeKey(SPModelNode& node, const std::string& key, const std::string& value);
    bool Part(SPModelNode& node, const std::string& key, const std::vector<float>& n);
    bool Shape(SPModelNode& node, const std::string& key, const std::vector<float>& n);
    bool Animation(const std::string& value);
    bool Pose(SPModelNode& node, const std::string& value);
    bool TrackKey(SPModelNode& node, const std::string& value);

    SPModel&       m_model;
    std::string&   m_error;
    int            m_line = 0;
    int            m_node = -1;                  // the node being described
    SPElementKeys* m_elements = nullptr;         // the section being described
    float          m_tile = 0.0f;
};

bool CPParser::Line(const std::string& line, bool section, int number)
{
    m_line = number;
    if (section)
        return Section(line);
    const std::vector<std::string> parts = CPTokenizer::Split(line, "=");
    if (parts.size() != 2)
        return Fail("expected key = value: " + line);
    std::string key = parts[0];
    ToLowerString(key);
    if (m_node >= 0)
        return NodeKey(m_model.nodes[size_t(m_node)], key, parts[1]);
    if (m_elements) {
        m_elements->push_back({key, parts[1]});
        return true;
    }
    return FileKey(key, parts[1]);
}

bool CPParser::Section(const std::string& name)
{
    const std::vector<std::string> words = CPTokenizer::Split(name, " ");
    if (words.size() != 2 || (words[0] != "node" && words[0] != "elements"))
        return Fail("expected [node name] or [elements name]: " + name);
    m_tile = 0.0f;
    if (words[0] == "elements") {
        m_node = -1;
        m_model.extraSections.push_back({words[1], {}});
        m_elements = &m_model.extraSections.back().second;
        return true;
    }
    if (m_model.FindNode(words[1]) >= 0)
        return Fail("a second node named " + words[1]);
    if (words[1].size() >= 260)
        return Fail("node name too long");
    m_elements = nullptr;
    m_model.nodes.push_back(SPModelNode());
    m_model.nodes.back().name = words[1];
    m_node = int(m_model.nodes.size() - 1);
    return true;
}

bool CPParser::FileKey(const std::string& key, const std::string& value)
{
    if (key == "geometry")
        m_model.geometryFile = value;
    else if (key == "description")
        m_model.descriptionFile = value;
    else if (key == "sprite" || key == "light" || key == "psystem" || key == "scale")
        m_model.listLines.push_back(key + " = " + value);
    else if (key == "matrix")
        m_model.namedMatrices.push_back(value);
    else if (key == "animation")
        return Animation(value);
    else
        return Fail("unknown key before the first node: " + key);
    return true;
}

bool CPParser::NodeKey(SPModelNode& node, const std::string& key, const std::string& value)
{
    const std::vector<float> n = Numbers(value);
    if (key == "parent") {
        node.parent = m_model.FindNode(value);
        if (node.parent < 0)
            return Fail("the parent " + value + " is not described before");
    } else if (key == "position") {
        if (n.size() != 3)
            return Fail("position takes x, y, z");
        node.position = D3DXVECTOR3(n[0], n[1], n[2]);
    } else if (key == "rotation") {
        if (n.size() != 3)
            return Fail("rotation takes three angles");
        node.orientation = CPModelSource::Orientation(n[0], n[1], n[2]);
    } else if (key == "mass") {
        if (n.size() != 1)
            return Fail("mass takes one number");
        node.mass = n[0];
    } else if (key == "inertia") {
        if (n.size() != 3)
            return Fail("inertia takes x, y, height");
        node.inertiaGiven = true;
        node.inertia[0] = n[0];
        node.inertia[1] = n[1];
        node.inertia[2] = n[2];
    } else if (key == "tile") {
        if (n.size() != 1)
            return Fail("tile takes one length");
        m_tile = n[0];
    } else if (key == "box" || key == "cylinder" || key == "cone" || key == "wedge" || key == "heightfield" ||
               key == "quad" || key == "ring") {
        return Part(node, key, n);
    } else if (key == "collisionbox" || key == "collisioncylinder") {
        return Shape(node, key, n);
    } else if (key == "pivot") {
        if (n.size() != 3)
            return Fail("pivot takes x, y, z");
        node.pivot = D3DXVECTOR3(n[0], n[1], n[2]);
    } else if (key == "pose") {
        return Pose(node, value);
    } else if (key == "track") {
        return TrackKey(node, value);
    } else if (key == "solidbox") {
        return Part(node, "box", n) && Shape(node, "collisionbox", n);
    } else if (key == "solidcylinder") {
        if (n.size() < 3)
            return Fail("solidcylinder takes radius, height, segments");
        std::vector<float> shape = {n[0] * 2, n[1]};
        shape.insert(shape.end(), n.begin() + 3, n.end());
        return Part(node, "cylinder", n) && Shape(node, "collisioncylinder", shape);
    } else {
        std::string lower = value;
        node.elements.push_back({key, ToLowerString(lower)});
    }
    return true;
}

bool CPParser::Part(SPModelNode& node, const std::string& key, const std::vector<float>& n)
{
    CPMeshBuilder builder(node.mesh);
    builder.SetTile(m_tile);
    D3DXVECTOR3 centre;
    D3DXQUATERNION orientation;
    bool built = false;
    if (key == "box" || key == "wedge") {
        if (n.size() < 3)
            return Fail(key + " takes sizes x, y, z");
        Placement(n, 3, centre, orientation);
        builder.SetPlacement(centre, orientation);
        built = key == "box" ? builder.Box(n[0], n[1], n[2]) : builder.Wedge(n[0], n[1], n[2]);
    } else if (key == "quad") {
        if (n.size() < 2)
            return Fail("quad takes sizes x, y");
        Placement(n, 2, centre, orientation);
        builder.SetPlacement(centre, orientation);
        built = builder.Quad(n[0], n[1]);
    } else if (key == "ring") {
        if (n.size() < 3)
            return Fail("ring takes radius, width, segments");
        Placement(n, 3, centre, orientation);
        builder.SetPlacement(centre, orientation);
        built = builder.Ring(n[0], n[1], int(n[2]));
    } else if (key == "cylinder") {
        if (n.size() < 3)
            return Fail("cylinder takes radius, height, segments");
        Placement(n, 3, centre, orientation);
        builder.SetPlacement(centre, orientation);
        built = builder.Cylinder(n[0], n[0], n[1], int(n[2]));
    } else if (key == "cone") {
        if (n.size() < 4)
            return Fail("cone takes radius, top radius, height, segments");
        Placement(n, 4, centre, orientation);
        builder.SetPlacement(centre, orientation);
        built = builder.Cylinder(n[0], n[1], n[2], int(n[3]));
    } else {
        if (n.size() < 5)
            return Fail("heightfield takes columns, rows, cell, amplitude, seed");
        Placement(n, 5, centre, orientation);
        builder.SetPlacement(centre, D3DXQUATERNION(0, 0, 0, 1));
        const int columns = int(n[0]), rows = int(n[1]);
        built = columns > 0 && rows > 0 && columns <= 254 && rows <= 254 &&
                builder.HeightField(columns, rows, n[2],
                                    CPMeshBuilder::Hills(columns, rows, n[3], uint32_t(n[4])));
    }
    return built ? true : Fail(key + ": sizes out of range or too many vertices in the node");
}

bool CPParser::Shape(SPModelNode& node, const std::string& key, const std::vector<float>& n)
{
    SPModelShape shape;
    if (key == "collisionbox") {
        if (n.size() < 3)
            return Fail("collisionbox takes sizes x, y, z");
        shape.kind = 0;
        shape.size[0] = n[0];
        shape.size[1] = n[1];
        shape.size[2] = n[2];
        Placement(n, 3, shape.centre, shape.orientation);
    } else {
        if (n.size() < 2)
            return Fail("collisioncylinder takes diameter, height");
        shape.kind = 1;
        shape.diameter = n[0];
        shape.height = n[1];
        Placement(n, 2, shape.centre, shape.orientation);
    }
    node.shapes.push_back(shape);
    return true;
}

// animation = name, file, frames, seconds per frame
bool CPParser::Animation(const std::string& value)
{
    const std::vector<std::string> fields = CPTokenizer::Split(value, ",");
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty())
        return Fail("animation takes name, file, frames, seconds per frame");
    SPModelAnimation animation;
    animation.name = fields[0];
    animation.file = fields[1];
    animation.frames = std::atoi(fields[2].c_str());
    animation.frameTime = float(std::strtod(fields[3].c_str(), nullptr));
    if (animation.frames < 1 || animation.frames > 1000 || !(animation.frameTime > 0.0f))
        return Fail("animation: frames 1 to 1000 and a positive frame time");
    for (const SPModelAnimation& other : m_model.animations)
        if (other.name == animation.name)
            return Fail("a second animation named " + animation.name);
    m_model.animations.push_back(animation);
    return true;
}

// pose = animation, frame, rx, ry, rz [, ox, oy, oz]
bool CPParser::Pose(SPModelNode& node, const std::string& value)
{
    const std::vector<std::string> fields = CPTokenizer::Split(value, ",");
    if (fields.size() != 5 && fields.size() != 8)
        return Fail("pose takes animation, frame, three angles [, offset x, y, z]");
    bool declared = false;
    for (const SPModelAnimation& animation : m_model.animations)
        declared = declared || animation.name == fields[0];
    if (!declared)
        return Fail("pose of an animation not declared before the first node: " + fields[0]);
    std::vector<float> n;
    for (size_t i = 1; i < fields.size(); ++i)
        n.push_back(float(std::strtod(fields[i].c_str(), nullptr)));
    SPModelPose pose;
    pose.animation = fields[0];
    pose.frame = int(n[0]);
    pose.angles = D3DXVECTOR3(n[1], n[2], n[3]);
    if (n.size() == 7)
        pose.offset = D3DXVECTOR3(n[4], n[5], n[6]);
    node.poses.push_back(pose);
    return true;
}

// track = file, seconds, rx, ry, rz [, ox, oy, oz]
bool CPParser::TrackKey(SPModelNode& node, const std::string& value)
{
    const std::vector<std::string> fields = CPTokenizer::Split(value, ",");
    if ((fields.size() != 5 && fields.size() != 8) || fields[0].empty())
        return Fail("track takes file, seconds, three angles [, offset x, y, z]");
    std::vector<float> n;
    for (size_t i = 1; i < fields.size(); ++i)
        n.push_back(float(std::strtod(fields[i].c_str(), nullptr)));
    SPModelTrackKey key;
    key.file = fields[0];
    key.seconds = n[0];
    key.angles = D3DXVECTOR3(n[1], n[2], n[3]);
    if (n.size() == 7)
        key.offset = D3DXVECTOR3(n[4], n[5], n[6]);
    node.trackKeys.push_back(key);
    return true;
}

} // namespace

D3DXQUATERNION CPModelSource::Orientation(float degreesX, float degreesY, float degreesZ)
{
    D3DXMATRIX x, y, z, xy, xyz;
    D3DXMatrixRotationX(&x, degreesX * kDegrees);
    D3DXMatrixRotationY(&y, degreesY * kDegrees);
    D3DXMatrixRotationZ(&z, degreesZ * kDegrees);
    D3DXMatrixMultiply(&xy, &x, &y);
    D3DXMatrixMultiply(&xyz, &xy, &z);
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &xyz);
    return q;
}

bool CPModelSource::Parse(const std::string& text, const std::string& sourceName, SPModel& model, std::string& error)
{
    model = SPModel();
    CPParser parser(model, error);
    CPTextReader reader(text.c_str(), int(text.size()));
    std::string line;
    while (reader.ReadLine(line))
        if (!parser.Line(line, !reader.IsDataLine(), reader.GetLineCount()))
            return false;
    if (model.geometryFile.empty() && !model.IsAnimated()) {
        error = "no geometry file named";
        return false;
    }
    if (model.nodes.empty()) {
        error = "no node described";
        return false;
    }
    int roots = 0;
    for (const SPModelNode& node : model.nodes)
        roots += node.parent < 0;
    if (model.IsAnimated() && roots != 1) {
        error = "an animated model has exactly one root node";
        return false;
    }
    if (model.descriptionFile.empty()) {
        std::string base = sourceName.substr(sourceName.find_last_of("/\\") + 1);
        model.descriptionFile = base.substr(0, base.find('.')) + ".rdf";
    }
    return true;
}

bool CPModelSource::Load(const std::string& path, SPModel& model, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, model, error);
}
