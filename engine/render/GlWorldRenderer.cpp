#include "engine/render/GlWorldRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera3D.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldTransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <utility>

namespace wp {

namespace {
    constexpr int kSamples = 4;
    // About a 540×960 screen's character: llvmpipe draws that within the frame budget.
    constexpr int kSoftwarePixelBudget = 360 * 1000;
    // The round contact shade reaches this far past a mesh's footprint (× half its size, + m).
    constexpr float kBlobSpread = 1.8f;
    constexpr float kBlobMargin = 0.06f;

    const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uTint;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uNormalMatrix) * aNormal;
    vColor = aColor * uTint;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

    const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uPaint;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform float uRim;
out vec4 oColor;
// The painted texture holds display values, like the vertex colours the lighting works in; its
// smaller levels were averaged in linear light when it was uploaded.
void main() {
    vec4 base = vColor * texture(uPaint, vUv);
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vWorld);
    float diffuse = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 h = normalize(uToLight + v);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), 40.0) * 0.16 : 0.0;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * uRim;
    vec3 c = base.rgb * (ambient + diffuse * uLightColor) + highlight * uLightColor + rim * uSky;
    oColor = vec4(clamp(c, 0.0, 1.0) * base.a, base.a);
}
)";

    // A soft round shade on the ground under a mesh that stands near it: the contact shadow seen
    // from any side, where the flattened shape may lie hidden behind the mesh.
    const char* kBlobVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uCentre;
uniform vec2 uRadii;
out vec2 vAt;
void main() {
    vAt = aCorner;
    gl_Position = uViewProjection * vec4(uCentre + vec3(aCorner.x * uRadii.x, 0.0, aCorner.y * uRadii.y), 1.0);
}
)";

    const char* kBlobFragment = R"(#version 300 es
precision highp float;
in vec2 vAt;
uniform float uStrength;
out vec4 oColor;
void main() {
    float r = length(vAt);
    oColor = vec4(0.0, 0.0, 0.0, uStrength * (1.0 - smoothstep(0.2, 1.0, r)));
}
)";

    // A premultiplied RGBA pixel (bytes, read as a little-endian word) to SDL's straight-alpha
    // ARGB word. Most of a layer is either empty or opaque; only edges and translucent parts need
    // the division.
    inline uint32_t StraightArgb(uint32_t v)
    {
        static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "RGBA bytes read as 0xAABBGGRR words");
        static const auto reciprocal = [] {
            std::array<uint32_t, 256> r {};
            for (uint32_t a = 1; a < 256; ++a)
                r[a] = (255u << 16) / a;
            return r;
        }();
        const uint32_t a = v >> 24;
        if (a == 255)
            return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        if (a == 0)
            return 0;
        const uint32_t k = reciprocal[a];
        auto straight = [&](uint32_t c) { return std::min<uint32_t>(255, (c * k + 0x8000u) >> 16); };
        return a << 24 | straight(v & 0xFFu) << 16 | straight((v >> 8) & 0xFFu) << 8 | straight((v >> 16) & 0xFFu);
    }

    void ToStraightArgb(const uint32_t* in, uint32_t* out, int count)
    {
        for (int i = 0; i < count; ++i)
            out[i] = StraightArgb(in[i]);
    }

    // a + (b − a) × f / 256 on all four bytes at once (two bytes to a word, with room to spare).
    inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f)
    {
        const uint32_t g = 256 - f;
        const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
        const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u)) & 0xFF00FF00u;
        return rb | ag;
    }

    // Where output pixel i of n samples a source of m pixels, smoothly: the texel below, the
    // one above and the weight of the upper (of 256), pixel centres on pixel centres, the edges
    // held.
    struct Tap {
        int low, high;
        uint32_t weight;
    };
    void Taps(int n, int m, std::vector<Tap>& taps)
    {
        taps.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double at = std::clamp((i + 0.5) * m / n - 0.5, 0.0, m - 1.0);
            const int low = static_cast<int>(at);
            taps[static_cast<size_t>(i)] = { low, std::min(low + 1, m - 1), static_cast<uint32_t>(std::lround((at - low) * 256)) };
        }
    }

    int Headroom(int size) { return (size + size / 8 + 63) / 64 * 64; }

    // Mipmap levels below the full size: the content generator's atlases keep a gutter of 4
    // texels around each tile, which guards two halvings.
    constexpr int kTextureLevels = 3;

    GLuint Compile(GLenum type, const char* source, std::string& error)
    {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] {};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            error = log;
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    GLuint Link(const char* vertex, const char* fragment, std::string& error)
    {
        GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
        GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
        if (!fs) {
            glDeleteShader(vs);
            return 0;
        }
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] {};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            error = log;
            glDeleteProgram(p);
            return 0;
        }
        return p;
    }

    // GL's clip space keeps depth in -w..w, so the near plane clips where it should.
    glm::mat4 GlProjection(const Camera3D& camera, const Rect& viewport)
    {
        float fov = std::clamp(camera.fieldOfView, 1.f, 179.f);
        float aspect = viewport.h > 0 ? viewport.w / viewport.h : 1;
        return glm::perspectiveLH_NO(glm::radians(fov), aspect, camera.nearClip, camera.farClip);
    }

    struct Lighting {
        Vec3 toLight;
        Vec3 forward;
        Color color { 1, 1, 1, 1 };
        Color ambient { 0.35f, 0.35f, 0.35f, 1 };
        float intensity { 1 };
    };

    Lighting LightingOf(const DirectionalLight* light)
    {
        Lighting l;
        if (light && light->GetObject()) {
            l.forward = WorldTransform::Forward(*light->GetObject());
            l.color = light->color;
            l.intensity = light->intensity;
            l.ambient = light->ambient;
        } else {
            l.forward = Matrix4::Rotation({ 50, -30, 0 }).TransformVector({ 0, 0, 1 });
        }
        l.toLight = (-l.forward).Normalized();
        return l;
    }
}

