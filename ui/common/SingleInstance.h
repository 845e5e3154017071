#pragma once
// One running copy of the program per RODA.db: the first start listens on a local socket named after the
// database's path; a later start on the same database asks it to come forward and then ends instead of opening a
// second window on the same file. Used on the user-interface thread only.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace morvanel {

class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    // `key` names the instance (KeyForDatabase gives it for a RODA.db path).
    explicit TSingleInstance(QString key, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // The local socket name for a database path: the same for every spelling of the same file.
    static QString KeyForDatabase(const QString& databasePath);

    // True when another copy listens under the key and took the request to come forward; this copy should end.
    bool ActivateRunning();
    // Listens under the key; `onActivate` runs whenever a later start asks to come forward. A socket left behind
    // by a copy that crashed is removed first. False when listening fails (the program then runs without it).
    bool Listen(std::function<void()> onActivate);

private:
    QString FKey;
    QLocalServer* FServer = nullptr;
    std::function<void()> FOnActivate;
};

} // namespace morvanel
