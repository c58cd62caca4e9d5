// The desktop portal's colour picker: org.freedesktop.portal.Screenshot.PickColor, which answers through a
// Request object's Response signal. The Request's path is known before the call (it is made from the
// caller's bus name and a token the caller chooses), so the answer is listened for before asking: a portal
// that answers at once is not missed.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QUuid>
#include <cmath>

#include "platform/ScreenSource.h"

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// The first version of the screenshot interface that picks colours.
constexpr uint kPickColorVersion = 2;
// A portal that does not answer the version question within this time is taken to be absent.
constexpr int kVersionTimeoutMs = 3000;

// "(ddd)" in 0..1 as a colour; nothing when the value is not three finite numbers.
std::optional<TScreenRgb> ColorOf(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
    double r = 0, g = 0, b = 0;
    argument.beginStructure();
    argument >> r >> g >> b;
    argument.endStructure();
    if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b)) return std::nullopt;
    return (TScreenRgb(PortalChannelByte(r)) << 16) | (TScreenRgb(PortalChannelByte(g)) << 8) |
           PortalChannelByte(b);
}

// One pick under way: it listens on its Request path and hands the answer on once.
class TPortalRequest : public QObject {
    Q_OBJECT
public:
    TPortalRequest(QDBusConnection bus, QString path, std::function<void(std::optional<TScreenRgb>)> done,
                   QObject* parent)
        : QObject(parent), FBus(std::move(bus)), FDone(std::move(done))
    {
        Listen(path);
    }

    // The portal may name another Request than the one made from the token (portals older than the token).
    void Follow(const QString& path)
    {
        if (path == FPath || FAnswered) return;
        FBus.disconnect(QString(), FPath, kRequest, QStringLiteral("Response"), this,
                        SLOT(Response(uint, QVariantMap)));
        Listen(path);
    }

    void Fail() { Answer(std::nullopt); }

public slots:
    void Response(uint response, const QVariantMap& results)
    {
        // 0 is success; 1 the user's cancel, 2 any other end.
        Answer(response == 0 ? ColorOf(results.value(QStringLiteral("color"))) : std::nullopt);
    }

private:
    void Listen(const QString& path)
    {
        FPath = path;
        FBus.connect(QString(), FPath, kRequest, QStringLiteral("Response"), this,
                     SLOT(Response(uint, QVariantMap)));
    }

    void Answer(std::optional<TScreenRgb> color)
    {
        if (FAnswered) return;
        FAnswered = true;
        FBus.disconnect(QString(), FPath, kRequest, QStringLiteral("Response"), this,
                        SLOT(Response(uint, QVariantMap)));
        deleteLater();
        FDone(color);
    }

    QDBusConnection FBus;
    QString FPath;
    std::function<void(std::optional<TScreenRgb>)> FDone;
    bool FAnswered = false;
};

class TPortalScreenSource : public TScreenSource {
public:
    explicit TPortalScreenSource(QDBusConnection bus) : FBus(std::move(bus)) {}

    bool CanSample() const override { return false; }
    TScreenPoint CursorPos() override { return {}; }
    std::vector<TScreenRgb> Sample(TScreenPoint, int n) override
    {
        return std::vector<TScreenRgb>(static_cast<size_t>(std::max(n, 0) * std::max(n, 0)), 0);
    }
    bool CanPickOne() const override { return true; }

    void PickOne(std::function<void(std::optional<TScreenRgb>)> done) override
    {
        const QString token =
            QStringLiteral("sigilcraft") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        QString sender = FBus.baseService();
        sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
        auto* request = new TPortalRequest(FBus, path, std::move(done), &FOwner);

        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshot,
                                                           QStringLiteral("PickColor"));
        call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
        auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), request);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request,
                         [request](QDBusPendingCallWatcher* finished) {
                             const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                             finished->deleteLater();
                             if (reply.isError())
                                 request->Fail();
                             else
                                 request->Follow(reply.value().path());
                         });
    }

private:
    QDBusConnection FBus;
    // Owns the picks under way: they go with the source, and their answers with them.
    QObject FOwner;
};

// The screenshot interface's version, or 0 when no portal answers.
uint ScreenshotVersion(QDBusConnection& bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kScreenshot << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kVersionTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

}  // namespace

std::unique_ptr<TScreenSource> MakePortalScreenSource(const std::string& busAddress)
{
    QDBusConnection bus = busAddress.empty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(QString::fromStdString(busAddress),
                                                              QStringLiteral("sigilcraft-portal ") +
                                                                  QString::fromStdString(busAddress));
    if (!bus.isConnected()) return nullptr;
    if (ScreenshotVersion(bus) < kPickColorVersion) return nullptr;
    return std::make_unique<TPortalScreenSource>(std::move(bus));
}

#include "PortalScreenSource.moc"
