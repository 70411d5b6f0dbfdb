/*
 * Turns one JSON object into typed values, field by field. Each read fetches its value through
 * Get, which also notes the name as used, then checks the type and reports a mismatch to the
 * shared reader with the record's place in front. A failed read of a single value leaves the
 * caller's variable as it was, so defaults survive. Finish has to come after the last read,
 * because it reports each name not noted by then. The record only refers to the reader and the
 * JSON, so both must outlive it.
 */
#include "app/data/ContentRecord.h"

#include <fmt/format.h>

ContentRecord::ContentRecord(ContentReader& reader, const nlohmann::json& json, std::string where)
    : _reader(reader)
    , _json(json)
    , _where(std::move(where))
{
}

// Texts and numbers are shown in their JSON form, so a message tells the text "5" from the number
// 5.
std::string ContentRecord::Describe(const nlohmann::json& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return v.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string:
        return "the text " + v.dump();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "the number " + v.dump();
    case nlohmann::json::value_t::array:
        return "a list";
    case nlohmann::json::value_t::object:
        return "an object";
    default:
        return "an unreadable value";
    }
}

// With the place "t.json: DataList[3]", the field "Name" and the problem "missing", the line
// reads: t.json: DataList[3], field "Name": missing.
void ContentRecord::Error(std::string_view field, const std::string& problem)
{
    if (field.empty())
        _reader.AddError(fmt::format("{}: {}", _where, problem));
    else
        _reader.AddError(fmt::format("{}, field \"{}\": {}", _where, field, problem));
}

const nlohmann::json* ContentRecord::Get(std::string_view field, Need need)
{
    // Marked before the lookup and the type check, so a field with a bad value gives one error and
    // is not reported again by Finish as unknown.
    _used.emplace(field);
    auto it = _json.find(field);
    if (it == _json.end()) {
        if (need == Need::Required)
            Error(field, "missing");
        return nullptr;
    }
    return &*it;
}

bool ContentRecord::Int(std::string_view field, int& out, Need need)
{
    const nlohmann::json* v = Get(field, need);
    if (!v)
        return false;
    // A value written 3.0 is a float to the parser and is refused although it is whole. So is
    // 2147483648, one past the largest int; both fall through to the error below.
    if (v->is_number_integer()) {
        auto n = v->get<int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) {
            out = static_cast<int>(n);
            return true;
        }
    }
    Error(field, "expected a whole number, found " + Describe(*v));
    return false;
}

