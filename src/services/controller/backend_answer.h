#pragma once
// Reading the backend's answers: a failure of the exchange, the answer's body as a JSON object, and its
// members. Shared by the controller's files that talk to the backend.

#include <QByteArray>
#include <QLoggingCategory>

#include <stdexcept>

#include "models/json_coerce.h"

namespace tarnvale {

Q_DECLARE_LOGGING_CATEGORY(lcBackend)

class BackendError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Strict UTF-8 (the parser refuses malformed sequences, overlong forms and surrogates), then JSON, and
// it must be an object; anything else throws BackendError. Documents nested deeper than any real answer
// are refused before anything copies them (copying and printing JSON values recurse).
ordered_json decodeBackendObject(const QByteArray& body);

// True only for a member that is the JSON value true.
bool isTrue(const ordered_json& object, const char* key);
// The member, or null when the object has none of that name.
const ordered_json* member(const ordered_json& object, const char* key);

} // namespace tarnvale
