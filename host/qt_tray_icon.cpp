#include "qt_tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace tarnvale {

QtTrayIcon::QtTrayIcon(QIcon icon) : m_icon(std::move(icon)) {}

QtTrayIcon::~QtTrayIcon()
{
    remove();
}

bool QtTrayIcon::add(const QString& tooltip)
{
    if (m_tray)
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_menu = std::make_unique<QMenu>();
    // Built when it opens, so the connect item always shows the last state the app module sent.
    QObject::connect(m_menu.get(), &QMenu::aboutToShow, m_menu.get(), [this] { rebuildMenu(); });
    m_tray = std::make_unique<QSystemTrayIcon>(m_icon);
    m_tray->setToolTip(tooltip);
    m_tray->setContextMenu(m_menu.get());
    QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, m_tray.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (!onActivated)
                             return;
                         if (reason == QSystemTrayIcon::Trigger)
                             onActivated(Activation::click);
                         else if (reason == QSystemTrayIcon::DoubleClick)
                             onActivated(Activation::doubleClick);
                     });
    rebuildMenu();
    m_tray->show();
    return true;
}

void QtTrayIcon::setTooltip(const QString& tooltip)
{
    if (m_tray)
        m_tray->setToolTip(tooltip);
}

void QtTrayIcon::remove()
{
    if (m_tray)
        m_tray->hide();
    m_tray.reset();
    m_menu.reset();
}

bool QtTrayIcon::showMessage(const QString& title, const QString& text)
{
    if (!m_tray || !QSystemTrayIcon::supportsMessages())
        return false;
#if defined(Q_OS_WIN)
    const QString body = text;
#else
    // Desktop notification servers may read the body as markup (and fetch images named in it); line
    // names and backend texts in it are shown as typed.
    const QString body = text.toHtmlEscaped();
#endif
    m_tray->showMessage(title, body, QSystemTrayIcon::Warning, 8000);
    return true;
}

void QtTrayIcon::rebuildMenu()
{
    m_menu->clear();
    if (!menuItems)
        return;
    for (const MenuItem& item : menuItems()) {
        if (item.id == 0) {
            m_menu->addSeparator();
            continue;
        }
        const int id = item.id;
        m_menu->addAction(item.text, m_menu.get(), [this, id] {
            if (onCommand)
                onCommand(id);
        });
    }
}

} // namespace tarnvale
