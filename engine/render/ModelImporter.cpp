/*
 * Turns a file read by assimp into a tree of ModelNode parts with their own meshes and textures.
 * Load reads the scene, then Convert walks it depth first: each node's matrix is mirrored and
 * split into position, angles and scale, and NodeMesh merges the node's triangle meshes into one.
 * A Textures object lives for one load and carries both the picture cache and the first error.
 * Code that sets its error stops the walk, and Load then throws the partial tree away and reports
 * the message.
 */
#include "engine/render/ModelImporter.h"

#include "engine/render/Matrix4.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>
#include <fmt/format.h>
#include <map>

namespace wp {

namespace {

    // glTF colour factors are linear; the renderer works in display (sRGB) values.
    float LinearToDisplay(float v)
    {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    }

    Color MaterialColour(const aiScene& scene, const aiMesh& mesh)
    {
        // Without a usable material the colour is Color's default, the same result as when neither
        // colour key is set.
        if (mesh.mMaterialIndex >= scene.mNumMaterials)
            return {};
        const aiMaterial& m = *scene.mMaterials[mesh.mMaterialIndex];
        aiColor4D c(1, 1, 1, 1);
        // The base colour is asked for first and the diffuse colour only if that is absent. Alpha
        // is passed on unconverted, as it is a coverage and not a light value.
        if (m.Get(AI_MATKEY_BASE_COLOR, c) != AI_SUCCESS && m.Get(AI_MATKEY_COLOR_DIFFUSE, c) != AI_SUCCESS)
            return {};
        return { LinearToDisplay(c.r), LinearToDisplay(c.g), LinearToDisplay(c.b), c.a };
    }

    // Mirroring x: M' = S M S with S = diag(-1, 1, 1).
    Matrix4 Mirrored(const aiMatrix4x4& a)
    {
        Matrix4 m;
        const float* rows[4] = { &a.a1, &a.b1, &a.c1, &a.d1 };
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Only entries with exactly one index at 0 change sign: the x translation m[0][3]
                // is negated, while m[0][0] is negated twice and so stays as it was.
                float sign = (i == 0) != (j == 0) ? -1.f : 1.f;
                m.m[i][j] = rows[i][j] * sign;
            }
        return m;
    }

    // Splits a matrix without shear or perspective into the node's fields. The scale is the length
    // of the three basis columns, so it comes out zero or positive; dividing the columns by it
    // leaves the rotation that the Euler angles are read from.
    void Decompose(const Matrix4& m, ModelNode& node)
    {
        node.position = m.GetTranslation();
        Vec3 columns[3];
        for (int j = 0; j < 3; ++j)
            columns[j] = { m.m[0][j], m.m[1][j], m.m[2][j] };
        node.scale = { columns[0].Length(), columns[1].Length(), columns[2].Length() };
        Matrix4 rotation;
        for (int j = 0; j < 3; ++j) {
            float s = node.scale.x;
            s = j == 1 ? node.scale.y : (j == 2 ? node.scale.z : s);
            // A column scaled to nothing has no direction left, so the identity's column stands in
            // and the division by zero is avoided.
            for (int i = 0; i < 3; ++i)
                rotation.m[i][j] = s > 1e-8f ? m.m[i][j] / s : (i == j ? 1.f : 0.f);
        }
        Vec3 e = rotation.EulerAngles();
        // Rounding can turn an unrotated part into 0.00001 or 359.99995 degrees; both become
        // exactly 0.
        auto tidy = [](float deg) { return std::fabs(deg) < 1e-4f || std::fabs(deg - 360) < 1e-4f ? 0.f : deg; };
        node.eulerAngles = { tidy(e.x), tidy(e.y), tidy(e.z) };
    }

    // A model's pictures, each read once however many parts use it. The first fault (in error)
    // ends the load.
    class Textures {
    public:
        explicit Textures(std::filesystem::path folder) : _folder(std::move(folder)) { }

        // Also written by NodeMesh for faults of its own. Empty means no fault so far, and a null
        // texture alone only means that the part has none.
        std::string error;

        // The base colour picture of a mesh's material; nothing for an untextured one.
        std::shared_ptr<const MeshTexture> Of(const aiScene& scene, const aiMesh& mesh)
        {
            if (mesh.mMaterialIndex >= scene.mNumMaterials)
                return nullptr;
            const aiMaterial& m = *scene.mMaterials[mesh.mMaterialIndex];
            aiString path;
            if (m.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS && m.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS)
                return nullptr;
            const std::string name = path.C_Str();
            // Pictures sit next to the model: a name reaching anywhere else is refused.
            if (name.empty() || name[0] == '*' || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") {
                error = fmt::format("texture \"{}\" is not a picture file next to the model", name);
                return nullptr;
            }
            // The same name gives the same pointer, which NodeMesh relies on when it compares
            // textures to find a part that mixes them.
            if (auto found = _loaded.find(name); found != _loaded.end())
                return found->second;
            std::string why;
            std::shared_ptr<const MeshTexture> loaded = MeshTexture::LoadPng(_folder / name, &why);
            if (!loaded) {
                error = "texture " + why;
                return nullptr;
            }
            return _loaded[name] = loaded;
        }

    private:
        std::filesystem::path _folder;
        std::map<std::string, std::shared_ptr<const MeshTexture>> _loaded;
    };

