/*
 * Reads the character table into a list of entries in file order. Bad fields are reported to the
 * reader instead of stopping the read, and an entry is added even when some of its fields failed.
 * A filled list alone therefore does not show that the table was sound.
 */
#include "app/ar/Character3DConfig.h"

#include "app/data/ContentReader.h"
#include "app/data/ContentRecord.h"
#include "engine/platform/FileStore.h"

#include <fmt/format.h>

namespace {

// A file of the models folder, named by a plain file name.
void ModelFile(ContentRecord& record, std::string_view field, std::string& out)
{
    if (!record.Text(field, out))
        return;
    // A name that fails this check is reported and not looked up under the models folder.
    if (!ContentReader::IsPlainFileName(out))
        record.Error(field, fmt::format("\"{}\" is not a plain file name", out));
    else if (!wp::FileStore::IsFile(record.Reader().ContentDir() / "models" / out))
        record.Error(field, fmt::format("models/{} is missing", out));
}

} // namespace

Character3DConfig Character3DConfig::Read(ContentReader& reader)
{
    Character3DConfig config;
    auto table = reader.ReadTable(kFile);
    // Without a table the result is an empty list.
    if (!table)
        return config;
    ContentRecord root(reader, *table, reader.TablePath(kFile));
    root.List("_configs", ContentRecord::Need::Required, [&](ContentRecord& r, size_t) {
        Character3DContent entry;
        bool typed = r.Enum("CharacterType", entry.CharacterType, ParseCharacterType, "Woodknocker, Rootstomp, Finstep");
        r.File("Icon", entry.Icon, ContentRecord::FileKind::Picture);
        ModelFile(r, "Model", entry.Model);
        ModelFile(r, "Motion", entry.Motion);
        // Compares only when the type was parsed. An entry with an unreadable type still holds the
        // default Woodknocker and would otherwise be reported as a duplicate of the real one.
        for (const auto& known : config._configs)
            if (typed && known.CharacterType == entry.CharacterType)
                r.Error("CharacterType", fmt::format("{} is listed twice", ToString(entry.CharacterType)));
        config._configs.push_back(std::move(entry));
    });
    root.Finish();
    return config;
}
