/*
 * Computes a SHA-256 digest over data that arrives in pieces, so a large package need not be held
 * in memory whole. Bytes gather in a 64-byte buffer; each time it fills, the compression step
 * folds it into eight running words and the buffer starts again. Closing appends the padding and
 * the bit length, folds the last one or two blocks and writes the words as hex. That text doubles
 * as the closed flag: once it is set, further input is ignored.
 */
#include "services/updater/tarn_sha256.h"

#include <algorithm>
#include <cstring>

namespace tarnvale {

namespace {

constexpr std::array<std::uint32_t, 8> initialHash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::array<std::uint32_t, 64> roundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

} // namespace

TarnSha256::TarnSha256() : m_h(initialHash) {}

void TarnSha256::add(const char* data, std::size_t length)
{
    if (!m_digest.isEmpty())
        return;
    // Counts message bytes only; the padding added by closeHex goes straight into m_block and must
    // not change this number.
    m_totalLength += length;
    while (length > 0) {
        // m_fill stays below 64 between calls, so piece is at least 1 and the loop moves on. With
        // 60 bytes held and 10 arriving, 4 complete the block and 6 start the next.
        const std::size_t piece = std::min(length, m_block.size() - m_fill);
        std::memcpy(m_block.data() + m_fill, data, piece);
        m_fill += piece;
        data += piece;
        length -= piece;
        if (m_fill == m_block.size()) {
            processBlock();
            m_fill = 0;
        }
    }
}

void TarnSha256::processBlock()
{
    auto& w = m_schedule;
    for (int i = 0; i < 16; ++i) {
        // Words are assembled most significant byte first by shifting, so the result does not
        // depend on the byte order of the machine.
        w[i] = (std::uint32_t(m_block[i * 4]) << 24) | (std::uint32_t(m_block[i * 4 + 1]) << 16) |
               (std::uint32_t(m_block[i * 4 + 2]) << 8) | std::uint32_t(m_block[i * 4 + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    std::uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3];
    std::uint32_t e = m_h[4], f = m_h[5], g = m_h[6], h = m_h[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + roundConstants[i] + w[i];
        const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
    m_h[4] += e;
    m_h[5] += f;
    m_h[6] += g;
    m_h[7] += h;
}

QString TarnSha256::closeHex()
{
    if (!m_digest.isEmpty())
        return m_digest;

    const std::uint64_t bitLength = m_totalLength * 8;
    m_block[m_fill++] = 0x80;
    // The length takes the last 8 bytes, so the marker must end by byte 56. With 55 bytes held it
    // still fits; with 56, m_fill becomes 57 and the length moves to a block of its own.
    if (m_fill > 56) {
        std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(m_fill), m_block.end(), 0);
        processBlock();
        m_fill = 0;
    }
    std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(m_fill), m_block.begin() + 56, 0);
    for (int i = 0; i < 8; ++i)
        m_block[56 + i] = static_cast<std::uint8_t>(bitLength >> (56 - 8 * i));
    processBlock();
    m_fill = 0;

    static constexpr char digits[] = "0123456789abcdef";
    QString hex;
    hex.reserve(64);
    for (const std::uint32_t word : m_h) {
        for (int shift = 28; shift >= 0; shift -= 4)
            hex.append(QLatin1Char(digits[(word >> shift) & 0xf]));
    }
    m_digest = hex;
    return m_digest;
}

} // namespace tarnvale
