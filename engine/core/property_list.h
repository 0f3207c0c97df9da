#pragma once
// XML property lists, as particle editors export them: the top-level dictionary's plain values.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace core {

using PlistValue = std::variant<double, std::string, bool>;

class PropertyList {
public:
    // Nullopt for text that is not a property list with a dictionary at its top.
    // Nested dictionaries and arrays are skipped.
    static std::optional<PropertyList> parse(std::string_view xml, std::string* error = nullptr);

    double number(const std::string& key, double fallback) const;
    std::string text(const std::string& key, std::string fallback = {}) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    const std::map<std::string, PlistValue>& values() const { return values_; }

private:
    std::map<std::string, PlistValue> values_;
};

}  // namespace core
