#pragma once
// TrayIcon on the desktop's notification area (QSystemTrayIcon with a popup menu).

#include <QIcon>

#include <memory>

#include "tray_icon.h"

class QMenu;
class QSystemTrayIcon;

namespace tarnvale {

class QtTrayIcon : public TrayIcon
{
public:
    explicit QtTrayIcon(QIcon icon);
    ~QtTrayIcon() override;

    bool add(const QString& tooltip) override;
    void setTooltip(const QString& tooltip) override;
    void remove() override;
    bool showMessage(const QString& title, const QString& text) override;

private:
    void rebuildMenu();

    QIcon m_icon;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace tarnvale
