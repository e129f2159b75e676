#include "core/platform/LocalCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

int codePageFor(const Locale& locale) {
    if (locale.japanese()) {
        return 932;
    }
    if (locale.korean) {
        return 949;
    }
    if (locale.chineseSimplified) {
        return 936;
    }
    if (locale.chineseTraditional) {
        return 950;
    }
    return 1252;
}

namespace {

#ifdef _WIN32
// The ANSI code page of the system is the local code page itself.
QStringEncoder makeEncoder(const QByteArray&) {
    return QStringEncoder(QStringConverter::System);
}
QStringDecoder makeDecoder(const QByteArray&) {
    return QStringDecoder(QStringConverter::System);
}
#else
QStringEncoder makeEncoder(const QByteArray& name) {
    return QStringEncoder(name.constData());
}
QStringDecoder makeDecoder(const QByteArray& name) {
    return QStringDecoder(name.constData());
}
#endif

QByteArray converterName(int codePage) {
    switch (codePage) {
    case 932:
        return QByteArrayLiteral("windows-31j");
    case 949:
        return QByteArrayLiteral("windows-949");
    case 936:
        return QByteArrayLiteral("windows-936");
    case 950:
        return QByteArrayLiteral("windows-950");
    default:
        return QByteArrayLiteral("windows-1252");
    }
}

} // namespace

LocalCodePage::LocalCodePage(const Locale& locale)
    : m_codePage(codePageFor(locale)), m_name(converterName(m_codePage)) {}

LocalCodePage::~LocalCodePage() = default;

std::string LocalCodePage::fromUi(const QString& text) const {
    QStringEncoder encoder = makeEncoder(m_name);
    const QByteArray whole = encoder.encode(text);
    QStringDecoder decoder = makeDecoder(m_name);
    if (QString(decoder.decode(whole)) == text) {
        return whole.toStdString();
    }
    // Some character has no code: the converter's own substitute differs per code page, so
    // convert character by character and put '?' where one does not come back.
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        QStringEncoder e = makeEncoder(m_name);
        const QByteArray bytes = e.encode(ch);
        QStringDecoder d = makeDecoder(m_name);
        out += QString(d.decode(bytes)) == ch ? bytes.toStdString() : std::string("?");
        i += len;
    }
    return out;
}

QString LocalCodePage::toUi(std::string_view local) const {
    QStringDecoder decoder = makeDecoder(m_name);
    return decoder.decode(QByteArrayView(local.data(), static_cast<qsizetype>(local.size())));
}
