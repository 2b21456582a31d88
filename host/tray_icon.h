#pragma once
// The notification-area icon as the host window uses it. The desktop's own tray is one implementation
// (QtTrayIcon); tests plug in their own.

#include <QList>
#include <QString>

#include <functional>

namespace tarnvale {

class TrayIcon
{
public:
    enum class Activation { click, doubleClick };
    // One menu entry; id 0 is a separator.
    struct MenuItem
    {
        int id = 0;
        QString text;
    };

    virtual ~TrayIcon() = default;

    // Shows the icon with this tooltip; false when the desktop has no notification area.
    virtual bool add(const QString& tooltip) = 0;
    virtual void setTooltip(const QString& tooltip) = 0;
    virtual void remove() = 0;
    // A short message from the icon (a balloon or a desktop notification); false where the notification
    // area has no messages. The text is plain text.
    virtual bool showMessage(const QString& title, const QString& text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
        return false;
    }

    // Set by the host before add(): a click on the icon, the menu built anew for every opening, and the
    // command chosen from it.
    std::function<void(Activation)> onActivated;
    std::function<QList<MenuItem>()> menuItems;
    std::function<void(int id)> onCommand;
};

} // namespace tarnvale
