// Safe expansion of a .tar.gz update package: every entry is checked before anything is written, and the
// package can only ever create files below the extraction folder.

#include "services/updater/tarn_updater.h"

#include "services/updater/tarn_sha256.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnvale {

namespace {

// Bound on the running sum in m_expanded, which covers the whole archive and not a single file.
constexpr qint64 maxExpandedBytes = 16LL * 1024 * 1024 * 1024;
// Counts headers, so long-name and pax entries use it up as well.
constexpr int maxEntries = 200000;
// Such entries are read into memory in one piece by readData, so their size is checked against
// this first.
constexpr qint64 maxMetaBytes = 1024 * 1024; // long names and pax headers

// Ends the expansion from any depth; extractTarGz turns it into the returned reason. The QString
// is kept beside what() so the translated text reaches the caller without a trip through the local
// 8-bit encoding.
class Refused : public std::runtime_error
{
public:
    explicit Refused(const QString& reason) : std::runtime_error(reason.toStdString()), reason(reason) {}
    QString reason;
};

// Reads the decompressed bytes of a gzip file (several members allowed) as a stream.
class GzipReader
{
public:
    explicit GzipReader(const QString& path) : m_file(path)
    {
        // Throwing from this constructor skips the destructor, so inflateEnd does not run on a
        // stream that was not set up; m_file closes itself.
        if (!m_file.open(QIODevice::ReadOnly))
            throw Refused(
                QCoreApplication::translate("Updater", "无法打开安装包：%1").arg(m_file.errorString()));
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer, and raw or
        // zlib-wrapped data is refused.
        if (inflateInit2(&m_z, 16 + MAX_WBITS) != Z_OK)
            throw Refused(QCoreApplication::translate("Updater", "解压器初始化失败"));
    }
    ~GzipReader() { inflateEnd(&m_z); }
    // A copy would share zlib's internal state, and both destructors would release it.
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;

    // Fills exactly length bytes; false at a clean end of the compressed data before the first byte.
    bool readExactly(char* out, std::size_t length)
    {
        // Each round refills the input if it is used up, then inflates into what is left of out.
        // State stays in the members between calls, so a request may begin or end anywhere in a
        // compressed chunk or gzip member.
        std::size_t done = 0;
        while (done < length) {
            if (m_z.avail_in == 0 && !m_inputEnded) {
                const qint64 n = m_file.read(m_input.data(), qint64(m_input.size()));
                if (n < 0)
                    throw Refused(QCoreApplication::translate("Updater", "读取安装包失败：%1")
                                      .arg(m_file.errorString()));
                if (n == 0)
                    m_inputEnded = true;
                m_z.next_in = reinterpret_cast<Bytef*>(m_input.data());
                m_z.avail_in = uInt(n);
            }
            if (m_z.avail_in == 0 && m_inputEnded) {
                // The end is clean only between gzip members and with nothing delivered yet. If a
                // header has 200 of its 512 bytes when the file ends, or a member lacks its
                // trailer, the data is incomplete.
                if (done == 0 && m_memberEnded)
                    return false;
                throw Refused(QCoreApplication::translate("Updater", "安装包数据不完整"));
            }
            // The reset waits until more input is known to exist; done as soon as a member ended,
            // it would lose the mark that tells a clean end from a cut one.
            if (m_memberEnded) {
                // Another gzip member follows the one that ended.
                inflateReset(&m_z);
                m_memberEnded = false;
            }
            m_z.next_out = reinterpret_cast<Bytef*>(out + done);
            m_z.avail_out = uInt(length - done);
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that this call could make no progress, and the next round
            // supplies more input.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                throw Refused(QCoreApplication::translate("Updater", "安装包不是有效的 gzip 数据"));
            done = length - m_z.avail_out;
            if (rc == Z_STREAM_END)
                m_memberEnded = true;
        }
        return true;
    }

private:
    QFile m_file;
    z_stream m_z{};
    std::array<char, 65536> m_input{};
    bool m_inputEnded = false;
    bool m_memberEnded = false;
};

using Block = std::array<char, 512>;

// A field that uses its full width has no closing NUL, so the width bounds the scan: a name of
// exactly 100 characters is still read correctly.
QByteArray fieldText(const Block& block, int offset, int length)
{
    const char* start = block.data() + offset;
    int n = 0;
    while (n < length && start[n] != '\0')
        ++n;
    return QByteArray(start, n);
}

qint64 numberField(const Block& block, int offset, int length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data() + offset);
    if (bytes[0] & 0x80) { // base-256, for sizes beyond the octal range
        qint64 value = bytes[0] & 0x7f;
        for (int i = 1; i < length; ++i) {
            // Checked before the shift, so that value * 256 plus the next byte still fits a
            // qint64.
            if (value > (std::numeric_limits<qint64>::max() >> 8))
                throw Refused(QCoreApplication::translate("Updater", "条目大小超出范围"));
            value = (value << 8) | bytes[i];
        }
        return value;
    }
    // The usual form is octal text: "00000001750" gives 1 * 512 + 7 * 64 + 5 * 8 + 0 = 1000.
    qint64 value = 0;
    for (int i = 0; i < length; ++i) {
        const char c = char(bytes[i]);
        if (c == ' ' || c == '\0') {
            if (value != 0 || i > 0)
                break;
            continue;
        }
        if (c < '0' || c > '7')
            throw Refused(QCoreApplication::translate("Updater", "条目头部损坏"));
        value = value * 8 + (c - '0');
    }
    return value;
}

