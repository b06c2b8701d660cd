/*
 * Reads one mesh record with bounds checks. Each count is checked against the bytes left before
 * any list is sized from it, and each index is checked as soon as it is read. Any failure empties
 * both lists and answers a short reason.
 */
#include "Render/objects/PMeshRecord.h"

namespace {

constexpr uint32_t kVertexBytes = 48;

uint32_t Remaining(const CPFile& file) { return file.GetLength() - file.GetPosition(); }

// A count of records of recordBytes each; false when negative or more than the file holds.
bool ReadCount(CPFile& file, uint32_t recordBytes, int32_t& count)
{
    count = file.ReadInt();
    // The product is taken in 64 bits, so a count of 2147483647 times 48 bytes cannot wrap around
    // and pass the check.
    return !file.HasFailed() && count >= 0 && uint64_t(count) * recordBytes <= Remaining(file);
}

} // namespace

const char* ReadMeshRecord(CPFile& file, D3DCOLOR colour, std::vector<SPVertex>& vertices,
                           std::vector<uint16_t>& indices)
{
    vertices.clear();
    indices.clear();
    int32_t count = 0;
    if (!ReadCount(file, kVertexBytes, count))
        return "vertex count";
    vertices.resize(size_t(count));
    for (SPVertex& v : vertices) {
        float* fields[] = {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz};
        for (float* f : fields)
            *f = file.ReadFloat();
        // The stored colour is still read past, so the file stays aligned on the 48-byte vertex
        // layout.
        file.ReadInt();                          // the stored colour gives way to the loader's
        v.diffuse = colour;
        v.specular = D3DCOLOR(file.ReadInt());
        float* uvs[] = {&v.u, &v.v, &v.u2, &v.v2};
        for (float* f : uvs)
            *f = file.ReadFloat();
    }
    if (!ReadCount(file, 2, count)) {
        vertices.clear();
        return "index count";
    }
    indices.resize(size_t(count));
    uint8_t pair[2];
    for (uint16_t& index : indices) {
        file.Read(pair, 2);
        // The two bytes are put together as little-endian whatever the host's byte order.
        index = uint16_t(pair[0] | (pair[1] << 8));
        // An index equal to the vertex count is refused too: with 3 vertices only 0, 1 and 2 pass.
        if (index >= vertices.size()) {
            vertices.clear();
            indices.clear();
            return "index outside the vertices";
        }
    }
    // Single reads are not checked inside the loops. This one check after both lists catches any
    // read the file could not complete.
    if (file.HasFailed()) {
        vertices.clear();
        indices.clear();
        return "mesh";
    }
    return nullptr;
}
