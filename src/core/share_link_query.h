#pragma once
// The parts of a share link the import reads, and the per-protocol reading of its query.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/json_coerce.h"

namespace tarnvale {

// The authority of a link split as written, before any URL normalisation: the port text may hold a
// list or a range ("443,8443", "20000-50000"), which a URL parser refuses.
struct LinkAuthority
{
    QString userInfo;
    QString host;
    QString portText;
    // Offsets of portText in the whole link, so that a list can be replaced by its first port.
    qsizetype portStart = -1;
};

[[nodiscard]] std::optional<LinkAuthority> splitAuthority(const QString& link);

// The decoded query of a link. Construction refuses a parameter given twice: which value counts would
// be a guess.
class LinkQuery
{
public:
    explicit LinkQuery(QList<QPair<QString, QString>> items);

    [[nodiscard]] std::optional<QString> value(QLatin1String key) const;
    [[nodiscard]] QString text(QLatin1String key, const QString& fallback = {}) const
    {
        return value(key).value_or(fallback);
    }
    [[nodiscard]] bool has(QLatin1String key) const { return value(key).has_value(); }

private:
    QList<QPair<QString, QString>> m_items;
};

// Port ranges of a multi-port Hysteria2 authority in the core's "low:high" form; throws FormatError for a
// port outside 1-65535 or a reversed range.
[[nodiscard]] QStringList hysteriaPortRanges(const QString& portText);

// Reads and checks what the protocol of `scheme` carries beyond the common keys, adding it to `params`
// (which already holds the common keys). Throws FormatError naming what the core cannot honour.
void readProtocolParams(const QString& scheme, const LinkQuery& query, const QString& secret,
                        ordered_json& params);

} // namespace tarnvale