    // Merges a node's meshes into one, in the mirrored frame. Null means either that the node has
    // no triangles or that something failed; the caller tells the two apart by textures.error.
    std::shared_ptr<Mesh> NodeMesh(const aiScene& scene, const aiNode& node, Textures& textures)
    {
        if (node.mNumMeshes == 0)
            return nullptr;
        auto out = std::make_shared<Mesh>();
        bool first = true;
        for (unsigned k = 0; k < node.mNumMeshes; ++k) {
            const aiMesh& mesh = *scene.mMeshes[node.mMeshes[k]];
            if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
                continue;
            Color material = MaterialColour(scene, mesh);
            // One texture per part: the renderer draws a part in one go.
            std::shared_ptr<const MeshTexture> texture = textures.Of(scene, mesh);
            if (!textures.error.empty())
                return nullptr;
            if (texture && !mesh.HasTextureCoords(0))
                textures.error = fmt::format("part \"{}\" has a texture but no texture coordinates", node.mName.C_Str());
            else if (!first && texture != out->texture)
                textures.error = fmt::format("part \"{}\" mixes textures (at most one per part)", node.mName.C_Str());
            if (!textures.error.empty())
                return nullptr;
            // Tells "nothing read yet" from "the first mesh had no texture": an untextured mesh
            // followed by a textured one is refused too, because the merged mesh needs coordinates
            // for all its vertices or for none.
            first = false;
            out->texture = texture;
            // Face indices count from 0 in each source mesh. After a first mesh of 24 vertices,
            // index 0 of the second becomes 24.
            int base = out->VertexCount();
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                const aiVector3D& p = mesh.mVertices[v];
                out->vertices.push_back({ -p.x, p.y, p.z });
                Vec3 n {};
                // Normals are mirrored like positions and brought to unit length. Without any, a
                // zero normal is stored so that the arrays keep equal lengths.
                if (mesh.HasNormals())
                    n = Vec3 { -mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z }.Normalized();
                out->normals.push_back(n);
                Color c = material;
                if (mesh.HasVertexColors(0)) {
                    const aiColor4D& vc = mesh.mColors[0][v];
                    // Vertex colours multiply the material's colour, each converted to display
                    // values first: a white vertex leaves the material as it is.
                    c = { c.r * LinearToDisplay(vc.r), c.g * LinearToDisplay(vc.g), c.b * LinearToDisplay(vc.b), c.a * vc.a };
                }
                out->colors.push_back(c);
                if (texture) {
                    // assimp turns glTF's top-left origin upside down; the texture's rows run top first.
                    const aiVector3D& t = mesh.mTextureCoords[0][v];
                    if (!std::isfinite(t.x) || !std::isfinite(t.y)) {
                        textures.error = fmt::format("part \"{}\" has a broken texture coordinate", node.mName.C_Str());
                        return nullptr;
                    }
                    out->uvs.push_back({ t.x, 1 - t.y });
                }
            }
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                // A mesh can mix triangles with points or lines, which triangulation leaves alone;
                // those faces are dropped here.
                if (face.mNumIndices != 3)
                    continue;
                // The mirror turns the winding over; reversing it keeps front faces in front.
                out->triangles.insert(out->triangles.end(), { base + static_cast<int>(face.mIndices[0]),
                    base + static_cast<int>(face.mIndices[2]), base + static_cast<int>(face.mIndices[1]) });
            }
        }
        if (out->triangles.empty())
            return nullptr;
        // Needs the final vertices, coordinates and texture, so it comes after the last mesh has
        // been merged.
        out->BakeFlatColors(Mesh::kFlatColorRadius);
        return out;
    }

    // Converts a node and then its children. The loop ends at the first error, so the tree
    // returned may be incomplete and is only good if textures.error is still empty.
    ModelNode Convert(const aiScene& scene, const aiNode& node, Textures& textures)
    {
        ModelNode out;
        out.name = node.mName.C_Str();
        // Mirroring each local matrix is enough to mirror the whole tree: S·S is the identity, so
        // (S·A·S)(S·B·S) equals S·(A·B)·S.
        Decompose(Mirrored(node.mTransformation), out);
        out.mesh = NodeMesh(scene, node, textures);
        for (unsigned i = 0; i < node.mNumChildren && textures.error.empty(); ++i)
            out.children.push_back(Convert(scene, *node.mChildren[i], textures));
        return out;
    }

} // namespace

std::optional<Model> ModelImporter::Load(const std::filesystem::path& file, std::string* error)
{
    auto fail = [&](std::string message) -> std::optional<Model> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return fail(fmt::format("{}: no such file", file.string()));
    // The importer owns the scene and frees it when Load returns. Convert copies names, vertices
    // and colours out, so the model does not depend on it.
    Assimp::Importer importer;
    // Triangulating splits larger polygons, which NodeMesh would otherwise skip, and smooth
    // normals are made for meshes that come without them.
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        return fail(fmt::format("{}: {}", file.string(), importer.GetErrorString()));
    Model model;
    Textures textures(file.parent_path());
    model.root = Convert(*scene, *scene->mRootNode, textures);
    if (!textures.error.empty())
        return fail(fmt::format("{}: {}", file.string(), textures.error));
    if (model.TriangleCount() == 0)
        return fail(fmt::format("{}: the model has no triangles", file.string()));
    return model;
}

} // namespace wp