// The sum runs over the header as if its own checksum field, bytes 148 to 155, held spaces, since
// the writer computed it before the value was known.
bool checksumMatches(const Block& block)
{
    unsigned int sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? unsigned(' ') : unsigned(static_cast<unsigned char>(block[i]));
    return qint64(sum) == numberField(block, 148, 8);
}

bool isZeroBlock(const Block& block)
{
    for (char c : block) {
        if (c != '\0')
            return false;
    }
    return true;
}

// The components of a member name, after refusing absolute names and "..".
QStringList safeComponents(const QByteArray& rawName)
{
    const QString name = QString::fromUtf8(rawName);
    if (name.startsWith(u'/'))
        throw Refused(QCoreApplication::translate("Updater", "条目使用绝对路径：%1").arg(name));
    QStringList out;
    // Empty and "." parts vanish, so "./lib//a.so" gives lib and a.so, and "./" gives an empty
    // list. A ".." is refused even where it would stay inside, as in "a/../b", which lets later
    // code join the parts without resolving them.
    for (const QString& part : name.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..")
            throw Refused(QCoreApplication::translate("Updater", "条目路径越出目标目录：%1").arg(name));
        out.append(part);
    }
    return out;
}

// Walks the tar stream one header at a time and creates each entry below m_root. The stream must
// stand on a 512-byte boundary whenever a header is read, so every branch that goes on to the next
// entry also consumes that entry's padded data. One object serves one archive, because m_expanded
// is not reset.
class Expander
{
public:
    Expander(const QString& folder, TarnUpdater::Manifest* manifest)
        : m_root(QDir(folder).absolutePath()), m_manifest(manifest)
    {
    }

