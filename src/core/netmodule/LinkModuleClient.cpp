// The program's stand-ins for the network code: LinkExchange::run and the hand-over socket of
// SingleInstance, forwarded to the link module, which is loaded the first time one is used.

#include "core/netmodule/LinkModule.h"

#include "core/platform/Secrets.h"
#include "core/platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct Loaded {
    const LinkModuleTable* table = nullptr;
    QString error;
};

Loaded load() {
    const QStringList locations = linkModuleLocations();
    for (const QString& path : locations) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QLibrary library(path);
        // Stays loaded for the process's life: the hand-over server runs code of the module.
        const auto entry =
            reinterpret_cast<LinkModuleEntryFunction>(library.resolve(kLinkModuleEntry));
        if (!entry) {
            return {nullptr, u"cannot load %1: %2"_s.arg(QDir::toNativeSeparators(path),
                                                         library.errorString())};
        }
        const LinkModuleTable* table = entry();
        if (!table || table->version != kLinkModuleVersion) {
            return {nullptr, u"%1 belongs to another version of the program"_s.arg(
                                 QDir::toNativeSeparators(path))};
        }
        return {table, {}};
    }
    QStringList shown;
    for (const QString& path : locations) {
        shown.append(QDir::toNativeSeparators(path));
    }
    return {nullptr, u"the link module is missing: %1"_s.arg(shown.join(u" or "_s))};
}

} // namespace

QStringList linkModuleLocations() {
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) {
        return {};
    }
    const QString file = QStringLiteral(QUELD_LINK_MODULE_FILE);
    return {QDir::cleanPath(dir + u'/' + file),
            QDir::cleanPath(dir + u"/../lib/queldbld/modules/"_s + file)};
}

const LinkModuleTable* linkModule(QString* error) {
    static const Loaded loaded = load();
    if (error) {
        *error = loaded.error;
    }
    return loaded.table;
}

LinkOutcome LinkExchange::run(LinkOperation operation, const SettingImage& image) {
    QString error;
    const LinkModuleTable* module = linkModule(&error);
    if (!module) {
        // As a connection that failed, with the reason the user can act on.
        LinkOutcome outcome;
        outcome.result = LinkResult::SocketConnectError;
        outcome.message = linkMessage(LinkResult::CommunicationError, operation, m_uiLang);
        outcome.message.text += u'\n' + error;
        return outcome;
    }
    // The module keeps a count of its own of those who hold the password; this one spans the
    // whole exchange, so that dumps stay off until both have let go.
    const NoCoreDumps noDumps;
    return module->runExchange(m_callbacks, m_uiLang, m_options, operation, image);
}

bool SingleInstance::listen(std::function<void(const QString& path)> received) {
    stopListening();
    const LinkModuleTable* module = isHeld() ? linkModule() : nullptr;
    if (!module) {
        return false;
    }
    m_server = module->listenForHandOvers(m_socketPath, std::move(received));
    return m_server != nullptr;
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) const {
    const LinkModuleTable* module = linkModule();
    return module && module->handOverTo(m_socketPath, path, timeoutMs);
}
