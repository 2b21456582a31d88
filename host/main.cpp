// tarnvale_client: the desktop host. Prepares the process, opens the window with the app module and runs
// the event loop until the window closes or the app module ends the program.

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <QFontDatabase>

#include "host_window.h"
#include "main/app_module.h"
#include "posix_signals.h"
#include "qt_tray_icon.h"
#include "single_instance.h"

#if defined(Q_OS_WIN)
#include "win/win_com.h"
#include "win/win_command_line.h"
#include "win/win_console.h"
#include "win/win_icon.h"
#include "win/win_power.h"
#include "win/win_title_bar.h"
#include "win_process.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#endif

namespace {

// The program's icon: the shipped one when the desktop theme has it, else drawn from the embedded
// icon font (the link glyph on the accent tile) so the tray never shows an empty square.
QIcon programIcon()
{
#if defined(Q_OS_WIN)
    QIcon resourceIcon;
    for (int size : {16, 32, 48, 256}) {
        void* handle = tarnLoadProgramIcon(size);
        if (handle)
            resourceIcon.addPixmap(QPixmap::fromImage(QImage::fromHICON(static_cast<HICON>(handle))));
        tarnFreeIcon(handle);
    }
    if (!resourceIcon.isNull())
        return resourceIcon;
#endif
    QIcon icon = QIcon::fromTheme(QStringLiteral("tarnvale"));
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#0F766E")));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    const int fontId =
        QFontDatabase::addApplicationFont(QStringLiteral(":/Tarnvale/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    QFont font(families.isEmpty() ? QStringLiteral("Tarnvale Icons") : families.first());
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("link"));
    painter.end();
    return QIcon(pixmap);
}

#if defined(Q_OS_WIN)
// Re-applies the title-bar theme when Windows switches between light and dark.
class ColorSchemeFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        if (void* window = tarnColorSchemeChangedWindow(message))
            tarnApplyTitleBarTheme(window);
        return false;
    }
};
#endif

} // namespace

int main(int argc, char** argv)
{
    // From the first instruction on, a request to end waits for the event loop instead of killing the
    // process half-started.
    tarnvale::QuitSignals::catchSignals();
#if defined(Q_OS_WIN)
    // The client joins a kill-on-close job before it starts anything: the core and OpenVPN end with it
    // even when it is killed outright.
    tarnvale::win::clientJob();
    tarnAttachConsole();
    TarnComApartment com;
    tarnDisableExecutionSpeedThrottling();
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnvale_client"));
    QApplication::setApplicationVersion(QStringLiteral(TARN_VERSION));
    // Hiding the window to the tray must not end the program; HostWindow::closed does.
    QApplication::setQuitOnLastWindowClosed(false);
    const tarnvale::AppModulePreparation prepared;
#if defined(Q_OS_WIN)
    ColorSchemeFilter colorSchemeFilter;
    application.installNativeEventFilter(&colorSchemeFilter);
#endif

    // The command line without the program name reaches the app module unchanged.
    QStringList arguments;
#if defined(Q_OS_WIN)
    for (const std::string& argument : tarnCommandLineArguments())
        arguments << QString::fromStdString(argument);
#else
    arguments = QApplication::arguments().mid(1);
#endif

    tarnvale::QuitSignals quitSignals;

    // A second start shows the running client's window and ends.
    tarnvale::SingleInstance instance;
    switch (instance.claim()) {
    case tarnvale::SingleInstance::Role::secondary:
        return 0;
    case tarnvale::SingleInstance::Role::failed:
        std::fputs("tarnvale_client: another client is running but does not answer.\n", stderr);
        return 1;
    case tarnvale::SingleInstance::Role::primary:
        break;
    }

    const QIcon icon = programIcon();
    QApplication::setWindowIcon(icon);
    auto host =
        std::make_unique<tarnvale::HostWindow>(arguments, std::make_unique<tarnvale::QtTrayIcon>(icon));
    QObject::connect(host.get(), &tarnvale::HostWindow::closed, &application, [] { QApplication::exit(0); });
    if (!host->createWindow(QStringLiteral("Tarnvale"), QPoint(80, 60), QSize(1180, 760)))
        return 1;
    QObject::connect(&instance, &tarnvale::SingleInstance::showRequested, host.get(),
                     &tarnvale::HostWindow::showMainWindow);
    // A signal to end takes the same way out as the tray's quit: tunnel down, proxy restored, exit 0.
    QObject::connect(&quitSignals, &tarnvale::QuitSignals::quitRequested, host.get(),
                     [&host] { host->onTrayCommand(tarnvale::HostWindow::cleanQuitCommand); });
    const int code = QApplication::exec();
    host.reset();
    return code;
}