    void run(const QString& archive)
    {
        GzipReader reader(archive);
        // Names from 'L', 'K' or 'x' entries wait here for the next real entry, which uses them
        // and clears them. Left in place, they would rename the entries after it too.
        QByteArray longName;
        QByteArray longLink;
        int entries = 0;
        Block block;
        while (reader.readExactly(block.data(), block.size())) {
            // This test must come before the checksum: in a zero block the eight assumed spaces
            // sum to 8 * 32 = 256 while the stored value is 0, so the end marker would be refused
            // as damaged.
            if (isZeroBlock(block))
                return; // end of archive
            if (!checksumMatches(block))
                throw Refused(QCoreApplication::translate("Updater", "条目头部校验失败"));
            if (++entries > maxEntries)
                throw Refused(QCoreApplication::translate("Updater", "条目数量过多"));
            const char type = block[156];
            const qint64 size = numberField(block, 124, 12);
            if (size < 0)
                throw Refused(QCoreApplication::translate("Updater", "条目头部损坏"));

            if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
                if (size > maxMetaBytes)
                    throw Refused(QCoreApplication::translate("Updater", "条目头部过长"));
                // A global pax header ('g') is read like the others to keep the stream aligned,
                // but its contents are dropped.
                const QByteArray meta = readData(reader, size);
                if (type == 'L')
                    longName = QByteArray(meta.constData()); // up to the first NUL
                else if (type == 'K')
                    longLink = QByteArray(meta.constData());
                else if (type == 'x')
                    readPax(meta, longName, longLink);
                continue;
            }

            QByteArray name = longName;
            // A long name replaces the header's fields altogether. Otherwise the prefix field
            // extends the name: prefix "usr/lib" and name "a.so" give "usr/lib/a.so".
            if (name.isEmpty()) {
                name = fieldText(block, 0, 100);
                const QByteArray prefix = fieldText(block, 345, 155);
                if (fieldText(block, 257, 5) == "ustar" && !prefix.isEmpty())
                    name = prefix + '/' + name;
            }
            QByteArray link = longLink.isEmpty() ? fieldText(block, 157, 100) : longLink;
            longName.clear();
            longLink.clear();
            const int mode = int(numberField(block, 100, 8));

            // '0', NUL and '7' (a contiguous file) are all written as ordinary files. Folders and
            // links normally have size 0, but any data they declare is skipped so that the next
            // header is found.
            switch (type) {
            case '0':
            case '\0':
            case '7':
                writeFile(reader, safeComponents(name), size, mode);
                break;
            case '5':
                makeFolder(safeComponents(name));
                skipData(reader, size);
                break;
            case '2':
                makeSymlink(safeComponents(name), QString::fromUtf8(link));
                skipData(reader, size);
                break;
            case '1':
                // A hard link names its source from the archive root, so it goes through
                // safeComponents, while a symbolic link's target is relative to the link's own
                // folder.
                makeHardLink(safeComponents(name), safeComponents(link));
                skipData(reader, size);
                break;
            case '3':
            case '4':
            case '6':
                throw Refused(QCoreApplication::translate("Updater", "安装包含有设备或管道条目：%1")
                                  .arg(QString::fromUtf8(name)));
            default:
                throw Refused(QCoreApplication::translate("Updater", "安装包含有不支持的条目类型：%1")
                                  .arg(QString::fromUtf8(name)));
            }
        }
        // Reached when the data ends without a zero block, which means the archive was cut off
        // between entries.
        throw Refused(QCoreApplication::translate("Updater", "安装包数据不完整"));
    }

    // Links are checked by their words when made; this checks where each one really leads once all exist.
    void checkLinksResolveInside() const
    {
        // The extraction folder may itself be reached through a link, so its resolved path is what
        // the resolved targets are compared with.
        const QString root = QFileInfo(m_root).canonicalFilePath();
        // QDir::System makes the iterator list dangling links as well. It does not descend into
        // linked folders, as FollowSymlinks is not given.
        QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (!info.isSymLink())
                continue;
            // Words alone can mislead once links pass through links: with p pointing to "." and q
            // to "p/..", q reads as the root but resolves to the folder above it. The path is
            // empty for a dangling link, which is let through.
            const QString real = info.canonicalFilePath();
            // The added slash keeps a sibling such as "/tmp/stage2" from passing as part of
            // "/tmp/stage".
            if (!real.isEmpty() && real != root && !real.startsWith(root + u'/'))
                throw Refused(
                    QCoreApplication::translate("Updater", "链接指向目标目录之外：%1").arg(info.filePath()));
        }
    }