struct GlWorldRenderer::GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao { 0 }, vbo { 0 }, ibo { 0 };
    GLsizei indices { 0 };
    GLuint texture { 0 }; // the shared upload of the mesh's texture, or the white one
    bool opaque { true }; // every vertex colour at full alpha (the atlases carry no alpha)
};

struct GlWorldRenderer::GpuTexture {
    std::weak_ptr<const MeshTexture> owner;
    GLuint name { 0 };
};

struct GlWorldRenderer::Gpu {
    GLuint meshProgram { 0 }, blobProgram { 0 };
    GLuint quadVao { 0 }, quadVbo { 0 };
    GLuint msFbo { 0 }, msColor { 0 }, msDepth { 0 };
    GLuint resolveFbo { 0 }, resolveColor { 0 };
    GLuint white { 0 }; // what a mesh without a texture samples
    int width { 0 }, height { 0 };
    // A software rasteriser (llvmpipe) draws the multisampled scene at most this many pixels
    // and scales the layer up; a GPU draws it at full size.
    int pixelBudget { 0 };
    std::map<const Mesh*, GpuMesh> meshes;
    // Textures by picture: a model's parts share one atlas, uploaded once.
    std::map<const MeshTexture*, GpuTexture> textures;
    std::vector<uint32_t> row;   // the read-back's turning over
    std::vector<uint32_t> small; // a reduced drawing's read-back
    std::vector<Tap> columns, rows;

    ~Gpu() = default;

