/*
 * Loads the AR scene settings, the character table and the character files into one shared
 * ARContent. Problems are logged, and loading goes on with what is usable.
 */
#include "app/ar/ARContent.h"

#include "app/data/ContentReader.h"
#include "engine/core/Log.h"
#include "engine/render/ModelImporter.h"
#include "engine/render/MotionFile.h"

std::shared_ptr<ARContent> ARContent::Load(const std::filesystem::path& contentDir)
{
    auto content = std::make_shared<ARContent>();
    ContentReader reader(contentDir);
    content->Scene = ARSceneConfig::Read(reader);
    auto characters = std::make_shared<Character3DConfig>(Character3DConfig::Read(reader));
    for (const auto& error : reader.Errors())
        wp::Log::Error("AR content: {}", error);

    for (const auto& entry : characters->GetConfigs()) {
        // An entry without a model or motion name is passed over without an error line.
        if (entry.Model.empty() || entry.Motion.empty())
            continue;
        std::string error;
        auto model = wp::ModelImporter::Load(contentDir / "models" / entry.Model, &error);
        // The motion is read only once the model has loaded, so `error` describes the first step
        // that failed.
        auto states = model ? wp::MotionFile::Load(contentDir / "models" / entry.Motion, &error) : std::nullopt;
        if (!model || !states) {
            wp::Log::Error("AR character {} cannot be shown: {}", ToString(entry.CharacterType), error);
            continue;
        }
        content->Models[entry.CharacterType] = { std::move(*model), std::move(*states) };
    }
    // The table keeps its skipped entries too, so a character listed here may have no match in
    // Models.
    content->Characters = std::move(characters);
    return content;
}