bool ContentRecord::Bool(std::string_view field, bool& out, Need need)
{
    const nlohmann::json* v = Get(field, need);
    if (!v)
        return false;
    if (!v->is_boolean()) {
        Error(field, "expected true or false, found " + Describe(*v));
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool ContentRecord::Text(std::string_view field, std::string& out, Need need)
{
    const nlohmann::json* v = Get(field, need);
    if (!v)
        return false;
    if (!v->is_string()) {
        Error(field, "expected a text, found " + Describe(*v));
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool ContentRecord::Texts(std::string_view field, std::vector<std::string>& out, Need need)
{
    const nlohmann::json* v = Get(field, need);
    if (!v)
        return false;
    if (!v->is_array()) {
        Error(field, "expected a list of texts, found " + Describe(*v));
        return false;
    }
    // Cleared only once the value is known to be a list, so an absent or mistyped field keeps the
    // caller's defaults. After this the good entries are kept even if others fail: ["a", 5, "b"]
    // leaves a and b, reports entry [1] and returns false.
    out.clear();
    bool ok = true;
    for (size_t i = 0; i < v->size(); ++i) {
        const auto& e = (*v)[i];
        if (!e.is_string()) {
            Error(fmt::format("{}[{}]", field, i), "expected a text, found " + Describe(e));
            ok = false;
            continue;
        }
        out.push_back(e.get<std::string>());
    }
    return ok;
}

bool ContentRecord::CheckFile(std::string_view field, const std::string& name, FileKind kind)
{
    // The form comes first, so a name with a folder part is reported as such and not as a file
    // that is not there.
    if (!ContentReader::IsPlainFileName(name)) {
        Error(field, fmt::format("\"{}\" is not a plain file name (no folder part, no \"..\")", name));
        return false;
    }
    switch (kind) {
    case FileKind::Picture:
        if (_reader.HasPicture(name))
            return true;
        Error(field, fmt::format("picture \"{}\" is not in pictures/", name));
        return false;
    case FileKind::Sound:
        if (_reader.HasSound(name))
            return true;
        Error(field, fmt::format("sound \"{}\" is not in sounds/", name));
        return false;
    case FileKind::ShippedClip:
        if (_reader.HasShippedClip(name))
            return true;
        Error(field, fmt::format("clip \"{}\" is not in videos/", name));
        return false;
    case FileKind::Clip:
        return true;
    }
    // Reached only if kind holds a value outside the enumeration.
    return false;
}

bool ContentRecord::File(std::string_view field, std::string& out, FileKind kind, Need need)
{
    const nlohmann::json* v = Get(field, need);
    if (!v)
        return false;
    // An optional null clears the output and returns true, while an absent optional field returns
    // false and leaves the output alone. A null in a required field goes on to the text check and
    // is an error.
    if (v->is_null() && need == Need::Optional) {
        out.clear();
        return true;
    }
    if (!v->is_string()) {
        Error(field, "expected a file name, found " + Describe(*v));
        return false;
    }
    const auto& name = v->get_ref<const std::string&>();
    if (!CheckFile(field, name, kind))
        return false;
    out = name;
    return true;
}

bool ContentRecord::Files(std::string_view field, std::vector<std::string>& out, FileKind kind, Need need)
{
    const nlohmann::json* v = Get(field, need);
    if (!v)
        return false;
    if (!v->is_array()) {
        Error(field, "expected a list of file names, found " + Describe(*v));
        return false;
    }
    out.clear();
    bool ok = true;
    for (size_t i = 0; i < v->size(); ++i) {
        const auto& e = (*v)[i];
        // The indexed name, such as "Pictures[2]", serves only the messages. Get has marked the
        // list's own name, which is the one Finish compares.
        const std::string name = fmt::format("{}[{}]", field, i);
        if (!e.is_string()) {
            Error(name, "expected a file name, found " + Describe(e));
            ok = false;
        } else if (!CheckFile(name, e.get_ref<const std::string&>(), kind))
            ok = false;
        else
            out.push_back(e.get<std::string>());
    }
    return ok;
}

void ContentRecord::Finish()
{
    // Going through a JSON list yields its indexes as keys, and without this check they would be
    // reported as misspelt fields.
    if (!_json.is_object())
        return;
    for (auto& [key, value] : _json.items())
        if (!_used.count(key))
            Error(key, "not a field of this record (misspelt?)");
}

// From "t.json" the fourth item of DataList becomes "t.json: DataList[3]", and the first item of a
// list inside it "t.json: DataList[3].Lines[0]". The ": " already in the place tells the two cases
// apart.
std::string ContentRecord::ItemWhere(std::string_view field, size_t index, const nlohmann::json& item) const
{
    std::string where = fmt::format("{}: {}[{}]", _where, field, index);
    // The first record level adds its place after the file; deeper levels extend the path.
    if (_where.find(": ") != std::string::npos)
        where = fmt::format("{}.{}[{}]", _where, field, index);
    // The first of these labels that holds a text is added in quotes, so a record with both Name
    // and Language shows its Name. A label of another type is passed over.
    if (item.is_object())
        for (const char* label : { "Name", "CharacterName", "Language" })
            if (auto it = item.find(label); it != item.end() && it->is_string()) {
                where += " " + it->dump();
                break;
            }
    return where;
}
