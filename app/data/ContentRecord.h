#pragma once
#include "app/data/ContentReader.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One JSON object of a content table being read into a record. Each read checks the field's
// type (and for files, the name's form and the file's presence) and reports a problem through
// the reader as "<file>: <record>, field "<name>": <problem>". Finish() reports the fields nobody
// asked for, which catches misspelt names.
class ContentRecord {
public:
    enum class Need { Required, Optional };
    enum class FileKind {
        Picture,     // pictures/<name>
        Sound,       // sounds/<name>
        ShippedClip, // videos/<name>
        Clip,        // a clip name, shipped or on the video server: only its form is checked
    };

    // where names the record in messages: the table's path, then e.g. "DataList[3]".
    ContentRecord(ContentReader& reader, const nlohmann::json& json, std::string where);

    bool Int(std::string_view field, int& out, Need need = Need::Required);
    bool Bool(std::string_view field, bool& out, Need need = Need::Optional);
    bool Text(std::string_view field, std::string& out, Need need = Need::Required);
    bool Texts(std::string_view field, std::vector<std::string>& out, Need need = Need::Optional);
    // An optional file may be null or absent: none.
    bool File(std::string_view field, std::string& out, FileKind kind, Need need = Need::Required);
    bool Files(std::string_view field, std::vector<std::string>& out, FileKind kind, Need need = Need::Optional);

    template <typename E, typename Parse>
    bool Enum(std::string_view field, E& out, Parse parse, std::string_view known, Need need = Need::Required)
    {
        const nlohmann::json* v = Get(field, need);
        if (!v)
            return false;
        if (v->is_string())
            if (auto e = parse(v->get_ref<const std::string&>())) {
                out = *e;
                return true;
            }
        Error(field, "expected one of " + std::string(known) + ", found " + Describe(*v));
        return false;
    }

    // Calls read(item, i) for each object of the list field.
    template <typename F>
    bool List(std::string_view field, Need need, F&& read)
    {
        const nlohmann::json* v = Get(field, need);
        if (!v)
            return false;
        if (!v->is_array()) {
            Error(field, "expected a list, found " + Describe(*v));
            return false;
        }
        for (size_t i = 0; i < v->size(); ++i) {
            ContentRecord item(_reader, (*v)[i], ItemWhere(field, i, (*v)[i]));
            if (!item.IsObject()) {
                item.Error({}, "expected an object, found " + Describe((*v)[i]));
                continue;
            }
            read(item, i);
            item.Finish();
        }
        return true;
    }

    // A field read in some other way: Finish() does not report it.
    void Accept(std::string_view field) { _used.emplace(field); }
    bool Has(std::string_view field) const { return _json.is_object() && _json.contains(field); }
    bool IsObject() const { return _json.is_object(); }
    void Finish();

    // Reports a problem of this record; an empty field names the record itself.
    void Error(std::string_view field, const std::string& problem);
    const std::string& Where() const { return _where; }
    ContentReader& Reader() { return _reader; }

    static std::string Describe(const nlohmann::json& value);

private:
    // The field's value, marked as used; nothing when absent (an error if required).
    const nlohmann::json* Get(std::string_view field, Need need);
    bool CheckFile(std::string_view field, const std::string& name, FileKind kind);
    std::string ItemWhere(std::string_view field, size_t index, const nlohmann::json& item) const;

    ContentReader& _reader;
    const nlohmann::json& _json;
    std::string _where;
    std::set<std::string, std::less<>> _used;
};
