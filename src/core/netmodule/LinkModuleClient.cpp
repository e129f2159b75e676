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

// Why the module is not there, told in the UI language when it is shown.
struct Loaded {
    enum Fault { None, Missing, CannotLoad, OtherVersion };
    const LinkModuleTable* table = nullptr;
    Fault fault = None;
    // The file (or, when missing, every place looked at) and the system's reason.
    QString where;
    QString reason;

    QString text(int uiLang) const {
        const bool ja = uiLang == 0;
        switch (fault) {
        case Missing:
            return (ja ? u"ﾘﾝｸﾓｼﾞｭｰﾙがありません: %1"_s : u"the link module is missing: %1"_s)
                .arg(where);
        case CannotLoad:
            return (ja ? u"%1 を読み込めません: %2"_s : u"cannot load %1: %2"_s).arg(where, reason);
        case OtherVersion:
            return (ja ? u"%1 は別の版のﾌﾟﾛｸﾞﾗﾑのものです"_s
                       : u"%1 belongs to another version of the program"_s)
                .arg(where);
        case None:
            break;
        }
        return {};
    }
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
            return {nullptr, Loaded::CannotLoad, QDir::toNativeSeparators(path),
                    library.errorString()};
        }
        const LinkModuleTable* table = entry();
        if (!table || table->version != kLinkModuleVersion) {
            return {nullptr, Loaded::OtherVersion, QDir::toNativeSeparators(path), {}};
        }
        return {table, Loaded::None, {}, {}};
    }
    QStringList shown;
    for (const QString& path : locations) {
        shown.append(QDir::toNativeSeparators(path));
    }
    return {nullptr, Loaded::Missing, shown.join(u" | "_s), {}};
}

const Loaded& loadedModule() {
    static const Loaded loaded = load();
    return loaded;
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

const LinkModuleTable* linkModule() {
    return loadedModule().table;
}

QString linkModuleFault(int uiLang) {
    return loadedModule().text(uiLang);
}

LinkOutcome LinkExchange::run(LinkOperation operation, const SettingImage& image) {
    const LinkModuleTable* module = linkModule();
    if (!module) {
        // As a connection that failed, with the reason the user can act on.
        LinkOutcome outcome;
        outcome.result = LinkResult::SocketConnectError;
        outcome.message = linkMessage(LinkResult::CommunicationError, operation, m_uiLang);
        outcome.message.text += u'\n' + linkModuleFault(m_uiLang);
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
