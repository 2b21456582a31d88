#pragma once
// Core types as the QML module Tarnvale names them (the core library itself has no QML module).

#include <QObject>
#include <QUrl>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "main/app_module.h"

#include "models/tunnel_types.h"
#include "services/controller/line_list_model.h"
#include "services/controller/live_figures.h"
#include "services/controller/tarn_controller.h"

namespace tarnvale {

struct TarnControllerForeign
{
    Q_GADGET
    QML_FOREIGN(tarnvale::TarnController)
    QML_NAMED_ELEMENT(TarnController)
    QML_UNCREATABLE("The client creates its one controller at start-up")
};

// TarnListModel { controller: ...; source: "lines" }: one of the controller's lists with stable rows.
struct TarnListModelForeign
{
    Q_GADGET
    QML_FOREIGN(tarnvale::TarnListModel)
    QML_NAMED_ELEMENT(TarnListModel)
};

// LiveFigures { controller: ...; active: ... }: the clock and rates as texts that notify one by one.
struct LiveFiguresForeign
{
    Q_GADGET
    QML_FOREIGN(tarnvale::LiveFigures)
    QML_NAMED_ELEMENT(LiveFigures)
};

// TunnelStates (TunnelStates.TunnelState.connected, TunnelStates.UpdateStage.checking, ...) is registered by
// app_module.cpp: the type registrar of this Qt version cannot name a foreign namespace.

// What the shell asks the module about itself.
class AppModuleQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppModule)
    QML_SINGLETON

public:
    using QObject::QObject;
    // The screen file of the module with this name, or an empty URL when the build has none.
    Q_INVOKABLE static QUrl screenUrl(const QString& name) { return tarnvale::screenUrl(name); }
};

} // namespace tarnvale
