/*
 * Reads the AR scene settings from one content table into a config that starts with its defaults.
 * Number and Vector overwrite a field only when the table has a value of the right form; a bad
 * value is reported through the record and the default stays.
 */
#include "app/ar/ARSceneConfig.h"

#include "app/data/ContentReader.h"
#include "app/data/ContentRecord.h"

namespace {

void Number(ContentRecord& r, const nlohmann::json& table, const char* field, float& out)
{
    // Accepted before the presence check, so the field is made known to the record even when the
    // table leaves it out.
    r.Accept(field);
    if (!table.contains(field))
        return;
    const auto& v = table.at(field);
    if (v.is_number())
        out = v.get<float>();
    else
        r.Error(field, "expected a number, found " + ContentRecord::Describe(v));
}

void Vector(ContentRecord& r, const nlohmann::json& table, const char* field, wp::Vec3& out)
{
    r.Accept(field);
    if (!table.contains(field))
        return;
    const auto& v = table.at(field);
    // Exactly three numbers are needed: [1, 2, 3] is taken, while [1, 2] or [1, 2, "3"] is
    // reported and leaves the whole vector unchanged.
    if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number())
        out = { v[0].get<float>(), v[1].get<float>(), v[2].get<float>() };
    else
        r.Error(field, "expected three numbers [x, y, z], found " + ContentRecord::Describe(v));
}

} // namespace

ARSceneConfig ARSceneConfig::Read(ContentReader& reader)
{
    ARSceneConfig config;
    auto table = reader.ReadTable(kFile);
    // With no table to read, the caller gets the defaults.
    if (!table)
        return config;
    ContentRecord r(reader, *table, reader.TablePath(kFile));
    if (r.Text("_key", config._key) && config._key.empty())
        r.Error("_key", "the preference key must not be empty");
    Number(r, *table, "_speed", config._speed);
    // Range checks report but do not correct: a _speed of -2 is logged as an error and still
    // returned as -2.
    if (config._speed < 0)
        r.Error("_speed", "must not be negative");
    Vector(r, *table, "_minPos", config._minPos);
    Vector(r, *table, "_maxPos", config._maxPos);
    Vector(r, *table, "CameraPosition", config.CameraPosition);
    Vector(r, *table, "CameraRotation", config.CameraRotation);
    Number(r, *table, "CameraFieldOfView", config.CameraFieldOfView);
    if (config.CameraFieldOfView < 1 || config.CameraFieldOfView > 179)
        r.Error("CameraFieldOfView", "must be between 1 and 179 degrees");
    Number(r, *table, "_videoLength", config._videoLength);
    // Comes after the last field has been read, so the record has seen every name accepted above.
    r.Finish();
    return config;
}
