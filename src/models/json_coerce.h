#pragma once
// The coercion rules every record's fromJson applies to backend values.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace tarnvale {

using ordered_json = nlohmann::ordered_json;

// A value that the record cannot take at all (for example a text under a real-number key).
class JsonTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace json_coerce {

// Records are read from objects only; anything else is a type error for the caller to handle.
void requireObject(const ordered_json& value, const char* record);

// The value as QML sees it: objects as maps, arrays as lists, null as an invalid variant.
[[nodiscard]] QVariant toVariant(const ordered_json& value);

// The text form of any JSON value: texts as they are, numbers as digits, true as "true".
[[nodiscard]] QString textForm(const ordered_json& value);

[[nodiscard]] QString text(const ordered_json& object, const char* key, const QString& fallback = {});
[[nodiscard]] int integer(const ordered_json& object, const char* key, int fallback);
[[nodiscard]] bool flag(const ordered_json& object, const char* key);
// Throws JsonTypeError for a present, non-null, non-numeric value.
[[nodiscard]] double real(const ordered_json& object, const char* key, double fallback);
[[nodiscard]] int wholeNumber(const ordered_json& object, const char* key, int fallback);
[[nodiscard]] ordered_json map(const ordered_json& object, const char* key);
[[nodiscard]] QStringList textList(const ordered_json& object, const char* key);

// Decimal integer of a text ("8443", "-3", "+7"); nothing for fractions, letters, blanks or overflow.
[[nodiscard]] std::optional<int> parseDecimal(const QString& text);

} // namespace json_coerce
} // namespace tarnvale
