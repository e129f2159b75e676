#include "core/platform/LocalCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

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

int localCodePage(const Locale& locale) {
#ifdef _WIN32
    // What QStringConverter::System converts in.
    (void)locale;
    return static_cast<int>(GetACP());
#else
    return codePageFor(locale);
#endif
}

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

// Printable ASCII is itself in every code page offered; control codes are left to the converter,
// which swaps some of them in 932.
bool isPlain(char16_t c) {
    return c >= 0x20 && c <= 0x7e;
}

// Each use starts afresh, so that nothing of an earlier text (a lead byte, half a surrogate pair)
// carries over.
QByteArray encode(QStringEncoder& encoder, QStringView text) {
    encoder.resetState();
    return encoder.encode(text);
}

QString decode(QStringDecoder& decoder, QByteArrayView bytes) {
    decoder.resetState();
    return decoder.decode(bytes);
}

} // namespace

struct LocalCodePage::Converters {
    std::mutex mutex;
    bool opened = false;
    QStringEncoder encoder;
    QStringDecoder decoder;
};

LocalCodePage::LocalCodePage(const Locale& locale)
    : m_codePage(localCodePage(locale)), m_name(converterName(m_codePage)),
      m_converters(std::make_unique<Converters>()) {}

LocalCodePage::~LocalCodePage() = default;

// Opening a converter costs ten times a conversion, so it happens once.
template <class Work> auto LocalCodePage::withConverters(Work&& work) const {
    Converters& c = *m_converters;
    const std::lock_guard lock(c.mutex);
    if (!c.opened) {
        c.encoder = makeEncoder(m_name);
        c.decoder = makeDecoder(m_name);
        c.opened = true;
    }
    return work(c.encoder, c.decoder);
}

std::string LocalCodePage::fromUi(const QString& text) const {
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isPlain(c.unicode()); })) {
        std::string out(static_cast<std::size_t>(text.size()), '\0');
        std::transform(text.cbegin(), text.cend(), out.begin(),
                       [](QChar c) { return static_cast<char>(c.unicode()); });
        return out;
    }
    return withConverters([&text](QStringEncoder& encoder, QStringDecoder& decoder) {
        const QByteArray whole = encode(encoder, text);
        if (decode(decoder, whole) == text) {
            return whole.toStdString();
        }
        // Some character has no code: the converter's own substitute differs per code page, so
        // convert character by character and put '?' where one does not come back.
        std::string out;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QStringView ch = QStringView(text).mid(i, len);
            const QByteArray bytes = encode(encoder, ch);
            out += decode(decoder, bytes) == ch ? bytes.toStdString() : std::string("?");
            i += len;
        }
        return out;
    });
}

QString LocalCodePage::toUi(std::string_view local) const {
    if (std::all_of(local.cbegin(), local.cend(),
                    [](char c) { return isPlain(static_cast<unsigned char>(c)); })) {
        QString out(static_cast<qsizetype>(local.size()), Qt::Uninitialized);
        std::transform(local.cbegin(), local.cend(), out.begin(),
                       [](char c) { return QLatin1Char(c); });
        return out;
    }
    const QByteArrayView bytes(local.data(), static_cast<qsizetype>(local.size()));
    return withConverters(
        [bytes](QStringEncoder&, QStringDecoder& decoder) { return decode(decoder, bytes); });
}
