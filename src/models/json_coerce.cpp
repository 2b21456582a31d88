/*
 * Turns JSON values into Qt and C++ types, with a set rule for input that does not fit. The keyed
 * readers look their key up through find(), so a missing key and a null value are treated alike.
 * real() and wholeNumber() throw JsonTypeError on a value they cannot take; the other keyed
 * readers settle for a fallback or an empty result.
 */
#include "models/json_coerce.h"

#include <cmath>
#include <limits>

namespace tarnvale::json_coerce {

namespace {

// The pointer refers into `object`, so it is good only while that value lives unchanged.
const ordered_json* find(const ordered_json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

void requireObject(const ordered_json& value, const char* record)
{
    if (!value.is_object())
        throw JsonTypeError(std::string(record) + " expects a JSON object, got " + value.type_name());
}

// Recurses through nested values. QVariantMap sorts by key, so the object's own order is lost.
QVariant toVariant(const ordered_json& value)
{
    switch (value.type()) {
    case ordered_json::value_t::object: {
        QVariantMap out;
        for (auto it = value.begin(); it != value.end(); ++it)
            out.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return out;
    }
    case ordered_json::value_t::array: {
        QVariantList out;
        for (const auto& element : value)
            out.append(toVariant(element));
        return out;
    }
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    case ordered_json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<quint64>());
    case ordered_json::value_t::number_float:
        return value.get<double>();
    default:
        return {};
    }
}

// Texts skip dump(), which would add quotes and escapes; objects and lists come back as compact
// JSON.
QString textForm(const ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // Invalid UTF-8 inside nested texts must not abort the conversion.
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

std::optional<int> parseDecimal(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    if (i >= t.size())
        return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checked at each digit so that a long text cannot overflow the accumulator. The extra one
        // lets 2147483648 through, which "-2147483648" needs before its sign is applied; without a
        // minus the check below rejects it.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

QString text(const ordered_json& object, const char* key, const QString& fallback)
{
    const ordered_json* v = find(object, key);
    return v ? textForm(*v) : fallback;
}

int integer(const ordered_json& object, const char* key, int fallback)
{
    const ordered_json* v = find(object, key);
    if (!v)
        return fallback;
    if (v->is_number_integer()) {
        // is_number_integer() holds for unsigned values too, so they are split off first:
        // 4294967297 gives the fallback, where a bare cast would yield 1.
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u)
                                                                                    : fallback;
        }
        const auto s = v->get<std::int64_t>();
        if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max())
            return fallback;
        return static_cast<int>(s);
    }
    if (v->is_number_float())
        return fallback; // 8443.0 is a real, not an integer
    // The text "8443" gives 8443; true, lists and objects fail the parse and give the fallback.
    return parseDecimal(textForm(*v)).value_or(fallback);
}

// Only a literal false turns a flag off: missing, null, 0 and the text "false" all read as true.
bool flag(const ordered_json& object, const char* key)
{
    const ordered_json* v = find(object, key);
    return !(v && v->is_boolean() && !v->get<bool>());
}

double real(const ordered_json& object, const char* key, double fallback)
{
    const ordered_json* v = find(object, key);
    if (!v)
        return fallback;
    if (!v->is_number())
        throw JsonTypeError(std::string("\"") + key + "\" is not a number");
    return v->get<double>();
}

int wholeNumber(const ordered_json& object, const char* key, int fallback)
{
    const double d = real(object, key, fallback);
    // Tested before the cast, which is undefined out of range. The limits lie one past the int
    // range because truncation moves toward zero: 2147483647.9 still gives 2147483647.
    if (!std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0)
        throw JsonTypeError(std::string("\"") + key + "\" is out of range");
    return static_cast<int>(std::trunc(d));
}

// Returns a copy, or an empty object when the key is missing or holds another type, so callers can
// iterate either way.
ordered_json map(const ordered_json& object, const char* key)
{
    const ordered_json* v = find(object, key);
    if (v && v->is_object())
        return *v;
    return ordered_json::object();
}

QStringList textList(const ordered_json& object, const char* key)
{
    QStringList out;
    const ordered_json* v = find(object, key);
    if (!v || !v->is_array())
        return out;
    for (const auto& element : *v) {
        // Trimmed before the test, so an entry of blanks is dropped and " cn " is kept as "cn".
        const QString t = textForm(element).trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

} // namespace tarnvale::json_coerce
