// A program that reaches the network code the way queldbld does, through the link module, for the
// tests of that path:
//     queld_link_probe hold NAME FOLDER   takes the lock, prints "locked", "busy" or "no socket",
//                                         then "opened PATH" for each path handed over, until its
//                                         standard input closes
//     queld_link_probe hand NAME FOLDER PATH   prints "handed" or "not handed"
//     queld_link_probe read PORT PASSWORD      reads the record from 127.0.0.1:PORT and prints
//                                              "result N", "channels N" and the message

#include "core/link/LinkExchange.h"
#include "core/platform/SingleInstance.h"
#include "support/LockHolding.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>

namespace {

class PasswordGiver : public LinkCallbacks {
public:
    explicit PasswordGiver(QByteArray password) : m_password(std::move(password)) {}
    std::optional<QByteArray> password() override { return m_password; }
    bool confirmWriteAll(const QString&) override { return false; }

private:
    QByteArray m_password;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == u"hold") {
        return testsupport::holdTheLock(app, args[1], args[2]);
    }
    if (args.size() == 4 && args[0] == u"hand") {
        const bool handed = SingleInstance(args[1], args[2]).handOver(args[3]);
        std::cout << (handed ? "handed" : "not handed") << std::endl;
        return handed ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == u"read") {
        PasswordGiver callbacks(args[2].toLatin1());
        LinkOptions options;
        options.port = static_cast<std::uint16_t>(args[1].toUInt());
        options.address = std::array<std::int32_t, 4>{127, 0, 0, 1};
        const LinkOutcome outcome =
            LinkExchange(callbacks, 1, options).run(LinkOperation::Read, SettingImage{});
        std::cout << "result " << static_cast<int>(outcome.result) << '\n'
                  << "channels " << (outcome.received ? outcome.received->sysInputChannels : -1)
                  << '\n'
                  << outcome.message.text.toStdString() << std::endl;
        return 0;
    }
    std::fputs("usage: queld_link_probe hold NAME FOLDER | hand NAME FOLDER PATH | read PORT "
               "PASSWORD\n",
               stderr);
    return 2;
}