private:
    // Each record is "<length> key=value\n", and the length counts the whole record, its own
    // digits included. For "16 path=bin/app\n" the space is at 2, the record is the 12 characters
    // from 3 on, and path becomes "bin/app". Other keys are ignored, and a repeated key overrides
    // the earlier value.
    static void readPax(const QByteArray& meta, QByteArray& path, QByteArray& linkPath)
    {
        qsizetype at = 0;
        while (at < meta.size()) {
            const qsizetype space = meta.indexOf(' ', at);
            if (space < 0)
                break;
            bool ok = false;
            const qsizetype length = meta.mid(at, space - at).toLongLong(&ok);
            if (!ok || length <= space - at || at + length > meta.size())
                throw Refused(QCoreApplication::translate("Updater", "条目扩展头部损坏"));
            const QByteArray record = meta.mid(space + 1, length - (space - at) - 2); // drop "\n"
            const qsizetype eq = record.indexOf('=');
            if (eq > 0) {
                const QByteArray key = record.left(eq);
                if (key == "path")
                    path = record.mid(eq + 1);
                else if (key == "linkpath")
                    linkPath = record.mid(eq + 1);
            }
            at += length;
        }
    }

    // Rounds up to whole tar blocks: 0 stays 0, 1 and 512 give 512, 513 gives 1024.
    static qint64 padded(qint64 size) { return (size + 511) / 512 * 512; }

    QByteArray readData(GzipReader& reader, qint64 size)
    {
        // Reads the padding along with the data and then cuts it off, which leaves the stream at
        // the next header.
        QByteArray data(padded(size), Qt::Uninitialized);
        if (size > 0 && !reader.readExactly(data.data(), std::size_t(data.size())))
            throw Refused(QCoreApplication::translate("Updater", "安装包数据不完整"));
        data.truncate(size);
        return data;
    }

    void skipData(GzipReader& reader, qint64 size)
    {
        Block scratch;
        for (qint64 left = padded(size); left > 0; left -= 512) {
            if (!reader.readExactly(scratch.data(), scratch.size()))
                throw Refused(QCoreApplication::translate("Updater", "安装包数据不完整"));
        }
    }

    QString pathOf(const QStringList& components) const { return m_root + u'/' + components.join(u'/'); }

    // Creates the folders above an entry, refusing to pass through anything that is not a real folder.
    void prepareParents(const QStringList& components)
    {
        QString path = m_root;
        // Stops before the last component, which is the entry itself. Folders are made from the
        // top down because mkdir creates a single level, and archives may list a file without
        // listing its folders.
        for (qsizetype i = 0; i + 1 < components.size(); ++i) {
            path += u'/' + components[i];
            const QFileInfo info(path);
            // Asked before exists() and isDir(), which follow a link and would describe its target
            // instead.
            if (info.isSymLink())
                throw Refused(QCoreApplication::translate("Updater", "条目经由链接写入：%1")
                                  .arg(components.join(u'/')));
            if (info.exists() && !info.isDir())
                throw Refused(
                    QCoreApplication::translate("Updater", "条目路径冲突：%1").arg(components.join(u'/')));
            if (!info.exists() && !QDir().mkdir(path))
                throw Refused(QCoreApplication::translate("Updater", "无法创建目录：%1").arg(path));
        }
    }

    // An entry replaces what an earlier entry of the same name left (never following a link).
    void clearTarget(const QString& path)
    {
        const QFileInfo info(path);
        // A dangling link reports that it does not exist, so isSymLink is needed to find it.
        // Removing a link leaves its target alone. A real folder is not replaced, since earlier
        // entries may lie inside it.
        if (info.isSymLink() || (info.exists() && !info.isDir())) {
            if (!QFile::remove(path))
                throw Refused(QCoreApplication::translate("Updater", "无法替换条目：%1").arg(path));
        } else if (info.isDir()) {
            throw Refused(QCoreApplication::translate("Updater", "条目路径冲突：%1").arg(path));
        }
    }

    void writeFile(GzipReader& reader, const QStringList& components, qint64 size, int mode)
    {
        if (components.isEmpty())
            throw Refused(QCoreApplication::translate("Updater", "条目名称为空"));
        // Adds the size declared in the header, before any of the file's data is read or written.
        m_expanded += size;
        if (m_expanded > maxExpandedBytes)
            throw Refused(QCoreApplication::translate("Updater", "安装包展开后过大"));
        prepareParents(components);
        const QString path = pathOf(components);
        clearTarget(path);
        QFile out(path);
        // NewOnly makes the open fail if anything still stands at the path after clearTarget, so
        // nothing existing is opened or truncated.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Refused(QCoreApplication::translate("Updater", "无法写入文件：%1").arg(out.errorString()));
        Block block;
        TarnSha256 hasher;
        // Whole blocks are read but only the file's own bytes are written and hashed. A size of
        // 1300 takes three blocks, and the last gives 1300 - 1024 = 276 bytes.
        for (qint64 left = size; left > 0; left -= 512) {
            if (!reader.readExactly(block.data(), block.size()))
                throw Refused(QCoreApplication::translate("Updater", "安装包数据不完整"));
            const qint64 n = std::min<qint64>(left, 512);
            if (out.write(block.data(), n) != n)
                throw Refused(
                    QCoreApplication::translate("Updater", "无法写入文件：%1").arg(out.errorString()));
            hasher.add(block.data(), std::size_t(n));
        }
        // QFile buffers its writes, so an error can first show here, after each write has reported
        // success.
        if (!out.flush())
            throw Refused(QCoreApplication::translate("Updater", "无法写入文件：%1").arg(out.errorString()));
#ifdef Q_OS_UNIX
        // A full disk may only show when the data reaches it.
        if (::fsync(out.handle()) != 0)
            throw Refused(QCoreApplication::translate("Updater", "无法写入文件：%1").arg(path));
#endif
        out.close();
        // The digest comes from the bytes as read from the archive, not from the file on disk, so
        // a later check against the manifest can reveal a difference between them.
        record(components.join(u'/'), {size, hasher.closeHex(), {}});
        // Owner always reads and writes; nobody else writes; execute bits come from the archive.
        QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther;
        // Only the three execute bits of the mode are used: 0777 ends as 0755 and 0600 as 0644.
        // Special bits such as set-user-ID are dropped.
        if (mode & 0100)
            p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
        if (mode & 0010)
            p |= QFileDevice::ExeGroup;
        if (mode & 0001)
            p |= QFileDevice::ExeOther;
        out.setPermissions(p);
    }

    void makeFolder(const QStringList& components)
    {
        if (components.isEmpty())
            return; // "./" names the extraction folder itself
        prepareParents(components);
        const QString path = pathOf(components);
        const QFileInfo info(path);
        // A real folder that is already there is accepted, because an earlier entry or
        // prepareParents may have made it. The archive's mode is not applied to folders, and they
        // do not enter the manifest.
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            throw Refused(
                QCoreApplication::translate("Updater", "条目路径冲突：%1").arg(components.join(u'/')));
        if (!info.exists() && !QDir().mkdir(path))
            throw Refused(QCoreApplication::translate("Updater", "无法创建目录：%1").arg(path));
    }

    void makeSymlink(const QStringList& components, const QString& target)
    {
        if (components.isEmpty())
            throw Refused(QCoreApplication::translate("Updater", "条目名称为空"));
        if (target.isEmpty() || target.startsWith(u'/'))
            throw Refused(QCoreApplication::translate("Updater", "链接指向目标目录之外：%1")
                              .arg(components.join(u'/')));
        // Resolve the target by its words from the link's folder; it may not climb above the root.
        QStringList resolved = components.mid(0, components.size() - 1);
        // For a link at lib/a the walk starts from [lib]: target "../b" gives [] and then [b],
        // which is accepted, while "../../b" meets the second ".." with nothing left and is
        // refused. This runs before prepareParents, so a refused link creates nothing.
        for (const QString& part : target.split(u'/')) {
            if (part.isEmpty() || part == u".")
                continue;
            if (part == u"..") {
                if (resolved.isEmpty())
                    throw Refused(QCoreApplication::translate("Updater", "链接指向目标目录之外：%1")
                                      .arg(components.join(u'/')));
                resolved.removeLast();
            } else {
                resolved.append(part);
            }
        }
        prepareParents(components);
        const QString path = pathOf(components);
        clearTarget(path);
#ifdef Q_OS_UNIX
        // The target is stored as the archive wrote it, not in its resolved form, and need not
        // exist yet; checkLinksResolveInside looks at it once all entries are in place.
        if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
            throw Refused(QCoreApplication::translate("Updater", "无法创建链接：%1").arg(path));
        record(components.join(u'/'), {-1, {}, target});
#else
        // Throwing here refuses the whole archive and does not just leave the link out.
        throw Refused(QCoreApplication::translate("Updater", "此平台不支持安装包中的链接：%1").arg(path));
#endif
    }

    void makeHardLink(const QStringList& components, const QStringList& target)
    {
        if (components.isEmpty() || target.isEmpty())
            throw Refused(QCoreApplication::translate("Updater", "条目名称为空"));
        const QString source = pathOf(target);
        const QFileInfo sourceInfo(source);
        // The source must already have been expanded, so a hard link that comes before its file is
        // refused.
        if (sourceInfo.isSymLink() || !sourceInfo.isFile())
            throw Refused(QCoreApplication::translate("Updater", "硬链接指向的文件不在安装包内：%1")
                              .arg(target.join(u'/')));
        // Check every folder on the way to the source too: none of them may be a link.
        QString walk = m_root;
        for (qsizetype i = 0; i + 1 < target.size(); ++i) {
            walk += u'/' + target[i];
            if (QFileInfo(walk).isSymLink())
                throw Refused(
                    QCoreApplication::translate("Updater", "条目经由链接写入：%1").arg(target.join(u'/')));
        }
        // The link becomes a full copy on disk, so it counts with the size of its source.
        m_expanded += sourceInfo.size();
        if (m_expanded > maxExpandedBytes)
            throw Refused(QCoreApplication::translate("Updater", "安装包展开后过大"));
        prepareParents(components);
        const QString path = pathOf(components);
        clearTarget(path);
        // A copy keeps the files independent of each other once installed.
        if (!QFile::copy(source, path))
            throw Refused(QCoreApplication::translate("Updater", "无法写入文件：%1").arg(path));
        // This check is needed although record has its own, since the pointer is used here to look
        // up the source. The copy takes over the source's entry, found under the same joined name
        // that writeFile recorded, and is not hashed again.
        if (m_manifest)
            record(components.join(u'/'), m_manifest->value(target.join(u'/')));
    }

    void record(const QString& name, const TarnUpdater::ManifestEntry& entry)
    {
        // insert replaces an entry of the same name, just as clearTarget lets a later file replace
        // an earlier one, so the manifest describes the last.
        if (m_manifest)
            m_manifest->insert(name, entry);
    }

    QString m_root;
    // Belongs to the caller and may be null, in which case nothing is recorded.
    TarnUpdater::Manifest* m_manifest = nullptr;
    // Sizes of the files and hard-link copies taken so far; folders and symbolic links add
    // nothing.
    qint64 m_expanded = 0;
};

} // namespace

QString TarnUpdater::extractTarGz(const QString& archive, const QString& folder, Manifest* manifest)
{
    try {
        if (!QFileInfo(folder).isDir())
            throw Refused(QCoreApplication::translate("Updater", "解压目录不存在：%1").arg(folder));
        Expander expander(folder, manifest);
        expander.run(archive);
        // Must follow run, since a link may point to something that a later entry creates.
        expander.checkLinksResolveInside();
        return {};
    } catch (const Refused& refused) {
        // This removes the folder itself as well as its contents, so a new attempt has to create
        // it again. Entries already put into the manifest stay there, and the caller must
        // disregard them when a reason is returned.
        QDir(folder).removeRecursively();
        return refused.reason;
    } catch (const std::exception& e) {
        QDir(folder).removeRecursively();
        return QString::fromLocal8Bit(e.what());
    }
}

} // namespace tarnvale
