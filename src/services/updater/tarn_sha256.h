#pragma once
// Streaming SHA-256 (FIPS 180-4) with a fixed-size state, used to verify update packages as they arrive.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnvale {

class TarnSha256
{
public:
    TarnSha256();

    // Feeds a chunk of any length, including zero.
    void add(const char* data, std::size_t length);
    void add(const QByteArray& bytes) { add(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

    // Finishes the digest: 64 lowercase hexadecimal characters. The object is spent afterwards; a second
    // call returns the same text.
    [[nodiscard]] QString closeHex();

private:
    void processBlock();

    std::array<std::uint32_t, 8> m_h;
    std::array<std::uint8_t, 64> m_block{};
    std::array<std::uint32_t, 64> m_schedule{};
    std::size_t m_fill = 0;
    std::uint64_t m_totalLength = 0;
    QString m_digest; // set once closed
};

} // namespace tarnvale
