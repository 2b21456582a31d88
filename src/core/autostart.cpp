/*
 * Turns start at login on and off and reports its state. On Windows both calls go to the platform
 * layer; elsewhere they work on one desktop file, which setEnabled writes or deletes and isEnabled
 * reads back. Both build the Exec value with the same quoting helper, so the check is a plain
 * comparison of text and the two must change together.
 */
#include "core/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include "win_autostart.h"
#endif

using namespace Qt::StringLiterals;

namespace tarnvale {

namespace {

QString programOrSelf(const QString& program)
{
    return program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
}

// Inside a quoted Exec argument '"', '`', '$' and '\' are escaped with a backslash, and the value as a
// whole escapes its backslashes once more; '%' starts a field code and is doubled.
QString quotedExecArgument(const QString& argument)
{
    QString quoted;
    // Example: a$b gets two backslashes before the $, and a single backslash becomes four, because
    // the reader of the file undoes one level and the parser of the command line the next.
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += u"\\\\"_s + c;
        else if (c == u'\\')
            quoted += u"\\\\\\\\"_s;
        else if (c == u'%')
            quoted += u"%%"_s;
        else
            quoted += c;
    }
    return u'"' + quoted + u'"';
}

} // namespace

QString Autostart::linuxEntryPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + u"/.config"_s;
    return base + u"/autostart/tarnvale.desktop"_s;
}

QString Autostart::desktopEntry(const QString& program)
{
    return u"[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tarnvale\n"
           "Exec=%1\n"
           "Icon=tarnvale\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n"_s.arg(quotedExecArgument(program));
}

std::optional<QString> Autostart::setEnabled(bool enabled, const QString& program)
{
    const QString self = programOrSelf(program);
#ifdef Q_OS_WIN
    if (!win::setAutostart(enabled, QDir::toNativeSeparators(self).toStdWString()))
        return QCoreApplication::translate("Autostart", "无法写入开机启动项");
    return std::nullopt;
#else
    const QString path = linuxEntryPath();
    if (!enabled) {
        // An entry that is already absent counts as success, so turning it off twice is no error.
        if (QFile::exists(path) && !QFile::remove(path))
            return QCoreApplication::translate("Autostart", "无法删除开机启动项：%1").arg(path);
        return std::nullopt;
    }
    // A relative path is refused before the folder or the file is touched.
    if (!QFileInfo(self).isAbsolute())
        return QCoreApplication::translate("Autostart", "无法写入开机启动项：程序路径不完整");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QCoreApplication::translate("Autostart", "无法写入开机启动项：%1").arg(path);
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failure on
    // the way leaves an earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntry(self).toUtf8()) < 0 || !file.commit())
        return QCoreApplication::translate("Autostart", "无法写入开机启动项：%1").arg(path);
    return std::nullopt;
#endif
}

bool Autostart::isEnabled(const QString& program)
{
    const QString self = programOrSelf(program);
#ifdef Q_OS_WIN
    return win::autostartEnabled(QDir::toNativeSeparators(self).toStdWString());
#else
    QFile file(linuxEntryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole line must match, so an entry for another path, or one with arguments added by
    // hand, reads as not enabled.
    const QString expected = u"Exec="_s + quotedExecArgument(self);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    return lines.contains(expected);
#endif
}

} // namespace tarnvale
