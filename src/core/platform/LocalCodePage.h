#pragma once

// UI text to and from local text: bytes in the local code page. On Windows that is the system's
// ANSI code page, whatever the language; elsewhere the code page the system language implies (932
// for Japanese, 949 Korean, 936 Simplified Chinese, 950 Traditional Chinese, otherwise 1252). Safe
// to use from several threads at once.

#include "core/platform/Locale.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

class LocalCodePage {
public:
    explicit LocalCodePage(const Locale& locale);
    ~LocalCodePage();
    LocalCodePage(const LocalCodePage&) = delete;
    LocalCodePage& operator=(const LocalCodePage&) = delete;

    // The code page the conversions use.
    int codePage() const { return m_codePage; }

    // Characters the code page lacks become '?', as the system's own conversion does.
    std::string fromUi(const QString& text) const;
    QString toUi(std::string_view local) const;

private:
    struct Converters;
    template <class Work> auto withConverters(Work&& work) const;

    int m_codePage;
    QByteArray m_name;
    // Opened once, on first need, and shared by the threads that convert (behind a lock).
    std::unique_ptr<Converters> m_converters;
};

// The code page the language implies (the local code page everywhere but on Windows).
int codePageFor(const Locale& locale);
