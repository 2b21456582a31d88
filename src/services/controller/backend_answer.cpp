/*
 * Turns the raw body of a backend answer into a JSON object or a BackendError, and offers lookups
 * that do not throw when a member is missing. The nesting check comes before the parser, so an
 * over-deep text never becomes a JSON value.
 */
#include "services/controller/backend_answer.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcBackend, "tarnvale.backend")

namespace {

// Records are at most a few levels deep.
constexpr int maxAnswerDepth = 64;

// The nesting depth of a JSON text, counted outside strings; stops counting once past the limit.
bool withinDepth(const QByteArray& text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 64, the 65th bracket open at once ends the scan.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            // Brackets are not matched by kind, and the depth may fall below zero; malformed text
            // is left for the parser to refuse.
            --depth;
        }
    }
    return true;
}

} // namespace

ordered_json decodeBackendObject(const QByteArray& body)
{
    if (!withinDepth(body, maxAnswerDepth))
        throw BackendError("answer nested too deeply");
    // The last argument turns parser exceptions off, so bad input comes back as a discarded value
    // and is reported as BackendError.
    ordered_json value =
        ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (value.is_discarded())
        throw BackendError("answer is not JSON");
    if (!value.is_object())
        throw BackendError("answer is not a JSON object");
    return value;
}

bool isTrue(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

const ordered_json* member(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace tarnvale
