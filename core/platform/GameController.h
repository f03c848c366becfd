#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

// One sampling of a game controller: a flag per button (true while held), the axis values
// and the switch (hat) positions, each by index.
struct GameControllerState
{
    QList<bool> buttons;
    QList<float> axes;
    QList<int> switches;
};
Q_DECLARE_METATYPE(GameControllerState)

// The interfaces of game controller input. Nothing creates these objects yet: device
// access is a platform layer still to come; the editor already lists what they report.
class GameController : public QObject
{
    Q_OBJECT

public:
    GameController(const QString &id, const QString &name, const QStringList &buttonNames,
                   QObject *parent = nullptr);

    QString Id() const { return id; }
    QString Name() const { return name; }
    bool IsActive() const { return active; }
    void SetActive(bool on) { active = on; }
    int ButtonCount() const { return buttonNames.size(); }
    QStringList ButtonNames() const { return buttonNames; }

signals:
    void sample(GameControllerState state);
    void button_event(GameControllerState state, int button_index);
    void switch_event(GameControllerState state, int switch_index);

private:
    QString id;
    QString name;
    QStringList buttonNames;
    bool active = false;
};
Q_DECLARE_METATYPE(GameController *)

// Every controller present; passes their events on with the controller that sent them.
class GameControllerManager : public QObject
{
    Q_OBJECT

public:
    explicit GameControllerManager(QObject *parent = nullptr);

    QList<GameController *> Controllers() const { return controllers; }
    // Takes the controller (as a child), forwards its signals and emits changed().
    void AddController(GameController *controller);

signals:
    void changed();
    void sample(GameController *con, GameControllerState state);
    void button_event(GameController *con, GameControllerState state, int button_index);
    void switch_event(GameController *con, GameControllerState state, int switch_index);

private:
    QList<GameController *> controllers;
};

// Samples the devices; a platform layer derives from it.
class GameControllerWorker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    virtual void start();
    virtual void stop();

signals:
    void sample(GameControllerState state, int changed);
    void started();
    void finished();
};

// Registers GameControllerState and GameController* for queued connections (once).
void RegisterGameControllerTypes();