    void Release()
    {
        for (auto& [key, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        meshes.clear();
        for (auto& [key, t] : textures)
            glDeleteTextures(1, &t.name);
        textures.clear();
        glDeleteTextures(1, &white);
        white = 0;
        ReleaseTargets();
        glDeleteProgram(meshProgram);
        glDeleteProgram(blobProgram);
        glDeleteVertexArrays(1, &quadVao);
        glDeleteBuffers(1, &quadVbo);
        meshProgram = blobProgram = quadVao = quadVbo = 0;
    }

    void ReleaseTargets()
    {
        glDeleteFramebuffers(1, &msFbo);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        glDeleteTextures(1, &resolveColor);
        msFbo = resolveFbo = msColor = msDepth = resolveColor = 0;
        width = height = 0;
    }

    // A drawing at w × h (multisampled, then resolved); a much smaller size gives the memory back.
    bool EnsureTargets(int w, int h)
    {
        auto fits = [](int want, int wantH, int have, int haveH) { return want <= have && wantH <= haveH && want * wantH * 3 > have * haveH; };
        if (msFbo && fits(w, h, width, height))
            return true;
        ReleaseTargets();
        // Room to grow: a dancing character changes the area a little every frame.
        width = w = Headroom(w);
        height = h = Headroom(h);
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenTextures(1, &resolveColor);
        glBindTexture(GL_TEXTURE_2D, resolveColor);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!ok)
            ReleaseTargets();
        return ok;
    }

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh)
    {
        auto it = meshes.find(mesh.get());
        if (it != meshes.end()) {
            if (it->second.owner.lock() == mesh)
                return &it->second;
            // Another mesh at the address of one that is gone.
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            meshes.erase(it);
        }
        struct Vertex {
            float p[3], n[3];
            uint8_t c[4];
            float uv[2];
        };
        const bool textured = mesh->IsTextured();
        std::vector<Vertex> vertices(mesh->vertices.size());
        auto byte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.f + 0.5f); };
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vec3& p = mesh->vertices[i];
            const Vec3& n = mesh->normals[i];
            const Color& c = mesh->colors[i];
            const Vec2 uv = textured ? mesh->uvs[i] : Vec2 {};
            vertices[i] = { { p.x, p.y, p.z }, { n.x, n.y, n.z }, { byte(c.r), byte(c.g), byte(c.b), byte(c.a) }, { uv.x, uv.y } };
        }
        std::vector<uint32_t> indices(mesh->triangles.begin(), mesh->triangles.end());
        GpuMesh g;
        g.owner = mesh;
        g.texture = textured ? UploadTexture(mesh->texture) : white;
        g.opaque = std::all_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return v.c[3] == 255; });
        g.indices = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, c)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glBindVertexArray(0);
        return &meshes.emplace(mesh.get(), g).first->second;
    }

    // One level half the size of the last, each texel the mean light of four: averaged as
    // display values, a fine light-and-dark pattern would darken when shrunk.
    static std::vector<uint8_t> HalfInLinearLight(const std::vector<uint8_t>& rgba, int width, int height)
    {
        static const auto toLinear = [] {
            std::array<float, 256> t {};
            for (int i = 0; i < 256; ++i) {
                const float c = static_cast<float>(i) / 255.f;
                t[static_cast<size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
            }
            return t;
        }();
        const auto toDisplay = [](float c) {
            const float v = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
            return static_cast<uint8_t>(std::clamp(std::lround(v * 255.f), 0L, 255L));
        };
        const int w = std::max(1, width / 2), h = std::max(1, height / 2);
        std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum[4] = {};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = std::min(width - 1, x * 2 + dx), sy = std::min(height - 1, y * 2 + dy);
                        const uint8_t* p = &rgba[(static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)) * 4];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += toLinear[p[c]];
                        sum[3] += static_cast<float>(p[3]);
                    }
                uint8_t* q = &out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                for (int c = 0; c < 3; ++c)
                    q[c] = toDisplay(sum[c] / 4.f);
                q[3] = static_cast<uint8_t>(std::lround(sum[3] / 4.f));
            }
        return out;
    }

    // Display values stored as they are, so sampling needs no conversion per pixel (on llvmpipe
    // an sRGB texture and the shader's way back cost 2.5 ms of CPU a frame at 1080x1920); the smaller
    // levels are made here in linear light, so a shrunk pattern keeps its brightness. A few
    // levels (kTextureLevels) keep a distant part's pattern from shimmering.
    static GLuint MakeTexture(int width, int height, const uint8_t* rgba)
    {
        GLuint name = 0;
        int levels = 1;
        while (levels < kTextureLevels && (width >> levels) > 0 && (height >> levels) > 0)
            ++levels;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        std::vector<uint8_t> level(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        int w = width, h = height;
        for (int l = 1; l < levels; ++l) {
            level = HalfInLinearLight(level, w, h);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return name;
    }

    GLuint UploadTexture(const std::shared_ptr<const MeshTexture>& texture)
    {
        auto it = textures.find(texture.get());
        if (it != textures.end()) {
            if (it->second.owner.lock() == texture)
                return it->second.name;
            glDeleteTextures(1, &it->second.name);
            textures.erase(it);
        }
        GpuTexture t { texture, MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data()) };
        textures.emplace(texture.get(), t);
        return t.name;
    }

    // Buffers of meshes and textures nobody holds any more.
    void DropExpired()
    {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.name);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

std::unique_ptr<GlWorldRenderer> GlWorldRenderer::Create(std::string& error)
{
    std::unique_ptr<GlContext> gl = GlContext::Create(error);
    if (!gl)
        return nullptr;
    std::unique_ptr<GlWorldRenderer> r(new GlWorldRenderer());
    r->_gl = std::move(gl);
    r->_gpu = std::make_unique<Gpu>();
    bool ok = false;
    r->_gl->Run([&] {
        Gpu& g = *r->_gpu;
        g.meshProgram = Link(kMeshVertex, kMeshFragment, error);
        g.blobProgram = g.meshProgram ? Link(kBlobVertex, kBlobFragment, error) : 0;
        const std::string rasteriser = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const bool software = rasteriser.find("llvmpipe") != std::string::npos || rasteriser.find("softpipe") != std::string::npos;
        g.pixelBudget = software ? kSoftwarePixelBudget : 0;
        ok = g.blobProgram != 0;
        const uint8_t white[4] = { 255, 255, 255, 255 };
        g.white = Gpu::MakeTexture(1, 1, white);
        const float corners[] = { -1, -1, 1, -1, -1, 1, 1, 1 };
        glGenVertexArrays(1, &g.quadVao);
        glBindVertexArray(g.quadVao);
        glGenBuffers(1, &g.quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
    });
    if (!ok) {
        error = "3D shaders did not build: " + error;
        return nullptr;
    }
    return r;
}

GlWorldRenderer::~GlWorldRenderer()
{
    DropPipelined();
    if (_gl && _gpu)
        _gl->Run([&] { _gpu->Release(); });
    for (Layer& layer : _layers)
        if (layer.texture)
            SDL_DestroyTexture(layer.texture);
}

bool GlWorldRenderer::Collect(const Camera3D& camera, const std::vector<MeshRenderer*>& meshes, const DirectionalLight* light,
    const Rect& viewport, SDL_Rect& area)
{
    _items.clear();
    _triangles = 0;
    area = {};
    for (MeshRenderer* mr : meshes) {
        if (!mr || !mr->IsActiveAndEnabled() || !mr->mesh || !mr->mesh->IsValid() || mr->color.a <= 0 || mr->mesh->triangles.empty())
            continue;
        _items.push_back({ mr->mesh, WorldTransform::LocalToWorld(*mr->GetObject()), mr->color });
        _triangles += mr->mesh->TriangleCount();
    }
    for (auto it = _bounds.begin(); it != _bounds.end();)
        it = it->second.first.expired() ? _bounds.erase(it) : std::next(it);
    if (_items.empty() || viewport.w < 1 || viewport.h < 1)
        return false;

    // Where the meshes and their shadows can reach on the screen: the corners of their boxes.
    const glm::mat4 viewProjection = GlProjection(camera, viewport) * camera.WorldToCamera().ToGlm();
    const bool shadow = light && light->groundShadow;
    // Everything the GL thread needs, read here: it draws while this thread goes on.
    const Lighting lighting = LightingOf(light);
    _frame = { viewProjection, viewport, WorldTransform::Position(*camera.GetObject()), lighting.toLight,
        Vec3 { lighting.color.r * lighting.intensity, lighting.color.g * lighting.intensity, lighting.color.b * lighting.intensity },
        lighting.ambient, shadow, shadow ? light->groundHeight : 0, shadow ? Clamp01(light->shadowStrength) : 0,
        shadow ? std::max(0.01f, light->shadowFade) : 1 };
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    bool whole = false;
    auto reach = [&](Vec3 w) {
        glm::vec4 c = viewProjection * glm::vec4(w.ToGlm(), 1);
        if (c.w <= camera.nearClip * 0.5f) {
            whole = true; // reaches behind the camera: its projection is unbounded
            return;
        }
        float x = viewport.x + (c.x / c.w + 1) / 2 * viewport.w, y = viewport.y + (1 - c.y / c.w) / 2 * viewport.h;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (Item& item : _items) {
        auto& entry = _bounds[item.mesh.get()];
        if (entry.first.lock() != item.mesh) {
            Vec3 lo { 1e9f, 1e9f, 1e9f }, hi { -1e9f, -1e9f, -1e9f };
            for (const Vec3& v : item.mesh->vertices) {
                lo = { std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z) };
                hi = { std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z) };
            }
            entry = { item.mesh, { lo, hi } };
        }
        const auto& [lo, hi] = entry.second;
        Vec3 wlo { 1e9f, 1e9f, 1e9f }, whi { -1e9f, -1e9f, -1e9f };
        for (int k = 0; k < 8; ++k) {
            Vec3 w = item.world.TransformPoint({ k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z });
            wlo = { std::min(wlo.x, w.x), std::min(wlo.y, w.y), std::min(wlo.z, w.z) };
            whi = { std::max(whi.x, w.x), std::max(whi.y, w.y), std::max(whi.z, w.z) };
            if (!whole)
                reach(w);
        }
        item.low = { (wlo.x + whi.x) / 2, wlo.y, (wlo.z + whi.z) / 2 };
        item.extent = { (whi.x - wlo.x) / 2, (whi.z - wlo.z) / 2 };
        const float lift = item.low.y - _frame.groundHeight;
        if (shadow && !whole && std::abs(lift) < _frame.shadowFade) {
            // The round shade reaches past the box.
            for (float sx : { -1.f, 1.f })
                for (float sz : { -1.f, 1.f })
                    reach({ item.low.x + sx * (item.extent.x * kBlobSpread + kBlobMargin), light->groundHeight,
                        item.low.z + sz * (item.extent.y * kBlobSpread + kBlobMargin) });
        }
    }
    const int vx0 = static_cast<int>(std::floor(viewport.x)), vy0 = static_cast<int>(std::floor(viewport.y));
    const int vx1 = static_cast<int>(std::ceil(viewport.x + viewport.w)), vy1 = static_cast<int>(std::ceil(viewport.y + viewport.h));
    int x0 = vx0, y0 = vy0, x1 = vx1, y1 = vy1;
    if (!whole) {
        // A pixel of margin for the multisampled edges.
        x0 = std::max(vx0, static_cast<int>(std::floor(minX)) - 2);
        y0 = std::max(vy0, static_cast<int>(std::floor(minY)) - 2);
        x1 = std::min(vx1, static_cast<int>(std::ceil(maxX)) + 2);
        y1 = std::min(vy1, static_cast<int>(std::ceil(maxY)) + 2);
    }
    if (x1 <= x0 || y1 <= y0)
        return false;
    area = { x0, y0, x1 - x0, y1 - y0 };
    return true;
}

void GlWorldRenderer::RenderOnGlThread(const SDL_Rect& area, const Target& out)
{
    const Rect& viewport = _frame.viewport;
    Gpu& g = *_gpu;
    g.DropExpired();
    const double pixels = static_cast<double>(area.w) * static_cast<double>(area.h);
    const double scale = g.pixelBudget > 0 && pixels > g.pixelBudget ? std::sqrt(g.pixelBudget / pixels) : 1.0;
    const int dw = std::max(1, static_cast<int>(std::ceil(area.w * scale))), dh = std::max(1, static_cast<int>(std::ceil(area.h * scale)));
    const bool scaled = dw != area.w || dh != area.h;
    if (!g.EnsureTargets(dw, dh)) {
        _failed = true;
        return;
    }
    // The area's part of the viewport's projection fills the whole target.
    const float x0 = 2 * (static_cast<float>(area.x) - viewport.x) / viewport.w - 1;
    const float x1 = 2 * (static_cast<float>(area.x + area.w) - viewport.x) / viewport.w - 1;
    const float yTop = 1 - 2 * (static_cast<float>(area.y) - viewport.y) / viewport.h;
    const float yBottom = 1 - 2 * (static_cast<float>(area.y + area.h) - viewport.y) / viewport.h;
    glm::mat4 crop(1.f);
    crop[0][0] = 2 / (x1 - x0);
    crop[3][0] = -(x0 + x1) / (x1 - x0);
    crop[1][1] = 2 / (yTop - yBottom);
    crop[3][1] = -(yTop + yBottom) / (yTop - yBottom);
    const glm::mat4 viewProjection = crop * _frame.viewProjection;
    const Vec3& eye = _frame.eye;

    glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
    glViewport(0, 0, dw, dh);
    // The whole target, though it may be larger than this drawing: a clear cut by a scissor is
    // drawn as a quad over every sample (Mesa's state tracker), a whole one is a plain fill.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (_frame.groundShadow) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendEquation(GL_MAX);
        glUseProgram(g.blobProgram);
        glUniformMatrix4fv(glGetUniformLocation(g.blobProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        const GLint centre = glGetUniformLocation(g.blobProgram, "uCentre");
        const GLint radii = glGetUniformLocation(g.blobProgram, "uRadii");
        const GLint strength = glGetUniformLocation(g.blobProgram, "uStrength");
        glBindVertexArray(g.quadVao);
        for (const Item& item : _items) {
            // Lighter the higher the mesh's lowest point is above the ground; none past the fade.
            const float lift = item.low.y - _frame.groundHeight;
            const float fade = _frame.shadowFade;
            if (lift < -fade || lift > fade)
                continue;
            glUniform3f(centre, item.low.x, _frame.groundHeight + 0.002f, item.low.z);
            glUniform2f(radii, item.extent.x * kBlobSpread + kBlobMargin, item.extent.y * kBlobSpread + kBlobMargin);
            glUniform1f(strength, _frame.shadowStrength * 0.85f * (1 - std::abs(lift) / fade));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glBlendEquation(GL_FUNC_ADD);
    }

    glUseProgram(g.meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(g.meshProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(glGetUniformLocation(g.meshProgram, "uToLight"), _frame.toLight.x, _frame.toLight.y, _frame.toLight.z);
    glUniform3f(glGetUniformLocation(g.meshProgram, "uLightColor"), _frame.lightColor.x, _frame.lightColor.y, _frame.lightColor.z);
    // The sky's light from above, a darker warm bounce from the ground below.
    const Color& a = _frame.ambient;
    glUniform3f(glGetUniformLocation(g.meshProgram, "uSky"), a.r * 1.12f, a.g * 1.14f, a.b * 1.2f);
    glUniform3f(glGetUniformLocation(g.meshProgram, "uGround"), a.r * 0.62f, a.g * 0.56f, a.b * 0.5f);
    glUniform3f(glGetUniformLocation(g.meshProgram, "uEye"), eye.x, eye.y, eye.z);
    glUniform1f(glGetUniformLocation(g.meshProgram, "uRim"), 0.35f);
    const GLint model = glGetUniformLocation(g.meshProgram, "uModel");
    const GLint normalMatrix = glGetUniformLocation(g.meshProgram, "uNormalMatrix");
    const GLint tint = glGetUniformLocation(g.meshProgram, "uTint");
    glUniform1i(glGetUniformLocation(g.meshProgram, "uPaint"), 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied
    // Opaque meshes first, then the translucent ones over them (without writing depth).
    for (int pass = 0; pass < 2; ++pass) {
        glDepthMask(pass == 0 ? GL_TRUE : GL_FALSE);
        for (const Item& item : _items) {
            bool translucent = item.tint.a < 1;
            if (translucent != (pass == 1))
                continue;
            GpuMesh* m = g.Upload(item.mesh);
            // An opaque mesh replaces what it covers: blending it would give the same pixels at
            // the price of reading every sample back.
            if (pass == 0 && m->opaque)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
            // Our front faces wind clockwise on the screen; a mirroring scale turns them over.
            glFrontFace(item.world.LinearDeterminant() < 0 ? GL_CCW : GL_CW);
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.world.ToGlm()));
            glUniformMatrix4fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(item.world.NormalMatrix().ToGlm()));
            glUniform4f(tint, item.tint.r, item.tint.g, item.tint.b, item.tint.a);
            glBindTexture(GL_TEXTURE_2D, m->texture);
            glBindVertexArray(m->vao);
            glDrawElements(GL_TRIANGLES, m->indices, GL_UNSIGNED_INT, nullptr);
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    glBlitFramebuffer(0, 0, dw, dh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Read back into memory kept from frame to frame and turned into the layer's rows on this
    // thread: top first (GL's rows come bottom first), straight-alpha ARGB, and a drawing made
    // reduced scaled up smoothly to the layer's size on the way.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    auto rowAt = [&](int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out.pixels) + static_cast<ptrdiff_t>(y) * out.pitch); };
    if (scaled) {
        g.small.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh));
        glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, g.small.data());
        Taps(area.w, dw, g.columns);
        Taps(area.h, dh, g.rows);
        for (int y = 0; y < area.h; ++y) {
            // Output rows top first, the drawing's bottom first.
            const Tap& r = g.rows[static_cast<size_t>(area.h - 1 - y)];
            const uint32_t* low = g.small.data() + static_cast<size_t>(r.low) * static_cast<size_t>(dw);
            const uint32_t* high = g.small.data() + static_cast<size_t>(r.high) * static_cast<size_t>(dw);
            uint32_t* o = rowAt(y);
            for (int x = 0; x < area.w; ++x) {
                const Tap& c = g.columns[static_cast<size_t>(x)];
                const uint32_t a = low[c.low], b = low[c.high], d = high[c.low], e = high[c.high];
                if ((a | b | d | e) == 0) {
                    o[x] = 0; // the empty part around the scene
                    continue;
                }
                o[x] = StraightArgb(Lerp(Lerp(a, b, c.weight), Lerp(d, e, c.weight), r.weight));
            }
        }
    } else {
        // Straight into the layer's memory, then turned over two rows at a time through one
        // kept row.
        glPixelStorei(GL_PACK_ROW_LENGTH, out.pitch / 4);
        glReadPixels(0, 0, area.w, area.h, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        g.row.resize(static_cast<size_t>(area.w));
        for (int top = 0, bottom = area.h - 1; top <= bottom; ++top, --bottom) {
            uint32_t* t = rowAt(top);
            uint32_t* b = rowAt(bottom);
            std::memcpy(g.row.data(), t, g.row.size() * 4);
            ToStraightArgb(b, t, area.w);
            if (bottom != top)
                ToStraightArgb(g.row.data(), b, area.w);
        }
    }
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        Log::Error("3D drawing failed (GL error {:#x})", e);
        _failed = true;
    }
}

WorldRenderer::Stats GlWorldRenderer::Render(const Camera3D& camera, const std::vector<MeshRenderer*>& meshes, const DirectionalLight* light,
    const Rect& viewport, std::vector<uint8_t>& rgba, SDL_Rect& area)
{
    rgba.clear();
    DropPipelined();
    if (_failed || !camera.GetObject() || !Collect(camera, meshes, light, viewport, area))
        return {};
    _pixels.resize(static_cast<size_t>(area.w) * static_cast<size_t>(area.h) * 4);
    _gl->Run([&] { RenderOnGlThread(area, { _pixels.data(), area.w * 4 }); });
    if (_failed)
        return {};
    // ARGB words to RGBA bytes.
    rgba.resize(_pixels.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = _pixels[i + 2];
        rgba[i + 1] = _pixels[i + 1];
        rgba[i + 2] = _pixels[i];
        rgba[i + 3] = _pixels[i + 3];
    }
    area.x -= static_cast<int>(std::floor(viewport.x));
    area.y -= static_cast<int>(std::floor(viewport.y));
    return { static_cast<int>(_items.size()), _triangles };
}

WorldRenderer::Stats GlWorldRenderer::Draw(SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
    const DirectionalLight* light, const Rect& viewport)
{
    Begin(renderer, camera, meshes, light, viewport);
    return Finish();
}

void GlWorldRenderer::Begin(SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
    const DirectionalLight* light, const Rect& viewport)
{
    Finish();
    // Drawn now, for this frame alone: what the pipeline had is not this scene.
    DropPipelined();
    if (StartLayer(0, renderer, camera, meshes, light, viewport))
        _drawing = renderer;
}

WorldRenderer::Stats GlWorldRenderer::Finish()
{
    SDL_Renderer* renderer = std::exchange(_drawing, nullptr);
    if (!renderer)
        return {};
    WaitForLayer();
    const int shown = std::exchange(_ready, -1);
    return shown >= 0 ? LayOver(_layers[shown], renderer) : WorldRenderer::Stats {};
}

WorldRenderer::Stats GlWorldRenderer::DrawPipelined(SDL_Renderer* renderer, const Camera3D& camera,
    const std::vector<MeshRenderer*>& meshes, const DirectionalLight* light, const Rect& viewport, bool sceneChanged)
{
    Finish();
    WaitForLayer(); // done by now, unless GL is a whole frame behind
    if (_ready >= 0 && (_layers[_ready].owner != renderer || _layers[_ready].viewport != viewport))
        _ready = -1;
    if (_failed)
        return {};
    if (_ready < 0) {
        // Nothing drawn yet to show for this view (the first frame, a new size, after a drawing
        // of its own): this frame waits for its own layer rather than going without one.
        if (!StartLayer(0, renderer, camera, meshes, light, viewport))
            return {};
        WaitForLayer();
    } else if (sceneChanged) {
        // What the last frame started is shown; this frame's scene is drawn meanwhile.
        const int shown = _ready;
        if (!StartLayer(1 - shown, renderer, camera, meshes, light, viewport)) {
            _ready = -1; // nothing of the scene is in view any more
            return {};
        }
        _ready = shown;
    }
    return _ready >= 0 && !_failed ? LayOver(_layers[_ready], renderer) : WorldRenderer::Stats {};
}

void GlWorldRenderer::DropPipelined()
{
    WaitForLayer();
    _ready = -1;
}

bool GlWorldRenderer::StartLayer(int slot, SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
    const DirectionalLight* light, const Rect& viewport)
{
    Layer& layer = _layers[slot];
    if (_failed || !camera.GetObject() || !Collect(camera, meshes, light, viewport, layer.area) || !EnsureTexture(layer, renderer))
        return false;
    SDL_Rect part { 0, 0, layer.area.w, layer.area.h };
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(layer.texture, &part, &pixels, &pitch) != 0)
        return false;
    layer.viewport = viewport;
    layer.stats = { static_cast<int>(_items.size()), _triangles };
    _inFlight = slot;
    // GL writes the layer straight into the texture's memory; the scene was copied out above.
    _gl->Start([this, area = layer.area, target = Target { pixels, pitch }] { RenderOnGlThread(area, target); });
    return true;
}

void GlWorldRenderer::WaitForLayer()
{
    const int slot = std::exchange(_inFlight, -1);
    if (slot < 0)
        return;
    _gl->Wait();
    SDL_UnlockTexture(_layers[slot].texture);
    _ready = _failed ? -1 : slot;
}

WorldRenderer::Stats GlWorldRenderer::LayOver(const Layer& layer, SDL_Renderer* renderer)
{
    SDL_Rect part { 0, 0, layer.area.w, layer.area.h };
    SDL_RenderCopy(renderer, layer.texture, &part, &layer.area);
    return layer.stats;
}

bool GlWorldRenderer::EnsureTexture(Layer& layer, SDL_Renderer* renderer)
{
    const SDL_Rect& area = layer.area;
    if (layer.texture && (layer.owner != renderer || layer.width < area.w || layer.height < area.h
                             || area.w * area.h * 3 < layer.width * layer.height)) {
        SDL_DestroyTexture(layer.texture);
        layer.texture = nullptr;
    }
    if (!layer.texture) {
        layer.width = Headroom(area.w);
        layer.height = Headroom(area.h);
        layer.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, layer.width, layer.height);
        if (!layer.texture) {
            Log::Error("3D layer unavailable: {}", SDL_GetError());
            _failed = true;
            return false;
        }
        SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_BLEND);
        layer.owner = renderer;
    }
    return true;
}

} // namespace wp
