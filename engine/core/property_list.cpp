/*
 * Flattens the top-level dictionary of an XML property list into a map from key to number, string
 * or bool. parse pairs each key element with the element after it; number and text then look
 * values up and return the caller's fallback for a missing key or an unsuitable type.
 */
#include "property_list.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace core {

std::optional<PropertyList> PropertyList::parse(std::string_view xml, std::string* error) {
    pugi::xml_document doc;
    const auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        if (error) *error = result.description();
        return std::nullopt;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    // A dictionary without the plist wrapper is accepted as well.
    if (!dict) dict = doc.child("dict");
    if (!dict) {
        if (error) *error = "no top-level dictionary";
        return std::nullopt;
    }
    PropertyList list;
    // Stepping from key to key passes over values of unsupported kinds. A repeated key keeps its
    // last usable value.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        if (!value) break;
        const char* kind = value.name();
        std::string name = key.text().get();
        if (!std::strcmp(kind, "real") || !std::strcmp(kind, "integer")) {
            const char* s = value.text().get();
            char* end = nullptr;
            double v = std::strtod(s, &end);
            // Text with no leading number, infinities and NaN are dropped, so the key counts as
            // absent; "12px" still gives 12.
            if (end != s && std::isfinite(v)) list.values_[name] = v;
        } else if (!std::strcmp(kind, "string")) {
            list.values_[name] = std::string(value.text().get());
        } else if (!std::strcmp(kind, "true") || !std::strcmp(kind, "false")) {
            list.values_[name] = !std::strcmp(kind, "true");
        }
    }
    return list;
}

double PropertyList::number(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    // Booleans read as 1 or 0, but a string such as "12" is not converted.
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return fallback;
}

std::string PropertyList::text(const std::string& key, std::string fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

}  // namespace core
