/*
 * Holds the parts of the recorder exchange that need no socket: the default callbacks, the user
 * texts and the address helpers. The functions after the constructor are free functions that work
 * only on their arguments, so they share no state. An outcome and its operation go into
 * linkMessage, which gives both the text and the kind of box. For addresses, linkTargetAddress
 * picks the four octets, linkAddressIsSet tells whether they are usable as a target, and
 * linkAddressText renders them.
 */
#include "core/link/LinkExchange.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

LinkCallbacks::~LinkCallbacks() = default;

// Progress is optional: an implementation that shows none need only override the two pure virtual
// callbacks.
void LinkCallbacks::progress(int, int) {}

bool LinkCallbacks::cancelled() const {
    return false;
}

// The callbacks are held by reference, so they must outlive the exchange; the options are its own
// copy.
LinkExchange::LinkExchange(LinkCallbacks& callbacks, int uiLang, LinkOptions options)
    : m_callbacks(callbacks), m_uiLang(uiLang), m_options(options) {}

QString linkWriteAllQuestion(int uiLang) {
    return uiLang == 0 ? u"ﾃﾞｰﾀﾌｧｲﾙがﾘｾｯﾄされます。よろしいですか？"_s
                       : u"Are you sure you want to reset data file?"_s;
}

LinkMessage linkMessage(LinkResult result, LinkOperation operation, int uiLang) {
    // Any value other than 0 selects English.
    const bool ja = uiLang == 0;
    const auto pick = [ja](const QString& japanese, const QString& english) {
        return ja ? japanese : english;
    };
    switch (result) {
    case LinkResult::Success:
        switch (operation) {
        case LinkOperation::Read:
            return {pick(u"読み込み成功！！"_s, u"Read successful!"_s),
                    LinkMessageKind::Information};
        case LinkOperation::WriteAll:
        case LinkOperation::WriteRuntime:
            return {pick(u"書き出し成功！"_s, u"Write successful!"_s),
                    LinkMessageKind::Information};
        case LinkOperation::RemoteStart:
            return {pick(u"ﾘﾓｰﾄｽﾀｰﾄ成功！"_s, u"Remote start successful!"_s),
                    LinkMessageKind::Information};
        case LinkOperation::RemoteStop:
            return {pick(u"ﾘﾓｰﾄｽﾄｯﾌﾟ成功！"_s, u"Remote stop successful!"_s),
                    LinkMessageKind::Information};
        }
        // Reached only by an operation outside the enum, which then gets the communication error
        // text below.
        break;
    case LinkResult::InitialSetting:
        return {pick(u"QUELD が初期設定中です！"_s, u"QUELD is now initial setting!"_s),
                LinkMessageKind::Exclamation};
    case LinkResult::Running:
        return {pick(u"QUELD が記録中のため、書き出しできません！"_s, u"QUELD is running!"_s),
                LinkMessageKind::Exclamation};
    case LinkResult::PasswordFailed:
        return {pick(u"ﾊﾟｽﾜｰﾄﾞが違います！"_s, u"Password failed!"_s),
                LinkMessageKind::Exclamation};
    case LinkResult::CommunicationError:
        break;
    case LinkResult::WriteCancelled:
        return {pick(u"書き出しをｷｬﾝｾﾙしました！"_s, u"Cansel Write!"_s),
                LinkMessageKind::Exclamation};
    case LinkResult::SocketConnectError:
        return {pick(u"ソケットコネクトエラー！"_s, u"Socket connect error!"_s),
                LinkMessageKind::Plain};
    // A default message has kind None, so nothing is shown.
    case LinkResult::PasswordCancelled:
        return {};
    case LinkResult::NoAddress:
        return {pick(u"IPアドレスが設定されていません！"_s, u"No IP address is set."_s),
                LinkMessageKind::Exclamation};
    }
    return {pick(u"通信ｴﾗｰです！"_s, u"Communication error!"_s), LinkMessageKind::Exclamation};
}

QString linkAddressText(const std::array<std::int32_t, 4>& octets) {
    QStringList parts;
    for (const std::int32_t octet : octets) {
        // One octet out of range discards the whole text: 192, 168, 0, 256 gives an empty string,
        // not a partial address.
        if (octet < 0 || octet > 255) {
            return {};
        }
        parts.append(QString::number(octet));
    }
    return parts.join(u'.');
}

bool linkAddressIsSet(const std::array<std::int32_t, 4>& octets) {
    // Tests only for non-zero; the range check belongs to linkAddressText.
    return std::any_of(octets.begin(), octets.end(), [](std::int32_t octet) { return octet != 0; });
}

std::array<std::int32_t, 4> linkTargetAddress(const SettingImage& image,
                                              const LinkOptions& options) {
    if (options.address) {
        return *options.address;
    }
    std::array<std::int32_t, 4> octets{};
    std::copy(std::begin(image.netIpAddress), std::end(image.netIpAddress), octets.begin());
    return octets;
}
