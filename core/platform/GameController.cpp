/*
 * Passes controller events upward: the manager re-emits each controller's signals with that
 * controller as an extra first argument, so a listener connects once for all of them. Constructing
 * a manager also registers the types that queued connections need.
 */
#include "core/platform/GameController.h"

GameController::GameController(const QString &id, const QString &name,
                               const QStringList &buttonNames, QObject *parent)
    : QObject(parent), id(id), name(name), buttonNames(buttonNames)
{
}

GameControllerManager::GameControllerManager(QObject *parent) : QObject(parent)
{
    RegisterGameControllerTypes();
}

void GameControllerManager::AddController(GameController *controller)
{
    // The manager now owns the controller and deletes it with itself. Both must live in the same
    // thread, since Qt can't set a parent across threads.
    controller->setParent(this);
    controllers.append(controller);
    connect(controller, &GameController::sample, this,
            [this, controller](GameControllerState s) { emit sample(controller, s); });
    connect(controller, &GameController::button_event, this,
            [this, controller](GameControllerState s, int i) { emit button_event(controller, s, i); });
    connect(controller, &GameController::switch_event, this,
            [this, controller](GameControllerState s, int i) { emit switch_event(controller, s, i); });
    emit changed();
}

void GameControllerWorker::start()
{
    emit started();
}

void GameControllerWorker::stop()
{
    emit finished();
}

void RegisterGameControllerTypes()
{
    // The static's initialiser runs once, even with several managers.
    static const bool done = [] {
        qRegisterMetaType<GameControllerState>("GameControllerState");
        qRegisterMetaType<GameController *>("GameController*");
        return true;
    }();
    Q_UNUSED(done);
}
