#include "ui/common/SingleInstance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace morvanel {

namespace {

constexpr int kConnectWaitMs = 500;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

} // namespace

TSingleInstance::TSingleInstance(QString key, QObject* parent) : QObject(parent), FKey(std::move(key)) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::KeyForDatabase(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    // A socket name has a short length limit on some systems; a hash of the path keeps it short and safe.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("morvanel-") + QString::fromLatin1(hash);
}

bool TSingleInstance::ActivateRunning()
{
    QLocalSocket socket;
    socket.connectToServer(FKey);
    if (!socket.waitForConnected(kConnectWaitMs)) {
        return false;
    }
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    return sent;
}

bool TSingleInstance::Listen(std::function<void()> onActivate)
{
    FOnActivate = std::move(onActivate);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FKey)) {
        // A socket file left by a copy that ended without closing it; nobody answered on it above.
        QLocalServer::removeServer(FKey);
        if (!FServer->listen(FKey)) {
            return false;
        }
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kActivate.trimmed()) && FOnActivate) {
                    FOnActivate();
                }
            });
        }
    });
    return true;
}

} // namespace morvanel
